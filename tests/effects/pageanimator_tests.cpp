#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include <QPainter>

#include <gtest/gtest.h>

#include "effects/effectcanvas.h"
#include "effects/effecttiming.h"
#include "effects/pageanimator.h"
#include "effects/previewframestore.h"
#include "effects/strippool.h"
#include "effecttestkit.h"
#include "support/waituntil.h"

namespace korva {
namespace {

using namespace testkit;

QRgb OldAt(int x, int y) { return Bitmap::ToQRgb(RGBColor(x, y, OldPageId)); }
QRgb NewAt(int x, int y) { return Bitmap::ToQRgb(RGBColor(x, y, NewPageId)); }
constexpr QRgb Black = 0xFF000000u;

QRgb Px(const Bitmap& frame, int x, int y) { return frame.ScanLine(y)[x]; }

bool AllOf(const Bitmap& frame, QRgb (*expected)(int, int))
{
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            if (Px(frame, x, y) != expected(x, y))
                return false;
    return true;
}

bool AllBlack(const Bitmap& frame)
{
    return AllOf(frame, [](int, int) { return Black; });
}

// An animator in virtual time over coded pages of one size.
struct Rig {
    Rig(int w, int h) : W(w), H(h), oldPage(CodedPage(w, h, OldPageId)), newPage(CodedPage(w, h, NewPageId)) {}

    void Play(const EffectSettings& s, bool withOld = true)
    {
        PageAnimator animator(sink, clock, random, running);
        animator.PlayEffects(QRect(0, 0, W, H), s, withOld ? &oldPage : nullptr, &newPage);
    }
    // Frame of effect step k (frame 0 clears the area).
    const Bitmap& Step(int k) const { return sink.Frames.at(std::size_t(k) + 1); }
    int Steps() const { return int(sink.Frames.size()) - 1; }

    int W, H;
    Bitmap oldPage, newPage;
    VirtualClock clock;
    RecordingSink sink{&clock};
    ScriptedRandom random;
    std::atomic<bool> running{true};
};

EffectSettings Entry(int code, int speed = 0) { return {1, code, speed, 0, 0, 0, 0}; }

// Worked examples of the effect rules.

TEST(EffectExamplesTest, EdgeCoverFromTheBottom)
{
    Rig rig(8, 32);
    rig.Play(Entry(5));
    ASSERT_EQ(rig.Steps(), 33);
    const Bitmap& mid = rig.Step(16);
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(Px(mid, 3, y), y < 16 ? OldAt(3, y) : NewAt(3, y - 16)) << y;
    EXPECT_TRUE(AllOf(rig.Step(32), NewAt));
}

TEST(EffectExamplesTest, EdgePushLeft)
{
    Rig rig(64, 4);
    rig.Play(Entry(17));
    const Bitmap& f = rig.Step(10);
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(Px(f, x, 2), x < 54 ? OldAt(x + 10, 2) : NewAt(x - 54, 2)) << x;
}

TEST(EffectExamplesTest, InterleavedBandsCarryTheRemainderInTheLastBand)
{
    Rig rig(20, 16);
    rig.Play(Entry(37));
    ASSERT_EQ(rig.Steps(), 21);
    // Step 5: bands of rows 0-1, 4-5, 8-9 covered from the right; 2-3, 6-7 and the
    // six-row band 10-15 pushed to the right.
    const Bitmap& f = rig.Step(5);
    for (int y = 0; y < 16; ++y) {
        const bool pushed = (y >= 2 && y < 4) || (y >= 6 && y < 8) || y >= 10;
        EXPECT_EQ(Px(f, 0, y), pushed ? NewAt(15, y) : OldAt(0, y)) << y;
        EXPECT_EQ(Px(f, 19, y), pushed ? OldAt(14, y) : NewAt(4, y)) << y;
    }
}

TEST(EffectExamplesTest, CornerCoverGrowsAsASquareThenAlongTheLongerSide)
{
    Rig rig(40, 16);
    rig.Play(Entry(21));
    ASSERT_EQ(rig.Steps(), 41);
    const Bitmap& square = rig.Step(16);
    EXPECT_EQ(Px(square, 15, 15), NewAt(39, 15));
    EXPECT_EQ(Px(square, 0, 0), NewAt(24, 0));
    EXPECT_EQ(Px(square, 16, 0), OldAt(16, 0));
    const Bitmap& wider = rig.Step(20);
    EXPECT_EQ(Px(wider, 19, 15), NewAt(39, 15));
    EXPECT_EQ(Px(wider, 20, 15), OldAt(20, 15));
    EXPECT_TRUE(AllOf(rig.Step(40), NewAt));
}

TEST(EffectExamplesTest, SnowFallsAndSettles)
{
    Rig rig(4, 8);
    rig.Play(Entry(53));
    ASSERT_EQ(rig.Steps(), 17);
    EXPECT_TRUE(AllBlack(rig.Step(0)));
    EXPECT_TRUE(AllBlack(rig.Step(1)));
    // Step 2: the bottom row of the page at the top of the area.
    EXPECT_EQ(Px(rig.Step(2), 1, 0), NewAt(1, 7));
    EXPECT_TRUE(AllOf(rig.Step(16), NewAt));
}

TEST(EffectExamplesTest, BlindsSlatBeyondTheAreaDrawsNothing)
{
    Rig rig(4, 16);
    rig.Play(Entry(95));
    ASSERT_EQ(rig.Steps(), 9);
    const Bitmap& f = rig.Step(3);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(Px(f, 0, y), y % 8 < 3 ? NewAt(0, y) : OldAt(0, y)) << y;
    EXPECT_TRUE(AllOf(rig.Step(8), NewAt));
}

TEST(EffectExamplesTest, MosaicLastCellIsTheListsLast)
{
    Rig rig(40, 20);
    rig.random = ScriptedRandom({12345, 999, 31, 4});
    rig.Play(Entry(123));
    ASSERT_EQ(rig.Steps(), 6);
    // Before the last step only the 8 by 4 cell at (32, 16) still shows the old page.
    const Bitmap& f = rig.Step(4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Px(f, x, y), x >= 32 && y >= 16 ? OldAt(x, y) : NewAt(x, y)) << x << "," << y;
    EXPECT_TRUE(AllOf(rig.Step(5), NewAt));
}

TEST(EffectExamplesTest, SectorRowsFollowTheTruncatedTangent)
{
    Rig rig(64, 16);
    rig.Play(Entry(99));
    ASSERT_EQ(rig.Steps(), 19);
    auto rowsOfNew = [&](const Bitmap& f, int x) {
        int n = 0;
        while (n < 16 && Px(f, x, n) == NewAt(x, n))
            ++n;
        return n;
    };
    const Bitmap& at30 = rig.Step(6);
    EXPECT_EQ(rowsOfNew(at30, 32 - 10), 5);
    EXPECT_EQ(rowsOfNew(at30, 32 + 10), 5);
    const Bitmap& at45 = rig.Step(9); // tan is just below 1 with the converted angle
    EXPECT_EQ(rowsOfNew(at45, 32 - 10), 9);
    EXPECT_EQ(rowsOfNew(at45, 32 + 16), 15);
    EXPECT_EQ(rowsOfNew(at45, 32 + 17), 16);
    EXPECT_EQ(rowsOfNew(at45, 32 - 17), 16);
    EXPECT_TRUE(AllOf(rig.Step(18), NewAt));
}

TEST(EffectExamplesTest, DiamondOutwardsFirstStepDrawsNothingButWaits)
{
    Rig rig(10, 6);
    rig.Play(Entry(75, 2));
    ASSERT_EQ(rig.Steps(), 10);
    EXPECT_TRUE(AllOf(rig.Step(0), OldAt));
    EXPECT_EQ(rig.clock.Sleeps.front(), 30);
}

TEST(EffectExamplesTest, SlantedWipeFromTheTopLeft)
{
    Rig rig(4, 2);
    rig.Play(Entry(71));
    ASSERT_EQ(rig.Steps(), 7);
    EXPECT_TRUE(AllOf(rig.Step(0), OldAt));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Px(rig.Step(1), x, y), x == 0 && y == 0 ? NewAt(0, 0) : OldAt(x, y));
    EXPECT_TRUE(AllOf(rig.Step(6), NewAt));
}

TEST(EffectExamplesTest, ScrollClosingKeepsItsPaceAfterAStop)
{
    Rig rig(64, 4);
    rig.running = false; // even with the preview stopped
    rig.Play({1, 1, 0, 0, 1, 94, 16});
    // Entry frame, then 33 steps of 10 ms and the black frame.
    ASSERT_EQ(rig.Steps(), 1 + 33 + 1);
    EXPECT_EQ(std::count(rig.clock.Sleeps.begin(), rig.clock.Sleeps.end(), 10), 33);
    EXPECT_EQ(rig.clock.Sleeps.back(), ExitWaitMs);
    EXPECT_TRUE(AllBlack(rig.sink.Frames.back()));
}

TEST(EffectExamplesTest, ExitPushOutToTheLeft)
{
    Rig rig(64, 2);
    rig.Play({1, 1, 0, 0, 1, 18, 3});
    ASSERT_EQ(rig.Steps(), 1 + 65);
    EXPECT_EQ(std::count(rig.clock.Sleeps.begin(), rig.clock.Sleeps.end(), 16), 65);
    EXPECT_TRUE(AllBlack(rig.sink.Frames.back()));
    const Bitmap& f = rig.sink.Frames[2 + 10];
    EXPECT_EQ(Px(f, 0, 1), NewAt(10, 1));
    EXPECT_EQ(Px(f, 54, 1), Black);
}

// The frame of the animator.

TEST(PageAnimatorTest, ExitWithoutEffectLeavesThePageForTheWait)
{
    for (int code : {4, 50, 52, 54, 56, 3, 125, -2}) {
        Rig rig(8, 4);
        rig.Play({1, 1, 0, 250, 1, code, 0});
        ASSERT_EQ(rig.Steps(), 1) << code; // the entry's frame only
        EXPECT_TRUE(AllOf(rig.sink.Frames.back(), NewAt));
        EXPECT_EQ(rig.clock.Sleeps, (std::vector<int>{250, ExitWaitMs})) << code;
    }
}

TEST(PageAnimatorTest, ImmediateEntryWithoutExitReturnsAfterTheStay)
{
    Rig rig(8, 4);
    rig.Play({1, 1, 0, 3000, 0, 2, 0});
    ASSERT_EQ(rig.sink.Frames.size(), 2u);
    EXPECT_TRUE(AllBlack(rig.sink.Frames[0]));
    EXPECT_TRUE(AllOf(rig.sink.Frames[1], NewAt));
    EXPECT_EQ(rig.clock.Sleeps, std::vector<int>{3000});
}

TEST(PageAnimatorTest, EvenEntryCodeLeavesTheAreaBlackThroughTheStay)
{
    Rig rig(8, 4);
    rig.Play({1, 2, 0, 1000, 0, 0, 0});
    ASSERT_EQ(rig.sink.Frames.size(), 1u);
    EXPECT_TRUE(AllBlack(rig.sink.Frames[0]));
    EXPECT_EQ(rig.clock.Sleeps, std::vector<int>{1000});
}

TEST(PageAnimatorTest, EntryOffShowsThePageOnlyThroughItsExit)
{
    Rig rig(8, 4);
    rig.Play({0, 1, 0, 700, 1, 46, 0});
    EXPECT_TRUE(AllBlack(rig.sink.Frames[0]));
    // 46 (twin of 45): the first step draws the whole current page.
    EXPECT_TRUE(AllOf(rig.sink.Frames[1], NewAt));
    EXPECT_EQ(rig.clock.Sleeps.front(), 700);
}

TEST(PageAnimatorTest, FirstPageShowsBlackInPlaceOfTheOldPage)
{
    Rig rig(16, 8);
    rig.Play(Entry(9), /*withOld=*/false);
    // Step 4 of the upward push: rows 0-3 are the (black) old page moved up.
    const Bitmap& f = rig.Step(4);
    EXPECT_EQ(Px(f, 5, 0), Black);
    EXPECT_EQ(Px(f, 5, 4), NewAt(5, 0));
}

TEST(PageAnimatorTest, BorderedAreaPlaysInsideItsBorder)
{
    const AnimatorArea area{QPoint(100, 50), 64, 32, true, 2};
    EXPECT_EQ(InnerArea(area), QRect(102, 52, 60, 28));
    EXPECT_EQ(InnerArea({QPoint(100, 50), 64, 32, false, 2}), QRect(100, 50, 64, 32));
    EXPECT_EQ(InnerArea({QPoint(0, 0), 64, 32, true, -3}), QRect(0, 0, 64, 32));

    const Bitmap page = CodedPage(60, 28, NewPageId);
    VirtualClock clock;
    RecordingSink sink(&clock);
    ScriptedRandom random;
    std::atomic<bool> running{true};
    PageAnimator(sink, clock, random, running).PlayEffects(area, Entry(1), nullptr, &page);
    ASSERT_EQ(sink.Frames.size(), 2u);
    for (std::size_t i = 0; i < sink.Frames.size(); ++i) {
        EXPECT_EQ(sink.Places[i], QRect(102, 52, 60, 28));
        EXPECT_EQ(sink.Frames[i].Width(), 60);
        EXPECT_EQ(sink.Frames[i].Height(), 28);
    }
}

TEST(PageAnimatorTest, EmptyInnerAreaPlaysNothingButKeepsThePace)
{
    for (const AnimatorArea& area : {AnimatorArea{QPoint(0, 0), 4, 4, true, 2}, AnimatorArea{QPoint(0, 0), 0, 10},
                                     AnimatorArea{QPoint(0, 0), 10, -5}, AnimatorArea{QPoint(0, 0), 6, 30, true, 3}}) {
        const Bitmap page = CodedPage(8, 8, NewPageId);
        VirtualClock clock;
        RecordingSink sink;
        ScriptedRandom random;
        std::atomic<bool> running{true};
        PageAnimator(sink, clock, random, running).PlayEffects(area, {1, 0, 0, 1500, 1, 0, 0}, &page, &page);
        EXPECT_TRUE(sink.Frames.empty());
        EXPECT_TRUE(random.Seeds.empty());
        EXPECT_EQ(clock.Sleeps, (std::vector<int>{1500, ExitWaitMs}));
    }
}

TEST(PageAnimatorTest, StoppedPreviewSkipsStepDelaysButNotStayOrWait)
{
    Rig rig(32, 8);
    int stepSleeps = 0;
    // Stop the preview after the fourth step delay of the entry.
    rig.clock.BeforeSleep = [&](VirtualClock&) {
        if (++stepSleeps == 4)
            rig.running = false;
    };
    rig.Play({1, 47, 5, 1200, 1, 48, 5});
    // 47 waits 24 ms a step; the four delays before the stop are slept, the rest skipped.
    EXPECT_EQ(rig.clock.Sleeps, (std::vector<int>{24, 24, 24, 24, 1200, ExitWaitMs}));
    // The stopped effect still ends on its last frame: the new page, then black.
    ASSERT_GE(rig.sink.Frames.size(), 3u);
    const auto& frames = rig.sink.Frames;
    EXPECT_TRUE(AllOf(frames[frames.size() - 2], NewAt));
    EXPECT_TRUE(AllBlack(frames.back()));
}

TEST(PageAnimatorTest, BlinkWaitsInFullEvenWhenStopped)
{
    Rig rig(4, 4);
    rig.running = false;
    rig.Play(Entry(3, 9));
    EXPECT_EQ(rig.clock.Sleeps, (std::vector<int>{100, 100, 100, 100, 0}));
    ASSERT_EQ(rig.Steps(), 5);
    EXPECT_TRUE(AllOf(rig.Step(0), OldAt));
    EXPECT_TRUE(AllBlack(rig.Step(1)));
    EXPECT_TRUE(AllOf(rig.Step(2), OldAt));
    EXPECT_TRUE(AllBlack(rig.Step(3)));
    EXPECT_TRUE(AllOf(rig.Step(4), NewAt));
}

TEST(PageAnimatorTest, RandomDrawsAreSeededFromTheSecondAndLandOnValidCodes)
{
    std::set<int> entries, exits;
    for (int r = 0; r < 300; ++r) {
        VirtualClock clock;
        RecordingSink sink;
        ScriptedRandom random({r});
        std::atomic<bool> running{true};
        PageAnimator animator(sink, clock, random, running);
        const int entry = animator.DrawEntryCode();
        const int exit = animator.DrawExitCode();
        EXPECT_EQ(random.Seeds, (std::vector<std::uint32_t>{1700000000u, 1700000000u}));
        EXPECT_TRUE(entry % 2 == 1 && entry >= 1 && entry <= 123) << entry;
        EXPECT_TRUE(exit % 2 == 0 && exit >= 0 && exit <= 124) << exit;
        // The same r: neighbouring codes.
        EXPECT_EQ(std::abs(entry - exit), 1) << r;
        entries.insert(entry);
        exits.insert(exit);
    }
    EXPECT_EQ(entries.size(), 62u);
    EXPECT_EQ(exits.size(), 63u);
}

TEST(PageAnimatorTest, RandomCodesAreDrawnOnlyForSwitchedOnPhases)
{
    Rig rig(8, 4);
    rig.random = ScriptedRandom({44}); // r = 44: entry 45, exit 44
    rig.Play({1, 0, 0, 0, 1, 0, 0});
    EXPECT_EQ(rig.random.Seeds.size(), 2u);
    // 45: the wipe moving left, 9 steps; exit 44 (twin of 43), 5 steps.
    EXPECT_EQ(rig.Steps(), 9 + 5);

    Rig off(8, 4);
    off.Play({0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(off.random.Seeds.empty());
}

TEST(PageAnimatorTest, SameAreaCrtGeneratorGivesTheDesktopSequence)
{
    // The platform generator: seed 1 gives 41, 18467, 6334.
    CrtRandom crt;
    crt.Seed(1);
    EXPECT_EQ(crt.Next(), 41);
    EXPECT_EQ(crt.Next(), 18467);
    EXPECT_EQ(crt.Next(), 6334);
}

TEST(PageAnimatorTest, PagesOfAnotherSizeAreReadFromTheirCorner)
{
    // A smaller page: copies read only inside it; the rest keeps what was there.
    const Bitmap small = CodedPage(5, 3, NewPageId);
    VirtualClock clock;
    RecordingSink sink;
    ScriptedRandom random;
    std::atomic<bool> running{true};
    PageAnimator animator(sink, clock, random, running);
    for (int code = 1; code <= 123; code += 2)
        animator.PlayEffects(QRect(0, 0, 12, 9), {1, code, 0, 0, 1, code + 1, 0}, &small, &small);
    animator.PlayEffects(QRect(0, 0, 12, 9), Entry(1), nullptr, &small);
    const Bitmap& f = sink.Frames.back();
    EXPECT_EQ(Px(f, 4, 2), NewAt(4, 2));
    EXPECT_EQ(Px(f, 5, 2), Black);
    EXPECT_EQ(Px(f, 4, 3), Black);

    // A 24-bit page is read as 32-bit.
    Bitmap indexed;
    indexed.Image() = CodedPage(6, 4, NewPageId).Image().convertToFormat(QImage::Format_RGB888);
    animator.PlayEffects(QRect(0, 0, 6, 4), Entry(1), nullptr, &indexed);
    EXPECT_TRUE(AllOf(sink.Frames.back(), NewAt));
}

TEST(PageAnimatorTest, CancelledClockEndsThePlayAtOnce)
{
    struct CancelledClock : VirtualClock {
        bool Cancelled() const override { return true; }
    } clock;
    RecordingSink sink;
    ScriptedRandom random;
    std::atomic<bool> running{true};
    const Bitmap page = CodedPage(16, 8, NewPageId);
    PageAnimator(sink, clock, random, running).PlayEffects(QRect(0, 0, 16, 8), {1, 5, 3, 5000, 1, 6, 3}, &page, &page);
    EXPECT_TRUE(sink.Frames.empty());
    EXPECT_TRUE(clock.Sleeps.empty());
}

// Push steps are windows of both pages laid side by side once.

TEST(EffectCanvasTest, AStripWindowIsTheFrameAndDrawingGoesOnFromIt)
{
    const Bitmap oldPage = CodedPage(6, 2, OldPageId), newPage = CodedPage(6, 2, NewPageId);
    EffectCanvas canvas(6, 2);
    ASSERT_TRUE(canvas.LayStrip(&oldPage, &newPage, false));
    canvas.ShowStripWindow(2);
    EXPECT_TRUE(canvas.Windowed());
    EXPECT_EQ(Px(canvas.Frame(), 0, 1), OldAt(2, 1));
    EXPECT_EQ(Px(canvas.Frame(), 3, 0), OldAt(5, 0));
    EXPECT_EQ(Px(canvas.Frame(), 4, 0), NewAt(0, 0));
    EXPECT_EQ(canvas.Window(), QRect(2, 0, 6, 2));

    // The next drawing starts from the window shown last.
    canvas.Fill(0, 0, 1, 1, 0);
    EXPECT_FALSE(canvas.Windowed());
    EXPECT_EQ(Px(canvas.Frame(), 0, 0), Black);
    EXPECT_EQ(Px(canvas.Frame(), 1, 0), OldAt(3, 0));
    EXPECT_EQ(Px(canvas.Frame(), 5, 1), NewAt(1, 1));

    // One above the other, black for a missing page.
    EffectCanvas tall(3, 4);
    const Bitmap upper = CodedPage(3, 4, NewPageId);
    ASSERT_TRUE(tall.LayStrip(&upper, nullptr, true));
    tall.ShowStripWindow(3);
    EXPECT_EQ(Px(tall.Frame(), 2, 0), NewAt(2, 3));
    EXPECT_EQ(Px(tall.Frame(), 2, 1), Black);
    EXPECT_EQ(tall.Window(), QRect(0, 3, 3, 4));
}

TEST(EffectCanvasTest, PagesNotOfTheAreasSizeAreNotLaidAsAStrip)
{
    const Bitmap fits = CodedPage(6, 2, NewPageId), narrow = CodedPage(5, 2, OldPageId);
    Bitmap other;
    other.Image() = fits.Image().convertToFormat(QImage::Format_ARGB32);
    EffectCanvas canvas(6, 2);
    EXPECT_FALSE(canvas.LayStrip(&narrow, &fits, false));
    EXPECT_FALSE(canvas.LayStrip(&fits, &other, false));
    EXPECT_FALSE(canvas.Windowed());
    EXPECT_TRUE(AllBlack(canvas.Frame()));
}

TEST(StripPoolTest, MemoryIsReusedOnlyOnceNothingShowsItAnyMore)
{
    StripPool pool;
    QImage first = pool.Take(8, 4);
    ASSERT_FALSE(first.isNull());
    first.fill(Qt::red);
    const uchar* memory = first.constBits();
    QImage shown = first; // the frame store keeps it
    first = QImage();

    QImage second = pool.Take(8, 4);
    EXPECT_NE(second.constBits(), memory) << "handed out while still shown";
    second.fill(Qt::blue);
    EXPECT_EQ(shown.pixel(3, 3), qRgb(255, 0, 0));

    // Let go on another thread, as the screen does.
    std::thread([image = std::move(shown)]() mutable { image = QImage(); }).join();
    const QImage third = pool.Take(6, 4); // smaller fits too
    EXPECT_EQ(third.constBits(), memory);
    EXPECT_EQ(third.size(), QSize(6, 4));
}

TEST(PreviewFrameStoreTest, APushShowsEveryStepFromItsStripAndPaintsIt)
{
    PreviewFrameStore store;
    VirtualClock clock;
    CrtRandom random;
    std::atomic<bool> running{true};
    const Bitmap oldPage = CodedPage(8, 2, OldPageId), newPage = CodedPage(8, 2, NewPageId);
    // What the store shows while each step waits.
    std::vector<QImage> shown;
    clock.BeforeSleep = [&](VirtualClock&) {
        const auto frames = store.Snapshot();
        ASSERT_EQ(frames.size(), 1u);
        shown.push_back(frames[0].Image);
    };
    PageAnimator animator(store, clock, random, running);
    animator.PlayEffects(QRect(4, 1, 8, 2), Entry(19), &oldPage, &newPage); // both move right
    ASSERT_EQ(shown.size(), 10u); // 9 steps, then the stay
    for (int i = 0; i <= 8; ++i)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(shown[std::size_t(i)].pixel(x, 1), x < i ? NewAt(8 - i + x, 1) : OldAt(x - i, 1))
                << "step " << i << " column " << x;

    QImage surface(16, 4, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        QPainter painter(&surface);
        store.Paint(painter);
    }
    EXPECT_EQ(surface.pixel(4, 1), NewAt(0, 0));
    EXPECT_EQ(surface.pixel(11, 2), NewAt(7, 1));
    EXPECT_EQ(surface.pixel(12, 2), qRgb(255, 255, 255));

    // A push elsewhere draws into other memory: the frame shown here stays.
    clock.BeforeSleep = nullptr;
    animator.PlayEffects(QRect(4, 8, 8, 2), Entry(17), &newPage, &oldPage);
    const auto frames = store.Snapshot();
    ASSERT_EQ(frames.size(), 2u);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(frames[0].Image.pixel(x, 1), NewAt(x, 1));
        EXPECT_EQ(frames[1].Image.pixel(x, 1), OldAt(x, 1));
    }
}

// The steady clock's pacing in time that moves only when it waits or the test says
// (drawing a step); its waits wake `late` after they were due, as on a busy machine.
class SteppedSteadyClock : public SteadyEffectClock {
public:
    explicit SteppedSteadyClock(std::chrono::milliseconds late = {}) : late_(late) {}
    void Pass(std::chrono::milliseconds span) { now_ += span; }
    // Milliseconds since the test began.
    std::int64_t At() const { return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - kStart).count(); }

protected:
    Time Now() const override { return now_; }
    void WaitTill(Time due) override { now_ = std::max(now_, due) + late_; }

private:
    // Far from the clock's zero, as the steady clock is.
    static constexpr Time kStart = Time(std::chrono::hours(1000));
    std::chrono::milliseconds late_;
    Time now_ = kStart;
};

TEST(SteadyEffectClockTest, StepsArePacedFromTheLastDeadlineNotFromTheEndOfDrawing)
{
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::chrono::milliseconds late;
    };
    for (const Case c : {Case{"on time", 0ms}, Case{"waking late", 30ms}}) {
        SCOPED_TRACE(c.name);
        const std::int64_t late = c.late.count();
        SteppedSteadyClock clock(c.late);
        clock.Sleep(100);
        EXPECT_EQ(clock.At(), 100 + late);
        clock.Pass(100ms); // drawing the step
        clock.SleepStep(200);
        EXPECT_EQ(clock.At(), 300 + late) << "the drawing time (or the late wake) was added to the step";

        // Behind by more than a step: a full step from now, no rush to catch up.
        clock.Pass(150ms);
        clock.SleepStep(40);
        EXPECT_EQ(clock.At(), 300 + late + 150 + 40 + late);
        EXPECT_EQ(clock.AskedMs(), 340);
    }

    // A wait cut short leaves no deadline in the future.
    SteppedSteadyClock clock;
    clock.Cancel();
    clock.Sleep(60000);
    EXPECT_EQ(clock.At(), 0);
    clock.Reset();
    clock.SleepStep(20);
    EXPECT_EQ(clock.At(), 20);
}

TEST(SteadyEffectClockTest, CancelEndsAWaitFromAnotherThread)
{
    using namespace std::chrono_literals;
    SteadyEffectClock clock;
    // Far beyond the limit below: a cancel that let the wait run on fails.
    std::thread canceller([&] {
        // Once the wait has begun (it counts what it asks for first).
        test::PollUntil([&] { return clock.AskedMs() >= 600000; });
        clock.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    clock.Sleep(600000);
    canceller.join();
    EXPECT_TRUE(clock.Cancelled());
    EXPECT_LT(std::chrono::steady_clock::now() - start, test::kPatience);
    clock.Reset();
    EXPECT_FALSE(clock.Cancelled());

    // Once cancelled, later waits end at once until the clock is reset.
    clock.Cancel();
    const auto again = std::chrono::steady_clock::now();
    clock.Sleep(600000);
    clock.SleepStep(600000);
    EXPECT_LT(std::chrono::steady_clock::now() - again, test::kPatience);
    clock.Reset();
    // A wait lasts at least what it asked for.
    const auto reset = std::chrono::steady_clock::now();
    clock.Sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - reset, 30ms);
}

// The frame store between the animator threads and the canvas.

TEST(PreviewFrameStoreTest, KeepsTheLatestFramePerAreaUnchangedByLaterDrawing)
{
    PreviewFrameStore store;
    std::vector<QRect> ready;
    store.SetFrameReady([&](const QRect& r) { ready.push_back(r); });

    EffectCanvas canvas(4, 2);
    const Bitmap page = CodedPage(4, 2, NewPageId);
    store.Present(canvas.Frame(), QRect(10, 10, 4, 2));
    canvas.CopyWhole(&page); // must not reach the stored frame
    auto frames = store.Snapshot();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Image.pixel(1, 1), Black);

    store.Present(canvas.Frame(), QRect(10, 10, 4, 2));
    store.Present(canvas.Frame(), QRect(30, 10, 4, 2));
    frames = store.Snapshot();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].Image.pixel(1, 1), NewAt(1, 1));
    EXPECT_EQ(frames[1].Serial, frames[0].Serial + 1);
    EXPECT_EQ(ready.size(), 3u);

    // The canvas paints each area's latest frame at its place.
    QImage surface(40, 20, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        QPainter painter(&surface);
        store.Paint(painter);
    }
    EXPECT_EQ(surface.pixel(11, 11), NewAt(1, 1));
    EXPECT_EQ(surface.pixel(31, 11), NewAt(1, 1));
    EXPECT_EQ(surface.pixel(9, 9), qRgb(255, 255, 255));

    // With the design under the frames: the design where no frame lies.
    QImage design(40, 20, QImage::Format_RGB32);
    design.fill(Qt::blue);
    surface.fill(Qt::white);
    {
        QPainter painter(&surface);
        painter.setClipRect(QRect(0, 0, 32, 20));
        store.Paint(painter, &design);
    }
    EXPECT_EQ(surface.pixel(11, 11), NewAt(1, 1));
    EXPECT_EQ(surface.pixel(9, 9), qRgb(0, 0, 255));
    EXPECT_EQ(surface.pixel(31, 11), NewAt(1, 1));
    EXPECT_EQ(surface.pixel(32, 11), qRgb(255, 255, 255)) << "drawn outside the painter's clip";
    store.Clear();
    EXPECT_TRUE(store.Snapshot().empty());
}

TEST(PreviewFrameStoreTest, AnimatorsOnSeveralThreadsPresentSafely)
{
    PreviewFrameStore store;
    std::atomic<bool> running{true}; // every step presented; the clocks are virtual
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            VirtualClock clock;
            CrtRandom random;
            const Bitmap page = CodedPage(24, 12, NewPageId);
            PageAnimator animator(store, clock, random, running);
            for (int code = 1; code <= 123; code += 2)
                animator.PlayEffects(QRect(t * 30, 0, 24, 12), {1, code, 0, 0, 1, code + 1, 0}, &page, &page);
        });
    }
    for (int i = 0; i < 200; ++i)
        for (const auto& f : store.Snapshot())
            ASSERT_EQ(f.Image.size(), f.Where.size());
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(store.Snapshot().size(), 4u);
}

} // namespace
} // namespace korva
