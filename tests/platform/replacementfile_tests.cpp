// The new file of a save (a ReplacementFile), for both writers that make one: a save
// (SafeSave) and a copy onto a U-disk (CopyFileReplacing).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../shell/recordingframe.h"
#include "canvas/korvaview.h"
#include "platform/replacefile.h"
#include "platform/replacementfile.h"
#include "platform/safesave.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

namespace {

// The flushes of one folder, seen at the system call: each records what the target
// held at that moment, and fails with failWith when it is set.
struct FolderFlushWatch {
    bool active = false;
    dev_t dev = 0;
    ino_t ino = 0;
    QString target;
    QList<QByteArray> seen;
    int failWith = 0;
};

FolderFlushWatch folderFlushWatch;
// Every fsync made, whatever it flushed.
int fsyncCalls = 0;

} // namespace

// Every fsync of this program passes here, the library's included.
extern "C" int fsync(int fd)
{
    ++fsyncCalls;
    struct stat st {};
    FolderFlushWatch& watch = folderFlushWatch;
    if (watch.active && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == watch.dev
        && st.st_ino == watch.ino) {
        QFile target(watch.target);
        watch.seen.append(target.open(QIODevice::ReadOnly) ? target.readAll() : QByteArray("<none>"));
        if (watch.failWith != 0) {
            errno = watch.failWith;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace korva {
namespace {

QByteArray ReadReplaced(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteFixture(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Puts bytes at target as one of the writers does; false with error when it failed.
struct ReplacingWriter {
    const char* name;
    std::function<bool(const QString& target, const QByteArray& bytes, QString* error)> write;
};

const ReplacingWriter kReplacingWriters[] = {
    {"save",
     [](const QString& target, const QByteArray& bytes, QString* error) {
         return SaveWholeFile(target, {QByteArrayView(bytes)}, SafeSave::Link::Follow, error) == SaveResult::Saved;
     }},
    {"copy",
     [](const QString& target, const QByteArray& bytes, QString* error) {
         QTemporaryDir from;
         const QString source = from.filePath(QStringLiteral("source"));
         return WriteFixture(source, bytes) && CopyFileReplacing(source, target, error) == ReplaceResult::Done;
     }},
};

// A save killed before its rename (the program killed, the drive pulled) may have left
// its file, of the target's name, ".korva-save-" and six letters or digits.
TEST(ReplacementFile, LeftoversOfKilledSavesGoAtTheNextSaveOfTheirTarget)
{
    for (const ReplacingWriter& writer : kReplacingWriters) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
        ASSERT_TRUE(WriteFixture(at("a.ZQ"), "old"));
        for (const char* stale : {"a.ZQ.korva-save-Ab12Cd", "a.ZQ.korva-save-zzzzzz"})
            ASSERT_TRUE(WriteFixture(at(stale), QByteArray(5000, 's')));
        // Another target's, other programs' patterns (Qt's, rsync's), near misses.
        const char* others[] = {"b.ZQ.korva-save-Ab12Cd",  "xa.ZQ.korva-save-Ab12Cd", "A.ZQ.korva-save-Ab12Cd",
                                "a.ZQ.Ab12Cd",             ".a.ZQ.Ab12Cd",            "a.ZQ.korva-save-Ab12Cde",
                                "a.ZQ.korva-save-Ab-2Cd",  "a.ZQ.korva-save-",        "a.ZQ.korva-save-Ab12C"};
        for (const char* other : others)
            ASSERT_TRUE(WriteFixture(at(other), "theirs"));
        // A folder or a link of the pattern is not a save's file.
        ASSERT_TRUE(QDir().mkpath(at("a.ZQ.korva-save-Dir123")));
        ASSERT_TRUE(WriteFixture(at("elsewhere"), "linked"));
        ASSERT_TRUE(QFile::link(at("elsewhere"), at("a.ZQ.korva-save-Lnk123")));
        // One that a running save holds is left to it.
        ASSERT_TRUE(WriteFixture(at("a.ZQ.korva-save-Busy12"), "busy"));
        const int busy = ::open(QFile::encodeName(at("a.ZQ.korva-save-Busy12")).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(busy, 0);
        ASSERT_EQ(::flock(busy, LOCK_EX), 0);

        QString error;
        EXPECT_TRUE(writer.write(at("a.ZQ"), "new", &error)) << error.toStdString();
        ::close(busy);

        QStringList expected{QStringLiteral("a.ZQ"), QStringLiteral("a.ZQ.korva-save-Dir123"),
                             QStringLiteral("elsewhere"), QStringLiteral("a.ZQ.korva-save-Lnk123"),
                             QStringLiteral("a.ZQ.korva-save-Busy12")};
        for (const char* other : others)
            expected.append(QLatin1String(other));
        expected.sort();
        QStringList left = FolderEntries(dir.path());
        left.sort();
        EXPECT_EQ(left.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(ReadReplaced(at("a.ZQ")), QByteArray("new"));
        EXPECT_EQ(ReadReplaced(at("elsewhere")), QByteArray("linked"));
    }
}

// What a save killed before its rename leaves of a save to target: its file, held by
// no one. Its name is the one the writer gives; empty when it could not be made.
QString LeaveSaveLeftover(const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QStringList before = FolderEntries(folder);
    ReplacementFile file;
    if (!file.Create(target, TempFile::Named, 0644))
        return {};
    for (const QString& entry : FolderEntries(folder)) {
        if (before.contains(entry))
            continue;
        // Another name of the same pattern for the same file, which outlives the save.
        const QString left = entry.chopped(6) + QStringLiteral("Left01");
        const QByteArray from = QFile::encodeName(folder + QLatin1Char('/') + entry);
        const QByteArray to = QFile::encodeName(folder + QLatin1Char('/') + left);
        return ::link(from.constData(), to.constData()) == 0 ? left : QString();
    }
    return {};
}

// A name the file system takes is saved, up to its longest (255 bytes): the new file's
// name stays within it. Another target whose name begins the same keeps its
// leftovers; the target's own go at its next save.
TEST(ReplacementFile, NamesUpToTheLongestAreSavedAndTheirLeftoversFound)
{
    const QChar wen(0x6587), zi(0x5B57);
    struct NameCase {
        const char* what;
        QString name;
        QString sibling; // differs only in its last character
    };
    const NameCase cases[] = {
        {"237 bytes", QString(234, QLatin1Char('n')) + QStringLiteral(".ZQ"),
         QString(234, QLatin1Char('n')) + QStringLiteral(".ZR")},
        {"238 bytes", QString(235, QLatin1Char('n')) + QStringLiteral(".ZQ"),
         QString(235, QLatin1Char('n')) + QStringLiteral(".ZR")},
        {"255 bytes", QString(252, QLatin1Char('n')) + QStringLiteral(".ZQ"),
         QString(252, QLatin1Char('n')) + QStringLiteral(".ZR")},
        {"85 Chinese characters", QString(85, wen), QString(84, wen) + zi},
        {"cut inside a character", QStringLiteral("a") + QString(84, wen), QStringLiteral("a") + QString(83, wen) + zi},
    };
    for (const NameCase& c : cases) {
        for (const ReplacingWriter& writer : kReplacingWriters) {
            SCOPED_TRACE(std::string(c.what) + ", " + writer.name);
            QTemporaryDir dir;
            const QString target = dir.filePath(c.name);
            const QString sibling = dir.filePath(c.sibling);
            const QString ownLeftover = LeaveSaveLeftover(target);
            const QString siblingLeftover = LeaveSaveLeftover(sibling);
            ASSERT_FALSE(ownLeftover.isEmpty());
            ASSERT_FALSE(siblingLeftover.isEmpty());
            ASSERT_NE(ownLeftover, siblingLeftover);
            for (const QString& left : {ownLeftover, siblingLeftover}) {
                EXPECT_LE(QFile::encodeName(left).size(), 255);
                EXPECT_FALSE(left.contains(QChar::ReplacementCharacter)) << left.toStdString();
            }

            QString error;
            ASSERT_TRUE(writer.write(target, "new", &error)) << error.toStdString();
            EXPECT_EQ(ReadReplaced(target), QByteArray("new"));
            QStringList expected{c.name, siblingLeftover};
            expected.sort();
            QStringList left = FolderEntries(dir.path());
            left.sort();
            EXPECT_EQ(left, expected);

            ASSERT_TRUE(writer.write(sibling, "other", &error)) << error.toStdString();
            expected = QStringList{c.name, c.sibling};
            expected.sort();
            left = FolderEntries(dir.path());
            left.sort();
            EXPECT_EQ(left, expected);
        }
    }
}

// The rename is on the device only once the folder is: a save is reported done after
// a flush of its folder that saw the new file in place. A failed flush of the folder
// fails a copy to a drive (the card's file is pulled out with the drive); a saved file
// (settings, a table, an exported document, a poster) is in place and said saved.
TEST(ReplacementFile, TheFolderIsFlushedAfterTheRenameAndItsFailureReported)
{
    for (const ReplacingWriter& writer : kReplacingWriters) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("KORVAD.BIN"));
        ASSERT_TRUE(WriteFixture(target, "old"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &st), 0);
        folderFlushWatch = FolderFlushWatch{true, st.st_dev, st.st_ino, target, {}, 0};

        QString error;
        EXPECT_TRUE(writer.write(target, "new", &error)) << error.toStdString();
        EXPECT_EQ(folderFlushWatch.seen, QList<QByteArray>{"new"});

        folderFlushWatch.seen.clear();
        folderFlushWatch.failWith = EIO;
        error.clear();
        const bool toDrive = std::string_view(writer.name) == "copy";
        EXPECT_EQ(writer.write(target, "newer", &error), !toDrive);
        EXPECT_EQ(error.toStdString(), toDrive ? std::strerror(EIO) : "");
        EXPECT_EQ(folderFlushWatch.seen, QList<QByteArray>{"newer"});
        // Past the rename, the new file is what there is.
        EXPECT_EQ(ReadReplaced(target), QByteArray("newer"));
        EXPECT_EQ(FolderEntries(dir.path()).join(QLatin1Char(' ')).toStdString(), "KORVAD.BIN");
        folderFlushWatch = FolderFlushWatch{};
    }
}


// A project saved whose folder's flush fails after the rename: the new file is in the
// project's place, so the project is saved and said so (it was said "not saved", the
// user left to save again what the disk already held).
TEST(ReplacementFile, AProjectInPlaceIsSavedThoughItsFoldersFlushFailed)
{
    UiTexts().SetBuiltinTexts();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("P.ZQ"));
    ASSERT_TRUE(WriteFixture(path, "old"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &st), 0);
    folderFlushWatch = FolderFlushWatch{true, st.st_dev, st.st_ino, path, {}, EIO};
    ScriptedDialogs dialogs;
    RecordingFrame frame;
    CKORVAView view(&dialogs, &frame);
    view.Modified = true;
    const bool saved = view.SaveProjectTo(path);
    const QList<QByteArray> seen = folderFlushWatch.seen;
    folderFlushWatch = FolderFlushWatch{};
    ASSERT_EQ(seen.size(), 1);
    EXPECT_NE(seen[0], QByteArray("old"));
    EXPECT_TRUE(saved);
    EXPECT_FALSE(view.Modified);
    EXPECT_EQ(ReadReplaced(path), seen[0]);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(534));
}

// A scratch file (the program's private folders) takes its name as whole as any other,
// only without waiting for the device; a link there is replaced all the same.
TEST(ReplacementFile, ScratchTakesItsNameWithoutAFlush)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("item.rtf"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(WriteFixture(elsewhere, "theirs"));
    ASSERT_TRUE(QFile::link(elsewhere, target));
    for (const Flush flush : {Flush::Skip, Flush::ToDevice}) {
        const QByteArray bytes = flush == Flush::Skip ? "scratch" : "kept";
        fsyncCalls = 0;
        QString error;
        EXPECT_EQ(SaveWholeFile(target, {QByteArrayView(bytes)}, SafeSave::Link::Replace, &error, flush),
                  SaveResult::Saved)
            << error.toStdString();
        // The file, then its folder.
        EXPECT_EQ(fsyncCalls, flush == Flush::Skip ? 0 : 2);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(ReadReplaced(target), bytes);
        EXPECT_EQ(ReadReplaced(elsewhere), QByteArray("theirs"));
        EXPECT_EQ(FolderEntries(dir.path()).join(QLatin1Char(' ')).toStdString(), "elsewhere item.rtf");
    }
}

} // namespace
} // namespace korva
