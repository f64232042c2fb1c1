/*
 * Tests the canvas view's mouse editing through its message handling. Static geometry helpers are
 * fed single points through parameterized suites. The move and resize step functions are called
 * directly on a TestArea. Whole gestures are driven through ViewRig's Press, Move, Release and
 * Drag. Outcomes are read from the view's fields and from the messages recorded by rig.frame,
 * which tests often clear first so that only the gesture's own messages are counted.
 */
#include <algorithm>
// Mouse editing: hit tests, resize zones and their precedence, move and resize
// clamps, the program drag, the caret, and the mode machine behind them.
#include <gtest/gtest.h>

#include "canvas/canvasedit.h"
#include "canvastestkit.h"
#include "shell/ledview.h"

using namespace korva;
using namespace canvastest;

namespace {

using Cursor = CKORVAView::CanvasCursor;

// Builds a bare area with only its screen position and size set, which is all the hit and zone
// tests read.
CControlWindow AreaAt(int x, int y, int w, int h)
{
    CControlWindow a;
    a.ScreenPos = QPoint(x, y);
    a.Width = w;
    a.Height = h;
    return a;
}

// One probe point and whether HitsArea should report it as inside the area.
struct HitCase {
    QPoint point;
    bool hits;
};

class CanvasHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(CanvasHit, OnePixelOfToleranceOnEverySide)
{
    // The cases put points one pixel outside each side, such as x 9 or y 21, inside. Points two
    // pixels out, such as x 8, 32 or y 22, miss. The outer corners (9, 9) and (31, 21) also hit.
    const CControlWindow a = AreaAt(10, 10, 20, 10); // L 10, T 10, R 30, B 20
    EXPECT_EQ(CKORVAView::HitsArea(a, GetParam().point), GetParam().hits);
}

INSTANTIATE_TEST_SUITE_P(Points, CanvasHit,
                         ::testing::Values(HitCase{{9, 15}, true}, HitCase{{8, 15}, false},
                                           HitCase{{31, 15}, true}, HitCase{{32, 15}, false},
                                           HitCase{{15, 9}, true}, HitCase{{15, 8}, false},
                                           HitCase{{15, 21}, true}, HitCase{{15, 22}, false},
                                           HitCase{{9, 9}, true}, HitCase{{31, 21}, true}));

// The edge name ResizeZoneAt should return, empty for no zone, and the cursor it should leave
// behind.
struct ZoneCase {
    QPoint point;
    const char* edge;
    Cursor cursor;
};

class CanvasZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(CanvasZone, LaterZonesWinWhereTheyOverlap)
{
    const CControlWindow a = AreaAt(10, 10, 20, 10); // L 10, T 10, R 30, B 20
    // Starts at Arrow, so the no-zone cases expect Arrow whether or not ResizeZoneAt writes the
    // cursor.
    Cursor cursor = Cursor::Arrow;
    EXPECT_EQ(CKORVAView::ResizeZoneAt(a, GetParam().point, &cursor), QLatin1String(GetParam().edge));
    EXPECT_EQ(cursor, GetParam().cursor);
}

// Corner zones reach three pixels inward: (12, 12) is still the top-left corner and (13, 13) is
// nothing. Edges also reach one pixel out, as at (9, 15). Corners on the right take an R prefix
// and the bottom-left corner an L prefix. The bottom-right corner still holds at (28, 18), two
// pixels in from (30, 20).
INSTANTIATE_TEST_SUITE_P(
    Points, CanvasZone,
    ::testing::Values(ZoneCase{{10, 10}, "LSIZENWSE", Cursor::SizeNWSE},  // the corner itself
                      ZoneCase{{11, 11}, "LSIZENWSE", Cursor::SizeNWSE},  // three zones; the corner wins
                      ZoneCase{{12, 12}, "LSIZENWSE", Cursor::SizeNWSE},
                      ZoneCase{{13, 13}, "", Cursor::Arrow},
                      ZoneCase{{10, 15}, "LSIZEWE", Cursor::SizeWE},
                      ZoneCase{{9, 15}, "LSIZEWE", Cursor::SizeWE},
                      ZoneCase{{15, 9}, "TSIZENS", Cursor::SizeNS},
                      ZoneCase{{15, 11}, "TSIZENS", Cursor::SizeNS},
                      ZoneCase{{31, 15}, "RSIZEWE", Cursor::SizeWE},
                      ZoneCase{{15, 21}, "BSIZENS", Cursor::SizeNS},
                      ZoneCase{{30, 20}, "RSIZENWSE", Cursor::SizeNWSE},
                      ZoneCase{{28, 18}, "RSIZENWSE", Cursor::SizeNWSE},
                      ZoneCase{{30, 10}, "RSIZENESW", Cursor::SizeNESW},
                      ZoneCase{{28, 12}, "RSIZENESW", Cursor::SizeNESW},
                      ZoneCase{{10, 20}, "LSIZENESW", Cursor::SizeNESW},
                      ZoneCase{{15, 15}, "", Cursor::Arrow},
                      ZoneCase{{8, 15}, "", Cursor::Arrow}));

// With a 3-pixel border on 128 x 32, the program rectangle is inset 8 horizontally (8 .. 120) and
// 3 vertically (3 .. 29). A press at x 5 lies outside it and selects "NULL". A press at its
// top-left corner (8, 3) clears the selection and starts dragging the program.
TEST(CanvasMouse, ProgramRectangleInsetsTheBorderInEights)
{
    ViewRig rig(128, 32);
    CLEDView& p = rig.Program();
    p.BorderOn = true;
    p.BorderWidth = 3;
    const RectL r = rig.view->ProgramRectOf(p);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom, 29);
    rig.Press(5, 10);
    rig.Release(5, 10);
    EXPECT_EQ(rig.view->SelectedAreaKey, QStringLiteral("NULL"));
    rig.Press(8, 3);
    EXPECT_EQ(rig.view->SelectedAreaKey, QString());
    EXPECT_TRUE(p.Dragging);
    rig.Release(8, 3);
}

// --- move clamps ---

struct MoveCase {
    // Pointer offset from the move's start at (50, 12); expected is the ProgramPos after one
    // TrackMove.
    QPoint delta;
    QPoint expected;
};

class CanvasMoveClamp : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CanvasMoveClamp, AreaStaysInsideTheProgramBorder)
{
    // A 3-pixel program border on a 128 x 32 screen: an area 32 x 16 moves within
    // x 3 .. 93 and y 3 .. 13.
    ViewRig rig(128, 32);
    rig.Program().BorderOn = true;
    rig.Program().BorderWidth = 3;
    TestArea* a = rig.Add();
    a->Width = 32;
    a->Height = 16;
    a->ProgramPos = QPoint(40, 8);
    a->SetProgram(&rig.Program());
    // BeginMove takes the pointer as the anchor, and TrackMove shifts the area by the pointer's
    // change from it.
    BeginMove(*a, 50, 12);
    TrackMove(*a, 50 + GetParam().delta.x(), 12 + GetParam().delta.y());
    EXPECT_EQ(a->ProgramPos, GetParam().expected);
    EXPECT_EQ(a->ScreenPos, rig.Program().Origin + a->ProgramPos);
}

// Starting from (40, 8), a delta of (7, -2) lands inside at (47, 6), while -100 in x stops at the
// border, x 3.
INSTANTIATE_TEST_SUITE_P(Deltas, CanvasMoveClamp,
                         ::testing::Values(MoveCase{{-100, 0}, {3, 8}}, MoveCase{{200, 0}, {93, 8}},
                                           MoveCase{{0, -50}, {40, 3}}, MoveCase{{0, 50}, {40, 13}},
                                           MoveCase{{-1000, -1000}, {3, 3}}, MoveCase{{7, -2}, {47, 6}}));

// The anchor moves with the pointer even when the position is clamped. Going from 20 to 10 would
// put x at -6, which is held at 0. The next step, from 10 to 13, then gives 3, not max(0, 4 - 7).
TEST(CanvasMouse, MoveAnchorFollowsThePointerPastTheBound)
{
    ViewRig rig(128, 32);
    TestArea* a = rig.Add();
    a->Width = 32;
    a->Height = 16;
    a->ProgramPos = QPoint(4, 0);
    a->SetProgram(&rig.Program());
    BeginMove(*a, 20, 5);
    TrackMove(*a, 10, 5); // stops at 0
    EXPECT_EQ(a->ProgramPos.x(), 0);
    TrackMove(*a, 13, 5); // and comes back at once
    EXPECT_EQ(a->ProgramPos.x(), 3);
}

// Width 125 with border 3 gives an upper bound of 128 - 3 - 125 = 0, below the lower bound 3. The
// result 0 shows the upper bound is applied last.
TEST(CanvasMouse, UpperBoundWinsForAnAreaWiderThanTheRoom)
{
    ViewRig rig(128, 32);
    rig.Program().BorderOn = true;
    rig.Program().BorderWidth = 3;
    TestArea* a = rig.Add();
    a->Width = 125;
    a->ProgramPos = QPoint(10, 4);
    a->SetProgram(&rig.Program());
    BeginMove(*a, 0, 0);
    TrackMove(*a, 1, 0);
    EXPECT_EQ(a->ProgramPos.x(), 0); // 128 - 3 - 125
}

// --- resize clamps ---

struct ResizeCase {
    // Edge name, pointer offset from the anchor (40, 30), and the expected size and position after
    // one TrackResize.
    const char* edge;
    QPoint delta;
    QSize size;  // after the step
    QPoint pos;  // ProgramPos after the step
};

class CanvasResize : public ::testing::TestWithParam<ResizeCase> {};

// The area starts at 32 x 16 at (20, 20), so its right edge is at 52 and its bottom at 36.
TEST_P(CanvasResize, StepChangesTheSidesOfItsEdge)
{
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    a->Width = 32;
    a->Height = 16;
    a->ProgramPos = QPoint(20, 20);
    a->SetProgram(&rig.Program());
    a->Resizing = true;
    a->ResizeAnchor = QPoint(40, 30);
    const ResizeCase c = GetParam();
    TrackResize(*a, QLatin1String(c.edge), 40 + c.delta.x(), 30 + c.delta.y());
    EXPECT_EQ(QSize(a->Width, a->Height), c.size);
    EXPECT_EQ(a->ProgramPos, c.pos);
    EXPECT_EQ(a->ScreenPos, rig.Program().Origin + a->ProgramPos);
}

// Left or top edges keep the opposite side fixed: LSIZEWE by 3 gives width 29 at x 23, still
// ending at 52. The minimum is 7 x 5: LSIZEWE by 30 stops at width 7 with x 52 - 7 = 45, and
// TSIZENS by 100 stops at height 5 with y 36 - 5 = 31. An unknown name such as XSIZE changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Edges, CanvasResize,
    ::testing::Values(ResizeCase{"LSIZEWE", {3, 9}, {29, 16}, {23, 20}},     // the right edge stays
                      ResizeCase{"RSIZEWE", {5, 0}, {37, 16}, {20, 20}},
                      ResizeCase{"TSIZENS", {0, -4}, {32, 20}, {20, 16}},
                      ResizeCase{"BSIZENS", {0, -3}, {32, 13}, {20, 20}},
                      ResizeCase{"RSIZENWSE", {2, 2}, {34, 18}, {20, 20}},
                      ResizeCase{"RSIZENESW", {2, 2}, {34, 14}, {20, 22}},
                      ResizeCase{"LSIZENWSE", {-2, -2}, {34, 18}, {18, 18}},
                      ResizeCase{"LSIZENESW", {2, 3}, {30, 19}, {22, 20}},
                      // One large step never goes below the minimum, nor negative.
                      ResizeCase{"LSIZEWE", {30, 0}, {7, 16}, {45, 20}},
                      ResizeCase{"RSIZEWE", {-100, 0}, {7, 16}, {20, 20}},
                      ResizeCase{"TSIZENS", {0, 100}, {32, 5}, {20, 31}},
                      ResizeCase{"BSIZENS", {0, -100}, {32, 5}, {20, 20}},
                      ResizeCase{"LSIZENWSE", {100, 100}, {7, 5}, {45, 31}},
                      ResizeCase{"XSIZE", {5, 5}, {32, 16}, {20, 20}}));

// A width of 6, under the minimum of 7, blocks the right-edge step, while a height of 16 allows
// the bottom step to 20. The corner step here changes neither side. With Resizing cleared, no step
// applies at all.
TEST(CanvasMouse, ResizeNeedsTheMinimumSizeBeforeTheStep)
{
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    a->Width = 6; // made that narrow by its pane
    a->Height = 16;
    a->Resizing = true;
    a->ResizeAnchor = QPoint(0, 0);
    TrackResize(*a, QStringLiteral("RSIZEWE"), 10, 0);
    EXPECT_EQ(a->Width, 6);
    TrackResize(*a, QStringLiteral("BSIZENS"), 0, 4);
    EXPECT_EQ(a->Height, 20);
    TrackResize(*a, QStringLiteral("RSIZENWSE"), 5, 8);
    EXPECT_EQ(QSize(a->Width, a->Height), QSize(6, 20));
    a->Resizing = false;
    TrackResize(*a, QStringLiteral("BSIZENS"), 0, 40);
    EXPECT_EQ(a->Height, 20);
}

// Size before and after EndResize, and whether the program's 3-pixel border narrows the room.
struct EndCase {
    QSize before;
    QSize after;
    bool programBorder;
};

class CanvasEndResize : public ::testing::TestWithParam<EndCase> {};

// EndResize clears Resizing and rebuilds the area exactly once. The cases raise heights 5 to 6 and
// 2 to 3 while 10 stays. An oversize 129 x 33 is cut to the 128 x 32 screen, or to 122 x 26 (128 -
// 6, 32 - 6) inside the border.
TEST_P(CanvasEndResize, RaisesLowHeightsAndCutsToTheScreen)
{
    ViewRig rig(128, 32);
    rig.Program().BorderOn = GetParam().programBorder;
    rig.Program().BorderWidth = 3;
    TestArea* a = rig.Add();
    a->Width = GetParam().before.width();
    a->Height = GetParam().before.height();
    a->Resizing = true;
    const int rebuilds = a->rebuilds;
    EndResize(*a, QStringLiteral("RSIZEWE"));
    EXPECT_FALSE(a->Resizing);
    EXPECT_EQ(QSize(a->Width, a->Height), GetParam().after);
    EXPECT_EQ(a->rebuilds, rebuilds + 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasEndResize,
                         ::testing::Values(EndCase{{20, 5}, {20, 6}, false}, EndCase{{20, 10}, {20, 10}, false},
                                           EndCase{{20, 2}, {20, 3}, false}, EndCase{{129, 33}, {128, 32}, false},
                                           EndCase{{129, 33}, {122, 26}, true}));

// --- the mouse, end to end ---

TEST(CanvasMouse, DragMovesTheSelectedAreaAndReportsIt)
{
    // Dragging from (20, 10) to (36, 18) moves the area by (16, 8). It ends the move mode and
    // sends exactly one UM_AREAMOVED carrying the area's key, its program's name and level
    // "three".
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    rig.frame.Clear();
    rig.Drag({20, 10}, {36, 18});
    EXPECT_EQ(a->ProgramPos, QPoint(16, 8));
    EXPECT_FALSE(a->Moving);
    EXPECT_EQ(rig.view->MouseMode, QString());
    EXPECT_EQ(rig.view->PreviousAreaKey, a->Key);
    ASSERT_EQ(rig.frame.Count(UM_AREAMOVED), 1);
    const auto moved = rig.frame.Of(UM_AREAMOVED).front().item;
    EXPECT_EQ(moved.Key, a->Key);
    EXPECT_EQ(moved.ProgramText, rig.Program().Name);
    EXPECT_EQ(moved.Level, QStringLiteral("three"));
    // The press selected the program, then the area, in the frame and the tree.
    const auto trees = rig.frame.Of(UM_SELECTTREEITEM);
    ASSERT_GE(trees.size(), 2u);
    EXPECT_EQ(trees[0].item.Level, QStringLiteral("two"));
    EXPECT_EQ(trees[1].item.Key, a->Key);
}

TEST(CanvasMouse, AfterAMoveOrResizeThePaneIsLoadedAgain)
{
    // The first pass moves the area to x 16, which puts its right edge at 16 + 64 = 80. The second
    // pass hovers there and drags 8 right, so the width becomes 72.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add(); // (0, 0) 64 x 32
    for (auto [from, to] : {std::pair{QPoint(20, 10), QPoint(36, 18)}, std::pair{QPoint(80, 20), QPoint(88, 20)}}) {
        if (from.x() == 80)
            rig.Move(80, 20, 0); // hover on the right edge: a resize
        rig.frame.Clear();
        rig.Drag(from, to);
        ASSERT_EQ(rig.frame.Count(UM_AREAMOVED), 1);
        // The frame shows the area in its pane once more, after the report of the move.
        const auto& sent = rig.frame.sent;
        // Searching for the pane's UM_SELECTITEM only from the move report onward checks that the
        // pane reload comes after the report.
        auto moved = std::find_if(sent.begin(), sent.end(), [](const auto& s) { return s.message == UM_AREAMOVED; });
        auto shown = std::find_if(moved, sent.end(), [&](const auto& s) {
            return s.message == UM_SELECTITEM && s.lParam == toLParam(static_cast<CControlWindow*>(a));
        });
        EXPECT_NE(shown, sent.end()) << from.x();
    }
    EXPECT_EQ(a->ProgramPos, QPoint(16, 8));
    EXPECT_EQ(a->Width, 72);
}

TEST(CanvasMouse, HoverOnAnEdgeThenDragResizes)
{
    // Hovering on the right edge of the selected area arms a resize before any press: mode
    // "Variable0", edge RSIZEWE and the west-east cursor.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add(); // (0, 0) 64 x 32: right edge at x 64
    rig.Move(64, 10, 0);
    EXPECT_EQ(rig.view->MouseMode, QStringLiteral("Variable0"));
    EXPECT_EQ(rig.view->ResizeEdge, QStringLiteral("RSIZEWE"));
    EXPECT_EQ(rig.view->Cursor, Cursor::SizeWE);
    rig.Drag({64, 10}, {80, 10});
    EXPECT_EQ(a->Width, 80);
    EXPECT_EQ(a->Height, 32);
    EXPECT_EQ(rig.frame.Count(UM_AREAMOVED), 1);
}

TEST(CanvasMouse, FirstDragStepOutsideTheZoneMovesInstead)
{
    // The press lands in the zone, but the first move to x 50 leaves it, so the gesture becomes a
    // move of -14 from x 0. That move clamps to 0, and the width is untouched.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    rig.Move(64, 10, 0);
    rig.Press(64, 10);
    rig.Move(50, 10); // the hover of this step no longer finds a zone
    rig.Release(50, 10);
    EXPECT_EQ(a->Width, 64);
    EXPECT_EQ(a->ProgramPos, QPoint(0, 0)); // clamped at the left edge
}

TEST(CanvasMouse, OverlapGoesToThePreviouslySelectedArea)
{
    // Area a covers (0, 0) to (64, 32), and b, placed at the caret (32, 16), overlaps it at (40,
    // 20). With no previous key, a press there picks a. Once b has been selected by a press at
    // (90, 40), a press in the overlap keeps b.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add(KindStaticText); // (0, 0)
    rig.view->CaretX = 32;
    rig.view->CaretY = 16;
    TestArea* b = rig.Add(KindCaption); // (32, 16), overlapping a
    rig.view->PreviousAreaKey.clear();
    rig.Press(40, 20);
    rig.Release(40, 20);
    EXPECT_EQ(rig.view->SelectedAreaKey, a->Key);
    rig.Press(90, 40);
    rig.Release(90, 40);
    EXPECT_EQ(rig.view->SelectedAreaKey, b->Key);
    rig.frame.Clear();
    rig.Press(40, 20);
    EXPECT_EQ(rig.view->SelectedAreaKey, b->Key);
    // Both were pressed; the last selection sent is b's.
    const auto selections = rig.frame.Of(UM_SELECTITEM);
    ASSERT_FALSE(selections.empty());
    EXPECT_EQ(fromLParam<CControlWindow>(selections.back().lParam), b);
    rig.Release(40, 20);
}

TEST(CanvasMouse, ModifierKeysKeepTheAreaStill)
{
    // Moves carrying the Shift or Control flag alongside the left button leave the area where it
    // was and report nothing.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    rig.Move(20, 10, 0);
    rig.Press(20, 10);
    rig.Move(30, 20, CKORVAView::MK_LBUTTON | CKORVAView::MK_SHIFT);
    rig.Move(40, 20, CKORVAView::MK_LBUTTON | CKORVAView::MK_CONTROL);
    rig.Release(40, 20);
    EXPECT_EQ(a->ProgramPos, QPoint(0, 0));
    EXPECT_EQ(rig.frame.Count(UM_AREAMOVED), 0);
}

TEST(CanvasMouse, LeavingTheWindowEndsAResizeButNotAMove)
{
    // A mouse leave during a resize ends it at once, keeping width 70 and sending its report.
    // During a move, the mode "Move1" survives the leave, and the later release still applies the
    // (4, 2) shift.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    rig.Move(64, 10, 0);
    rig.Press(64, 10);
    rig.Move(64, 10);
    rig.Move(70, 10);
    sendMessage(rig.view.get(), CKORVAView::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(rig.view->MouseMode, QString());
    EXPECT_EQ(a->Width, 70);
    EXPECT_FALSE(a->Resizing);
    EXPECT_EQ(rig.frame.Count(UM_AREAMOVED), 1);

    rig.Move(20, 10, 0);
    rig.Press(20, 10);
    rig.Move(20, 10);
    rig.Move(24, 12);
    sendMessage(rig.view.get(), CKORVAView::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(rig.view->MouseMode, QStringLiteral("Move1"));
    rig.Release(24, 12);
    EXPECT_EQ(a->ProgramPos, QPoint(4, 2));
}

TEST(CanvasMouse, DraggingOutOfTheProgramEndsTheDrag)
{
    // A move to x 300, past the 128-pixel screen, acts as a release at the last position, (8, 0).
    // Later moves outside then change nothing.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    rig.Move(20, 10, 0);
    rig.Press(20, 10);
    rig.Move(20, 10);
    rig.Move(28, 10);
    rig.Move(300, 10); // outside: a release
    EXPECT_EQ(rig.view->MouseMode, QString());
    EXPECT_EQ(a->ProgramPos, QPoint(8, 0));
    rig.Move(310, 10); // further moves outside change nothing
    EXPECT_EQ(a->ProgramPos, QPoint(8, 0));
}

TEST(CanvasMouse, PlaceholderKindsMoveButNeverResize)
{
    // A humidity area added with TestKind gets mode "Move0" and the arrow cursor on its right
    // edge, so dragging only moves it by (8, 4) and its width stays 64.
    ViewRig rig(128, 64);
    CControlWindow* h = rig.view->AddArea(KindHumidity, TestKind());
    ASSERT_TRUE(h);
    rig.Move(64, 10, 0);
    EXPECT_EQ(rig.view->MouseMode, QStringLiteral("Move0"));
    EXPECT_EQ(rig.view->Cursor, Cursor::Arrow);
    rig.Drag({20, 10}, {28, 14});
    EXPECT_EQ(h->ProgramPos, QPoint(8, 4));
    EXPECT_EQ(h->Width, 64);
}

TEST(CanvasMouse, PictureTextShowsNoSizingCursorDuringAPreview)
{
    // The same hover on a photo area gives "Move0" while PreviewRunning is set and "Variable0"
    // once it is cleared.
    ViewRig rig(128, 64);
    rig.Add(KindPhoto);
    rig.view->PreviewRunning = true;
    rig.Move(64, 10, 0);
    EXPECT_EQ(rig.view->MouseMode, QStringLiteral("Move0"));
    rig.view->PreviewRunning = false;
    rig.Move(64, 10, 0);
    EXPECT_EQ(rig.view->MouseMode, QStringLiteral("Variable0"));
}

TEST(CanvasMouse, HoverOnAnUnselectedAreaShowsNoSizingCursor)
{
    // The selected key names another area, so hovering this area's edge leaves the arrow cursor
    // and a plain move mode.
    ViewRig rig(128, 64);
    rig.Add();
    rig.view->SelectedAreaKey = QStringLiteral("Caption,9");
    rig.Move(64, 10, 0);
    EXPECT_EQ(rig.view->Cursor, Cursor::Arrow);
    EXPECT_EQ(rig.view->MouseMode, QStringLiteral("Move0"));
}

// Screen height, the press-and-release point, and where the caret should land.
struct CaretCase {
    int screenHeight;
    QPoint release;
    QPoint caret;
};

class CanvasCaret : public ::testing::TestWithParam<CaretCase> {};

// The cases snap x down to a multiple of 8 (45 to 40, 7 to 0, 64 stays). y is kept on the 64-high
// screen, but on the 16-high screen y 9 gives 0.
TEST_P(CanvasCaret, ReleaseOnFreeProgramSpacePlacesIt)
{
    ViewRig rig(128, GetParam().screenHeight);
    rig.view->WindowSize = QSize(128, GetParam().screenHeight); // the program cannot be dragged
    const QPoint p = GetParam().release;
    rig.Press(p.x(), p.y());
    rig.Release(p.x(), p.y());
    EXPECT_EQ(QPoint(rig.view->CaretX, rig.view->CaretY), GetParam().caret);
    EXPECT_EQ(rig.view->CaretShownAt, GetParam().caret);
}

INSTANTIATE_TEST_SUITE_P(Points, CanvasCaret,
                         ::testing::Values(CaretCase{64, {45, 19}, {40, 19}}, CaretCase{16, {45, 9}, {40, 0}},
                                           CaretCase{64, {7, 63}, {0, 63}}, CaretCase{64, {64, 3}, {64, 3}}));

TEST(CanvasMouse, CaretIsParkedWhileDragging)
{
    // While an area is dragged, the caret is shown at (-2, 0), not at the caret's position.
    ViewRig rig(128, 64);
    rig.Add();
    rig.Press(20, 10);
    rig.Move(22, 10);
    EXPECT_EQ(rig.view->CaretShownAt, QPoint(-2, 0));
    rig.Release(22, 10);
}

struct DragCase {
    QPoint to;
    QPoint origin;
};

class CanvasProgramDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(CanvasProgramDrag, OriginStaysInTheRoomOfTheWindow)
{
    // A 256 x 64 screen in an 800 x 600 window.
    ViewRig rig(256, 64);
    // CaretX 100 makes the added area start at ProgramPos (100, 0), which the end of the test
    // checks is unchanged by the program drag.
    rig.view->CaretX = 100;
    TestArea* a = rig.Add();
    ASSERT_EQ(a->ProgramPos, QPoint(100, 0));
    // Small steps: the pointer has to stay on the program it drags.
    rig.Drag({10, 40}, GetParam().to, 40);
    EXPECT_EQ(rig.Program().Origin, GetParam().origin);
    EXPECT_FALSE(rig.Program().Dragging);
    // The area goes with its program.
    EXPECT_EQ(a->ProgramPos, QPoint(100, 0));
    EXPECT_EQ(a->ScreenPos, GetParam().origin + QPoint(100, 0));
}

// The origin can range up to (800 - 256, 600 - 64) = (544, 536). Dragging from (10, 40) to (40,
// 50) shifts it by (30, 10). A target of (700, 40) would give x 690, clamped to 544, and (500,
// 600) would give (490, 560), clamped in y to 536.
INSTANTIATE_TEST_SUITE_P(Targets, CanvasProgramDrag,
                         ::testing::Values(DragCase{{40, 50}, {30, 10}}, DragCase{{0, 40}, {0, 0}},
                                           DragCase{{700, 40}, {544, 0}}, DragCase{{500, 600}, {490, 536}}));

TEST(CanvasMouse, ProgramDoesNotMoveInAWindowNoLargerThanTheScreen)
{
    // With the window the same size as the screen there is no room, so a drag leaves the origin at
    // (0, 0).
    ViewRig rig(256, 64);
    rig.view->WindowSize = QSize(256, 64);
    rig.Drag({10, 10}, {40, 30});
    EXPECT_EQ(rig.Program().Origin, QPoint(0, 0));
}

TEST(CanvasMouse, DeleteKeyAsksTheTreeToDelete)
{
    // Key code 0x41 sends no tree command. Key 46 sends one UM_TREECOMMAND with level "DEL" and a
    // program count of 1.
    ViewRig rig(128, 64);
    rig.view->OnAddProgram();
    rig.frame.Clear();
    sendMessage(rig.view.get(), CKORVAView::WM_KEYDOWN, 0x41, 0);
    EXPECT_EQ(rig.frame.Count(UM_TREECOMMAND), 0);
    sendMessage(rig.view.get(), CKORVAView::WM_KEYDOWN, 46, 0);
    ASSERT_EQ(rig.frame.Count(UM_TREECOMMAND), 1);
    const auto request = rig.frame.Of(UM_TREECOMMAND).front().item;
    EXPECT_EQ(request.Level, QStringLiteral("DEL"));
    EXPECT_EQ(request.ProgramCount, 1);
}

TEST(CanvasMouse, PressAndReleaseWithoutMovingEndsNothing)
{
    // A press and release at one point selects the area but sends no move report.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    rig.frame.Clear();
    rig.Press(20, 10);
    rig.Release(20, 10);
    EXPECT_EQ(rig.frame.Count(UM_AREAMOVED), 0);
    EXPECT_EQ(rig.view->SelectedAreaKey, a->Key);
}

} // namespace
