#pragma once

#include <QString>

namespace korva {

enum class ReplaceResult { Done, SourceUnreadable, TargetFailed };

// How the new file is held until it takes the target's name.
enum class TempFile {
    Unnamed, // a file without a name where the file system has them; else Named
    Named,   // a hidden file beside the target: ".<target name>.<six random characters>"
};

// Copies source to target by way of a new file beside target that is flushed to the
// device and then renamed over target, so target is either the old file or the
// whole new one. A symbolic link at target is replaced, never followed. On
// TargetFailed, error says why and target is as it was.
//
// A copy that is killed half way leaves nothing behind where the file system has
// unnamed files; elsewhere (vfat U-disks) its hidden file is removed by the next
// copy to the same target, unless a running copy still holds it.
ReplaceResult CopyFileReplacing(const QString& source, const QString& target, QString* error = nullptr,
                                TempFile temp = TempFile::Unnamed);

} // namespace korva
