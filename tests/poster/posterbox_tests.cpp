// Frame colours, the glyph font, box rendering and the selection drag.

#include <gtest/gtest.h>

#include "platform/painter.h"
#include "poster/boxrender.h"
#include "poster/postereditor.h"
#include "poster/posterframes.h"
#include "poster/selectiondrag.h"
#include "poster_test_util.h"

namespace korva {
namespace {

using postertest::InkBounds;
using postertest::InstallVessa;
using postertest::LitPixels;

// Each case is one pixel run through ReduceFrameColours. The cases show a channel above 120
// becoming 255 and one at 120 or less becoming 0, with blue always dropped. So (120,120,255) turns
// black, (121,0,0) turns red, and white turns yellow, which is red plus green.
TEST(PosterFrames, ReduceFrameColoursKeepsOnlyTheLedColours)
{
    struct Case {
        QRgb in;
        QRgb out;
    };
    const Case cases[] = {
        {qRgb(0, 0, 0), qRgb(0, 0, 0)},         {qRgb(120, 120, 255), qRgb(0, 0, 0)},
        {qRgb(121, 0, 0), qRgb(255, 0, 0)},     {qRgb(0, 121, 0), qRgb(0, 255, 0)},
        {qRgb(200, 130, 7), qRgb(255, 255, 0)}, {qRgb(255, 255, 255), qRgb(255, 255, 0)},
        {qRgb(120, 121, 0), qRgb(0, 255, 0)},
    };
    for (const Case& c : cases) {
        Bitmap b(1, 1);
        b.Image().setPixel(0, 0, c.in);
        ReduceFrameColours(b);
        // The input is printed in hex so that a failing case can be found in the table.
        EXPECT_EQ(b.Image().pixel(0, 0), c.out) << std::hex << c.in;
    }
}

// Expected results are a*b/c rounded half away from zero. For example 48*96/72 = 4608/72 = 64,
// 16*96/72 = 21.33 gives 21, 3/2 = 1.5 gives 2 and -1.5 gives -2. A zero divisor gives -1, and so
// does 2000000000*2, whose result of 4e9 does not fit an int.
TEST(PosterFrames, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int a, b, c, result;
    };
    const Case cases[] = {
        {48, 96, 72, 64}, {16, 96, 72, 21}, {-16, 96, 72, -21}, {3, 1, 2, 2}, {-3, 1, 2, -2},
        {5, 7, 0, -1},    {2000000000, 2, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

// By these four cases, the caption's first byte is 0xB0 plus the page and its second is 0xA0 plus
// k, so page 3, k 31 gives B3 BF.
TEST(GlyphFont, ButtonCaptionsAreTheCodePagePairs)
{
    EXPECT_EQ(PosterEditor::GlyphCaption(0, 0), QString::fromUtf8("盃")); // B0 A0
    EXPECT_EQ(PosterEditor::GlyphCaption(0, 1), QString::fromUtf8("啊")); // B0 A1
    EXPECT_EQ(PosterEditor::GlyphCaption(1, 1), QString::fromUtf8("薄")); // B1 A1
    EXPECT_EQ(PosterEditor::GlyphCaption(3, 31), QString::fromUtf8("晨")); // B3 BF
}

// A "Vessa" character draws its pattern: an 8 by 8 grid filling the em square.
TEST(GlyphFont, CharacterRendersAsItsPattern)
{
    // Every case below depends on the glyph font being installed, so the test stops here if it
    // cannot be.
    ASSERT_TRUE(InstallVessa());
    struct Case {
        int page;
        int k;
        const char* rows; // top row first, '#' lit
    };
    const Case cases[] = {
        {0, 0, "######## ######## ######## ######## ######## ######## ######## ########"},
        {0, 6, "######## #......# #......# #......# #......# #......# #......# ########"},
        {1, 6, "........ .######. .######. .######. .######. .######. .######. ........"},
        {2, 0, "######## #......# #......# #......# #......# #......# #......# ########"},
        {3, 10, "##...... ####.... ######.. ######## ######## ######.. ####.... ##......"},
    };
    Font font;
    font.face = QStringLiteral("Vessa");
    // A height of -32 makes the em square 32 pixels, so each of the 8 grid cells covers 4 by 4
    // pixels.
    font.height = -32;
    for (const Case& c : cases) {
        Bitmap b(32, 32, 0);
        Painter p(b);
        p.SelectFont(font);
        p.SetBkMode(BkMode::Transparent);
        p.SetTextColor(LedRed);
        // An advance of 32 means one glyph spans exactly the em width.
        EXPECT_EQ(p.TextOut(0, 0, PosterEditor::GlyphCaption(c.page, c.k)), 32);
        // Splitting on spaces gives the eight row strings, top row first.
        const QStringList rows = QString::fromLatin1(c.rows).split(' ');
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                // Each cell is sampled at its centre pixel, (col*4+2, r*4+2), so edge antialiasing
                // cannot change the result.
                const bool lit = b.GetPixel(col * 4 + 2, r * 4 + 2) == LedRed;
                EXPECT_EQ(lit, rows[r][col] == '#') << "page " << c.page << " k " << c.k << " cell " << col << "," << r;
            }
    }
}

// Builds a live box in the 宋体 face at height 16. A width of 0 gives normal mode and -1 gives
// stretch mode, as the tests below rely on.
Ttextbar Box(QStringList lines, int width, QRect bounds, ColorRef colour = LedRed)
{
    Ttextbar b;
    b.Live = 1;
    b.Lines = std::move(lines);
    b.FontName = QStringLiteral("宋体");
    b.LogFont.faceName = b.FontName;
    b.LogFont.height = 16;
    b.LogFont.width = width;
    b.TextColor = colour;
    b.ImageBounds = bounds;
    return b;
}

TEST(BoxRendering, NormalModeSizesTheBoxToItsText)
{
    InstallVessa();
    // The two lines are three and two characters long, so at 16-pixel cells the box is 3*16 = 48
    // wide and 2*16 = 32 high.
    const Ttextbar box = Box({QStringLiteral("文字框"), QStringLiteral("之1")}, 0, QRect(2, 2, 48, 32));
    const BoxRendering r = RenderBox(box, box.ImageBounds, 16);
    EXPECT_EQ(r.outcome, BoxRendering::Outcome::Sized);
    // 16-pixel cells: three Chinese characters on the widest line, two lines.
    EXPECT_EQ(r.bounds, QRect(2, 2, 48, 32));
    EXPECT_EQ(r.image.Width(), 48);
    // In normal mode the returned font takes the height passed to RenderBox and a width of 0.
    EXPECT_EQ(r.font.height, 16);
    EXPECT_EQ(r.font.width, 0);
    EXPECT_EQ(r.font.quality, 2);
    EXPECT_EQ(r.font.pitchAndFamily, 2);
    // The first 48 by 16 strip holds the first line and the left 24 by 16 of the second row holds
    // its first characters; both must show ink.
    EXPECT_GT(LitPixels(r.image, QRect(0, 0, 48, 16)), 20);
    EXPECT_GT(LitPixels(r.image, QRect(0, 16, 24, 16)), 10);

    // The memo's height decides: a larger font grows the box.
    const BoxRendering big = RenderBox(box, box.ImageBounds, 24);
    EXPECT_EQ(big.bounds.size(), QSize(72, 48));
}

TEST(BoxRendering, StretchModeFillsTheBoxChosen)
{
    // Width -1 selects stretch mode, so the text is scaled to fill the chosen 80 by 60 bounds
    // instead of sizing the box.
    const Ttextbar box = Box({QStringLiteral("文字")}, -1, QRect(10, 10, 80, 60));
    const BoxRendering r = RenderBox(box, box.ImageBounds, 16);
    ASSERT_EQ(r.outcome, BoxRendering::Outcome::Stretched);
    EXPECT_EQ(r.bounds.width(), 80);
    // The height may differ by up to 2 pixels, presumably because a whole-number font height
    // cannot always fit 60 exactly.
    EXPECT_NEAR(r.bounds.height(), 60, 2);
    // Stretch mode returns a font with both height and width negative.
    EXPECT_LT(r.font.height, 0);
    EXPECT_LT(r.font.width, 0);
    // The text spreads over most of the box, both ways.
    const QRect ink = InkBounds(r.image);
    EXPECT_GT(ink.width(), 60);
    EXPECT_GT(ink.height(), 40);
}

// Only boxes with no lines, or stretched boxes whose lines are all empty, count as blank; the next
// test shows that a single empty line in normal mode is not blank.
TEST(BoxRendering, BoxesWithNothingToDrawKeepTheirFontAndBounds)
{
    struct Case {
        QStringList lines;
        int width;
    };
    const Case cases[] = {{{}, 0}, {{}, -1}, {{QString(), QString()}, -1}};
    for (const Case& c : cases) {
        Ttextbar box = Box(c.lines, c.width, QRect(4, 5, 30, 20));
        // An unusual height of -77 shows that the font is returned untouched rather than rebuilt.
        box.LogFont.height = -77;
        const BoxRendering r = RenderBox(box, box.ImageBounds, 16);
        EXPECT_EQ(r.outcome, BoxRendering::Outcome::Blank);
        EXPECT_EQ(r.bounds, box.ImageBounds);
        EXPECT_EQ(r.font, box.LogFont);
        EXPECT_EQ(LitPixels(r.image, QRect(0, 0, 30, 20)), 0);
    }
}

TEST(BoxRendering, NormalModeKeepsTheBoxAtLeastOnePixelWide)
{
    const Ttextbar box = Box({QString()}, 0, QRect(4, 5, 30, 20));
    const BoxRendering r = RenderBox(box, box.ImageBounds, 16);
    // An empty line measures zero wide, yet the box keeps a width of 1 and one 16-pixel line of
    // height.
    EXPECT_EQ(r.bounds.size(), QSize(1, 16));
}

// The export draws a box exactly where and as the editor shows it, underline included.
TEST(BoxRendering, ExportDrawsTheBoxImagePixels)
{
    // Both normal (0) and stretch (-1) modes are checked.
    for (int width : {0, -1}) {
        Ttextbar box = Box({QStringLiteral("Ag字"), QStringLiteral("下划线")}, width, QRect(10, 20, 70, 40));
        box.LogFont.underline = 1;
        const BoxRendering r = RenderBox(box, box.ImageBounds, 16);
        // The render results are copied back into the box, as the editor stores them, before the
        // export rect is taken.
        box.Image = r.image;
        box.ImageBounds = r.bounds;
        box.LogFont = r.font;
        const Rect rect = ExportTextRect(box);
        // The export rect starts 2 pixels left of and above the box bounds (10,20), at (8,18).
        EXPECT_EQ(rect.left, 8);
        EXPECT_EQ(rect.top, 18);
        // The poster is 96 by 128, the frame size the editor uses.
        Bitmap poster(96, 128, 0);
        DrawBoxText(poster, box.LogFont.ToFont(), box.TextColor, box.Lines, rect);
        // Every pixel inside the box must match the box image exactly at the offset (8,18).
        for (int y = 0; y < r.bounds.height(); ++y)
            for (int x = 0; x < r.bounds.width(); ++x)
                ASSERT_EQ(poster.GetPixel(8 + x, 18 + y), box.Image.GetPixel(x, y))
                    << "width " << width << " at " << x << "," << y;
        // Equal lit counts over the whole poster and the box image show that nothing was drawn
        // outside the box.
        EXPECT_EQ(LitPixels(poster, QRect(0, 0, 96, 128)), LitPixels(box.Image, QRect(0, 0, box.Image.Width(), box.Image.Height())));
    }
}

TEST(BoxRendering, StrikeOutCrossesTheText)
{
    for (bool strike : {false, true}) {
        // Four spaces at height 16 render 32 pixels wide, so each space is 8 pixels.
        Ttextbar box = Box({QStringLiteral("    ")}, 0, QRect(2, 2, 10, 10));
        box.LogFont.strikeOut = strike ? 1 : 0;
        const BoxRendering r = RenderBox(box, box.ImageBounds, 16);
        ASSERT_EQ(r.image.Width(), 32);
        // Spaces draw nothing: only the line, through the middle of the cell.
        const QRect ink = InkBounds(r.image);
        if (!strike) {
            EXPECT_TRUE(ink.isNull());
            continue;
        }
        EXPECT_EQ(ink.left(), 0);
        EXPECT_EQ(ink.width(), 32);
        // The strike line must fall within rows 5 to 11 of the 16-pixel cell.
        EXPECT_GE(ink.top(), 5);
        EXPECT_LE(ink.bottom(), 11);
    }
}

// The cases place x of 4 in the left band and 5 outside it, and 36 in the right band and 35
// outside it. The same holds for y of 4 and 26 against 5 and 25. A point in both bands is a corner
// and gets a diagonal cursor.
TEST(SelectionDrag, CursorZonesFollowTheEdgeBand)
{
    using Z = SelectionDrag::Zone;
    struct Case {
        int x, y;
        Z zone;
    };
    // A 40 by 30 shape.
    const Case cases[] = {
        {0, 0, Z::SizeNWSE}, {4, 15, Z::SizeWE},  {2, 26, Z::SizeNESW}, {20, 4, Z::SizeNS},  {5, 5, Z::SizeAll},
        {35, 25, Z::SizeAll}, {36, 2, Z::SizeNESW}, {39, 15, Z::SizeWE}, {36, 26, Z::SizeNWSE}, {20, 26, Z::SizeNS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionDrag::ZoneAt(c.x, c.y, 40, 30), c.zone) << c.x << "," << c.y;
}

TEST(SelectionDrag, DragsMoveAndResizeTheShape)
{
    // The shape sits at (20,30) inside a 100 by 132 panel.
    const QRect shape(20, 30, 40, 30);
    const QSize panel(100, 132);
    struct Case {
        const char* what;
        QPoint press;
        QPoint to; // shape coordinates at the press position
        int mode;
        QRect result;
    };
    // Each result is the shape moved by the pointer travel. For the top-left corner, (1,1) to
    // (-9,-4) moves left by -10 and top by -5, giving (10,25,50,35). For the bottom-right corner,
    // +2 and +1 give 42 by 31.
    const Case cases[] = {
        {"move", {20, 15}, {25, 5}, SelectionDrag::Move, QRect(25, 20, 40, 30)},
        {"right edge", {38, 15}, {48, 15}, SelectionDrag::Right, QRect(20, 30, 50, 30)},
        {"bottom edge", {20, 28}, {20, 38}, SelectionDrag::Bottom, QRect(20, 30, 40, 40)},
        {"top-left corner", {1, 1}, {-9, -4}, SelectionDrag::Left | SelectionDrag::Top, QRect(10, 25, 50, 35)},
        {"bottom-right corner", {38, 28}, {40, 29}, SelectionDrag::Right | SelectionDrag::Bottom,
         QRect(20, 30, 42, 31)},
        {"top-right corner", {38, 1}, {40, 0}, SelectionDrag::Right | SelectionDrag::Top, QRect(20, 29, 42, 31)},
        {"bottom-left corner", {1, 28}, {0, 30}, SelectionDrag::Left | SelectionDrag::Bottom, QRect(19, 30, 41, 32)},
        // The pointer stays on the panel.
        {"move past the panel", {20, 15}, {200, 200}, SelectionDrag::Move, QRect(79, 116, 40, 30)},
    };
    for (const Case& c : cases) {
        SelectionDrag d;
        // Press fixes the drag mode and limits from the press point, the shape and the panel;
        // MoveTo then takes coordinates relative to the shape passed in.
        d.Press(c.press.x(), c.press.y(), shape, panel);
        EXPECT_EQ(d.DragMode(), c.mode) << c.what;
        EXPECT_EQ(d.MoveTo(c.to.x(), c.to.y(), shape), c.result) << c.what;
    }
}

TEST(SelectionDrag, AnEdgeStopsOneCursorPositionBeforeTheOppositeEdge)
{
    const QRect shape(20, 30, 40, 30);
    SelectionDrag left;
    left.Press(0, 15, shape, QSize(100, 132));
    // The left edge may go no further right than the shape's last column, 20+40-1 = 59.
    EXPECT_EQ(left.Limits().right(), 59);
    // Dragged far to the right, step by step as the events come.
    QRect now = shape;
    // Each step measures x against the current shape, as live mouse events do, so the box shrinks
    // until the limit holds it at a width of 1.
    for (int step = 0; step < 10; ++step)
        now = left.MoveTo(now.width() + 30, 15, now);
    EXPECT_EQ(now, QRect(59, 30, 1, 30));

    SelectionDrag top;
    top.Press(20, 0, shape, QSize(100, 132));
    // The top edge stops at row 30+30-1 = 59, leaving a height of 1.
    now = top.MoveTo(20, 500, shape);
    EXPECT_EQ(now, QRect(20, 59, 40, 1));

    SelectionDrag bottom;
    bottom.Press(20, 29, shape, QSize(100, 132));
    // Dragging the bottom edge far upward keeps the top at 30 and a height of 1.
    now = bottom.MoveTo(20, -100, shape);
    EXPECT_EQ(now, QRect(20, 30, 40, 1));
}

} // namespace
} // namespace korva
