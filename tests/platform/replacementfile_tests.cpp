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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/replacefile.h"
#include "platform/safesave.h"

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

} // namespace

// Every fsync of this program passes here, the library's included.
extern "C" int fsync(int fd)
{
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

// The rename is on the device only once the folder is: a save is reported done after
// a flush of its folder that saw the new file in place, and a failed flush is a failed
// save, as a failed flush of the file is.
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
        EXPECT_FALSE(writer.write(target, "newer", &error));
        EXPECT_EQ(error.toStdString(), std::strerror(EIO));
        EXPECT_EQ(folderFlushWatch.seen, QList<QByteArray>{"newer"});
        // Past the rename, the new file is what there is.
        EXPECT_EQ(ReadReplaced(target), QByteArray("newer"));
        EXPECT_EQ(FolderEntries(dir.path()).join(QLatin1Char(' ')).toStdString(), "KORVAD.BIN");
        folderFlushWatch = FolderFlushWatch{};
    }
}

} // namespace
} // namespace korva
