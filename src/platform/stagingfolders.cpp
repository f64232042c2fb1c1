#include "platform/stagingfolders.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace korva {

namespace {

constexpr char kStagingLockName[] = ".korva-lock";

void RemoveStagingWhenStale(int parent, const QByteArray& name, pid_t pid)
{
    if (::kill(pid, 0) == 0 || errno != ESRCH)
        return;
    const int dir = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    struct stat st {};
    bool stale = ::fstat(dir, &st) == 0 && st.st_uid == ::geteuid();
    int lock = -1;
    while (stale) {
        lock = ::openat(dir, kStagingLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (lock >= 0) {
            struct stat lockSt {};
            stale = ::fstat(lock, &lockSt) == 0 && S_ISREG(lockSt.st_mode) && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
            break;
        }
        if (errno != ENOENT) {
            stale = false;
            break;
        }
        // No lock yet: claimed by making it, so a run about to link its own fails to
        // and makes another folder. Where the run was first, its lock is looked at.
        lock = ::openat(dir, kStagingLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock >= 0) {
            ::flock(lock, LOCK_EX | LOCK_NB);
            break;
        }
        stale = errno == EEXIST;
    }
    // The name is removed only while it still names the folder that was emptied.
    struct stat now {};
    if (stale && EmptyFolderAt(dir) && ::fstatat(parent, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
    if (lock >= 0)
        ::close(lock);
    ::close(dir);
}

} // namespace

// Empties the folder open at `dir` through descriptors only: a link is removed, never
// followed. False when something stayed.
bool EmptyFolderAt(int dir)
{
    const int listFd = ::dup(dir);
    if (listFd < 0)
        return false;
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return false;
    }
    bool whole = true;
    while (const dirent* entry = ::readdir(list)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            whole = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                whole = false;
                continue;
            }
            whole = EmptyFolderAt(sub) && whole;
            ::close(sub);
            whole = ::unlinkat(dir, name, AT_REMOVEDIR) == 0 && whole;
        } else {
            whole = ::unlinkat(dir, name, 0) == 0 && whole;
        }
    }
    ::closedir(list);
    return whole;
}

namespace {

// A locked file without a name in the folder open at `parent` (the staging folder's
// lock before it is linked in); -1 where there are none or no locks.
int LockedUnnamedFile(int parent)
{
    const int fd = ::openat(parent, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gives the unnamed file on fd the name `name` in `dir`; errno EEXIST when taken.
bool LinkUnnamedLock(int fd, int dir, const char* name)
{
    if (::linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without the right to link by descriptor, through /proc.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, dir, name, AT_SYMLINK_FOLLOW) == 0;
}

// One try: false when a clean-up claimed the folder first (it removes it).
bool TryMakeStagingFolder(int parentFd, const QString& parent, const QString& prefix, qint64 pid, StagingFolder& made)
{
    int lock = LockedUnnamedFile(parentFd);
    const auto dropLock = [&lock] {
        if (lock >= 0)
            ::close(lock);
        lock = -1;
    };
    QByteArray name = QFile::encodeName(parent + QLatin1Char('/') + prefix + QString::number(pid)
                                        + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(name.data())) { // mode 0700
        dropLock();
        return true;
    }
    const QString path = QFile::decodeName(name);
    if (StagingFolderMadeWatch)
        StagingFolderMadeWatch(path);
    const int dir = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        const bool gone = errno == ENOENT; // a clean-up took it
        dropLock();
        return !gone;
    }
    if (StagingFolderOpenWatch)
        StagingFolderOpenWatch(path);
    // A clean-up that claimed the folder made the lock's name first (EEXIST), or has
    // removed the folder already (ENOENT): another folder is made either way.
    if (lock >= 0 && !LinkUnnamedLock(lock, dir, kStagingLockName)) {
        const bool claimed = errno == EEXIST || errno == ENOENT;
        dropLock();
        if (claimed) {
            ::close(dir);
            return false;
        }
    }
    if (lock < 0) {
        // No unnamed file here: the lock file is made in the folder and locked at once.
        lock = ::openat(dir, kStagingLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0) {
            const bool claimed = errno == EEXIST || errno == ENOENT;
            ::close(dir);
            if (!claimed)
                ::rmdir(name.constData());
            return !claimed;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            // A file system without locks: without its lock file the folder is judged
            // by the pid in its name, as older builds' folders are.
            ::unlinkat(dir, kStagingLockName, 0);
            dropLock();
        }
    }
    ::close(dir);
    made.path = path;
    made.lockFd = lock;
    return true;
}

} // namespace

StagingFolder MakeStagingFolder(const QString& parent, const QString& prefix, qint64 pid)
{
    StagingFolder made;
    const int parentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return made;
    // A folder a clean-up claimed is its to remove; a few more tries make another.
    for (int attempt = 0; attempt < 8; ++attempt)
        if (TryMakeStagingFolder(parentFd, parent, prefix, pid, made))
            break;
    ::close(parentFd);
    return made;
}

void RemoveStaleStagingFolders(const QString& parent, const QString& prefix)
{
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(prefix)
                                     + QStringLiteral("([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    const int parentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return;
    const QStringList entries = QDir(parent).entryList({prefix + QLatin1Char('*')},
                                                       QDir::AllEntries | QDir::System | QDir::Hidden
                                                           | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = pattern.match(entry);
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (pid > 0 && pid <= 0x7FFFFFFF)
            RemoveStagingWhenStale(parentFd, QFile::encodeName(entry), static_cast<pid_t>(pid));
    }
    ::close(parentFd);
}

std::optional<std::uint64_t> FileSystemTypeOfFolder(const QString& folder)
{
    struct statfs fs {};
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return std::nullopt;
    return std::uint64_t(fs.f_type);
}

bool FileSystemInMemory(std::uint64_t type)
{
    return type == TMPFS_MAGIC || type == RAMFS_MAGIC;
}

ItemFolderParent ChooseItemFolderParent(const QString& temp, const QStringList& others, const FileSystemTypeOf& typeOf)
{
    // A temporary folder whose type cannot be read is taken as it is: the folder is
    // made there or nowhere, as before.
    const std::optional<std::uint64_t> tempType = typeOf(temp);
    if (!tempType || !FileSystemInMemory(*tempType))
        return {temp, false};
    for (const QString& other : others) {
        if (other.isEmpty())
            continue;
        const std::optional<std::uint64_t> type = typeOf(other);
        if (type && !FileSystemInMemory(*type))
            return {other, false};
    }
    return {temp, true};
}

} // namespace korva
