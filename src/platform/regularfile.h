#pragma once

#include <QFile>

namespace korva {

// Opens `file` (its name set) for reading when the name is a regular file, judged on
// the handle that is then read: a pipe, a socket, a device or a folder in its place
// is refused at once, never waited on (opening a pipe that has no writer waits for
// one for good; a device's reads never end). False, the file closed, when it is no
// regular file or cannot be opened. Opened through its handle, the file no longer
// knows its name: callers keep the path.
bool OpenRegularFileToRead(QFile& file);

} // namespace korva
