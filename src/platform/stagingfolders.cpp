#include "platform/stagingfolders.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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
    const int lock = stale ? ::openat(dir, kStagingLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (lock >= 0) {
        struct stat lockSt {};
        stale = ::fstat(lock, &lockSt) == 0 && S_ISREG(lockSt.st_mode) && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    } else if (stale) {
        stale = errno == ENOENT;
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

} // namespace korva
