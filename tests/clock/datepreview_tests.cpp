// The preview of date areas: a frame per 500 ms of the preview's time, drawn from
// what the UI thread published, while the UI thread edits and redraws the area.
// Under ThreadSanitizer this checks that a player reads only the published look.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/areakind.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "effects/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "preview/previewengine.h"
#include "effects/previewframestore.h"
#include "previewkit.h"

namespace korva {
namespace {

using namespace std::chrono_literals;
using clocktest::BerlinMs;
using E = CDateCrol;
using clocktest::FrameRecorder;
using clocktest::HandTicker;
using clocktest::SameBitmap;
using clocktest::VirtualTime;

class DatePreview : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

TEST_F(DatePreview, AFramePerHalfSecondOfPreviewTime)
{
    clocktest::ClockView v;
    v.program->Origin = QPoint(8, 0);
    auto time = std::make_shared<VirtualTime>(BerlinMs(2024, 2, 29, 23, 59, 59));
    const LocalClockScope scope(time);
    CDateCrol date;
    v.Attach(date, QStringLiteral("Date,1"), 0, 8, 112, 32);
    date.Text.clear();
    date.TimeShown = 3;
    date.Draw();

    FrameRecorder sink(*time);
    std::atomic<bool> running{true};
    PreviewPlayer player;
    player.Sink = &sink;
    player.Clock = time.get();
    player.Running = &running;
    // What the area keeps of its last layout is the UI thread's: a pass leaves it.
    const auto keptX = date.ElementX;
    const auto keptWidths = date.ElementWidth;
    {
        const PreviewPlayerScope playing(player);
        for (int pass = 0; pass < 4; ++pass)
            date.PlayPreview();
    }
    EXPECT_EQ(time->sleeps, (std::vector<int>{500, 500, 500, 500}));
    ASSERT_EQ(sink.frames.size(), 4u);
    EXPECT_EQ(sink.times, (std::vector<std::int64_t>{0, 500, 1000, 1500}));
    EXPECT_EQ(date.ElementX, keptX);
    EXPECT_EQ(date.ElementWidth, keptWidths);

    // 23:59:59 for the first two frames, then the next day.
    const WallTime seconds[] = {{2024, 2, 29, 23, 59, 59, 4}, {2024, 3, 1, 0, 0, 0, 5}};
    for (int k = 0; k < 4; ++k) {
        const auto texts = CDateCrol::TextsAt(date, seconds[k / 2]);
        const E::Layout layout = CDateCrol::LayOut(date, InnerBoxOf(date), texts);
        EXPECT_TRUE(SameBitmap(sink.frames[std::size_t(k)], CDateCrol::Render(date, layout, texts))) << k;
        EXPECT_EQ(sink.places[std::size_t(k)], QRect(8, 8, 208, 32)) << k; // the grown box on the canvas
    }
    EXPECT_TRUE(SameBitmap(sink.frames[0], sink.frames[1]));
    EXPECT_FALSE(SameBitmap(sink.frames[1], sink.frames[2]));

    // A stopped preview shows nothing more and still waits its turn.
    running = false;
    {
        const PreviewPlayerScope playing(player);
        date.PlayPreview();
    }
    EXPECT_EQ(sink.frames.size(), 4u);
    EXPECT_EQ(time->sleeps.size(), 5u);
}

TEST_F(DatePreview, NothingShownBeforeTheFirstDraw)
{
    auto time = std::make_shared<VirtualTime>(BerlinMs(2024, 2, 29, 12, 0, 0));
    const LocalClockScope scope(time);
    CDateCrol date;
    FrameRecorder sink(*time);
    std::atomic<bool> running{true};
    PreviewPlayer player{nullptr, &sink, time.get(), &running};
    const PreviewPlayerScope playing(player);
    date.PlayPreview();
    EXPECT_TRUE(sink.frames.empty());
    EXPECT_EQ(time->sleeps, std::vector<int>{500});
}

// The real preview engine plays a date area while the UI thread edits and redraws it.
TEST_F(DatePreview, EditsDuringAPreviewRaceNoPlayer)
{
    clocktest::ClockView v;
    auto manual = std::make_unique<HandTicker>();
    HandTicker* ticker = manual.get();
    v.view.Preview().SetTicker(std::move(manual));
    auto made = std::make_unique<CDateCrol>();
    CDateCrol& date = *made;
    v.Attach(date, QStringLiteral("Date,1"), 0, 0, 128, 32);
    date.TimeShown = 3;
    date.Draw();
    v.Keep(KindDate, std::move(made));

    v.view.OnStartPreview();
    ticker->Fire();
    ASSERT_TRUE(clocktest::WaitForFrames(v.view, 1));
    // The pane's edits, as the view applies them: change, redraw, republish, compile;
    // back to back, so that they fall into the players' passes, until the area has
    // been played a few more times meanwhile.
    const std::uint64_t first = v.view.Preview().Frames().Serial();
    const auto end = std::chrono::steady_clock::now() + test::kPatience;
    for (int i = 0; v.view.Preview().Frames().Serial() < first + 3 && std::chrono::steady_clock::now() < end; ++i) {
        date.Text = QStringLiteral("第%1次").arg(i);
        date.DisplayMode = i % 2;
        date.TimeFormat = i % 4;
        date.Width = 96 + 8 * (i % 3);
        date.Draw();
        if (i % 10 == 0) {
            ASSERT_TRUE(date.Compile());
            ticker->Fire();
        }
    }
    EXPECT_GE(v.view.Preview().Frames().Serial(), first + 3);
    v.view.StopPreviewAndWait();
    v.view.ResetProject();
}

// Stop gives the canvas back its design drawing as of now: a date and a dial drawn
// before the preview show the time of the stop at once, with no other repaint.
TEST_F(DatePreview, StopShowsTheCurrentTimeAtOnce)
{
    clocktest::ClockView v;
    v.view.Preview().SetTicker(std::make_unique<HandTicker>());
    const clocktest::BerlinClock berlin(BerlinMs(2024, 2, 29, 10, 20, 30));
    auto date = std::make_unique<CDateCrol>();
    v.Attach(*date, QStringLiteral("Date,1"), 0, 0, 112, 32);
    date->TimeShown = 1;
    v.Keep(KindDate, std::move(date));
    auto dial = std::make_unique<CDialCrol>();
    v.Attach(*dial, QStringLiteral("Dial,1"), 0, 32, 64, 64);
    v.Keep(KindDial, std::move(dial));
    const auto surface = [&v] {
        Bitmap copy;
        copy.Image() = v.view.Surface.Image().copy();
        return copy;
    };
    v.view.RepaintCanvasNow();
    const Bitmap before = surface();

    v.view.OnStartPreview();
    berlin.clock->Set(BerlinMs(2024, 2, 29, 11, 42, 53));
    v.view.OnStopPreview();
    const Bitmap afterStop = surface();

    v.view.RepaintCanvasNow();
    const Bitmap now = surface();
    EXPECT_FALSE(SameBitmap(before, now));
    EXPECT_TRUE(SameBitmap(afterStop, now));
    v.view.StopPreviewAndWait();
    v.view.ResetProject();
}

} // namespace
} // namespace korva
