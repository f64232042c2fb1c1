/*
 * Tests the serial wireless transfer, which runs on a poll thread against a simulated module. The
 * PC sends single command letters, reacts to two-byte statuses, announces the file length as six
 * hex digits, then streams the file. LengthAnnouncement, HexDigit and ReactionTo are first checked
 * on their own. The fixture puts a WirelessTransfer on top of a CardTransfer whose only candidate
 * port is the module's. Tests pump this thread's events until the poll thread ends, then check the
 * letters and data the module received, the dialogs, the progress steps, and that the view is left
 * idle.
 */
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/cardtransfer.h"
#include "link/clockbrightness.h"
#include "link/wireless.h"
#include "linktestsupport.h"
#include "simcard.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace korva::test;

namespace {

// Compared verbatim with the texts SetBuiltinTexts loads. kWirelessErasing is matched against
// progress status text, not a dialog.
const QString kWirelessSuccess = QStringLiteral("数据传输成功！");
const QString kWirelessTimeOut = QStringLiteral("数据发送超时,请检查数据通讯线路！");
const QString kWirelessBusyData = QStringLiteral("当前串口正在进行数据传输！");
const QString kWirelessErasing = QStringLiteral("正在擦除数据...");

// Lengths go out as six upper-case hex digits, zero-padded: 4660 is 0x1234, giving 001234, and 512
// gives 000200. 1 << 24 would need a seventh digit, so its announcement is empty.
TEST(WirelessLength, AnnouncesSixUpperCaseHexDigits)
{
    struct Case {
        qint64 length;
        const char* text;
    };
    for (const Case& c : {Case{4660, "001234"}, Case{0, "000000"}, Case{0xABCDEF, "ABCDEF"},
                          Case{0xF00001, "F00001"}, Case{512, "000200"}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(LengthAnnouncement(c.length), QByteArray(c.text));
    }
    EXPECT_TRUE(LengthAnnouncement(qint64(1) << 24).isEmpty()) << "16 MiB needs a seventh digit";
    EXPECT_EQ(HexDigit(0), '0');
    EXPECT_EQ(HexDigit(9), '9');
    EXPECT_EQ(HexDigit(10), 'A');
    EXPECT_EQ(HexDigit(15), 'F');
}

// Only an exact two-byte status has a reaction; lower case, one byte, three bytes or an unknown
// pair give None.
TEST(WirelessStatus, EachStatusHasItsReaction)
{
    struct Case {
        const char* status;
        WirelessReaction reaction;
    };
    const Case cases[] = {
        {"1S", WirelessReaction::SendH},      {"2H", WirelessReaction::SendI},
        {"3I", WirelessReaction::EraseStep},  {"0I", WirelessReaction::SendS},
        {"0H", WirelessReaction::SendS},      {"0S", WirelessReaction::SendS},
        {"SO", WirelessReaction::SendDollar}, {"1$", WirelessReaction::SendDollar},
        {"2$", WirelessReaction::SendDollar}, {"0$", WirelessReaction::SendDollar},
        {"ER", WirelessReaction::SendDollar}, {"3$", WirelessReaction::EraseWait},
        {"OK", WirelessReaction::Data},       {"OS", WirelessReaction::None}, // letter O, not digit zero
        {"ok", WirelessReaction::None},       {"1", WirelessReaction::None},
        {"1SX", WirelessReaction::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(ReactionTo(QByteArrayView(c.status)), c.reaction);
    }
}

class Wireless : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        // The module must start before the port lambda can report its serial name. The timings cut
        // the poll to 2 ms and drop the erase-wait and data pauses.
        ASSERT_TRUE(module.Start());
        transfer.SetProgressWindow(&window);
        transfer.SetChoosers(&choosers);
        transfer.SetTimings(FastTimings());
        // Only the simulated module's port is offered, so the port search cannot reach a real
        // serial port.
        transfer.SetCandidatePorts([this] { return QStringList{module.SerialName()}; });
        WirelessTimings t;
        t.PollInterval = std::chrono::milliseconds(2);
        t.EraseWaitStep = {};
        t.DataPause = {};
        wireless.SetTimings(t);
        cardFile = dir.filePath(QStringLiteral("KORVAD.BIN"));
    }

    void Start(const QByteArray& data)
    {
        ASSERT_TRUE(WriteBytes(cardFile, data));
        wireless.OnSendDataWireless(cardFile);
    }
    // The transfer ends on the poll thread and is taken up by this thread's events.
    bool WaitUntilEnded() { return PumpUntil([this] { return !wireless.IsRunning(); }); }
    // The state every ended transfer must leave: link state NULL, the view's port closed and the
    // progress window hidden.
    void ExpectIdle()
    {
        EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
        EXPECT_FALSE(transfer.ViewPort().IsOpen());
        EXPECT_FALSE(window.IsWindowShown());
    }

    // Each member takes members declared before it. wireless is declared last, so it is destroyed
    // first, before the transfer and view it holds.
    SimWireless module;
    QTemporaryDir dir;
    QString cardFile;
    RecordingProgressWindow window;
    LinkDialogs dialogs{&window};
    ScriptedChoosers choosers;
    CKORVAView view{&dialogs};
    CardTransfer transfer{view};
    WirelessTransfer wireless{view, transfer};
};

TEST_F(Wireless, FileIsAnnouncedAndArrivesWhole)
{
    const QByteArray data = TestBytes(4660);
    Start(data);
    EXPECT_EQ(view.LinkState, QStringLiteral("Data")) << "the command returns while the thread polls";
    ASSERT_TRUE(WaitUntilEnded());
    ASSERT_TRUE(module.WaitForData());
    EXPECT_EQ(module.Announcement(), QByteArray("001234"));
    EXPECT_EQ(module.Data(), data);
    EXPECT_EQ(module.Received(), QByteArray("SHI$"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kWirelessSuccess);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("提示"));
    ExpectIdle();

    // The byte counts shown run from 0 to just below the length.
    QList<int> counts;
    for (const auto& e : window.events)
        if (e.kind == RecordingProgressWindow::Event::Progress && e.info.StatusText.contains(QStringLiteral("字节数")))
            counts.append(e.info.StatusText.section(QLatin1Char(':'), 1).remove(QStringLiteral("bytes")).toInt());
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_EQ(counts.front(), 0);
    // The steps are 48 and 86 bytes apart, so the last counts are 4656 and 4644: below 4660 and
    // not below 4660 - 86 = 4574.
    EXPECT_LT(counts.back(), 4660);
    EXPECT_GE(counts.back(), 4660 - 4660 / 54);
    // 4660 / 97 = 48 and 4660 / 54 = 86: 98 data steps and 55 total steps.
    EXPECT_EQ(counts.size(), 98 + 55);
}

// received is the command letter the module answers with the scripted statuses, and occurrence
// says which of its sends (0 is the first). statuses are the answers, given in turn; sentByPc is
// every letter the module must end up receiving.
struct ScriptCase {
    const char* name;
    char received;
    int occurrence;
    QList<QByteArray> statuses;
    const char* sentByPc;
};

class WirelessScripts : public Wireless, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(WirelessScripts, StatusesGetTheirAnswersAndTheFileStillArrives)
{
    const ScriptCase& c = GetParam();
    module.Script(c.received, c.occurrence, c.statuses);
    const QByteArray data = TestBytes(1500, 3);
    Start(data);
    ASSERT_TRUE(WaitUntilEnded());
    ASSERT_TRUE(module.WaitForData());
    EXPECT_EQ(module.Received(), QByteArray(c.sentByPc));
    EXPECT_EQ(module.Data(), data);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kWirelessSuccess);
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, WirelessScripts,
    ::testing::Values(ScriptCase{"ZeroSGetsSAgain", 'S', 0, {"0S"}, "SSHI$"},
                      ScriptCase{"ZeroHGetsSAgain", 'H', 0, {"0H"}, "SHSHI$"},
                      ScriptCase{"ZeroIGetsSAgain", 'I', 0, {"0I"}, "SHISHI$"},
                      ScriptCase{"ErGetsDollar", '$', 0, {"ER"}, "SHI$$"},
                      ScriptCase{"OneDollarGetsDollar", '$', 0, {"1$"}, "SHI$$"},
                      ScriptCase{"UnknownStatusIsIgnored", 'I', 0, {"3I", "XY", "SO"}, "SHI$"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wireless, SilentModuleTimesOutAtTheHundredEightiethPoll)
{
    // With occurrence -1 and no statuses the module never answers S, so the transfer gives up
    // after 180 polls, having sent only S and no data.
    module.Script('S', -1, {});
    Start(TestBytes(600));
    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(wireless.LastPollCount(), 180);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kWirelessTimeOut);
    EXPECT_EQ(module.Received(), QByteArray("S"));
    EXPECT_TRUE(module.Data().isEmpty());
    ExpectIdle();
}

TEST_F(Wireless, StatusSplitAcrossPollsIsKept)
{
    // Polls are 2 ms apart and a status's two bytes 15 ms apart, so the first byte must be kept
    // until the second arrives.
    module.SplitStatuses(std::chrono::milliseconds(15)); // several polls between the two bytes
    const QByteArray data = TestBytes(2000, 9);
    Start(data);
    ASSERT_TRUE(WaitUntilEnded());
    ASSERT_TRUE(module.WaitForData());
    EXPECT_EQ(module.Received(), QByteArray("SHI$"));
    EXPECT_EQ(module.Data(), data);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kWirelessSuccess);
}

TEST_F(Wireless, EraseWaitStepsTheProgressInsideOnePoll)
{
    module.Script('I', 0, {"3I", "3$", "SO"});
    Start(TestBytes(700));
    ASSERT_TRUE(WaitUntilEnded());
    int erasing = 0;
    for (const auto& e : window.events)
        if (e.kind == RecordingProgressWindow::Event::Progress && e.info.StatusText == kWirelessErasing)
            ++erasing;
    // "3I": one step; "3$": 49 data steps and a total step at every fifth.
    EXPECT_EQ(erasing, 1 + 49 + 9);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kWirelessSuccess);
}

TEST_F(Wireless, SerialClockIsRefusedWhileATransferRuns)
{
    SimCard card;
    ASSERT_TRUE(card.StartUdp());
    view.NetConfig.LinkIP = QStringLiteral("127.0.0.1");
    // The module is kept silent, so the transfer is still running while the clock commands are
    // tried.
    module.Script('S', -1, {});
    Start(TestBytes(600));
    ASSERT_TRUE(wireless.IsRunning());

    ClockBrightness clock(view, transfer);
    clock.SetCardPort(card.UdpPort());
    // The serial clock set is refused with the busy text and leaves the link state at Data.
    clock.OnSetTimeSerial();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kWirelessBusyData);
    EXPECT_EQ(view.LinkState, QStringLiteral("Data"));

    clock.OnSetTimeNet(); // the network path takes no link state
    EXPECT_TRUE(card.WaitFor("SETTIME", 1));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("时间校验成功！"));

    ASSERT_TRUE(WaitUntilEnded());
    EXPECT_EQ(module.Received(), QByteArray("S")) << "the clock set wrote nothing to the module";
}

TEST_F(Wireless, CancelEndsAtOnceWithoutAMessage)
{
    module.Script('S', -1, {});
    // A poll interval far beyond the bound: a cancel that waited it out would show,
    // while starting and ending the thread on a loaded machine stays well inside.
    WirelessTimings slow;
    slow.PollInterval = std::chrono::minutes(10);
    wireless.SetTimings(slow);
    Start(TestBytes(600));
    ASSERT_TRUE(wireless.IsRunning());
    const auto before = std::chrono::steady_clock::now();
    wireless.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - before, kPatience);
    EXPECT_FALSE(wireless.IsRunning());
    // Lets any end event still queued run before the check that no dialog was shown.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.empty());
    ExpectIdle();
}

TEST_F(Wireless, ModuleThatStopsTakingDataIsAFailureNotASuccess)
{
    // The module stops reading in the data phase, so a 1 MiB file must end in the time-out text,
    // never in success.
    module.StallInData();
    Start(TestBytes(1 << 20));
    ASSERT_TRUE(WaitUntilEnded());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kWirelessTimeOut);
    ExpectIdle();
}

TEST_F(Wireless, SecondStartWhileRunningIsRefused)
{
    module.Script('S', -1, {});
    Start(TestBytes(600));
    // A second start while the first runs is refused with the busy text; the first runs on until
    // Cancel.
    wireless.OnSendDataWireless(cardFile);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kWirelessBusyData);
    wireless.Cancel();
    ExpectIdle();
}

TEST_F(Wireless, FileTooLargeForTheCardIsToldAsSuch)
{
    // A sparse 16 MiB file is one byte over the limit the message names; no thread starts and
    // nothing reaches the module.
    QFile f(cardFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(16 * 1024 * 1024)); // sparse
    f.close();
    wireless.OnSendDataWireless(cardFile);
    EXPECT_FALSE(wireless.IsRunning());
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("数据文件%1太大，控制卡装不下：文件有16777216字节，控制卡最多容纳16777215字节。")
                              .arg(cardFile)});
    EXPECT_TRUE(module.Received().isEmpty());
    ExpectIdle();
}

TEST_F(Wireless, UnreadableFileStartsNothing)
{
    // A missing file gives the file-open text and starts no thread.
    wireless.OnSendDataWireless(dir.filePath(QStringLiteral("missing.bin")));
    EXPECT_FALSE(wireless.IsRunning());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("数据文件打开失败！"));
    EXPECT_TRUE(module.Received().isEmpty());
    ExpectIdle();
}

// The command goes out of scope mid-data; 1 << 20 bytes are announced as 100000. Afterwards there
// is no dialog, the link state is NULL and the port is closed, so destruction alone ends the poll
// thread and leaves the view idle.
TEST(WirelessLifetime, DestroyingTheCommandMidTransferStopsThePollThread)
{
    EnsureCoreApp();
    UiTexts().SetBuiltinTexts();
    SimWireless module;
    ASSERT_TRUE(module.Start());
    module.StallInData();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KORVAD.BIN"));
    ASSERT_TRUE(WriteBytes(file, TestBytes(1 << 20)));
    RecordingProgressWindow window;
    LinkDialogs dialogs{&window};
    CKORVAView view{&dialogs};
    CardTransfer transfer{view};
    transfer.SetProgressWindow(&window);
    transfer.SetTimings(FastTimings());
    transfer.SetCandidatePorts([&] { return QStringList{module.SerialName()}; });
    {
        WirelessTransfer wireless{view, transfer};
        WirelessTimings t;
        t.PollInterval = std::chrono::milliseconds(1);
        wireless.SetTimings(t);
        wireless.OnSendDataWireless(file);
        ASSERT_TRUE(wireless.IsRunning());
        // Let it reach the data phase, where the module has stopped reading.
        PollUntil([&] { return module.Announcement().size() >= 6; });
        EXPECT_EQ(module.Announcement(), QByteArray("100000"));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
    EXPECT_FALSE(transfer.ViewPort().IsOpen());
}

} // namespace
