/*
 * Tests the UDP path that sends a data file to a simulated card. The fixture starts a SimCard on a
 * loopback UDP port, points the view's link address at it, and wires a CardTransfer to a recording
 * progress window and fast timings. Each test writes bytes to a temporary file and calls
 * OnSendDataNet. It then checks the card's recorded commands and storage, the dialogs shown, the
 * progress steps and the view's link state. The lower tests drive SendDataFileUdp with a virtual
 * clock, and UdpLink directly against the card.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/cardtransfer.h"
#include "link/datasend.h"
#include "link/linkworker.h"
#include "link/udplink.h"
#include "linktestsupport.h"
#include "simcard.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace korva::test;

namespace {

// Compared verbatim with what LinkDialogs records, so these must equal the built-in texts that
// SetUp loads through SetBuiltinTexts.
const QString kUdpSuccess = QStringLiteral("数据传输成功！");
const QString kUdpEraseFailed = QStringLiteral("擦除存储区失败！");
const QString kUdpFileFailed = QStringLiteral("数据文件打开失败！");

// The fault cases pass the address as ready-made digits, so "001024" appears in the message
// exactly as written.
QString UdpWriteFailedAt(const char* digits)
{
    return QStringLiteral("在0x%1地址，写数据出错！").arg(QLatin1String(digits));
}

class UdpTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // StartUdp must succeed before UdpPort is read for SetCardPort, and the loopback LinkIP is
        // what sends the transfer to the simulated card.
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        ASSERT_TRUE(card.StartUdp());
        view.NetConfig.LinkIP = QStringLiteral("127.0.0.1");
        transfer.SetProgressWindow(&window);
        transfer.SetTimings(FastTimings());
        transfer.SetCardPort(card.UdpPort());
        cardFile = dir.filePath(QStringLiteral("KORVAD.BIN"));
    }
    void Send(const QByteArray& data)
    {
        // Each call rewrites the same file, so a test may send several files in turn. The dialog
        // checks that follow show the result message is already recorded when OnSendDataNet
        // returns.
        ASSERT_TRUE(WriteBytes(cardFile, data));
        transfer.OnSendDataNet(cardFile);
    }

    // Members are built in declaration order and each takes one declared earlier: dialogs takes
    // the window, the view takes the dialogs, the transfer takes the view. This order must be
    // kept.
    QTemporaryDir dir;
    QString cardFile;
    SimCard card;
    RecordingProgressWindow window;
    LinkDialogs dialogs{&window};
    CKORVAView view{&dialogs};
    CardTransfer transfer{view};
};

TEST_F(UdpTransfer, FilesArriveByteForByteWithTheirBlocksZeroFilled)
{
    // Both sizes need two 1024-byte blocks: 2048 fills them, while 1025 leaves 1023 bytes of the
    // second block, which the card must hold as zeros. The card lives through both rounds, so the
    // SYSRESET count is cumulative (1, then 2), and only commands after before are compared.
    for (const int size : {2048, 1025}) {
        SCOPED_TRACE(size);
        const QByteArray data = TestBytes(size, unsigned(size));
        const int before = int(card.Commands().size());
        Send(data);
        ASSERT_TRUE(card.WaitFor("SYSRESET", size == 2048 ? 1 : 2));
        const QByteArray stored = card.Storage();
        ASSERT_EQ(stored.size(), 2048);
        EXPECT_EQ(stored.left(size), data);
        EXPECT_EQ(stored.mid(size), QByteArray(2048 - size, '\0'));
        // Every round sends one erase, one write per block at 0x000000 and 0x000400 (1024), then a
        // restart.
        EXPECT_EQ(card.Commands().mid(before),
                  (QList<QByteArray>{"SPIERASE 0x000000 4", "SPIWRITE 0x000000 //", "SPIWRITE 0x000400 //",
                                     "SYSRESET"}));
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().text, kUdpSuccess);
        EXPECT_EQ(dialogs.shown.back().caption, QStringLiteral("提示"));
        // The progress window is gone before the result shows.
        EXPECT_FALSE(dialogs.progressShownAtMessage.back());
        EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
    }
}

TEST_F(UdpTransfer, ProgressMovesByHalvesForTwoBlocks)
{
    // Two blocks make each worth 50 of the total percent, and the second brings its data percent
    // to 100. The byte count shown is what was sent before the block: 0, then 1024.
    Send(TestBytes(2048));
    std::vector<PROGRESSINFO> blocks;
    for (const auto& e : window.events)
        if (e.kind == RecordingProgressWindow::Event::Progress && e.info.StatusText.startsWith(QStringLiteral("正在发送数据")))
            blocks.push_back(e.info);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].TotalPercent, 50);
    EXPECT_EQ(blocks[0].StatusText, QStringLiteral("正在发送数据...      字节数:0bytes"));
    EXPECT_EQ(blocks[1].DataPercent, 100);
    EXPECT_EQ(blocks[1].StatusText, QStringLiteral("正在发送数据...      字节数:1024bytes"));
    // The erase is given its hundred steps.
    int erasing = 0;
    for (const auto& e : window.events)
        erasing += e.kind == RecordingProgressWindow::Event::Progress
                && e.info.StatusText == QStringLiteral("正在擦除存储区");
    EXPECT_EQ(erasing, 100);
    EXPECT_FALSE(window.shown);
}

// command is the command the card mis-answers, and occurrence picks which of its sends (0 is the
// first). With 3000 bytes there are three SPIWRITE blocks, and occurrence n pairs with the digits
// of (n + 1) * 1024: 001024, 002048, 003072.
struct UdpFaultCase {
    const char* name;
    const char* command;
    int occurrence;
    SimFault fault;
    const char* digits; // nullptr: the erase fails
};

class UdpFaults : public UdpTransfer, public ::testing::WithParamInterface<UdpFaultCase> {};

TEST_P(UdpFaults, EndInTheFailureMessageWithoutRestart)
{
    const UdpFaultCase& c = GetParam();
    // A late answer is held back past every wait, so LateAnswer reads as no answer at all.
    card.SetLateDelay(kLongPastEveryWait);
    card.Script(c.command, c.occurrence, c.fault);
    Send(TestBytes(3000));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, c.digits ? UdpWriteFailedAt(c.digits) : kUdpEraseFailed);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("KORVA"));
    EXPECT_FALSE(dialogs.progressShownAtMessage[0]);
    // Once a step fails no SYSRESET goes out, and the view is left idle with its total percent
    // back at 0.
    EXPECT_EQ(card.CountOf("SYSRESET"), 0);
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
    EXPECT_EQ(view.ProgressInfo.TotalPercent, 0);
}

// The name lambda names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    All, UdpFaults,
    ::testing::Values(UdpFaultCase{"EraseSilent", "SPIERASE", 0, SimFault::Silence, nullptr},
                      UdpFaultCase{"EraseWrong", "SPIERASE", 0, SimFault::WrongAnswer, nullptr},
                      UdpFaultCase{"EraseLate", "SPIERASE", 0, SimFault::LateAnswer, nullptr},
                      UdpFaultCase{"EraseFromStranger", "SPIERASE", 0, SimFault::ForeignAnswer, nullptr},
                      UdpFaultCase{"EraseTooLong", "SPIERASE", 0, SimFault::TooLongAnswer, nullptr},
                      UdpFaultCase{"FirstBlockSilent", "SPIWRITE", 0, SimFault::Silence, "001024"},
                      UdpFaultCase{"FirstBlockWrong", "SPIWRITE", 0, SimFault::WrongAnswer, "001024"},
                      UdpFaultCase{"SecondBlockLate", "SPIWRITE", 1, SimFault::LateAnswer, "002048"},
                      UdpFaultCase{"SecondBlockFromStranger", "SPIWRITE", 1, SimFault::ForeignAnswer, "002048"},
                      UdpFaultCase{"LastBlockTooLong", "SPIWRITE", 2, SimFault::TooLongAnswer, "003072"}),
    [](const auto& info) { return std::string(info.param.name); });

// The card's own answer windows (10 ms + 3 ms a block) with the erase wait cut
// short: on a busy machine an answer the card sent at once is read late.
TEST_F(UdpTransfer, AnswersReadLateOnABusyMachineStillCount)
{
    // Default timings keep the card's own answer windows; only EraseStep is cleared, so the erase
    // wait takes no time. With occurrence -1 the scripts make every erase and write answer come 20
    // ms late, and each must still be taken.
    LinkTimings t;
    t.EraseStep = {};
    transfer.SetTimings(t);
    card.SetLateDelay(std::chrono::milliseconds(20));
    card.Script("SPIERASE", -1, SimFault::LateAnswer);
    card.Script("SPIWRITE", -1, SimFault::LateAnswer);
    const QByteArray data = TestBytes(3000);
    Send(data);
    EXPECT_EQ(dialogs.Texts(), QStringList{kUdpSuccess});
    EXPECT_EQ(card.Storage().left(3000), data);
}

TEST_F(UdpTransfer, StrangersBeforeTheCardAreIgnored)
{
    // Noise from another sender comes before each erase and write answer; the transfer must pass
    // over it and still store all 2048 bytes.
    card.Script("SPIERASE", -1, SimFault::ForeignNoise);
    card.Script("SPIWRITE", -1, SimFault::ForeignNoise);
    const QByteArray data = TestBytes(2048);
    Send(data);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kUdpSuccess);
    EXPECT_EQ(card.Storage(), data);
}

// Built without the fixture so the card gets a foreign address before it starts. 100 bytes fit in
// one block, so a ForeignAnswer to the first SPIWRITE ends in the write failure at 001024.
TEST(UdpTransferStranger, AnswerFromAnotherAddressIsIgnored)
{
    EnsureCoreApp();
    UiTexts().SetBuiltinTexts();
    SimCard card;
    card.SetForeignAddress("127.0.0.2");
    ASSERT_TRUE(card.StartUdp());
    card.Script("SPIWRITE", 0, SimFault::ForeignAnswer);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KORVAD.BIN"));
    ASSERT_TRUE(WriteBytes(file, TestBytes(100)));
    LinkDialogs dialogs;
    CKORVAView view(&dialogs);
    view.NetConfig.LinkIP = QStringLiteral("127.0.0.1");
    CardTransfer transfer(view);
    transfer.SetTimings(FastTimings());
    transfer.SetCardPort(card.UdpPort());
    transfer.OnSendDataNet(file);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UdpWriteFailedAt("001024"));
}

// A file made by an older build is told as too large, not as one that cannot be opened.
TEST_F(UdpTransfer, FileTheOffsetsCannotCarryIsRefusedBeforeAnythingIsSent)
{
    // resize makes a sparse file of 16777216 bytes, one past the 16777215 the message names. It
    // must be refused before any command goes out or the progress window opens.
    QFile f(cardFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(16 * 1024 * 1024)); // sparse: no 16 MiB written
    f.close();
    transfer.OnSendDataNet(cardFile);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("数据文件%1太大，控制卡装不下：文件有16777216字节，控制卡最多容纳16777215字节。")
                      .arg(cardFile));
    EXPECT_TRUE(card.Commands().isEmpty());
    EXPECT_FALSE(window.shown);
}

TEST_F(UdpTransfer, MissingOrEmptyFileIsTheDataFileMessage)
{
    // A path that does not exist and a zero-byte file both give the same data-file message, and
    // neither reaches the card.
    transfer.OnSendDataNet(dir.filePath(QStringLiteral("none.bin")));
    Send(QByteArray());
    EXPECT_EQ(dialogs.Texts(), (QStringList{kUdpFileFailed, kUdpFileFailed}));
    EXPECT_TRUE(card.Commands().isEmpty());
}

TEST_F(UdpTransfer, MalformedLinkAddressIsToldBeforeAnythingElse)
{
    int compiles = 0;
    // The hook would let the send go on if it were called, so a count of 0 at the end shows the
    // address is checked before compiling.
    transfer.CompileCardData = [&](const QString&) { return ++compiles > 0; };
    // Empty, shorthand, non-numeric and out-of-range forms must all be refused. Dialogs and events
    // are cleared each round so each message is checked alone.
    for (const char* address : {"", "127.1", "not an address", "300.1.1.1"}) {
        SCOPED_TRACE(address);
        dialogs.shown.clear();
        window.events.clear();
        view.NetConfig.LinkIP = QString::fromLatin1(address);
        Send(TestBytes(10));
        EXPECT_EQ(dialogs.Texts(),
                  QStringList{QStringLiteral("连接地址“%1”不是IPv4地址。").arg(address)});
        EXPECT_TRUE(window.events.empty()) << "no compile, no erase wait";
    }
    EXPECT_EQ(compiles, 0);
    EXPECT_TRUE(card.Commands().isEmpty());
}

TEST_F(UdpTransfer, CompileCancelledEndsQuietly)
{
    int compiles = 0;
    // A hook that returns false ends the send with no dialog and no command. It is called once,
    // with the data file's path.
    transfer.CompileCardData = [&](const QString& path) {
        ++compiles;
        EXPECT_EQ(path, cardFile);
        return false;
    };
    Send(TestBytes(10));
    EXPECT_EQ(compiles, 1);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(card.Commands().isEmpty());
    EXPECT_FALSE(window.shown);
}

// Virtual time in which every sleep ends late, as on a busy machine.
class LateWakingClock : public LinkClock {
public:
    // Now returns the virtual time. SleepUntil never blocks: it jumps to the later of now and the
    // target and then adds late_, so every sleep overshoots by exactly late_.
    explicit LateWakingClock(std::chrono::milliseconds late) : late_(late) {}
    TimePoint Now() override { return now_; }
    void SleepUntil(TimePoint time) override { now_ = std::max(now_, time) + late_; }

private:
    TimePoint now_{};
    std::chrono::milliseconds late_;
};

// Records the clock's time at each progress step, so the test can check when each step of the
// erase wait came.
class StepTimes : public ProgressSink {
public:
    explicit StepTimes(LinkClock& clock) : clock_(clock) {}
    void Step(int, int, const QString&) override { times.push_back(clock_.Now()); }
    void Reset() override {}
    std::vector<LinkClock::TimePoint> times;

private:
    LinkClock& clock_;
};

// Each step must come within i * 120 ms + 17 ms of the start, one late wake at most. If each sleep
// counted from the previous wake, the lateness would add up: step 50 would come at 50 * 137 = 6850
// ms, past its bound of 6017 ms. The whole wait must end between 12000 and 12017 ms.
TEST(EraseWait, IsOneDeadlineThatLateWakingDoesNotPushBack)
{
    using std::chrono::milliseconds;
    UiTexts().SetBuiltinTexts();
    LateWakingClock clock(milliseconds(17));
    LinkTimings timings; // 100 steps of 120 ms
    timings.Clock = &clock;
    StepTimes steps(clock);
    UdpLink none; // no socket: the erase goes nowhere and brings no answer
    const auto start = clock.Now();
    EXPECT_EQ(SendDataFileUdp(none, TestBytes(10), timings, steps).outcome, SendOutcome::EraseFailed);
    ASSERT_EQ(steps.times.size(), 100u);
    for (int i = 0; i < 100; ++i)
        ASSERT_LE(steps.times[i] - start, i * milliseconds(120) + milliseconds(17)) << i;
    EXPECT_GE(clock.Now() - start, milliseconds(12000));
    EXPECT_LE(clock.Now() - start, milliseconds(12017));
}

// The link itself: an answer is the card's, for its own command, at most 128 bytes.
class UdpLinkAnswers : public ::testing::Test {
protected:
    // Before each test the link is created with the short receive timeout and aimed at the card's
    // loopback port.
    void SetUp() override
    {
        ASSERT_TRUE(card.StartUdp());
        ASSERT_TRUE(link.Create(FastTimings().UdpReceiveTimeout));
        link.SetCard(QStringLiteral("127.0.0.1"), card.UdpPort());
    }
    SimCard card;
    UdpLink link;
};

// The answer to brightness 3 is held until the first Receive has given up, then let in. The card
// stays silent for brightness 4, so an empty Receive there shows the stale answer was dropped, not
// taken as the answer to 4.
TEST_F(UdpLinkAnswers, StaleAnswerIsNotTakenForTheNextCommand)
{
    card.SetLateDelay(kLongPastEveryWait); // held back until the first receive has given up
    card.Script("SETBRIGHT", 0, SimFault::LateAnswer);
    card.Script("SETBRIGHT", 1, SimFault::Silence);
    link.Send(BrightnessFrame(3));
    EXPECT_EQ(link.Receive(), QByteArray());
    card.ReleaseLateAnswers();
    ASSERT_TRUE(card.WaitForLateAnswers(1)); // the late answer is in now
    link.Send(BrightnessFrame(4));
    EXPECT_EQ(link.Receive(), QByteArray());
    link.Send(BrightnessFrame(5));
    EXPECT_EQ(link.Receive(), QByteArray("CURRENT"));
}

// An answer longer than 128 bytes is cut to its first 128.
TEST_F(UdpLinkAnswers, LongAnswerIsCutTo128Bytes)
{
    card.Script("SETBRIGHT", 0, SimFault::TooLongAnswer);
    link.Send(BrightnessFrame(3));
    EXPECT_EQ(link.Receive(), QByteArray(128, ' '));
}

// A UdpLink whose Create was never called returns -1 from Send and an empty Receive. The created
// link sends the 8-byte restart frame, and the card records SYSRESET.
TEST_F(UdpLinkAnswers, NoSocketMeansNoSendAndNoAnswer)
{
    UdpLink none;
    none.SetCard(QStringLiteral("127.0.0.1"), card.UdpPort());
    EXPECT_EQ(none.Send(RestartFrame()), -1);
    EXPECT_EQ(none.Receive(), QByteArray());
    EXPECT_EQ(link.Send(RestartFrame()), 8);
    ASSERT_TRUE(card.WaitFor("SYSRESET", 1));
}

} // namespace
