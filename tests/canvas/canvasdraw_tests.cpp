// Offscreen renders of the canvas: the program's fill, grid and border, the
// selection outline and the rubber band, and what a paint leaves alone.
#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "canvas/canvasedit.h"
#include "canvastestkit.h"
#include "shell/ledview.h"

using namespace korva;
using namespace canvastest;

namespace {

constexpr ColorRef kWhite = RGBColor(255, 255, 255);
constexpr ColorRef kFill = RGBColor(28, 41, 60);
constexpr ColorRef kGrid = RGBColor(28, 41, 60 ^ 255); // the fill XOR the blue pen
constexpr ColorRef kYellow = LedYellow;

ColorRef Px(const CKORVAView& view, int x, int y)
{
    return view.Surface.GetPixel(x, y);
}

TEST(CanvasDraw, ProgramFillAndGridEveryEightPixels)
{
    ViewRig rig(64, 32);
    rig.view->RepaintCanvasNow();
    const CKORVAView& v = *rig.view;
    // Eight vertical lines at 0, 8 ... 56; none on the right edge at 64.
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(Px(v, x, 3), x % 8 == 0 ? kGrid : kFill) << "x " << x;
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(Px(v, 3, y), y % 8 == 0 ? kGrid : kFill) << "y " << y;
    // Each line is its own XOR: where two cross, the fill shows again.
    EXPECT_EQ(Px(v, 8, 8), kFill);
    EXPECT_EQ(Px(v, 0, 0), kFill);
    // Outside the screen the cleared region stays white.
    EXPECT_EQ(Px(v, 64, 3), kWhite);
    EXPECT_EQ(Px(v, 3, 32), kWhite);
}

TEST(CanvasDraw, GridSwitchedOffLeavesThePlainFill)
{
    ViewRig rig(64, 32);
    sendMessage(rig.view.get(), UM_SHOWGRID, 0, 0);
    EXPECT_FALSE(rig.view->GridOn);
    EXPECT_EQ(Px(*rig.view, 0, 3), kFill);
    EXPECT_EQ(Px(*rig.view, 8, 3), kFill);
    sendMessage(rig.view.get(), UM_SHOWGRID, 0, 7);
    EXPECT_TRUE(rig.view->GridOn);
    EXPECT_EQ(Px(*rig.view, 8, 3), kGrid);
}

struct GridStart {
    int border;
    int firstLine;      // x of the first vertical line
    ColorRef atFirst;   // its pixel on a row inside
    int innerLeft;
};

class CanvasGridStart : public ::testing::TestWithParam<GridStart> {};

TEST_P(CanvasGridStart, FirstLineFollowsTheInnerRectangle)
{
    const GridStart c = GetParam();
    ViewRig rig(64, 32);
    rig.Program().BorderOn = true;
    rig.Program().BorderWidth = c.border;
    rig.view->RepaintCanvasNow();
    const int row = c.border + 2;
    EXPECT_EQ(Px(*rig.view, c.firstLine, row), c.atFirst);
    EXPECT_EQ(Px(*rig.view, c.innerLeft, row), c.firstLine == c.innerLeft ? c.atFirst : kFill);
    EXPECT_EQ(Px(*rig.view, c.innerLeft + 1, row), kFill);
    // The band of a border without a picture is the cleared white.
    EXPECT_EQ(Px(*rig.view, 0, row), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Borders, CanvasGridStart,
                         ::testing::Values(GridStart{2, 2, kGrid, 2},
                                           // An odd start lies one pixel before the inner
                                           // rectangle, on the white band.
                                           GridStart{3, 2, RGBColor(255, 255, 0), 3}));

// An area whose drawing fills its whole box, as a kind's stored page does.
struct CoveringArea : TestArea {
    ColorRef colour = RGBColor(200, 10, 90);
    bool DrawCoversBox() const override { return true; }
    void Draw() override
    {
        ++draws;
        Painter dc(Program->View->CanvasSurface());
        dc.FillRect({ScreenPos.x(), ScreenPos.y(), ScreenPos.x() + Width, ScreenPos.y() + Height}, colour);
    }
};

struct FillCase {
    const char* name;
    QPoint origin;
    int border;
    bool covering;   // a covering area at `at`, `size`
    QPoint at;
    QSize size;
    // The sign's size: a tall one is filled in bands on several threads.
    QSize screen{64, 32};
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasFillEveryPixel : public ::testing::TestWithParam<FillCase> {};

// Every pixel of the surface after a full paint: the fill inside the program's inner
// box, the white outside it, each grid line an XOR over them, and a covering area's
// own drawing over all of that.
TEST_P(CanvasFillEveryPixel, FollowsTheFillAndGridRule)
{
    const FillCase t = GetParam();
    ViewRig rig(t.screen.width(), t.screen.height());
    CLEDView& p = rig.Program();
    p.Origin = t.origin;
    p.BorderOn = t.border > 0;
    p.BorderWidth = t.border;
    CoveringArea* area = nullptr;
    if (t.covering) {
        AreaKind kind = TestKind(AreaKind::AddSizeNotice, t.size.width(), t.size.height());
        kind.create = [] { return std::unique_ptr<CControlWindow>(new CoveringArea()); };
        rig.view->CaretX = t.at.x();
        rig.view->CaretY = t.at.y();
        area = static_cast<CoveringArea*>(rig.Add(KindStaticText, kind));
        ASSERT_TRUE(area);
        area->ProgramPos = t.at;
        area->ScreenPos = t.origin + t.at;
        area->Width = t.size.width();
        area->Height = t.size.height();
    }
    rig.view->RepaintCanvasNow();
    const long long c = t.origin.x() + t.border;
    const long long f = t.origin.y() + t.border;
    const long long e = t.screen.width() - 2 * t.border;
    const long long h = t.screen.height() - 2 * t.border;
    const long long x0 = 2 * (c / 2);
    const long long y0 = 2 * (f / 2);
    const std::uint32_t bits = 0x0000FF;
    const Bitmap& s = rig.view->Surface;
    int wrong = 0;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            ColorRef want;
            if (area && x >= area->ScreenPos.x() && x < area->ScreenPos.x() + area->Width &&
                y >= area->ScreenPos.y() && y < area->ScreenPos.y() + area->Height) {
                want = area->colour;
            } else {
                const bool inside = x >= c && x < c + e && y >= f && y < f + h;
                std::uint32_t v = Bitmap::ToQRgb(inside ? kFill : kWhite) & 0x00FFFFFFu;
                if (x >= x0 && (x - x0) % 8 == 0 && x - x0 < e && y >= f && y < f + h)
                    v ^= bits;
                if (y >= y0 && (y - y0) % 8 == 0 && y - y0 < h && x >= c && x < c + e)
                    v ^= bits;
                want = RGBColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
            }
            if (s.GetPixel(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << t.name << ": pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0) << t.name;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CanvasFillEveryPixel,
    ::testing::Values(FillCase{"plain", {0, 0}, 0, false, {}, {}},
                      FillCase{"odd origin", {3, 5}, 0, false, {}, {}},
                      FillCase{"odd border", {0, 0}, 3, false, {}, {}},
                      FillCase{"covered middle", {0, 0}, 0, true, {9, 5}, {30, 13}},
                      FillCase{"covered whole", {0, 0}, 0, true, {0, 0}, {64, 32}},
                      FillCase{"covered over the border", {1, 1}, 3, true, {1, 2}, {40, 20}},
                      FillCase{"covered to the right edge", {2, 0}, 2, true, {20, 2}, {42, 26}},
                      FillCase{"tall in bands", {1, 3}, 0, false, {}, {}, {600, 1500}},
                      FillCase{"tall covered across bands", {0, 1}, 5, true, {7, 300}, {500, 901}, {600, 1500}}),
    [](const ::testing::TestParamInfo<FillCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(CanvasDraw, ProgramBorderAtTheOriginAndFillInsideIt)
{
    ViewRig rig(64, 32);
    const QString picture = rig.dir.path() + QStringLiteral("/config/frame/muliti_color/g.bmp");
    WriteSolidBmp(picture, 8, 2, LedGreen);
    CLEDView& p = rig.Program();
    p.Origin = QPoint(16, 8);
    p.BorderOn = true;
    p.BorderColourClass = QStringLiteral("muliti_color");
    p.BorderPicturePath = picture;
    p.BuildFrameBitmaps();
    ASSERT_EQ(p.FrameStepCount() > 0, true);
    ASSERT_EQ(p.BorderWidth, 2);
    rig.view->RepaintCanvasNow();
    const auto steps = p.CurrentFrameSteps();
    EXPECT_EQ(Px(*rig.view, 16, 8), steps->Pixel(0, 0, 0));
    EXPECT_EQ(Px(*rig.view, 16 + 63, 8 + 31), steps->Pixel(0, 63, 31));
    EXPECT_EQ(Px(*rig.view, 16 + 1, 8 + 1), steps->Pixel(0, 1, 1));
    EXPECT_EQ(Px(*rig.view, 15, 8), kWhite);
    // Inner rectangle from (18, 10): its corner is a grid crossing, (19, 11) plain fill.
    EXPECT_EQ(Px(*rig.view, 18, 10), kFill);
    EXPECT_EQ(Px(*rig.view, 19, 11), kFill);
    EXPECT_EQ(Px(*rig.view, 18, 11), kGrid);
}

TEST(CanvasDraw, SelectedAreaHasAYellowOutlineOnePixelOutside)
{
    ViewRig rig(128, 64);
    rig.view->CaretX = 16;
    rig.view->CaretY = 8;
    TestArea* area = rig.Add();
    ASSERT_TRUE(area);
    ASSERT_EQ(area->ScreenPos, QPoint(16, 8));
    const CKORVAView& v = *rig.view;
    // Area 64 x 32: pixels 16..79 by 8..39; the outline at 15, 80 and 7, 40.
    for (auto [x, y] : {std::pair{15, 7}, {80, 7}, {15, 40}, {80, 40}, {50, 7}, {50, 40}, {15, 20}, {80, 20}})
        EXPECT_EQ(Px(v, x, y), kYellow) << x << "," << y;
    EXPECT_EQ(Px(v, 30, 20), ColorRef(0));
    EXPECT_EQ(Px(v, 17, 9), area->ink); // the kind's Draw ran over the black fill
    EXPECT_NE(Px(v, 14, 20), kYellow);

    // Drawn unselected by a full paint: no outline.
    rig.view->RepaintCanvasNow();
    EXPECT_EQ(Px(v, 15, 20), kFill);
    EXPECT_EQ(Px(v, 30, 20), ColorRef(0));
    Select(*area);
    EXPECT_EQ(Px(v, 15, 20), kYellow);
    Redraw(*area);
    EXPECT_EQ(Px(v, 30, 20), ColorRef(0));
}

TEST(CanvasDraw, SelectedAreaWithBorderFillsInsideTheBorder)
{
    ViewRig rig(128, 64);
    const QString picture = rig.dir.path() + QStringLiteral("/config/frame/muliti_color/g.bmp");
    WriteSolidBmp(picture, 8, 2, LedGreen);
    rig.view->CaretX = 16;
    rig.view->CaretY = 8;
    TestArea* area = rig.Add();
    area->BorderOn = true;
    area->BorderColourClass = QStringLiteral("muliti_color");
    area->BorderPicturePath = picture;
    area->BuildFrameBitmaps();
    ASSERT_EQ(area->BorderWidth, 2);
    Select(*area);
    const auto steps = area->CurrentFrameSteps();
    ASSERT_TRUE(steps);
    EXPECT_EQ(Px(*rig.view, 16, 8), steps->Pixel(0, 0, 0));
    EXPECT_EQ(Px(*rig.view, 30, 20), ColorRef(0));
    EXPECT_EQ(Px(*rig.view, 15, 7), kYellow);
}

TEST(CanvasDraw, APaintDoesNotMarkTheProjectModified)
{
    ViewRig rig(64, 32);
    rig.view->Modified = false;
    rig.view->RepaintCanvasNow();
    rig.view->OnDraw();
    EXPECT_FALSE(rig.view->Modified);
    rig.Add();
    EXPECT_TRUE(rig.view->Modified);
}

TEST(CanvasDraw, NothingIsDrawnWhileTheCurrentKeyNamesAnotherProgram)
{
    ViewRig rig(64, 32);
    rig.view->CurrentProgramKey = QStringLiteral("LED,9");
    rig.view->RepaintCanvasNow();
    EXPECT_EQ(Px(*rig.view, 3, 3), kWhite);
}

TEST(CanvasDraw, OnlyTheCurrentProgramsAreasAreDrawn)
{
    ViewRig rig(128, 64);
    rig.view->CaretX = 8;
    TestArea* first = rig.Add();
    rig.view->OnAddProgram();
    ASSERT_EQ(rig.view->ProgramArray.SelectedIndex, 1);
    rig.view->RepaintCanvasNow();
    EXPECT_NE(Px(*rig.view, 9, 1), first->ink);
    EXPECT_EQ(Px(*rig.view, 12, 12), kFill);
    // An area whose program key names no program is never drawn.
    first->ProgramKey = QStringLiteral("LED,77");
    rig.view->ProgramArray.SelectedIndex = 0;
    rig.view->CurrentProgramKey = rig.Program(0).Key;
    rig.view->RepaintCanvasNow();
    EXPECT_EQ(Px(*rig.view, 12, 12), kFill);
}

TEST(CanvasDraw, LaterSlotsAndHigherIndexesLieOnTop)
{
    ViewRig rig(128, 64);
    TestArea* caption = rig.Add(KindCaption);
    rig.view->CaretX = 0;
    rig.view->CaretY = 0;
    TestArea* text = rig.Add(KindStaticText);
    ASSERT_EQ(caption->ScreenPos, text->ScreenPos);
    caption->ink = RGBColor(1, 2, 3);
    text->ink = RGBColor(4, 5, 6);
    rig.view->RepaintCanvasNow();
    EXPECT_EQ(Px(*rig.view, 1, 1), caption->ink); // slot 3 over slot 1
}

struct StackedArea {
    QPoint at;
    QSize size;
    bool covering; // else blacked by the canvas and marked with its ink
};

struct StackCase {
    const char* name;
    std::vector<StackedArea> areas; // the later ones on top
    QPoint firstMovedTo;            // where the first goes for the second paint
};

void PrintTo(const StackCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasStack : public ::testing::TestWithParam<StackCase> {};

// Areas stacked over one another show, pixel for pixel, what the topmost one at each
// point draws, though the canvas writes each only where those above leave it seen; a
// second paint after the first has moved shows it again where it is now seen. Every
// area is drawn at each paint, those seen nowhere too.
TEST_P(CanvasStack, EachPointShowsItsTopmostArea)
{
    const StackCase& t = GetParam();
    ViewRig rig(128, 128);
    // A window no larger than the sign: the areas span the whole surface.
    rig.view->WindowSize = QSize(128, 128);
    std::vector<TestArea*> areas;
    for (std::size_t i = 0; i < t.areas.size(); ++i) {
        const StackedArea& a = t.areas[i];
        AreaKind kind = TestKind(AreaKind::AddSizeNotice, a.size.width(), a.size.height());
        if (a.covering)
            kind.create = [] { return std::unique_ptr<CControlWindow>(new CoveringArea()); };
        rig.view->CaretX = a.at.x();
        rig.view->CaretY = a.at.y();
        TestArea* area = rig.Add(KindStaticText, kind);
        ASSERT_TRUE(area);
        area->ProgramPos = a.at;
        area->ScreenPos = a.at;
        area->Width = a.size.width();
        area->Height = a.size.height();
        area->ink = RGBColor(10 + int(i), 20, 30);
        if (a.covering)
            static_cast<CoveringArea*>(area)->colour = RGBColor(100 + 20 * int(i), 7, 9);
        areas.push_back(area);
    }
    const auto check = [&](const char* paint) {
        int wrong = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                for (std::size_t i = areas.size(); i-- > 0;) {
                    const TestArea& a = *areas[i];
                    if (x < a.ScreenPos.x() || x >= a.ScreenPos.x() + a.Width || y < a.ScreenPos.y() ||
                        y >= a.ScreenPos.y() + a.Height)
                        continue;
                    ColorRef want = 0;
                    if (t.areas[i].covering)
                        want = static_cast<const CoveringArea&>(a).colour;
                    else if (x == a.ScreenPos.x() + 1 && y == a.ScreenPos.y() + 1)
                        want = a.ink;
                    if (Px(*rig.view, x, y) != want && ++wrong <= 5)
                        ADD_FAILURE() << t.name << ", " << paint << ": pixel " << x << "," << y << " of area " << i;
                    break;
                }
            }
        EXPECT_EQ(wrong, 0) << t.name << ", " << paint;
    };
    rig.view->RepaintCanvasNow();
    check("first paint");
    for (TestArea* area : areas)
        EXPECT_EQ(area->draws > 0, true) << t.name;
    const int draws = areas.front()->draws;
    areas.front()->ProgramPos = t.firstMovedTo;
    areas.front()->ScreenPos = t.firstMovedTo;
    rig.view->RepaintCanvasNow();
    check("after the move");
    EXPECT_EQ(areas.front()->draws, draws + 1) << t.name;
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, CanvasStack,
    ::testing::Values(
        StackCase{"down by rows",
                  {{{0, 0}, {128, 100}, true}, {{0, 8}, {128, 100}, true}, {{0, 16}, {128, 100}, true},
                   {{0, 24}, {128, 104}, true}},
                  {0, 40}},
        StackCase{"across by columns",
                  {{{0, 0}, {100, 128}, true}, {{8, 0}, {100, 128}, true}, {{16, 0}, {112, 128}, false}},
                  {30, 0}},
        StackCase{"up from the bottom",
                  {{{0, 60}, {128, 68}, true}, {{0, 40}, {128, 60}, true}, {{0, 0}, {128, 50}, false}},
                  {0, 90}},
        StackCase{"from the right",
                  {{{60, 0}, {68, 128}, true}, {{30, 0}, {60, 128}, false}, {{0, 0}, {40, 128}, true}},
                  {100, 0}},
        StackCase{"hidden whole then out",
                  {{{10, 10}, {20, 20}, true}, {{0, 0}, {128, 64}, true}},
                  {70, 70}},
        StackCase{"a corner over a corner", {{{0, 0}, {50, 50}, true}, {{25, 25}, {50, 50}, true}}, {40, 0}},
        StackCase{"a black one over the whole",
                  {{{4, 4}, {50, 50}, true}, {{0, 0}, {128, 128}, false}},
                  {0, 0}}),
    [](const ::testing::TestParamInfo<StackCase>& info) {
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == ','; }, '_');
        return name;
    });

// A repaint or a selection asked from within the draw of an area limited to where it
// is seen (a message box's loop) draws whole: nothing of the old picture stays.
TEST(CanvasDraw, ARepaintOrSelectionFromWithinALimitedDrawIsWhole)
{
    for (const bool selecting : {false, true}) {
        ViewRig rig(128, 128);
        rig.view->WindowSize = QSize(128, 128);
        AreaKind kind = TestKind(AreaKind::AddSizeNotice, 100, 100);
        kind.create = [] { return std::unique_ptr<CControlWindow>(new CoveringArea()); };
        auto* area = static_cast<CoveringArea*>(rig.Add(KindStaticText, kind));
        ASSERT_TRUE(area);
        area->ScreenPos = area->ProgramPos = QPoint(0, 0);
        area->Width = area->Height = 100;
        rig.view->RepaintCanvasNow();
        area->colour = RGBColor(1, 99, 2);
        {
            const PaintOnlyWithin seen(rig.view->Surface, {0, 0, 8, 8});
            if (selecting)
                Select(*area);
            else
                rig.view->RepaintCanvasNow();
        }
        EXPECT_EQ(Px(*rig.view, 4, 4), area->colour) << selecting;
        EXPECT_EQ(Px(*rig.view, 90, 90), area->colour) << selecting;
        EXPECT_EQ(Px(*rig.view, 110, 110), kFill) << selecting;
    }
}

TEST(CanvasDraw, MoveBandInvertsTheAreaOverTheProgram)
{
    ViewRig rig(128, 64);
    rig.view->CaretX = 16;
    rig.view->CaretY = 16;
    TestArea* area = rig.Add();
    rig.Move(30, 30, 0);
    rig.Press(30, 30);
    rig.Move(30, 30);
    rig.Move(33, 30);
    EXPECT_EQ(area->ProgramPos, QPoint(19, 16));
    const ColorRef inverted = kFill ^ 0xFFFFFFu;
    // Inside the band (one pixel in from its edges): the program inverted.
    EXPECT_EQ(Px(*rig.view, 21, 21), inverted);
    // Its edge keeps the program's pixels; the outline lies one pixel outside.
    EXPECT_EQ(Px(*rig.view, 19, 21), kFill);
    EXPECT_EQ(Px(*rig.view, 18, 21), kYellow);
    rig.Release(33, 30);
    EXPECT_EQ(Px(*rig.view, 21, 21), ColorRef(0));
    EXPECT_EQ(Px(*rig.view, 18, 21), kYellow); // drawn selected after the release
}

} // namespace
