#include "content/picture/itemfiles.h"

#include <algorithm>
#include <optional>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "platform/stagingfolders.h"
#include <QTemporaryDir>

namespace korva {

namespace {

// Longest name kept as it is, in bytes of the file system's encoding.
constexpr qsizetype kMaxPlainNameBytes = 200;

// Held locked by the live run for as long as it lives; a folder whose lock can be
// taken belongs to no live run, whatever the pid in its name says (a run in another
// pid namespace sharing the temporary folder looks gone by its pid).
constexpr char kLockName[] = ".korva-lock";

} // namespace

RunItemFolder::RunItemFolder(const QString& temp, const QStringList& others, const FileSystemTypeOf& typeOf)
{
    const ItemFolderParent parent = ChooseItemFolderParent(temp, others, typeOf);
    const qint64 pid = QCoreApplication::applicationPid();
    if (MakeIn(parent.path, pid)) {
        inMemory_ = parent.inMemory;
        return;
    }
    // No folder to be had there (read-only, its disk full): the temporary folder, whose
    // files stay in memory, as where no folder on disk is.
    if (parent.path != temp && MakeIn(temp, pid))
        inMemory_ = true;
}

// Made under the staging name, locked before a clean-up can find it, then given its
// name, so a folder of that name is locked from its first moment.
bool RunItemFolder::MakeIn(const QString& parent, qint64 pid)
{
    for (int attempt = 0; attempt < 8 && path_.isEmpty(); ++attempt) {
        // Locked before a clean-up can find it.
        const StagingFolder made = MakeStagingFolder(parent, QStringLiteral("korva-new-"), pid);
        if (made.path.isEmpty())
            return false;
        lockFd_ = made.lockFd;
        const QString suffix = made.path.right(6);
        const QString path = parent + QStringLiteral("/korva-items-%1-%2").arg(pid).arg(suffix);
        const QByteArray from = QFile::encodeName(made.path);
        const QByteArray target = QFile::encodeName(path);
        int renamed = -1;
        if (const int fault = ItemFolderRenameFault ? ItemFolderRenameFault(path) : 0)
            errno = fault;
        else
            renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No such rename here: a plain one, onto no existing name.
            struct stat st;
            if (::lstat(target.constData(), &st) != 0 && errno == ENOENT)
                renamed = ::rename(from.constData(), target.constData());
        }
        if (renamed != 0) {
            // A clean-up took it, or the rename failed this once: another is made.
            Drop(made.path);
            continue;
        }
        // A clean-up that claimed it as this run linked its lock in may have taken
        // the lock's name: a folder without its lock is not kept.
        if (lockFd_ >= 0 && !LockNamedIn(path)) {
            Drop(path);
            continue;
        }
        path_ = path;
    }
    return !path_.isEmpty();
}

RunItemFolder::~RunItemFolder()
{
    if (!path_.isEmpty())
        QDir(path_).removeRecursively();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool RunItemFolder::LockNamedIn(const QString& folder) const
{
    struct stat named {}, held {};
    const QByteArray lock = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLockName));
    return ::lstat(lock.constData(), &named) == 0 && ::fstat(lockFd_, &held) == 0 && named.st_dev == held.st_dev
        && named.st_ino == held.st_ino;
}

void RunItemFolder::Drop(const QString& made)
{
    QDir(made).removeRecursively();
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

namespace {

const RunItemFolder& Folder()
{
    // The cache folder is made when it is looked at and not there yet.
    static const QString temp = QDir::tempPath();
    static const RunItemFolder folder(temp, ItemFolderParents().mid(1),
                                      [](const QString& path) -> std::optional<std::uint64_t> {
                                          if (path != temp && !QDir().mkpath(path))
                                              return std::nullopt;
                                          return FileSystemTypeOfFolder(path);
                                      });
    return folder;
}

// Removes one entry of the temporary folder when it is a stale item folder of this
// user: a real directory whose lock this call takes. A folder without a lock file
// (made by an older build) is stale when the process its name gives is gone.
void RemoveWhenStale(int temp, const QString& entry, qint64 pid)
{
    const QByteArray name = QFile::encodeName(entry);
    const int dir = ::openat(temp, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return;
    struct stat st;
    bool stale = ::fstat(dir, &st) == 0 && st.st_uid == ::geteuid();
    int lock = -1;
    if (stale) {
        lock = ::openat(dir, kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        struct stat lockSt;
        if (lock >= 0)
            stale = ::fstat(lock, &lockSt) == 0 && S_ISREG(lockSt.st_mode) && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        else if (errno == ENOENT)
            stale = ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        else
            stale = false;
    }
    // The name is removed only while it still names the folder that was emptied.
    struct stat now;
    if (stale && EmptyFolderAt(dir) && ::fstatat(temp, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlinkat(temp, name.constData(), AT_REMOVEDIR);
    if (lock >= 0)
        ::close(lock);
    ::close(dir);
}

} // namespace

QString NoFilePath()
{
    return QStringLiteral("C:\\");
}

bool IsNoFile(const QString& path)
{
    return path.isEmpty() || path == NoFilePath();
}

QString ItemFolder()
{
    const QString& path = Folder().Path();
    return path.isEmpty() ? QString() : QDir(path).canonicalPath();
}

QStringList ItemFolderParents()
{
    return {QDir::tempPath(), QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
}

bool ItemFolderInMemory()
{
    return Folder().InMemory();
}

QString SetAsideFolder()
{
    return ItemFolderInMemory() ? QString() : ItemFolder();
}

void RemoveStaleItemFolders()
{
    static const QRegularExpression name(QStringLiteral("^korva-items-([1-9][0-9]{0,9})-[^/]+$"));
    for (const QString& parent : ItemFolderParents()) {
        if (parent.isEmpty())
            continue;
        const int temp = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (temp < 0)
            continue;
        const QStringList entries = QDir(parent).entryList({QStringLiteral("korva-items-*")},
                                                           QDir::AllEntries | QDir::System | QDir::Hidden
                                                               | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            const QRegularExpressionMatch match = name.match(entry);
            if (!match.hasMatch())
                continue;
            const qint64 pid = match.captured(1).toLongLong();
            if (pid > 0x7FFFFFFF)
                continue;
            RemoveWhenStale(temp, entry, pid);
        }
        ::close(temp);
    }
}

QString SafeItemFileName(const QString& itemName)
{
    // Control characters make names that tools and logs show wrongly.
    const bool control = std::any_of(itemName.begin(), itemName.end(),
                                     [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    const bool plain = !itemName.isEmpty() && !itemName.contains(QLatin1Char('/')) &&
                       !itemName.contains(QLatin1Char('\\')) && !itemName.contains(QLatin1String("..")) &&
                       !control && QFile::encodeName(itemName).size() <= kMaxPlainNameBytes;
    if (plain)
        return itemName;
    const QByteArray digest = QCryptographicHash::hash(itemName.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("item-") + QString::fromLatin1(digest.left(16));
}

QString ItemFilePath(const QString& itemName, const QString& suffix)
{
    const QString folder = ItemFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + SafeItemFileName(itemName) + suffix;
}

bool IsItemFile(const QString& path)
{
    const QString folder = ItemFolder();
    if (folder.isEmpty() || IsNoFile(path))
        return false;
    const QFileInfo info(path);
    return info.fileName() != QLatin1String(".") && info.fileName() != QLatin1String("..") &&
           !info.fileName().isEmpty() && QDir(info.absolutePath()).canonicalPath() == folder;
}

bool ReadItemFile(const QString& path, QByteArray& bytes, bool* tooLarge)
{
    bytes.clear();
    if (tooLarge)
        *tooLarge = false;
    if (IsNoFile(path))
        return false;
    // Opened once and judged on that handle: a pipe or device put in the file's place
    // is refused, never waited on (opening a pipe without a writer would block).
    QFile file(path);
    if (!OpenRegularFileToRead(file))
        return false;
    // The size is checked before reading, and again on what was read.
    const qint64 size = file.size();
    QByteArray read;
    if (size <= MaxItemFileBytes)
        read = file.read(size + 1);
    if (size > MaxItemFileBytes || read.size() > MaxItemFileBytes) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    bytes = std::move(read);
    return true;
}

bool WriteItemFile(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty() || !IsItemFile(path))
        return false;
    // The item folder is this run's alone and goes at the next start: nothing in it
    // needs to survive a power cut, and an open writes its items' files on the window's
    // thread, where a flush would wait on a busy disk.
    return SaveWholeFile(path, {bytes}, SafeSave::Link::Replace, nullptr, Flush::Skip) == SaveResult::Saved;
}

SaveResult SaveDocumentFile(const QString& path, std::initializer_list<QByteArrayView> parts, QString* error)
{
    // A link in the item folder is replaced, not followed; a file the user chose is
    // saved where its link points, and flushed.
    if (IsItemFile(path))
        return SaveWholeFile(path, parts, SafeSave::Link::Replace, error, Flush::Skip);
    return SaveWholeFile(path, parts, SafeSave::Link::Follow, error);
}

} // namespace korva
