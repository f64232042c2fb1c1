#pragma once

// Tells a test that another thread or process waits for a lock file the test holds:
// QLockFile reads the file at each try, to judge whether its owner is gone. Nothing
// is timed: the look is seen as it happens.

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace korva::test {

class LockWatch {
public:
    // Watches the file from now on; made once the test holds the lock.
    explicit LockWatch(const QString& lockFile)
        : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, QFile::encodeName(lockFile).constData(), IN_OPEN);
    }
    ~LockWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockWatch(const LockWatch&) = delete;
    LockWatch& operator=(const LockWatch&) = delete;

    // True once the file has been opened since the watch began, waiting up to ms for it.
    bool Looked(int ms)
    {
        if (looked_ || fd_ < 0)
            return looked_;
        pollfd look{fd_, POLLIN, 0};
        if (::poll(&look, 1, ms) > 0) {
            alignas(inotify_event) char events[4096];
            looked_ = ::read(fd_, events, sizeof events) > 0;
        }
        return looked_;
    }

private:
    int fd_;
    bool looked_ = false;
};

} // namespace korva::test
