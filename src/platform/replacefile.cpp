#include "platform/replacefile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <QFileInfo>

namespace korva {

namespace {

constexpr int kRandomLength = 6;

QString ErrorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool ReplaceWriteAll(int fd, const char* data, std::size_t size)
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
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// ".<target name>." and six letters or digits: the name a copy's file has beside
// its target before the rename.
QByteArray TempPrefix(const QByteArray& targetName)
{
    return "." + targetName + ".";
}

bool IsTempName(const char* name, const QByteArray& prefix)
{
    const std::size_t length = std::strlen(name);
    if (length != std::size_t(prefix.size()) + kRandomLength || std::strncmp(name, prefix.constData(), prefix.size()) != 0)
        return false;
    for (const char* c = name + prefix.size(); *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

QByteArray RandomTempName(const QByteArray& prefix)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomLength] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(std::rand());
    }
    QByteArray name = prefix;
    for (const unsigned char b : bytes)
        name += letters[b % (sizeof letters - 1)];
    return name;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in the folder is the file open on fd.
bool NameIsFile(int dir, const char* name, int fd)
{
    struct stat byName {}, byFd {};
    return ::fstatat(dir, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &byFd) == 0
        && SameFile(byName, byFd);
}

// Removes the files a killed copy to the same target left behind. A copy holds a
// lock on its file until the rename, so one still being written is left alone;
// only plain files of the pattern are touched, never what a link points to.
void RemoveStaleTemps(int dir, const QByteArray& prefix)
{
    std::vector<QByteArray> names;
    {
        const int listFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listFd < 0)
            return;
        DIR* list = ::fdopendir(listFd);
        if (!list) {
            ::close(listFd);
            return;
        }
        while (const dirent* entry = ::readdir(list))
            if (IsTempName(entry->d_name, prefix))
                names.emplace_back(entry->d_name);
        ::closedir(list);
    }
    for (const QByteArray& name : names) {
        const Fd file(::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (NameIsFile(dir, name.constData(), file.get()))
            ::unlinkat(dir, name.constData(), 0);
    }
}

// A new named file of the pattern, open and locked.
int CreateNamedTemp(int dir, const QByteArray& prefix, QByteArray* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = RandomTempName(prefix);
        // O_EXCL: a new name only, so a link planted there is not followed.
        Fd fd(::openat(dir, name->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Locked, so that another copy's clean-up leaves it alone (a file system
        // without locks still gets its file). That clean-up may have taken the name
        // between its creation and the lock; then it is made anew.
        ::flock(fd.get(), LOCK_EX);
        if (NameIsFile(dir, name->constData(), fd.get()))
            return fd.release();
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file open on fd a name of the pattern.
bool LinkUnnamed(int dir, int fd, const QByteArray& prefix, QByteArray* name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = RandomTempName(prefix);
        if (::linkat(fd, "", dir, name->constData(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        // Without the right to link by descriptor, through /proc.
        if (::linkat(AT_FDCWD, self, dir, name->constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

enum class Copied { Done, ReadFailed, WriteFailed };

Copied CopyAll(int in, int out, int* err)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *err = errno;
            return Copied::ReadFailed;
        }
        if (n == 0)
            return Copied::Done;
        if (!ReplaceWriteAll(out, buffer.data(), std::size_t(n))) {
            *err = errno ? errno : EIO;
            return Copied::WriteFailed;
        }
    }
}

} // namespace

ReplaceResult CopyFileReplacing(const QString& source, const QString& target, QString* error, TempFile temp)
{
    auto fail = [error](int err) {
        if (error)
            *error = ErrorText(err);
        return ReplaceResult::TargetFailed;
    };
    auto unreadable = [error](int err) {
        if (error)
            *error = ErrorText(err);
        return ReplaceResult::SourceUnreadable;
    };
    const Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return unreadable(errno);
    const QFileInfo targetInfo(target);
    const QByteArray targetName = QFile::encodeName(targetInfo.fileName());
    const Fd dir(::open(QFile::encodeName(targetInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return fail(errno);
    const QByteArray prefix = TempPrefix(targetName);
    RemoveStaleTemps(dir.get(), prefix);

    // Unnamed first: a copy killed half way leaves nothing. File systems without
    // unnamed files (vfat) refuse it, and the named form serves.
    Fd out;
    QByteArray name;
    bool named = temp == TempFile::Named;
    if (!named) {
        out.reset(::openat(dir.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        named = out.get() < 0;
        // Locked before it gets its name, so no clean-up ever takes it.
        if (!named)
            ::flock(out.get(), LOCK_EX);
    }
    if (named) {
        out.reset(CreateNamedTemp(dir.get(), prefix, &name));
        if (out.get() < 0)
            return fail(errno);
    }
    auto abandon = [&](int err) {
        if (!name.isEmpty())
            ::unlinkat(dir.get(), name.constData(), 0);
        return fail(err);
    };

    int err = 0;
    switch (CopyAll(in.get(), out.get(), &err)) {
    case Copied::Done:
        break;
    case Copied::ReadFailed:
        if (!name.isEmpty())
            ::unlinkat(dir.get(), name.constData(), 0);
        return unreadable(err);
    case Copied::WriteFailed:
        return abandon(err);
    }
    ::fchmod(out.get(), 0644); // not every file system keeps modes
    if (::fsync(out.get()) != 0)
        return abandon(errno);
    if (!named && !LinkUnnamed(dir.get(), out.get(), prefix, &name)) {
        // Nothing lets this file get a name here (no /proc): its bytes go into a
        // named one after all.
        Fd copy(CreateNamedTemp(dir.get(), prefix, &name));
        if (copy.get() < 0)
            return fail(errno);
        if (::lseek(out.get(), 0, SEEK_SET) != 0 || CopyAll(out.get(), copy.get(), &err) != Copied::Done)
            return abandon(err ? err : errno);
        ::fchmod(copy.get(), 0644);
        if (::fsync(copy.get()) != 0)
            return abandon(errno);
        out.reset(copy.release());
    }
    if (::renameat(dir.get(), name.constData(), dir.get(), targetName.constData()) != 0)
        return abandon(errno);
    // The rename itself made durable before the drive is pulled. The file is let go
    // (and its lock with it) only now; fsync has reported any write error.
    ::fsync(dir.get());
    return ReplaceResult::Done;
}

} // namespace korva
