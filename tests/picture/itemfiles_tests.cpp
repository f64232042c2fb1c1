#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The pid of a process that has ended.
qint64 GonePid()
{
    // A bare fork: the thread checker cannot follow the way QProcess starts one.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    if (pid < 0)
        return -1;
    waitpid(pid, nullptr, 0);
    return pid;
}

bool MakeFile(const QString& path, const QByteArray& bytes = "item")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A descriptor holding the lock of a folder's lock file, as its live run does.
int HoldLock(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The clean-up of a start, with `folder` as the temporary folder.
void RemoveStaleFoldersIn(const QDir& folder)
{
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    RemoveStaleItemFolders();
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
}

// An item's file is read only when it is a plain file, judged on the handle it is
// read through: a pipe in its place is refused at once, never waited on. A writer
// stands by: a read that waited for one would take the pipe's end as an empty file.
TEST(ItemFiles, APipeOrDeviceInPlaceOfTheFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("picture.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            // Opens only while a reader has the pipe open.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::yield();
                continue;
            }
            ::close(fd);
        }
    });
    struct Case {
        const char* what;
        QString path;
    };
    for (const Case& c : {Case{"a pipe", pipe}, Case{"a device", QStringLiteral("/dev/zero")}}) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = "old";
        bool tooLarge = true;
        EXPECT_FALSE(ReadItemFile(c.path, bytes, &tooLarge));
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_FALSE(tooLarge);
    }
    done = true;
    writer.join();
    // A plain file is read whole.
    const QString plain = dir.filePath(QStringLiteral("plain.bmp"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM plain");
    file.close();
    QByteArray bytes;
    EXPECT_TRUE(ReadItemFile(plain, bytes));
    EXPECT_EQ(bytes, QByteArray("BM plain"));
}

TEST(ItemFiles, ThisRunHoldsTheLockOfItsFolder)
{
    const QString lock = ItemFolder() + QStringLiteral("/.korva-lock");
    ASSERT_TRUE(QFileInfo(lock).isFile());
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

// The lock, not the pid, tells whether a folder's run lives: a run in another pid
// namespace has a pid that looks gone here, and a gone run's pid may be reused.
TEST(ItemFiles, AStaleFolderGoesOnlyOnceItsLockIsTaken)
{
    ASSERT_FALSE(ItemFolder().isEmpty()); // made before the temporary folder moves
    QTemporaryDir home;
    const QDir temp(home.path());
    ASSERT_TRUE(temp.mkdir(QStringLiteral("tmp")) && temp.mkdir(QStringLiteral("outside")));
    const QDir tmp(temp.filePath(QStringLiteral("tmp")));
    const QDir outside(temp.filePath(QStringLiteral("outside")));
    const qint64 gone = GonePid();
    ASSERT_GT(gone, 0);
    const qint64 live = ::getpid();
    auto folder = [&](qint64 pid, const char* tag) { return QStringLiteral("korva-items-%1-%2").arg(pid).arg(QLatin1String(tag)); };
    auto make = [&](const QString& name, bool withLock) {
        return tmp.mkdir(name) && MakeFile(tmp.filePath(name + QStringLiteral("/表格1.tbe")))
               && (!withLock || MakeFile(tmp.filePath(name + QStringLiteral("/.korva-lock")), QByteArray()));
    };
    ASSERT_TRUE(MakeFile(outside.filePath(QStringLiteral("kept.rtf")), "kept"));
    ASSERT_TRUE(MakeFile(outside.filePath(QStringLiteral(".korva-lock")), QByteArray()));

    // Locked by a live run whose pid looks gone: kept.
    const QString held = folder(gone, "Held01");
    ASSERT_TRUE(make(held, true));
    const int heldLock = HoldLock(tmp.filePath(held + QStringLiteral("/.korva-lock")));
    ASSERT_GE(heldLock, 0);
    // Not locked, under a pid that lives: gone, with what it holds; a link inside is
    // removed, not followed.
    const QString free = folder(live, "Free01");
    ASSERT_TRUE(make(free, true));
    ASSERT_TRUE(tmp.mkpath(free + QStringLiteral("/sub/deeper")));
    ASSERT_TRUE(MakeFile(tmp.filePath(free + QStringLiteral("/sub/deeper/x.rtf"))));
    ASSERT_TRUE(QFile::link(outside.path(), tmp.filePath(free + QStringLiteral("/sub/out"))));
    // Without a lock (an older build): by the pid.
    const QString oldGone = folder(gone, "Old001");
    const QString oldLive = folder(live, "Old002");
    ASSERT_TRUE(make(oldGone, false));
    ASSERT_TRUE(make(oldLive, false));
    // A link under such a name, and a lock file that is a link: never followed.
    const QString link = folder(gone, "Link01");
    ASSERT_TRUE(QFile::link(outside.path(), tmp.filePath(link)));
    const QString lockLink = folder(gone, "Link02");
    ASSERT_TRUE(make(lockLink, false));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral(".korva-lock")),
                            tmp.filePath(lockLink + QStringLiteral("/.korva-lock"))));

    RemoveStaleFoldersIn(tmp);

    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(held + QStringLiteral("/表格1.tbe"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(free)));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(oldGone)));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(oldLive + QStringLiteral("/表格1.tbe"))));
    EXPECT_TRUE(QFileInfo(tmp.filePath(link)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(lockLink + QStringLiteral("/表格1.tbe"))));
    EXPECT_EQ(ReadAll(outside.filePath(QStringLiteral("kept.rtf"))), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral(".korva-lock"))));

    // Once its run ends, the held folder goes too.
    ::close(heldLock);
    RemoveStaleFoldersIn(tmp);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(held)));
    EXPECT_TRUE(QFileInfo(tmp.filePath(link)).isSymLink());
}

// An item folder is made in the user's cache folder when the temporary folder keeps
// its files in memory: a start clears stale folders there as in the temporary folder.
TEST(ItemFiles, AStartRemovesStaleFoldersInTheCacheFolderAsInTheTemporaryOne)
{
    ASSERT_FALSE(ItemFolder().isEmpty()); // made before the folders move
    QTemporaryDir home;
    const QDir root(home.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("tmp")) && root.mkdir(QStringLiteral("cache")));
    struct Saved {
        const char* name;
        QByteArray value = qgetenv(name);
        ~Saved()
        {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    } tmpdir{"TMPDIR"}, cacheHome{"XDG_CACHE_HOME"};
    qputenv("TMPDIR", QFile::encodeName(root.filePath(QStringLiteral("tmp"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath(QStringLiteral("cache"))));
    const QStringList parents = ItemFolderParents();
    ASSERT_EQ(parents.size(), 2);
    EXPECT_EQ(parents[0], root.filePath(QStringLiteral("tmp")));
    EXPECT_TRUE(parents[1].startsWith(root.filePath(QStringLiteral("cache")) + QLatin1Char('/'))) << parents[1].toStdString();
    ASSERT_TRUE(QDir().mkpath(parents[1]));

    const qint64 live = ::getpid();
    std::vector<int> locks;
    for (const QString& parent : parents) {
        SCOPED_TRACE(parent.toStdString());
        const QDir in(parent);
        const QString stale = QStringLiteral("korva-items-%1-Stale1").arg(live);
        const QString held = QStringLiteral("korva-items-%1-Held01").arg(live);
        for (const QString& name : {stale, held})
            ASSERT_TRUE(in.mkdir(name) && MakeFile(in.filePath(name + QStringLiteral("/item.rtf")))
                        && MakeFile(in.filePath(name + QStringLiteral("/.korva-lock")), QByteArray()));
        locks.push_back(HoldLock(in.filePath(held + QStringLiteral("/.korva-lock"))));
        ASSERT_GE(locks.back(), 0);
    }
    RemoveStaleItemFolders();
    for (const QString& parent : parents) {
        SCOPED_TRACE(parent.toStdString());
        const QDir in(parent);
        EXPECT_FALSE(QFileInfo::exists(in.filePath(QStringLiteral("korva-items-%1-Stale1").arg(live))));
        EXPECT_TRUE(QFileInfo::exists(in.filePath(QStringLiteral("korva-items-%1-Held01/item.rtf").arg(live))));
    }
    for (const int lock : locks)
        ::close(lock);
}

// The temporary folder keeping its files in memory, the item folder goes to the cache
// folder on disk. Where that refuses a new folder (one that refuses it to root too) or
// every rename there fails, it is made in the temporary folder, told as in memory,
// where pages stay in memory; a rename that fails once is tried again in place. No
// staging folder is left behind.
TEST(ItemFiles, AnItemFolderIsMadeInTheTemporaryFolderWhenTheCacheFolderRefusesOne)
{
    QTemporaryDir root;
    const QString temp = root.filePath(QStringLiteral("tmp"));
    const QString cache = root.filePath(QStringLiteral("cache"));
    ASSERT_TRUE(QDir().mkpath(temp) && QDir().mkpath(cache));
    constexpr std::uint64_t kTmpfs = 0x01021994, kExt4 = 0xEF53;
    const FileSystemTypeOf typeOf = [&](const QString& folder) -> std::optional<std::uint64_t> {
        return folder == temp ? kTmpfs : kExt4;
    };
    struct Case {
        const char* what;
        QString cacheFolder;
        int failingRenames; // in the cache folder; -1 every one
        QString madeIn;
        bool inMemory;
    };
    const Case cases[] = {
        {"the cache folder takes it", cache, 0, cache, false},
        {"a cache folder refusing a new folder", QStringLiteral("/proc"), 0, temp, true},
        {"the first rename fails once", cache, 1, cache, false},
        {"every rename in the cache folder fails", cache, -1, temp, true},
    };
    struct FaultOff {
        ~FaultOff() { ItemFolderRenameFault = nullptr; }
    } off;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int failed = 0;
        ItemFolderRenameFault = [&](const QString& target) {
            if (!target.startsWith(c.cacheFolder + QLatin1Char('/')) ||
                (c.failingRenames >= 0 && failed >= c.failingRenames))
                return 0;
            ++failed;
            return EIO;
        };
        QString made;
        {
            const RunItemFolder folder(temp, {c.cacheFolder}, typeOf);
            made = folder.Path();
            ASSERT_FALSE(made.isEmpty());
            EXPECT_EQ(QFileInfo(made).absolutePath(), c.madeIn);
            EXPECT_TRUE(QFileInfo(made).fileName().startsWith(QStringLiteral("korva-items-")));
            EXPECT_EQ(folder.InMemory(), c.inMemory);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
        EXPECT_FALSE(QFileInfo::exists(made));
        if (c.failingRenames > 0) {
            EXPECT_EQ(failed, c.failingRenames);
        }
        for (const QString& folder : {temp, cache})
            EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
                << folder.toStdString();
    }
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
