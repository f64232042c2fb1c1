/*
 * Exercises SafeSave and SaveWholeFile on real files in a temporary folder. Parts are joined into
 * the target's whole content. A cancelled save, one dropped without a commit, or one that cannot
 * open keeps the old file and leaves nothing beside it. A name too long fails at Open. A link is
 * written through or replaced by a regular file, as asked.
 */
#include "platform/safesave.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korva {
namespace {

// The marker in place of empty bytes makes a failed open show up as wrong content in a comparison.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An ASSERT here returns only from this helper, not from the calling test.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(SafeSave, PartsBecomeOneFileInTheTargetsPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ZQ"));
    Write(path, "old");
    // The empty middle part must add nothing: "he" + "" + "ad|body" gives "head|body".
    EXPECT_EQ(SaveWholeFile(path, {QByteArrayView("he"), QByteArrayView(""), QByteArrayView("ad|body")}),
              SaveResult::Saved);
    EXPECT_EQ(Read(path), QByteArray("head|body"));
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SafeSave, CancelledOrFailedSavesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.tbe"));
    Write(path, "old");
    {
        SafeSave save(path);
        ASSERT_TRUE(save.Open());
        save.Write("new, half");
        // Once cancelled, Commit returns false and the target keeps "old".
        save.Cancel();
        EXPECT_FALSE(save.Commit());
    }
    EXPECT_EQ(Read(path), QByteArray("old"));
    {
        // Leaving scope without Commit must throw away the streamed bytes.
        SafeSave save(path); // dropped without a commit
        ASSERT_TRUE(save.Open());
        save.Device().write("streamed");
    }
    EXPECT_EQ(Read(path), QByteArray("old"));
    // A folder that cannot be written to.
    QString error;
    // The folder "missing" does not exist, so no new file can be made; a count of one file
    // afterwards shows that nothing was left in dir.
    EXPECT_EQ(SaveWholeFile(dir.filePath(QStringLiteral("missing/c.ZQ")), {QByteArrayView("x")},
                            SafeSave::Link::Follow, &error),
              SaveResult::OpenFailed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A name the folder cannot hold is refused when the save opens, before the new file
// is made, rather than when the whole file, written, is given the name.
TEST(SafeSave, ANameTooLongIsRefusedBeforeTheNewFileIsMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(300, QLatin1Char('n')) + QStringLiteral(".ZQ"));
    SafeSave save(path);
    EXPECT_FALSE(save.Open());
    EXPECT_EQ(save.ErrorCode(), ENAMETOOLONG);
    EXPECT_FALSE(save.Write("bytes"));
    EXPECT_FALSE(save.Commit());
    // The folder must stay empty, so no new file was made even for a moment.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SafeSave, ALinkIsFollowedOrReplacedAsAsked)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.rtf"));
    const QString link = dir.filePath(QStringLiteral("link.rtf"));
    Write(elsewhere, "theirs");
    ASSERT_TRUE(QFile::link(elsewhere, link));

    // Without a Link argument the link is followed: it stays a link and its target gets the bytes.
    EXPECT_EQ(SaveWholeFile(link, {QByteArrayView("followed")}), SaveResult::Saved);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Read(elsewhere), QByteArray("followed"));

    EXPECT_EQ(SaveWholeFile(link, {QByteArrayView("mine")}, SafeSave::Link::Replace), SaveResult::Saved);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Read(link), QByteArray("mine"));
    EXPECT_EQ(Read(elsewhere), QByteArray("followed"));
}

} // namespace
} // namespace korva
