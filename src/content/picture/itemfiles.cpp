#include "content/picture/itemfiles.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include "platform/safesave.h"
#include <QTemporaryDir>

namespace korva {

namespace {

// Longest name kept as it is, in bytes of the file system's encoding.
constexpr qsizetype kMaxPlainNameBytes = 200;

QTemporaryDir* Folder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        // The pid in the name tells a later run whether the folder's owner is gone.
        auto dir = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/korva-items-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
        if (!dir->isValid())
            return std::unique_ptr<QTemporaryDir>();
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir;
    }();
    return folder.get();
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
    QTemporaryDir* dir = Folder();
    return dir ? QDir(dir->path()).canonicalPath() : QString();
}

void RemoveStaleItemFolders()
{
    static const QRegularExpression name(QStringLiteral("^korva-items-([1-9][0-9]{0,9})-[^/]+$"));
    const QDir temp(QDir::tempPath());
    const QStringList entries =
        temp.entryList({QStringLiteral("korva-items-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid > 0x7FFFFFFF || pid == QCoreApplication::applicationPid())
            continue;
        // Only a real directory of this user; a link is never followed.
        const QString path = temp.filePath(entry);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A process that answers, or one we may not ask about, is alive.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        // Links inside are removed, not followed.
        QDir(path).removeRecursively();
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size is checked before reading, and again on what was read.
    QByteArray read;
    if (file.size() <= MaxItemFileBytes)
        read = file.read(file.size() + 1);
    if (file.size() > MaxItemFileBytes || read.size() > MaxItemFileBytes) {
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
    return SaveWholeFile(path, {bytes}, SafeSave::Link::Replace) == SaveResult::Saved;
}

SaveResult SaveDocumentFile(const QString& path, std::initializer_list<QByteArrayView> parts, QString* error)
{
    // A link in the item folder is replaced, not followed; a file the user chose is
    // saved where its link points.
    return SaveWholeFile(path, parts, IsItemFile(path) ? SafeSave::Link::Replace : SafeSave::Link::Follow, error);
}

} // namespace korva
