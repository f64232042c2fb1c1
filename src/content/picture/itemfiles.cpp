#include "content/picture/itemfiles.h"

#include <algorithm>
#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace korva {

namespace {

// Longest name kept as it is, in bytes of the file system's encoding.
constexpr qsizetype kMaxPlainNameBytes = 200;

QTemporaryDir* Folder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korva-items-XXXXXX"));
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
    // A link in the folder is replaced, not followed: the save file would write to
    // wherever it points.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace korva
