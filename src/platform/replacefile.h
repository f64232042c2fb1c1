#pragma once

#include <QString>

#include "platform/replacementfile.h"

namespace korva {

enum class ReplaceResult { Done, SourceUnreadable, TargetFailed };

// Copies source to target by way of a new file beside target (a ReplacementFile) that
// is flushed to the device and then renamed over target, so target is either the old
// file or the whole new one. A symbolic link at target is replaced, never followed. On
// TargetFailed, error says why (errorCode: the errno of it); target is as it was unless
// only the flush of its folder after the rename failed.
//
// A copy that is killed half way leaves nothing behind where the file system has
// unnamed files; elsewhere (vfat U-disks) its file is removed by the next copy to the
// same target, unless a running copy still holds it.
ReplaceResult CopyFileReplacing(const QString& source, const QString& target, QString* error = nullptr,
                                TempFile temp = TempFile::Unnamed, int* errorCode = nullptr);

} // namespace korva
