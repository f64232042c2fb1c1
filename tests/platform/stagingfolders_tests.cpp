#include "platform/stagingfolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korva {
namespace {

// Where a run's item folder goes, by the file systems of the temporary folder and the
// cache folder (a table in place of the machine's mounts): what is set aside there
// must leave memory, and the cache folder is looked at (and made) only when needed.
TEST(ItemFolderPlace, ATemporaryFolderInMemoryGivesWayToACacheFolderOnDisk)
{
    constexpr std::uint64_t ext4 = 0xEF53, btrfs = 0x9123683E, overlay = 0x794C7630;
    constexpr std::uint64_t tmpfs = 0x01021994, ramfs = 0x858458F6;
    const QString temp = QStringLiteral("/tmp"), cache = QStringLiteral("/home/u/.cache/KORVA/KORVA");
    struct Case {
        const char* what;
        std::optional<std::uint64_t> tempType;
        std::optional<std::uint64_t> cacheType; // nullopt: it cannot be made or read
        QString cacheFolder;
        QString parent;
        bool inMemory;
        bool cacheAsked;
    };
    const Case cases[] = {
        {"temp on ext4", ext4, tmpfs, cache, temp, false, false},
        {"temp on an overlay", overlay, ext4, cache, temp, false, false},
        {"temp unreadable", std::nullopt, ext4, cache, temp, false, false},
        {"temp on tmpfs, cache on ext4", tmpfs, ext4, cache, cache, false, true},
        {"temp on ramfs, cache on btrfs", ramfs, btrfs, cache, cache, false, true},
        {"temp and cache on tmpfs", tmpfs, tmpfs, cache, temp, true, true},
        {"temp on tmpfs, cache on ramfs", tmpfs, ramfs, cache, temp, true, true},
        {"temp on tmpfs, cache cannot be made", tmpfs, std::nullopt, cache, temp, true, true},
        {"temp on tmpfs, no cache folder", tmpfs, ext4, QString(), temp, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList asked;
        const ItemFolderParent chosen = ChooseItemFolderParent(temp, {c.cacheFolder}, [&](const QString& folder) {
            asked << folder;
            return folder == temp ? c.tempType : c.cacheType;
        });
        EXPECT_EQ(chosen.path, c.parent);
        EXPECT_EQ(chosen.inMemory, c.inMemory);
        EXPECT_EQ(asked.contains(cache), c.cacheAsked);
    }
}

// The pid of a process that has ended.
qint64 EndedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted())
        return -1;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

bool MakeStagingFile(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct StagingCase {
    const char* name; // %1: the pid of an ended run, %2: this live one
    enum { Free, Held, NoLock, Link } lock;
    bool removed;
};

// Which folders a start removes: only those whose run is gone by its lock and by its pid
// (a run that has just made its folder has not taken the lock yet).
TEST(StagingFolders, OnlyThoseOfRunsThatAreGoneAreRemoved)
{
    const StagingCase cases[] = {
        {"korva-new-%1-Ab12Cd", StagingCase::Free, true},
        {"korva-new-%1-Ab12Ce", StagingCase::NoLock, true},
        // Locked by a live run whose pid looks gone here (another pid namespace).
        {"korva-new-%1-Ab12Cf", StagingCase::Held, false},
        // A live run that has yet to lock it.
        {"korva-new-%2-Ab12Cg", StagingCase::Free, false},
        {"korva-new-%2-Ab12Ch", StagingCase::NoLock, false},
        // A lock file that is a link is not a lock.
        {"korva-new-%1-Ab12Ci", StagingCase::Link, false},
        // Other names.
        {"korva-items-%1-Ab12Cd", StagingCase::Free, false},
        {"korva-new-%1-Ab12Cde", StagingCase::Free, false},
        {"korva-new-%1-Ab-2Cd", StagingCase::Free, false},
        {"korva-new-x%1-Ab12Cd", StagingCase::Free, false},
        {"xkorva-new-%1-Ab12Cd", StagingCase::Free, false},
    };
    const qint64 ended = EndedProcessId();
    ASSERT_GT(ended, 0);
    QTemporaryDir home;
    const QDir temp(home.path());
    ASSERT_TRUE(temp.mkdir(QStringLiteral("tmp")) && temp.mkdir(QStringLiteral("outside")));
    const QDir tmp(temp.filePath(QStringLiteral("tmp")));
    const QString outside = temp.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(MakeStagingFile(outside + QStringLiteral("/kept"), "kept"));
    ASSERT_TRUE(MakeStagingFile(outside + QStringLiteral("/.korva-lock"), QByteArray()));

    std::vector<int> held;
    auto nameOf = [&](const StagingCase& c) {
        return QString::fromLatin1(c.name)
            .replace(QStringLiteral("%1"), QString::number(ended))
            .replace(QStringLiteral("%2"), QString::number(::getpid()));
    };
    for (const StagingCase& c : cases) {
        const QString folder = tmp.filePath(nameOf(c));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
        ASSERT_TRUE(MakeStagingFile(folder + QStringLiteral("/sub/x.rtf")));
        // A link inside goes as a link; what it names stays.
        ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/out")));
        const QString lock = folder + QStringLiteral("/.korva-lock");
        if (c.lock == StagingCase::Link) {
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/.korva-lock"), lock));
        } else if (c.lock != StagingCase::NoLock) {
            ASSERT_TRUE(MakeStagingFile(lock, QByteArray()));
        }
        if (c.lock == StagingCase::Held) {
            const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            held.push_back(fd);
        }
    }
    // Another user's folder is not this one's to remove.
    const QString others = tmp.filePath(QStringLiteral("korva-new-%1-Oth123").arg(ended));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_TRUE(tmp.mkdir(QFileInfo(others).fileName()));
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }
    // A link under such a name is left alone, and so is what it names.
    const QString link = tmp.filePath(QStringLiteral("korva-new-%1-Lnk123").arg(ended));
    ASSERT_TRUE(QFile::link(outside, link));

    RemoveStaleStagingFolders(tmp.path(), QStringLiteral("korva-new-"));

    for (const StagingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(tmp.filePath(nameOf(c))), !c.removed);
        if (!c.removed) {
            EXPECT_TRUE(QFileInfo::exists(tmp.filePath(nameOf(c) + QStringLiteral("/sub/x.rtf"))));
        }
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    if (asRoot) {
        EXPECT_TRUE(QFileInfo(others).isDir());
    }
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/kept")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/.korva-lock")));
    for (const int fd : held)
        ::close(fd);
}

// A start in another pid namespace (its pid looks gone here) caught between making its
// staging folder and locking it, while a start here cleans up: before it has opened
// the folder or once it has, just before its lock goes in. The clean-up either removes
// that folder whole or claims it and leaves it for a later clean-up; the start ends
// with a folder of its own, locked, that no clean-up takes.
TEST(StagingFolders, AStartCaughtBeforeItsLockEndsWithALockedFolderOfItsOwn)
{
    const qint64 ended = EndedProcessId();
    ASSERT_GT(ended, 0);
    const QString prefix = QStringLiteral("korva-new-");
    struct Meanwhile {
        const char* what;
        std::function<void(const QString& tmp, const QString& made)> run;
    };
    const Meanwhile meanwhile[] = {
        {"a clean-up removes it",
         [&](const QString& tmp, const QString&) { RemoveStaleStagingFolders(tmp, prefix); }},
        {"a clean-up has claimed it",
         [](const QString&, const QString& made) {
             ASSERT_TRUE(MakeStagingFile(made + QStringLiteral("/.korva-lock"), QByteArray()));
         }},
    };
    enum class Moment { Made, Open };
    for (const Moment moment : {Moment::Made, Moment::Open}) {
        for (const Meanwhile& m : meanwhile) {
            SCOPED_TRACE(std::string(m.what) + (moment == Moment::Made ? ", just made" : ", open"));
            QTemporaryDir tmp;
            QStringList caught;
            bool ran = false;
            const auto runOnce = [&](const QString& made) {
                if (!std::exchange(ran, true))
                    m.run(tmp.path(), made);
            };
            StagingFolderMadeWatch = [&](const QString& made) {
                caught << QFileInfo(made).fileName();
                if (moment == Moment::Made)
                    runOnce(made);
            };
            StagingFolderOpenWatch = [&](const QString& made) {
                if (moment == Moment::Open)
                    runOnce(made);
            };
            const StagingFolder made = MakeStagingFolder(tmp.path(), prefix, ended);
            StagingFolderMadeWatch = {};
            StagingFolderOpenWatch = {};
            ASSERT_FALSE(made.path.isEmpty());
            ASSERT_GE(made.lockFd, 0);
            EXPECT_EQ(caught.size(), 2);
            EXPECT_EQ(QFileInfo(made.path).fileName(), caught.value(1));
            // Its lock file is the one it holds.
            const QByteArray lock = QFile::encodeName(made.path + QStringLiteral("/.korva-lock"));
            struct stat named {}, held {};
            ASSERT_EQ(::lstat(lock.constData(), &named), 0);
            ASSERT_EQ(::fstat(made.lockFd, &held), 0);
            EXPECT_EQ(named.st_ino, held.st_ino);

            // The next clean-up takes what was claimed and leaves the start's folder.
            RemoveStaleStagingFolders(tmp.path(), prefix);
            EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      QStringList{QFileInfo(made.path).fileName()});
            ::close(made.lockFd);
        }
    }
}

} // namespace
} // namespace korva
