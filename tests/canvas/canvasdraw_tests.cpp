// Offscreen renders of the canvas: the program's fill, grid and border, the
// selection outline and the rubber band, and what a paint leaves alone.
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
