// The previews of dial, countdown and temperature areas: a frame per 100 ms of the
// preview's time, drawn from what the UI thread published, while the UI thread edits
// and redraws the areas. Under ThreadSanitizer this checks that a player reads only
// the published look.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/areakind.h"
#include "clocktestkit.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/dialcrol.h"
#include "content/sensor/sensorcrol.h"
#include "content/clock/zqcrol.h"
#include "effects/previewplayer.h"
#include "effects/previewframestore.h"
#include "previewkit.h"

namespace korva {
namespace {

using namespace std::chrono_literals;
using clocktest::BerlinMs;
using clocktest::FrameRecorder;
using clocktest::HandTicker;
using clocktest::SameBitmap;
using clocktest::VirtualTime;

class ClockPreview : public ::testing::Test {
protected:
    // Each test starts from the built-in texts, so rendered captions do not depend on a language
    // loaded by another test.
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

// Renders the countdown for a given text: the expected picture of a preview frame.
Bitmap CountdownAt(const CountdownLook& look, const InnerBox& box, const char* text)
{
    return CCipherTimeCrol::Render(look, box, QString::fromUtf8(text));
}

// Plays an area `passes` times at one player; what it presented is in the sink.
void Play(CControlWindow& area, VirtualTime& time, FrameRecorder& sink, int passes, bool running = true)
{
    // With running false the player plays a stopped preview, which the dial test shows still
    // sleeps its 100 ms but presents nothing.
    std::atomic<bool> run{running};
    PreviewPlayer player;
    player.Sink = &sink;
    player.Clock = &time;
    player.Running = &run;
    // The scope object lives until the loop ends, so every pass runs with this player, its sink,
    // its clock and its run flag in place.
    const PreviewPlayerScope playing(player);
    for (int i = 0; i < passes; ++i)
        area.PlayPreview();
}

TEST_F(ClockPreview, DialFramesEveryTenthOfASecond)
{
    clocktest::ClockView v;
    v.program->Origin = QPoint(8, 0);
    // Virtual time starts half a second before midnight, so with 100 ms per frame, frames 0 to 4
    // fall in the last second of the day and frames 5 to 7 in the next day's first second.
    auto time = std::make_shared<VirtualTime>(BerlinMs(2024, 2, 29, 23, 59, 59) + 500);
    const LocalClockScope scope(time);
    CDialCrol dial;
    v.Attach(dial, QStringLiteral("Dial,1"), 0, 8, 64, 64);
    dial.UpdatePosition();
    dial.Draw();
    // A copy of the face drawn on the UI thread, compared after the passes to show playing did not
    // replace it.
    const Bitmap face = dial.FaceBitmap;

    // The sink stamps frames with virtual time counted from its creation, which gives the stamps 0
    // to 700.
    FrameRecorder sink(*time);
    Play(dial, *time, sink, 8);
    // Each pass sleeps 100 ms of virtual time and presents one frame.
    EXPECT_EQ(time->sleeps, std::vector<int>(8, 100));
    ASSERT_EQ(sink.frames.size(), 8u);
    EXPECT_EQ(sink.times, (std::vector<std::int64_t>{0, 100, 200, 300, 400, 500, 600, 700}));
    for (std::size_t k = 0; k < 8; ++k) {
        // 500 ms plus k times 100 crosses the second at k = 5, so the expected wall time changes
        // from frame 5 on.
        const WallTime at = k < 5 ? WallTime{2024, 2, 29, 23, 59, 59, 4} : WallTime{2024, 3, 1, 0, 0, 0, 5};
        EXPECT_TRUE(SameBitmap(sink.frames[k], CDialCrol::RenderAt(dial, 64, 64, at))) << k;
        // The area was attached at (0, 8) in a program with origin (8, 0), so frames are placed at
        // (8, 8).
        EXPECT_EQ(sink.places[k], QRect(8, 8, 64, 64)) << k;
    }
    EXPECT_FALSE(SameBitmap(sink.frames[4], sink.frames[5])); // the second hand moved
    // A pass leaves the area's face to the UI thread.
    EXPECT_EQ(dial.FaceBitmap.Image(), face.Image());

    // A stopped preview shows nothing more and still waits its turn.
    Play(dial, *time, sink, 1, false);
    // The stopped pass adds no frame but one more sleep, nine in all.
    EXPECT_EQ(sink.frames.size(), 8u);
    EXPECT_EQ(time->sleeps.size(), 9u);
}

TEST_F(ClockPreview, CountdownTicksWithThePreviewTime)
{
    clocktest::ClockView v;
    // The preview starts 1.1 s before the target; the frames show 2, 1 and 1 seconds left at 1.1,
    // 1.0 and 0.9 s, so the remaining time is rounded up to whole seconds.
    auto time = std::make_shared<VirtualTime>(BerlinMs(2024, 2, 29, 23, 59, 58) + 900);
    const LocalClockScope scope(time);
    CCipherTimeCrol c;
    v.Attach(c, QStringLiteral("CipherTime,1"), 8, 4, 200, 16);
    c.UpdatePosition();
    c.Style = 4;
    c.Target = OleDateTime(2024, 3, 1, 0, 0, 0);
    c.Draw();
    // The width measured by Draw, checked at the end to show the preview passes did not change it.
    const std::int32_t measured = c.DigitTextWidth;

    FrameRecorder sink(*time);
    Play(c, *time, sink, 3);
    EXPECT_EQ(time->sleeps, (std::vector<int>{100, 100, 100}));
    ASSERT_EQ(sink.frames.size(), 3u);
    // The countdown's look copied out of the area, to render the expected frames with.
    const CountdownLook look = c;
    const InnerBox box{8, 4, 200, 16};
    EXPECT_TRUE(SameBitmap(sink.frames[0], CountdownAt(look, box, "00天00时00分02秒")));
    EXPECT_TRUE(SameBitmap(sink.frames[1], CountdownAt(look, box, "00天00时00分01秒")));
    EXPECT_TRUE(SameBitmap(sink.frames[2], CountdownAt(look, box, "00天00时00分01秒")));
    EXPECT_EQ(sink.places[0], QRect(8, 4, 200, 16));
    EXPECT_EQ(c.DigitTextWidth, measured);
}

TEST_F(ClockPreview, TemperatureShowsItsSample)
{
    clocktest::ClockView v;
    auto time = std::make_shared<VirtualTime>(BerlinMs(2024, 2, 29, 12, 0, 0));
    const LocalClockScope scope(time);
    CZqCrol t;
    v.Attach(t, QStringLiteral("Temperature,1"), 8, 4, 64, 16);
    t.UpdatePosition();
    t.Draw();
    FrameRecorder sink(*time);
    Play(t, *time, sink, 2);
    EXPECT_EQ(time->sleeps, (std::vector<int>{100, 100}));
    ASSERT_EQ(sink.frames.size(), 2u);
    EXPECT_TRUE(SameBitmap(sink.frames[1], CZqCrol::Render(t, InnerBox{8, 4, 64, 16})));
}

TEST_F(ClockPreview, NothingShownBeforeTheFirstDraw)
{
    // These areas were never attached or drawn, so each pass only sleeps and no frame reaches the
    // sink.
    auto time = std::make_shared<VirtualTime>(BerlinMs(2024, 2, 29, 12, 0, 0));
    const LocalClockScope scope(time);
    CDialCrol dial;
    CCipherTimeCrol countdown;
    CZqCrol temperature;
    FrameRecorder sink(*time);
    Play(dial, *time, sink, 1);
    Play(countdown, *time, sink, 1);
    Play(temperature, *time, sink, 1);
    EXPECT_TRUE(sink.frames.empty());
    EXPECT_EQ(time->sleeps, (std::vector<int>{100, 100, 100}));
}

// The real preview engine plays one area of each kind while the UI thread edits,
// redraws and compiles them; a noise area beside them stays empty.
TEST_F(ClockPreview, EditsDuringAPreviewRaceNoPlayer)
{
    clocktest::ClockView v;
    auto manual = std::make_unique<HandTicker>();
    HandTicker* ticker = manual.get();
    // A hand ticker replaces the engine's timer, so the preview advances only when the test fires
    // it.
    v.view.Preview().SetTicker(std::move(manual));
    // Each area is attached and drawn before the view takes it, so the engine has a published look
    // from the start.
    auto addTo = [&](int kind, std::unique_ptr<CControlWindow> made, const QString& key, int y) -> CControlWindow& {
        CControlWindow& area = *made;
        v.Attach(area, key, 0, y, 96, 32);
        area.UpdatePosition();
        area.Draw();
        return v.Keep(kind, std::move(made));
    };
    auto& dial = static_cast<CDialCrol&>(addTo(KindDial, std::make_unique<CDialCrol>(), QStringLiteral("Dial,1"), 0));
    auto& countdown = static_cast<CCipherTimeCrol&>(
        addTo(KindCipherTime, std::make_unique<CCipherTimeCrol>(), QStringLiteral("CipherTime,1"), 32));
    auto& temperature =
        static_cast<CZqCrol&>(addTo(KindTemperature, std::make_unique<CZqCrol>(), QStringLiteral("Temperature,1"), 64));
    // The noise area is added like the others; its box is checked at the end never to be covered
    // by a frame.
    const CControlWindow& noise = addTo(KindNoise, std::make_unique<CNoiseCrol>(), QStringLiteral("Noise,1"), 96);

    v.view.OnStartPreview();
    // Waiting for the first frame after one fire makes the serial baseline count at least one
    // stored frame.
    ticker->Fire();
    ASSERT_TRUE(clocktest::WaitForFrames(v.view, 1));
    const std::uint64_t first = v.view.Preview().Frames().Serial();
    const auto end = std::chrono::steady_clock::now() + test::kPatience;
    // Edits run until six more frames are stored or the patience runs out; each loop changes text,
    // hand width, size, style, target and format and redraws, racing the preview thread.
    for (int i = 0; v.view.Preview().Frames().Serial() < first + 6 && std::chrono::steady_clock::now() < end; ++i) {
        dial.Text = QStringLiteral("第%1次").arg(i);
        dial.TextOn = 1;
        dial.HourHandWidth = 4 + i % 6;
        dial.Width = 64 + 8 * (i % 3);
        dial.Draw();
        countdown.Text = dial.Text;
        countdown.Style = i % 7;
        countdown.Target = OleDateTime(2030, 1 + i % 12, 1, 0, 0, 0);
        countdown.Draw();
        temperature.Format = i % 4;
        temperature.Text = dial.Text;
        temperature.Draw();
        // Every tenth loop compiles all three areas, which must succeed during the preview, and
        // fires the ticker so the preview moves on.
        if (i % 10 == 0) {
            ASSERT_TRUE(dial.Compile());
            ASSERT_TRUE(countdown.Compile());
            ASSERT_TRUE(temperature.Compile());
            ticker->Fire();
        }
    }
    EXPECT_GE(v.view.Preview().Frames().Serial(), first + 6);
    // The noise area's box on the screen, from its position and size.
    const QRect noiseBox(noise.ScreenPos, QSize(noise.Width, noise.Height));
    const auto frames = v.view.Preview().Frames().Snapshot();
    EXPECT_GE(frames.size(), 3u);
    // No stored frame may touch the noise area.
    for (const PreviewFrameStore::Frame& f : frames)
        EXPECT_FALSE(f.Where.intersects(noiseBox)) << f.Where.x() << "," << f.Where.y();
    // The preview is stopped and waited for before the project is reset, so no player is still
    // reading the areas when they go.
    v.view.StopPreviewAndWait();
    v.view.ResetProject();
}

} // namespace
} // namespace korva
