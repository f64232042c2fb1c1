/*
 * Tests LinkProgress's bookkeeping against a RecordingProgressWindow, the TakeLinkState busy rule,
 * and RunOffUiThread. Steps add to view.ProgressInfo and, while the window is shown, also send it
 * a copy. The window's event list therefore shows what it received and in what order, with
 * ShowWindow recorded first. The worker tests check that the job runs off the UI thread, that the
 * UI thread keeps handling events meanwhile, and that every step and any exception reach the
 * caller.
 */
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <QTimer>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/linkprogress.h"
#include "link/linkstate.h"
#include "link/linkworker.h"
#include "linktestsupport.h"
#include "texts/uitexttable.h"
#include "support/scripteddialogs.h"

using namespace korva;
using namespace korva::test;

namespace {

class Progress : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
    RecordingProgressWindow window;
    LinkDialogs dialogs{&window};
    CKORVAView view{&dialogs};
    LinkProgress progress{view, &window};
};

TEST_F(Progress, DataBarShowsAHundredOnceThenStartsAgainFromNothing)
{
    progress.ShowProgress();
    view.ProgressInfo.DataPercent = 95;
    progress.StepProgress(0, 5, QStringLiteral("a"));
    progress.StepProgress(0, 5, QStringLiteral("b"));
    ASSERT_EQ(window.Count(RecordingProgressWindow::Event::Progress), 2);
    // events[0] is Shown; 95 + 5 reaches 100, which the window sees once, then the record
    // restarts, so the next step of 5 shows 5 rather than 105.
    EXPECT_EQ(window.events[1].info.DataPercent, 100);
    EXPECT_EQ(window.events[2].info.DataPercent, 5);
    EXPECT_EQ(window.events[2].info.StatusText, QStringLiteral("b"));
}

TEST_F(Progress, SurplusOverAHundredIsDropped)
{
    progress.ShowProgress();
    view.ProgressInfo.DataPercent = 90;
    // 90 + 25 = 115: the window gets 100, the record drops to 0, and the extra 15 is lost.
    progress.StepProgress(0, 25, QString());
    EXPECT_EQ(window.LastProgress()->info.DataPercent, 100);
    EXPECT_EQ(view.ProgressInfo.DataPercent, 0);
}

TEST_F(Progress, TotalIsNotLimitedInTheRecord)
{
    progress.ShowProgress();
    // 3 × 50 = 150 stays unclamped in both the record and the window's copy; CProgress clamps only
    // when drawing the bar.
    for (int i = 0; i < 3; ++i)
        progress.StepProgress(50, 0, QString());
    EXPECT_EQ(view.ProgressInfo.TotalPercent, 150);
    EXPECT_EQ(window.LastProgress()->info.TotalPercent, 150);
}

TEST_F(Progress, WithoutAWindowStepsKeepTheRecordAndSendNothing)
{
    // Without ShowProgress the record still grows, but no event is sent, not even for
    // CloseProgress.
    progress.StepProgress(3, 4, QStringLiteral("x"));
    progress.CloseProgress();
    EXPECT_TRUE(window.events.empty());
    EXPECT_EQ(view.ProgressInfo.TotalPercent, 3);
    progress.ResetProgress();
    EXPECT_EQ(view.ProgressInfo.TotalPercent, 0);
    EXPECT_EQ(view.ProgressInfo.DataPercent, 0);
    EXPECT_TRUE(view.ProgressInfo.StatusText.isEmpty());
}

struct RuleCase {
    const char* state;
    const char* wanted;
    BusyTextSlots busySlots;
    bool taken;
    const char16_t* message; // nullptr: none
};

class LinkStateRule : public ::testing::TestWithParam<RuleCase> {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

TEST_P(LinkStateRule, TakesWhenIdleAndRefusesOtherwise)
{
    const RuleCase& c = GetParam();
    ScriptedDialogs dialogs;
    CKORVAView view(&dialogs);
    view.LinkState = QString::fromLatin1(c.state);
    // The state becomes wanted only when taken. In the listed cases, a refusal leaves the state as
    // it was and, except from "Light", shows the busy text for the current state under the KORVA
    // caption.
    EXPECT_EQ(TakeLinkState(view, QString::fromLatin1(c.wanted), c.busySlots), c.taken);
    EXPECT_EQ(view.LinkState, QString::fromLatin1(c.taken ? c.wanted : c.state));
    if (c.message) {
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("KORVA"));
    } else {
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, LinkStateRule,
    ::testing::Values(RuleCase{"NULL", "Data", DataCommandBusySlots, true, nullptr},
                      RuleCase{"NULL", "Light", ClockCommandBusySlots, true, nullptr},
                      RuleCase{"Data", "Data", DataCommandBusySlots, false, u"当前串口正在进行数据传输！"},
                      RuleCase{"Data", "DateTime", ClockCommandBusySlots, false, u"当前串口正在进行数据传输！"},
                      RuleCase{"DateTime", "Data", DataCommandBusySlots, false, u"当前串口正在进行时间校验！"},
                      RuleCase{"DateTime", "Light", ClockCommandBusySlots, false, u"当前串口正在进行时间校验！"},
                      RuleCase{"Light", "Data", DataCommandBusySlots, false, nullptr}));

TEST_F(Progress, WorkerJobKeepsTheUiThreadHandlingEvents)
{
    EnsureCoreApp();
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    // Set inside the job; false shows it ran on another thread.
    std::atomic<bool> onUiThread{true};
    const auto ui = std::this_thread::get_id();
    // Each step waits until the UI thread has turned the timer once more: a UI thread
    // that stood still while the job ran leaves the job waiting out the limit.
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    RunOffUiThread(progress, [&](ProgressSink& steps) {
        onUiThread = std::this_thread::get_id() == ui;
        for (int i = 0; i < 10; ++i) {
            steps.Step(1, 10, QString::number(i));
            const int seen = ticks;
            while (ticks == seen && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Reset followed by one step leaves the record at total 2, data 3 and status "last", with
        // the earlier ten steps cleared.
        steps.Reset();
        steps.Step(2, 3, QStringLiteral("last"));
    });
    timer.stop();
    EXPECT_FALSE(onUiThread);
    EXPECT_GE(ticks, 10) << "the UI thread stood still while the job ran";
    // Shown first, then every step in order, all applied before the return.
    ASSERT_GE(window.events.size(), 12u);
    EXPECT_EQ(window.events.front().kind, RecordingProgressWindow::Event::Shown);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(window.events[std::size_t(i) + 1].info.StatusText, QString::number(i));
    // events[10] is the tenth step: ten data steps of 10 make 100.
    EXPECT_EQ(window.events[10].info.DataPercent, 100);
    EXPECT_EQ(view.ProgressInfo.TotalPercent, 2);
    EXPECT_EQ(view.ProgressInfo.DataPercent, 3);
    EXPECT_EQ(view.ProgressInfo.StatusText, QStringLiteral("last"));
}

TEST_F(Progress, WorkerExceptionReachesTheCaller)
{
    EnsureCoreApp();
    // The exception thrown on the worker is rethrown from RunOffUiThread on the calling thread.
    EXPECT_THROW(RunOffUiThread(progress, [](ProgressSink&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
}

} // namespace
