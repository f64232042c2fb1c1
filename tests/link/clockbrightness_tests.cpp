/*
 * Drives the ClockBrightness clock and brightness commands against a SimCard, through both its
 * serial side and its UDP side. The fixture joins a CardTransfer to a recording progress window,
 * scripted choosers, shortened timings and a candidate port list. It also gives the commands a
 * fake slider and a fixed clock, so every frame they send is known in advance. Each test starts
 * one side of the card and runs a command. It then checks the frames the card recorded, the
 * message boxes LinkDialogs noted (with whether the progress window was up), and the LinkState
 * left behind.
 */
#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/cardtransfer.h"
#include "link/clockbrightness.h"
#include "linktestsupport.h"
#include "simcard.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace korva::test;

namespace {

// Slider double that records showing and hiding; the level the command reads is whatever the test
// writes into position.
class FakeSlider : public BrightnessSlider {
public:
    int position = 0;
    bool shown = false;
    int showCalls = 0;
    void ShowAtCursor() override
    {
        shown = true;
        ++showCalls;
        // Showing resets the level to 0, so a test sets position only after the command has opened
        // the slider.
        position = 0;
    }
    void Hide() override { shown = false; }
    int Position() const override { return position; }
};

// 7 March 2024, 09:05:03: the text and two zero bytes, 29 in all.
const QByteArray kClockFrame = QByteArray("SETTIME 2024-03-07 09:05:03") + QByteArray(2, '\0');

class ClockAndBrightness : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object comes first, since the transfers handle events while they wait on
        // a worker.
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        transfer.SetProgressWindow(&window);
        transfer.SetChoosers(&choosers);
        transfer.SetTimings(FastTimings());
        // The lambda reads candidates when the probe runs, so StartSerialCard or a test can change
        // the list after SetUp.
        transfer.SetCandidatePorts([this] { return candidates; });
        commands.SetSlider(&slider);
        // With the clock fixed at 2024-03-07 09:05:03, the clock command builds kClockFrame.
        commands.Now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)); };
    }
    void StartSerialCard()
    {
        ASSERT_TRUE(card.StartSerial());
        // Only the card's own port is offered, so the probe has exactly one port to try.
        candidates = {card.SerialName()};
    }
    void StartUdpCard()
    {
        ASSERT_TRUE(card.StartUdp());
        // Network commands go to LinkIP on the card's UDP port, both set here.
        view.NetConfig.LinkIP = QStringLiteral("127.0.0.1");
        commands.SetCardPort(card.UdpPort());
    }
    // Drops every GETTIME from the card's record so serial tests compare only the command frames;
    // the network tests compare card.Commands() whole.
    QList<QByteArray> CommandsAfterProbe() const
    {
        QList<QByteArray> c = card.Commands();
        c.removeAll(QByteArray("GETTIME"));
        return c;
    }

    SimCard card;
    QStringList candidates;
    // Members are built in declaration order and each takes a pointer or reference to ones above
    // it: dialogs watches window, view reports through dialogs, transfer works for view, and
    // commands use view and transfer.
    RecordingProgressWindow window;
    LinkDialogs dialogs{&window};
    ScriptedChoosers choosers;
    CKORVAView view{&dialogs};
    CardTransfer transfer{view};
    FakeSlider slider;
    ClockBrightness commands{view, transfer};
};

TEST_F(ClockAndBrightness, SerialClockSendsTheInjectedTime)
{
    StartSerialCard();
    commands.OnSetTimeSerial();
    // One frame after the probe, byte for byte the fixed time plus its two zero bytes.
    EXPECT_EQ(CommandsAfterProbe(), QList<QByteArray>{kClockFrame});
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("时间校验成功！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Time Settings"));
    EXPECT_TRUE(dialogs.progressShownAtMessage[0]) << "the serial success shows over the progress window";
    // By the time the call returns, the window is closed, the link state is back to "NULL" and the
    // view's port is shut.
    EXPECT_FALSE(window.IsWindowShown());
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
    EXPECT_FALSE(transfer.ViewPort().IsOpen());
    // The last progress step the window received carries the clock command's status text.
    EXPECT_EQ(window.LastProgress()->info.StatusText, QStringLiteral("正在进行时间校验..."));
}

TEST_F(ClockAndBrightness, NetworkClockSendsTheSameBytesToTheLinkAddress)
{
    StartUdpCard();
    commands.OnSetTimeNet();
    // The test waits until the card has recorded one SETTIME before reading its record.
    ASSERT_TRUE(card.WaitFor("SETTIME", 1));
    EXPECT_EQ(card.Commands(), QList<QByteArray>{kClockFrame});
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("时间校验成功！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Time Settings"));
    // No progress window is up when the network command reports success.
    EXPECT_FALSE(dialogs.progressShownAtMessage[0]);
}

TEST_F(ClockAndBrightness, ConfirmedSliderLevelGoesOutOverTheSerialPort)
{
    StartSerialCard();
    // Serial brightness works in two steps: the command only opens the slider, and the
    // UM_BRIGHTNESS message confirms it.
    commands.OnBrightnessSerial();
    EXPECT_TRUE(slider.shown);
    slider.position = 7;
    // Confirming hides the slider and sends the level read at that moment: position 7 gives
    // "SETBRIGHT 7".
    sendMessage(&commands, UM_BRIGHTNESS, 0, 0);
    EXPECT_FALSE(slider.shown);
    EXPECT_EQ(CommandsAfterProbe(), QList<QByteArray>{QByteArray("SETBRIGHT 7")});
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("亮度调节成功！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Light Settings"));
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
}

TEST_F(ClockAndBrightness, NetworkBrightnessUsesTheSlidersLastLevel)
{
    StartUdpCard();
    // Each network call sends the slider's current level at once: first 0, then 4 once the test
    // has moved it.
    commands.OnBrightnessNet();
    EXPECT_FALSE(slider.shown) << "the network command shows no slider";
    slider.position = 4;
    commands.OnBrightnessNet();
    ASSERT_TRUE(card.WaitFor("SETBRIGHT", 2));
    EXPECT_EQ(card.Commands(), (QList<QByteArray>{"SETBRIGHT 0", "SETBRIGHT 4"}));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("亮度调节成功！"));
    EXPECT_EQ(dialogs.shown[1].caption, QStringLiteral("Light Settings"));
}

// The card's own 2 ms window; a busy machine reads the answers 20 ms late.
TEST_F(ClockAndBrightness, NetworkAnswersReadLateStillCount)
{
    // LinkTimings' defaults replace FastTimings, so the answer waits are not the widened 500 ms
    // ones.
    transfer.SetTimings(LinkTimings());
    StartUdpCard();
    card.SetLateDelay(std::chrono::milliseconds(20));
    card.Script("SETTIME", -1, SimFault::LateAnswer);
    card.Script("SETBRIGHT", -1, SimFault::LateAnswer);
    commands.OnSetTimeNet();
    commands.OnBrightnessNet();
    // Both commands still report success although each answer arrives 20 ms late.
    EXPECT_EQ(dialogs.Texts(), (QStringList{QStringLiteral("时间校验成功！"), QStringLiteral("亮度调节成功！")}));
}

// One network fault; name becomes the suffix of the generated test name.
struct NetFailure {
    const char* name;
    SimFault fault;
};

class NetworkFailures : public ClockAndBrightness, public ::testing::WithParamInterface<NetFailure> {};

// Silence, a refusal or an answer from another host each end both network commands with their
// failure texts, under the KORVA caption instead of the success captions.
TEST_P(NetworkFailures, AreToldWithTheFailureTexts)
{
    StartUdpCard();
    card.Script("SETTIME", -1, GetParam().fault);
    card.Script("SETBRIGHT", -1, GetParam().fault);
    commands.OnSetTimeNet();
    commands.OnBrightnessNet();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("时间校验失败！"));
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("KORVA"));
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("亮度调节失败！"));
}

INSTANTIATE_TEST_SUITE_P(Card, NetworkFailures,
                         ::testing::Values(NetFailure{"Silent", SimFault::Silence},
                                           NetFailure{"Refused", SimFault::WrongAnswer},
                                           NetFailure{"OtherHostAnswers", SimFault::ForeignAnswer}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike on the network path, a refused serial answer shows no box; both frames still went out,
// and the link state is freed.
TEST_F(ClockAndBrightness, RefusedSerialAnswerShowsNothing)
{
    StartSerialCard();
    card.Script("SETTIME", -1, SimFault::WrongAnswer);
    card.Script("SETBRIGHT", -1, SimFault::WrongAnswer);
    commands.OnSetTimeSerial();
    // SendBrightnessSerial sends the slider's level straight away, without the slider step.
    commands.SendBrightnessSerial();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(CommandsAfterProbe().size(), 2);
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
}

// A busy LinkState blocks both serial commands before any port is probed: nothing reaches the
// card, and the state is left as it was.
TEST_F(ClockAndBrightness, BusyLinkRefusesTheSerialCommands)
{
    StartSerialCard();
    struct Case {
        const char* state;
        int messages; // clock, then brightness
    };
    // "Light" refuses silently, while "DateTime" and "Data" each show one busy box per command,
    // two in all.
    for (const Case& c : {Case{"Light", 0}, Case{"DateTime", 2}, Case{"Data", 2}}) {
        SCOPED_TRACE(c.state);
        // Cleared per case, so each count covers only that case's two commands.
        dialogs.shown.clear();
        view.LinkState = QString::fromLatin1(c.state);
        commands.OnSetTimeSerial();
        commands.SendBrightnessSerial();
        EXPECT_EQ(int(dialogs.shown.size()), c.messages);
        EXPECT_EQ(view.LinkState, QString::fromLatin1(c.state));
    }
    // Holds the last case, "Data", whose first box is the data-transfer busy text.
    EXPECT_TRUE(dialogs.shown.size() == 2 && dialogs.shown[0].text == QStringLiteral("当前串口正在进行数据传输！"));
    // Not even the GETTIME probe reached the card in any case.
    EXPECT_TRUE(card.Commands().isEmpty());
}

TEST_F(ClockAndBrightness, NoCardPortEndsWithTheProbesMessage)
{
    // With no candidate port the probe fails; its message is the only box, and the state returns
    // to "NULL".
    candidates = {};
    commands.OnSetTimeSerial();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("没有检测到可以通信的串口,请检查通信线路！"));
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
}

} // namespace
