#pragma once

#include <QString>

namespace korva {

enum class ReplaceResult { Done, SourceUnreadable, TargetFailed };

// Copies source to target by way of a new file beside target that is flushed to the
// device and then renamed over target, so target is either the old file or the
// whole new one. A symbolic link at target is replaced, never followed. On
// TargetFailed, error says why and target is as it was.
ReplaceResult CopyFileReplacing(const QString& source, const QString& target, QString* error = nullptr);

} // namespace korva
