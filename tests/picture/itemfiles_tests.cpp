#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/picture/itemfiles.h"
#include "content/picture/photocaptioncrol.h"
#include "content/picture/photowordcrol.h"
#include "picturetestkit.h"

using namespace korva;
using namespace korva::picturekit;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ItemFiles, ThePrivateFolderIsTheOwnersOnly)
{
    const QString folder = ItemFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_EQ(ItemFolder(), folder); // one folder for the run
}

TEST(ItemFiles, NamesThatCouldLeaveTheFolderGetAMadeName)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("字幕1"), true},
        {QStringLiteral("a b.c"), true},
        {QStringLiteral("../up"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("C:\\x"), false},
        {QStringLiteral(".."), false},
        {QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"), false},
        {QString(), false},
        {QString(300, QLatin1Char('n')), false},
    };
    for (const auto& [name, kept] : cases) {
        const QString safe = SafeItemFileName(name);
        EXPECT_EQ(safe == name, kept) << name.toStdString();
        EXPECT_FALSE(safe.contains(QLatin1Char('/')) || safe.contains(QLatin1Char('\\')) ||
                     safe.contains(QLatin1String("..")) || safe.isEmpty());
        const QString path = ItemFilePath(name, QStringLiteral(".rtf"));
        EXPECT_EQ(QFileInfo(path).absolutePath(), ItemFolder()) << name.toStdString();
        EXPECT_TRUE(IsItemFile(path));
    }
    // Different names get different made names.
    EXPECT_NE(SafeItemFileName(QStringLiteral("a/b")), SafeItemFileName(QStringLiteral("a/c")));
}

TEST(ItemFiles, OnlyFilesOfTheFolderAreWritten)
{
    QTemporaryDir outside;
    const QString stranger = outside.filePath(QStringLiteral("x.rtf"));
    const std::pair<QString, bool> cases[] = {
        {ItemFilePath(QStringLiteral("ok"), QStringLiteral(".rtf")), true},
        {stranger, false},
        {ItemFolder() + QStringLiteral("/../escape.rtf"), false},
        {ItemFolder(), false},
        {NoFilePath(), false},
        {QString(), false},
    };
    for (const auto& [path, written] : cases) {
        EXPECT_EQ(WriteItemFile(path, "bytes"), written) << path.toStdString();
        if (written) {
            EXPECT_EQ(ReadAll(path), QByteArray("bytes"));
        }
    }
    EXPECT_FALSE(QFile::exists(stranger));
    EXPECT_FALSE(QFile::exists(QFileInfo(ItemFolder()).absolutePath() + QStringLiteral("/escape.rtf")));
}

// A caption record whose stored path and name are given.
QByteArray CaptionRecord(const QString& path, const QString& name, const QByteArray& fileBytes)
{
    CPhotocaptionCrol caption;
    caption.FilePath = path;
    caption.ItemName = name;
    caption.FileBytes = fileBytes;
    caption.FileSize = int(fileBytes.size());
    return Store([&](Archive& ar) { caption.Serialize(ar); });
}

TEST(ItemFiles, LoadingRestoresIntoThePrivateFolderNeverToTheStoredPath)
{
    QTemporaryDir outside;
    const QString stored = outside.filePath(QStringLiteral("victim.rtf"));
    const QByteArray bytes = CaptionRecord(stored, QStringLiteral("../../字幕9"), "{\\rtf1 x}");
    CPhotocaptionCrol loaded;
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_EQ(loaded.FilePath, ItemFilePath(QStringLiteral("../../字幕9"), QStringLiteral(".rtf")));
    EXPECT_EQ(ReadAll(loaded.FilePath), QByteArray("{\\rtf1 x}"));

    // The text item does the same.
    CPhotowordCrol text;
    text.FilePath = stored;
    text.ItemName = QStringLiteral("文本1");
    text.FileBytes = "words";
    text.FileSize = 5;
    const QByteArray record = Store([&](Archive& ar) { text.Serialize(ar, 3040); });
    CPhotowordCrol loadedText;
    Load(record, [&](Archive& ar) { loadedText.Serialize(ar, 3040); });
    EXPECT_FALSE(QFile::exists(stored));
    EXPECT_EQ(ReadAll(ItemFilePath(QStringLiteral("文本1"), QStringLiteral(".rtf"))), QByteArray("words"));
}

TEST(ItemFiles, NoFileAndNoBytesWriteNothing)
{
    // "C:\" stays no file; a record without file bytes creates no file.
    const QString name = QStringLiteral("nothing-written");
    const QString target = ItemFilePath(name, QStringLiteral(".rtf"));
    QFile::remove(target);

    CPhotocaptionCrol noFile;
    Load(CaptionRecord(NoFilePath(), name, "abc"), [&](Archive& ar) { noFile.Serialize(ar); });
    EXPECT_EQ(noFile.FilePath, NoFilePath());
    EXPECT_EQ(noFile.FileBytes, QByteArray("abc"));
    EXPECT_FALSE(noFile.RestoreFile());

    CPhotocaptionCrol noBytes;
    Load(CaptionRecord(QStringLiteral("/somewhere/x.rtf"), name, QByteArray()), [&](Archive& ar) { noBytes.Serialize(ar); });
    EXPECT_EQ(noBytes.FilePath, target);
    EXPECT_FALSE(QFile::exists(target));
}

TEST(ItemFiles, CacheAndRestore)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("edited.rtf"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 edited}");
    }
    CPhotowordCrol text;
    text.FilePath = source;
    EXPECT_TRUE(text.CacheFile());
    EXPECT_EQ(text.FileSize, 14);
    // The editor's file lies outside the item folder: it is read, never written.
    EXPECT_FALSE(text.RestoreFile());

    text.FilePath = dir.filePath(QStringLiteral("missing.rtf"));
    EXPECT_FALSE(text.CacheFile());
    EXPECT_EQ(text.FileSize, 0);
    EXPECT_TRUE(text.FileBytes.isEmpty());

    text.FilePath = ItemFilePath(QStringLiteral("restored"), QStringLiteral(".rtf"));
    text.FileBytes = "again";
    text.FileSize = 5;
    EXPECT_TRUE(text.RestoreFile());
    EXPECT_TRUE(text.CacheFile());
    EXPECT_EQ(text.FileBytes, QByteArray("again"));
}

} // namespace
