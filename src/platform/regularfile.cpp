/*
 * Opens the name read-only and non-blocking, keeps it only when fstat finds a regular file, then
 * reads blocking again through the QFile.
 */
#include "platform/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

bool OpenRegularFileToRead(QFile& file)
{
    if (file.isOpen())
        file.close();
    const QByteArray name = QFile::encodeName(file.fileName());
    if (name.isEmpty())
        return false;
    // Opened without waiting, judged, then read as any file is.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    // On any failure fd is closed here: the QFile owns it, through AutoCloseHandle, only once its
    // open succeeds.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace korva
