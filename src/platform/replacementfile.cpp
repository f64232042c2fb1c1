#include "platform/replacementfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace korva {

namespace {

constexpr int kSaveRandomLength = 6;

// A plain descriptor, closed with its scope.
class SaveFd {
public:
    explicit SaveFd(int fd = -1) : fd_(fd) {}
    ~SaveFd() { reset(); }
    SaveFd(const SaveFd&) = delete;
    SaveFd& operator=(const SaveFd&) = delete;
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

// The name of a save's file up to its six letters. A target whose name leaves no room
// for the 18 bytes added gives its first bytes (cut at a character's start) and a digest
// of its whole name instead, so the name fits and stays the target's own.
QByteArray SaveTempPrefix(int dir, const QByteArray& targetName)
{
    static constexpr char kSaveMark[] = ".korva-save-";
    const qsizetype markLength = qsizetype(sizeof kSaveMark) - 1;
    // vfat counts characters up to 255 and reports more: bytes up to 255 fit either way.
    long nameMax = ::fpathconf(dir, _PC_NAME_MAX);
    if (nameMax <= 0 || nameMax > 255)
        nameMax = 255;
    if (targetName.size() + markLength + kSaveRandomLength <= nameMax)
        return targetName + kSaveMark;
    const QByteArray digest = QCryptographicHash::hash(targetName, QCryptographicHash::Sha1).toHex().left(8);
    qsizetype keep = nameMax - markLength - kSaveRandomLength - 1 - digest.size();
    while (keep > 0 && (static_cast<unsigned char>(targetName[keep]) & 0xC0) == 0x80)
        --keep;
    return targetName.left(keep) + '~' + digest + kSaveMark;
}

bool IsSaveTempName(const char* name, const QByteArray& prefix)
{
    const std::size_t length = std::strlen(name);
    if (length != std::size_t(prefix.size()) + kSaveRandomLength
        || std::strncmp(name, prefix.constData(), prefix.size()) != 0)
        return false;
    for (const char* c = name + prefix.size(); *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

QByteArray RandomSaveTempName(const QByteArray& prefix)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kSaveRandomLength] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(std::rand());
    }
    QByteArray name = prefix;
    for (const unsigned char b : bytes)
        name += letters[b % (sizeof letters - 1)];
    return name;
}

// True when `name` in the folder is the file open on fd.
bool NameIsOpenFile(int dir, const char* name, int fd)
{
    struct stat byName {}, byFd {};
    return ::fstatat(dir, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &byFd) == 0
        && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

// Removes the files that killed saves to the same target left behind. A save holds a
// lock on its file until the rename, so one still being written is left alone; only
// plain files of the pattern are touched, never what a link points to.
void RemoveStaleSaveTemps(int dir, const QByteArray& prefix)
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
            if (IsSaveTempName(entry->d_name, prefix))
                names.emplace_back(entry->d_name);
        ::closedir(list);
    }
    for (const QByteArray& name : names) {
        const SaveFd file(::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (NameIsOpenFile(dir, name.constData(), file.get()))
            ::unlinkat(dir, name.constData(), 0);
    }
}

// A new named file of the pattern, open and locked.
int CreateNamedSaveTemp(int dir, const QByteArray& prefix, mode_t mode, QByteArray* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = RandomSaveTempName(prefix);
        // O_EXCL: a new name only, so a link planted there is not followed.
        SaveFd fd(::openat(dir, name->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.get() < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Locked, so that another save's clean-up leaves it alone (a file system
        // without locks still gets its file). That clean-up may have taken the name
        // between its creation and the lock; then it is made anew.
        ::flock(fd.get(), LOCK_EX);
        if (NameIsOpenFile(dir, name->constData(), fd.get()))
            return fd.release();
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file open on fd a name of the pattern.
bool LinkUnnamedSaveTemp(int dir, int fd, const QByteArray& prefix, QByteArray* name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = RandomSaveTempName(prefix);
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

// Flushes fd to the device. Only a file system that cannot flush at all (the
// descriptor then refused as unfit) is no failure.
bool SyncToDevice(int fd)
{
    if (::fsync(fd) == 0)
        return true;
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

} // namespace

ReplacementFile::~ReplacementFile()
{
    Abandon();
}

bool ReplacementFile::Fail(int err)
{
    errorCode_ = err;
    error_ = QString::fromLocal8Bit(std::strerror(err));
    return false;
}

bool ReplacementFile::Create(const QString& target, TempFile form, mode_t mode, Flush flush)
{
    Abandon();
    flush_ = flush;
    error_.clear();
    errorCode_ = 0;
    const QFileInfo targetInfo(target);
    targetName_ = QFile::encodeName(targetInfo.fileName());
    dir_ = ::open(QFile::encodeName(targetInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0)
        return Fail(errno);
    prefix_ = SaveTempPrefix(dir_, targetName_);
    RemoveStaleSaveTemps(dir_, prefix_);

    // Unnamed first: a save killed half way leaves nothing. File systems without
    // unnamed files (vfat) refuse it, and the named form serves.
    if (form == TempFile::Unnamed) {
        fd_ = ::openat(dir_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        // Locked before it gets its name, so no clean-up ever takes it.
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
            return true;
        }
    }
    fd_ = CreateNamedSaveTemp(dir_, prefix_, mode, &name_);
    if (fd_ < 0) {
        const int err = errno;
        Abandon();
        return Fail(err);
    }
    return true;
}

bool ReplacementFile::Commit()
{
    if (fd_ < 0)
        return Fail(EBADF);
    auto abandon = [this](int err) {
        Abandon();
        return Fail(err);
    };
    const bool flushing = flush_ == Flush::ToDevice;
    if (flushing && !SyncToDevice(fd_))
        return abandon(errno);
    if (name_.isEmpty() && !LinkUnnamedSaveTemp(dir_, fd_, prefix_, &name_)) {
        // Nothing lets this file get a name here (no /proc): its bytes go into a
        // named one after all.
        name_.clear();
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            return abandon(errno);
        const SaveFd unnamed(fd_);
        fd_ = CreateNamedSaveTemp(dir_, prefix_, 0600, &name_);
        if (fd_ < 0) {
            name_.clear();
            return abandon(errno);
        }
        ::fchmod(fd_, st.st_mode & 07777);
        for (off_t copied = 0; copied < st.st_size;) {
            const ssize_t n = ::sendfile(fd_, unnamed.get(), &copied, std::size_t(st.st_size - copied));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return abandon(n < 0 ? errno : EIO);
        }
        if (flushing && !SyncToDevice(fd_))
            return abandon(errno);
    }
    if (::renameat(dir_, name_.constData(), dir_, targetName_.constData()) != 0)
        return abandon(errno);
    name_.clear();
    inPlace_ = true;
    // The rename itself made durable before the power goes. The file is let go (and
    // its lock with it) only now.
    const bool synced = !flushing || SyncToDevice(dir_);
    const int err = errno;
    Abandon();
    return synced || Fail(err);
}

void ReplacementFile::Abandon()
{
    if (!name_.isEmpty() && fd_ >= 0 && NameIsOpenFile(dir_, name_.constData(), fd_))
        ::unlinkat(dir_, name_.constData(), 0);
    name_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (dir_ >= 0)
        ::close(dir_);
    dir_ = -1;
}

} // namespace korva
