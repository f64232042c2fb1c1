/*
 * Tests the search for writable volumes on removable disks, the copy of a card data file to a USB
 * stick, file replacement through a temporary copy, and the choice among several drives.
 * FakeMachine builds a mount table and a /sys/block tree under a temporary folder, and
 * SystemRemovableDrives reads them in place of the machine's own. UDiskFile connects a
 * CardTransfer to a recording progress window, scripted choosers and those fake drives, then
 * checks the messages, progress and files that OnMakeUDiskFile leaves. KilledCopy runs
 * CopyFileReplacing in a death-test child that kills itself mid-copy, and the parent then checks
 * what is left in the shared folder.
 */
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/cardtransfer.h"
#include "link/udisk.h"
#include "linktestsupport.h"
#include "platform/removabledrives.h"
#include "platform/replacefile.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace korva::test;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file never equals the
// non-empty test data.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A machine in a folder: a mount table, /sys/block with removable flags, and the
// mount points themselves.
class FakeMachine {
public:
    // vda is a fixed disk; sdb, sdc and mmcblk0 are removable. sdc has no partition folder, so
    // only its whole device can be mounted. No sdz is made, so a mount of /dev/sdz1 names a device
    // with no block entry.
    FakeMachine()
    {
        Disk(QStringLiteral("vda"), false, {QStringLiteral("vda1"), QStringLiteral("vda2")});
        Disk(QStringLiteral("sdb"), true, {QStringLiteral("sdb1")});
        Disk(QStringLiteral("sdc"), true, {});
        Disk(QStringLiteral("mmcblk0"), true, {QStringLiteral("mmcblk0p1")});
    }
    // Writes the removable flag as "1\n" or "0\n" and makes one folder per partition inside the
    // disk's folder, which is how a partition name is traced back to its disk.
    void Disk(const QString& name, bool removable, const QStringList& partitions)
    {
        QDir(root.path()).mkpath(QStringLiteral("sys/block/") + name);
        WriteBytes(Path(QStringLiteral("sys/block/%1/removable").arg(name)), removable ? "1\n" : "0\n");
        for (const QString& p : partitions)
            QDir(root.path()).mkpath(QStringLiteral("sys/block/%1/%2").arg(name, p));
    }
    // A mount line; the mount point is made under the root and returned.
    QString Mount(const QString& device, const QString& folder, const char* options = "rw,nosuid")
    {
        const QString point = Path(folder);
        QDir().mkpath(point);
        // Spaces in the mount point are written as \040, the octal escape the kernel's mount table
        // uses, so a folder like "MY STICK" exercises the unescaping.
        QString escaped = point;
        escaped.replace(QLatin1Char(' '), QStringLiteral("\\040"));
        // The whole table is rewritten after each mount, so lines accumulate in call order.
        table += QStringLiteral("%1 %2 vfat %3 0 0\n").arg(device, escaped, QLatin1String(options));
        WriteBytes(Path(QStringLiteral("mounts")), table.toUtf8());
        return point;
    }
    QString Path(const QString& relative) const { return root.filePath(relative); }
    // The reader is pointed at the fake table and block folder, not at /proc and /sys.
    SystemRemovableDrives Drives() const
    {
        return SystemRemovableDrives(Path(QStringLiteral("mounts")), Path(QStringLiteral("sys/block")));
    }

    QTemporaryDir root;
    // Starts with pseudo and network file systems that have no block device, so the reader must
    // skip them.
    QString table = QStringLiteral("proc /proc proc rw 0 0\ntmpfs /run tmpfs rw 0 0\n"
                                   "server:/export /net nfs rw 0 0\n");
};

TEST(RemovableDrives, OnlyWritableVolumesOfRemovableDisksAppear)
{
    FakeMachine m;
    m.Mount(QStringLiteral("/dev/vda1"), QStringLiteral("root"));
    m.Mount(QStringLiteral("/dev/vda2"), QStringLiteral("media/fixed"));
    const QString stick = m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/MY STICK"));
    const QString whole = m.Mount(QStringLiteral("/dev/sdc"), QStringLiteral("media/whole"));
    const QString card = m.Mount(QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("media/card"));
    // The same removable partition is mounted a second time read-only. Only the rw mount may
    // appear.
    m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/readonly"), "ro,nosuid");
    // sdz has no folder under sys/block, so this mount is left out.
    m.Mount(QStringLiteral("/dev/sdz1"), QStringLiteral("media/unknown"));
    // Sorted as the names stand ("MY STICK" before "card").
    EXPECT_EQ(m.Drives().MountPoints(), (QStringList{stick, card, whole}));
}

TEST(RemovableDrives, MissingTableGivesNone)
{
    SystemRemovableDrives drives(QStringLiteral("/nonexistent/mounts"), QStringLiteral("/nonexistent/block"));
    EXPECT_TRUE(drives.MountPoints().isEmpty());
}

TEST(RemovableDrives, MountFieldEscapesAreUndone)
{
    // \040, \011 and \134 are octal escapes for space, tab and backslash.
    EXPECT_EQ(UnescapeMountField("/media/a\\040b\\011c\\134d"), QStringLiteral("/media/a b\tc\\d"));
    // An escape with only two digits is kept as written, not decoded.
    EXPECT_EQ(UnescapeMountField("/media/x\\04"), QStringLiteral("/media/x\\04"));
}

class UDiskFile : public ::testing::Test {
protected:
    // Every test shares this wiring: fast timings, the fake drives, and a counter for preview
    // stops. It also writes a 5000-byte card file and mounts the fixed disk, so each test has a
    // non-removable volume that must be ignored.
    void SetUp() override
    {
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        transfer.SetProgressWindow(&window);
        transfer.SetChoosers(&choosers);
        transfer.SetTimings(FastTimings());
        transfer.SetRemovableDrives(&drives);
        transfer.StopPreview = [this] { ++previewStops; };
        cardFile = work.filePath(QStringLiteral("KORVAD.BIN"));
        ASSERT_TRUE(WriteBytes(cardFile, data));
        m.Mount(QStringLiteral("/dev/vda2"), QStringLiteral("media/fixed"));
    }

    QTemporaryDir work;
    QString cardFile;
    const QByteArray data = TestBytes(5000);
    // Declared before drives because drives is initialised from m.Drives(). view needs dialogs and
    // transfer needs view, so this member order is required.
    FakeMachine m;
    SystemRemovableDrives drives = m.Drives();
    RecordingProgressWindow window;
    LinkDialogs dialogs{&window};
    ScriptedChoosers choosers;
    CKORVAView view{&dialogs};
    CardTransfer transfer{view};
    int previewStops = 0;
};

TEST_F(UDiskFile, OneRemovableVolumeIsWrittenWithoutAChooser)
{
    const QString stick = m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/stick"));
    transfer.OnMakeUDiskFile(cardFile);
    EXPECT_TRUE(choosers.driveCalls.empty());
    EXPECT_EQ(ReadAll(stick + QStringLiteral("/KORVAD.BIN")), data);
    // Hidden files are listed too, so a leftover temporary beside the copy would fail this check.
    EXPECT_EQ(QDir(stick).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("KORVAD.BIN")});
    EXPECT_FALSE(QFile::exists(m.Path(QStringLiteral("media/fixed/KORVAD.BIN"))));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("生成U盘数据成功！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("提示"));
    // The progress window is already closed when the success message appears.
    EXPECT_FALSE(dialogs.progressShownAtMessage[0]);
    EXPECT_EQ(previewStops, 1);
    // The search: 25 steps of 3 and 4, then 5 on the total bar.
    EXPECT_EQ(view.ProgressInfo.TotalPercent, 25 * 3 + 5);
    EXPECT_EQ(view.ProgressInfo.StatusText, QStringLiteral("正在寻找U盘..."));
}

TEST_F(UDiskFile, TwoVolumesOpenTheChooser)
{
    const QString a = m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/a"));
    const QString b = m.Mount(QStringLiteral("/dev/mmcblk0p1"), QStringLiteral("media/b"));
    choosers.driveAnswers.push_back(b);
    transfer.OnMakeUDiskFile(cardFile);
    ASSERT_EQ(choosers.driveCalls.size(), 1u);
    EXPECT_EQ(choosers.driveCalls[0], (QStringList{a, b}));
    EXPECT_EQ(ReadAll(b + QStringLiteral("/KORVAD.BIN")), data);
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("/KORVAD.BIN")));
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("生成U盘数据成功！")});
}

TEST_F(UDiskFile, ChooserOkWithoutSelectionOrNoVolumeAsksForADisk)
{
    // Only the fixed disk is mounted, so there is no choice to make and no chooser is opened.
    transfer.OnMakeUDiskFile(cardFile); // only the fixed disk
    m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/a"));
    m.Mount(QStringLiteral("/dev/sdc"), QStringLiteral("media/b"));
    // "NULL" stands for OK pressed with no drive selected; it gives the same message as no volume
    // at all.
    choosers.driveAnswers.push_back(QStringLiteral("NULL"));
    transfer.OnMakeUDiskFile(cardFile);
    EXPECT_EQ(dialogs.Texts(), (QStringList{QStringLiteral("请插入U盘！"), QStringLiteral("请插入U盘！")}));
    // One call: the first attempt had no removable volume, so the chooser was never opened.
    EXPECT_EQ(choosers.driveCalls.size(), 1u);
    EXPECT_FALSE(dialogs.progressShownAtMessage[1]);
}

TEST_F(UDiskFile, ChooserCancelEndsSilentlyWithTheProgressClosed)
{
    m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/a"));
    m.Mount(QStringLiteral("/dev/sdc"), QStringLiteral("media/b"));
    // No answer is queued, and the scripted chooser treats that as cancel: the last ChooseUDisk
    // call in UDiskChoice returns nullopt the same way.
    transfer.OnMakeUDiskFile(cardFile);
    EXPECT_EQ(choosers.driveCalls.size(), 1u);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(window.shown);
}

TEST_F(UDiskFile, SymbolicLinkInTheWayIsReplacedNotFollowed)
{
    const QString stick = m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/stick"));
    const QString elsewhere = work.filePath(QStringLiteral("precious"));
    ASSERT_TRUE(WriteBytes(elsewhere, "keep me"));
    // A link on the stick points at a file outside it. Writing through the link would overwrite
    // that file.
    ASSERT_TRUE(QFile::link(elsewhere, stick + QStringLiteral("/KORVAD.BIN")));
    transfer.OnMakeUDiskFile(cardFile);
    EXPECT_EQ(ReadAll(elsewhere), QByteArray("keep me"));
    const QFileInfo written(stick + QStringLiteral("/KORVAD.BIN"));
    EXPECT_FALSE(written.isSymLink());
    EXPECT_EQ(ReadAll(written.filePath()), data);
}

TEST_F(UDiskFile, UnreadableSourceIsTheDataFileMessage)
{
    m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/stick"));
    transfer.OnMakeUDiskFile(work.filePath(QStringLiteral("missing.bin")));
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("数据文件打开失败！")});
}

// A card data file that cannot be written says why in the language shown (here the
// built-in Chinese), as a save does: made by the compile the command runs first, and
// copied to the stick.
TEST_F(UDiskFile, ACardFileNotWrittenSaysWhyInTheLanguageShown)
{
    const QString stick = m.Mount(QStringLiteral("/dev/sdb1"), QStringLiteral("media/stick"));
    const QString onStick = stick + QStringLiteral("/KORVAD.BIN");
    const QString noFolder = work.filePath(QStringLiteral("gone/KORVAD.BIN"));
    struct Case {
        const char* what;
        QString cardFile;
        QString shown; // the file named
        int reason;
    };
    // In the first case the compile itself cannot write into a missing folder, so the stick is
    // never reached. In the second the compile succeeds, but the copy fails because a folder sits
    // where the file should go.
    const Case cases[] = {
        {"the compile's file", noFolder, noFolder, msg::WriteNoFolder},
        {"the copy on the stick", cardFile, onStick, msg::WriteIsFolder},
    };
    // The folder stays in place across both cases, and the check after each case confirms it was
    // not removed.
    ASSERT_TRUE(QDir(stick).mkdir(QStringLiteral("KORVAD.BIN")));
    transfer.CompileCardData = [this](const QString& path) { return view.CompileCardData(path); };
    view.OnAddProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that each case sees only its own message.
        dialogs.shown.clear();
        transfer.OnMakeUDiskFile(c.cardFile);
        EXPECT_EQ(dialogs.Texts(),
                  QStringList{UiTexts().Format(msg::UnableToWriteBecause, {c.shown, UiTexts().Text(c.reason)})});
        EXPECT_TRUE(QFileInfo(onStick).isDir());
    }
}

TEST(ReplaceFile, FailureLeavesTargetAndNoLeftovers)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    ASSERT_TRUE(WriteBytes(source, "new"));
    // A folder where the file should go: the rename fails.
    const QString target = dir.filePath(QStringLiteral("KORVAD.BIN"));
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
    QString error;
    // A non-empty folder cannot be renamed over, so replacing the target fails.
    EXPECT_EQ(CopyFileReplacing(source, target, &error), ReplaceResult::TargetFailed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inside")).isDir());
    // Only the target and the source remain; no temporary copy is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("KORVAD.BIN"), QStringLiteral("source")}));

    // A missing parent folder is reported the same way as a target that cannot be replaced.
    EXPECT_EQ(CopyFileReplacing(source, dir.filePath(QStringLiteral("no/such/folder/x")), &error),
              ReplaceResult::TargetFailed);
}

TEST(ReplaceFile, ReplacesAnOlderLongerFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QString target = dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(WriteBytes(source, "short"));
    ASSERT_TRUE(WriteBytes(target, QByteArray(10000, 'x')));
    EXPECT_EQ(CopyFileReplacing(source, target), ReplaceResult::Done);
    // A shorter source must not leave the tail of the old, longer target behind.
    EXPECT_EQ(ReadAll(target), QByteArray("short"));
}

QStringList Entries(const QString& folder)
{
    // Hidden and system entries are listed so that a dot-named temporary file is counted; results
    // are sorted by name.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The copy is killed while it waits for more of its source, in a child process
// that runs this test again up to the kill; both sides work in one folder.
class KilledCopy : public ::testing::TestWithParam<TempFile> {};

TEST_P(KilledCopy, LeavesNoTemporaryAfterTheNextCopy)
{
    // The threadsafe style starts the test binary again for the child, so the child runs this test
    // from the top and finds the folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const variable = "KORVA_KILLED_COPY_FOLDER";
    std::optional<QTemporaryDir> made;
    // Only the parent finds the variable empty. It makes the folder and the fifo, and its child
    // inherits the variable, so the child leaves made empty and creates neither.
    if (qEnvironmentVariableIsEmpty(variable)) {
        made.emplace();
        ASSERT_TRUE(made->isValid());
        qputenv(variable, QFile::encodeName(made->path()));
    }
    const QString folder = qEnvironmentVariable(variable);
    const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("/source"));
    const QString target = folder + QStringLiteral("/KORVAD.BIN");
    if (made) {
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    }

    EXPECT_EXIT(
        {
            std::thread feeder([&fifo] {
                // Opening a fifo for writing blocks until the copy opens it for reading.
                const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
                const QByteArray chunk(1 << 16, 'x');
                // The fifo holds 64 KiB: once these are in, the copy is well under way;
                // it is killed once it has taken them all and waits for more.
                for (int i = 0; i < 8 && fd >= 0; ++i)
                    (void)!::write(fd, chunk.constData(), std::size_t(chunk.size()));
                // Waits until nothing is left unread in the pipe, or the ioctl fails, then kills
                // the process while the copy is blocked reading.
                korva::test::PollUntil([fd] {
                    int unread = 0;
                    return fd < 0 || ::ioctl(fd, FIONREAD, &unread) != 0 || unread == 0;
                });
                ::kill(::getpid(), SIGKILL);
            });
            CopyFileReplacing(QFile::decodeName(fifo), target, nullptr, GetParam());
            feeder.join();
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // Unset so that other tests run by this process make their own folder.
    qunsetenv(variable);

    // KORVAD.BIN did not exist before the kill, so any entry other than the source is a temporary
    // file left by the copy.
    QStringList left = Entries(folder);
    left.removeAll(QStringLiteral("source"));
    // Probes whether this folder's file system supports unnamed files; only then can the Unnamed
    // mode leave nothing behind.
    const int probe = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0)
        ::close(probe);
    if (GetParam() == TempFile::Unnamed && probe >= 0)
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    else
        ASSERT_EQ(left.size(), 1) << "where the file system has no unnamed files the name is left";

    ::unlink(fifo.constData());
    // The fifo is replaced by a plain file, so the next copy finishes.
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/source"), "whole"));
    // The next copy must clear the leftover temporary file, leaving exactly the target and the
    // source.
    EXPECT_EQ(CopyFileReplacing(folder + QStringLiteral("/source"), target, nullptr, GetParam()), ReplaceResult::Done);
    left = Entries(folder);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("KORVAD.BIN"), QStringLiteral("source")}));
    EXPECT_EQ(ReadAll(target), QByteArray("whole"));
}

INSTANTIATE_TEST_SUITE_P(Both, KilledCopy, ::testing::Values(TempFile::Unnamed, TempFile::Named),
                         [](const auto& info) {
                             // Gives each instance a readable name in the test list.
                             return std::string(info.param == TempFile::Unnamed ? "Unnamed" : "Named");
                         });

TEST(UDiskChoice, OneIsTakenNoneIsNullMoreAsk)
{
    ScriptedChoosers choosers;
    // An empty list returns "NULL" without asking; a single volume is taken without asking.
    EXPECT_EQ(ChooseUDisk({}, &choosers), QStringLiteral("NULL"));
    EXPECT_EQ(ChooseUDisk({QStringLiteral("/media/a")}, &choosers), QStringLiteral("/media/a"));
    EXPECT_TRUE(choosers.driveCalls.empty());
    choosers.driveAnswers.push_back(QStringLiteral("/media/b"));
    EXPECT_EQ(ChooseUDisk({QStringLiteral("/media/a"), QStringLiteral("/media/b")}, &choosers),
              QStringLiteral("/media/b"));
    // No answer is queued, so the chooser cancels and the result is nullopt.
    EXPECT_EQ(ChooseUDisk({QStringLiteral("/media/a"), QStringLiteral("/media/b")}, &choosers), std::nullopt);
    EXPECT_EQ(UDiskCardFilePath(QStringLiteral("/media/a")), QStringLiteral("/media/a/KORVAD.BIN"));
}

} // namespace
