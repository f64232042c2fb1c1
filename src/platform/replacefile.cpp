#include "platform/replacefile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <QFileInfo>

namespace korva {

namespace {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace

ReplaceResult CopyFileReplacing(const QString& source, const QString& target, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return ReplaceResult::TargetFailed;
    };
    const Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return ReplaceResult::SourceUnreadable;
    }
    const QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    QByteArray temp = folder + "/." + QFile::encodeName(targetInfo.fileName()) + ".XXXXXX";
    // mkostemp creates a new name exclusively: a link planted there is not followed.
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    auto abandon = [&](int err) {
        ::unlink(temp.constData());
        return fail(QString::fromLocal8Bit(std::strerror(err)));
    };
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::unlink(temp.constData());
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(err));
            return ReplaceResult::SourceUnreadable;
        }
        if (n == 0)
            break;
        if (!WriteAll(out.get(), buffer.data(), std::size_t(n)))
            return abandon(errno ? errno : EIO);
    }
    ::fchmod(out.get(), 0644); // not every file system keeps modes
    if (::fsync(out.get()) != 0)
        return abandon(errno);
    if (::close(out.release()) != 0)
        return abandon(errno);
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        return abandon(errno);
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // makes the rename itself durable before the drive is pulled
    return ReplaceResult::Done;
}

} // namespace korva
