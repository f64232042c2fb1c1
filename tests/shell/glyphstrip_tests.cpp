/*
 * Tests the bitmap quarter and half turns and the glyph strips drawn from a character list. The
 * turn tests compare exact pixels, with destinations prefilled so pixels left unwritten show. The
 * strip tests call RenderGlyphStrip and RenderWideGlyphStrip through two helpers and check the
 * strip's width, its byte count (given back both as a count and as the vector's size) and the
 * returned bitmap. They cover the screen's colour count and LED type, the turned cells of vertical
 * screens, the dark padding after the cells, the colour planes, and inputs that draw nothing. The
 * last test takes the screen from the view an area's program belongs to.
 */
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "shell/controlwindow.h"
#include "shell/glyphstrip.h"
#include "shell/ledview.h"

using namespace korva;

namespace {


// The font name passed to every strip drawn here.
const QString kSong = QStringLiteral("宋体");

// --- turnings ---

// The 3 x 2 picture   a b c
//                     d e f
Bitmap Abc()
{
    // Six different values, so each destination pixel shows which source pixel it came from.
    Bitmap b(3, 2);
    const ColorRef v[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            b.SetPixel(x, y, v[y][x]);
    return b;
}

// Row by row, so a failed EXPECT_EQ prints the whole picture.
std::vector<std::vector<ColorRef>> Pixels(const Bitmap& b)
{
    std::vector<std::vector<ColorRef>> rows;
    for (int y = 0; y < b.Height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < b.Width(); ++x)
            rows.back().push_back(b.GetPixel(x, y));
    }
    return rows;
}

TEST(Rotate, TurnsAsWorkedOut)
{
    using Rows = std::vector<std::vector<ColorRef>>;
    struct Case {
        const char* name;
        void (*turn)(const Bitmap&, int, int, Bitmap&);
        int w, h;
        Rows want;
    } cases[] = {
        // anticlockwise: the top row becomes the left column, read upward
        {"90", RotateDC90, 2, 3, {{3, 6}, {2, 5}, {1, 4}}},
        {"180", RotateDC180, 3, 2, {{6, 5, 4}, {3, 2, 1}}},
        // clockwise: the top row becomes the right column
        {"270", RotateDC270, 2, 3, {{4, 1}, {5, 2}, {6, 3}}},
    };
    for (const auto& c : cases) {
        // Filled with 99, so a pixel the turn left unwritten would show in the result.
        Bitmap dst(c.w, c.h, 99);
        c.turn(Abc(), 3, 2, dst);
        EXPECT_EQ(Pixels(dst), c.want) << c.name;
    }
}

TEST(Rotate, QuarterTurnsUndoEachOther)
{
    // Not square and a distinct colour per pixel, so a swapped width and height, or a misplaced
    // pixel, changes the image.
    Bitmap src(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            src.SetPixel(x, y, RGBColor(x * 30, y * 50, x + y));
    EXPECT_EQ(Rotated270(Rotated90(src)).Image(), src.Image());
    EXPECT_EQ(Rotated90(Rotated270(src)).Image(), src.Image());
    EXPECT_EQ(Rotated180(Rotated180(src)).Image(), src.Image());
    // Two anticlockwise quarter turns must equal one half turn.
    EXPECT_EQ(Rotated90(Rotated90(src)).Image(), Rotated180(src).Image());
}

TEST(Rotate, PixelsOutsideTheDestinationAreDropped)
{
    // The turned source would be 2 x 3; a 1 x 1 destination keeps only the pixel landing at (0,
    // 0).
    Bitmap small(1, 1, 7);
    RotateDC90(Abc(), 3, 2, small); // only (0, 0) = c lands inside
    EXPECT_EQ(small.GetPixel(0, 0), 3u);
}

// --- strips ---

struct Strip {
    std::vector<std::uint8_t> bytes;
    // Both start at -1, so an output the renderer never set is seen.
    std::int32_t count = -1;
    std::int32_t width = -1;
    Bitmap bitmap;
};

// Every call uses weight 400, both style flags false and the same font; only the text, cell size,
// screen and colour vary.
Strip Narrow(const QString& text, bool doubleByte, int cellWidth, int cellHeight, int colorMode, int ledType,
             ColorRef colour = LedRed)
{
    Strip s;
    s.bytes = RenderGlyphStrip(cellWidth, cellHeight, GlyphStripScreen{colorMode, ledType}, s.count, s.width, text,
                               doubleByte, 400, false, false, kSong, colour, &s.bitmap);
    return s;
}

// Wide strips always draw double-byte text on a BarLed screen in red.
Strip Wide(const QString& text, int cellHeight, int size, int colorMode)
{
    Strip s;
    s.bytes = RenderWideGlyphStrip(cellHeight, GlyphStripScreen{colorMode, BarLed}, s.count, s.width, text, true,
                                   size, 400, false, false, kSong, LedRed, &s.bitmap);
    return s;
}

const QString kDigits = QStringLiteral("0123456789");
const QString kWeek = QStringLiteral("日一二三四五六");
const QString kMonths = QStringLiteral("正月二月三月四月"); // four two-character entries, 16 bytes

TEST(GlyphStrip, WidthsAndByteCounts)
{
    struct Case {
        const char* name;
        Strip strip;
        int width, rows, bytes;
    } cases[] = {
        {"digits horizontal", Narrow(kDigits, false, 16, 16, 1, 1), 96, 16, 192},
        {"digits vertical", Narrow(kDigits, false, 16, 16, 1, 2), 160, 8, 160},
        {"digits vertical two colours", Narrow(kDigits, false, 16, 16, 2, 2), 160, 8, 320},
        {"digits horizontal two colours", Narrow(kDigits, false, 16, 16, 2, 1), 96, 16, 384},
        {"temperature signs", Narrow(QStringLiteral("0123456789 +-"), false, 16, 16, 1, 1), 128, 16, 256},
        {"weekdays", Narrow(kWeek, true, 16, 16, 1, 1), 128, 16, 256},
        {"weekdays vertical", Narrow(kWeek, true, 16, 16, 1, 2), 128, 16, 256},
        {"months wide", Wide(kMonths, 16, 16, 1), 128, 32, 512},
        {"months wide two colours", Wide(kMonths, 16, 16, 2), 128, 32, 1024},
        {"exact multiple of 32", Narrow(QStringLiteral("0123"), false, 16, 16, 1, 1), 32, 16, 64},
    };
    // The count given back must equal the vector's size, and the bitmap must have the strip's
    // size.
    for (const auto& c : cases) {
        EXPECT_EQ(c.strip.width, c.width) << c.name;
        EXPECT_EQ(c.strip.count, c.bytes) << c.name;
        EXPECT_EQ(int(c.strip.bytes.size()), c.bytes) << c.name;
        EXPECT_EQ(c.strip.bitmap.Width(), c.width) << c.name;
        EXPECT_EQ(c.strip.bitmap.Height(), c.rows) << c.name;
    }
}

// Each case must give an empty vector, a count of 0 and a width of 0, never an error.
TEST(GlyphStrip, NothingToDrawGivesAnEmptyBuffer)
{
    struct Case {
        const char* name;
        Strip strip;
        int width;
    } cases[] = {
        {"empty text", Narrow(QString(), false, 16, 16, 1, 1), 0},
        {"empty wide text", Wide(QString(), 16, 16, 1), 0},
        {"zero cell", Narrow(kDigits, false, 0, 16, 1, 1), 0},
        {"one-pixel single-byte cell", Narrow(kDigits, false, 1, 16, 1, 1), 0},
        {"negative height", Narrow(kDigits, false, 16, -16, 1, 1), 0},
        {"negative wide size", Wide(kMonths, 16, -3, 1), 0},
        {"enormous cell", Narrow(kDigits, false, 1 << 30, 1 << 30, 1, 1), 0},
        {"odd double-byte tail dropped", Narrow(QStringLiteral("1"), true, 16, 16, 1, 1), 0},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.strip.bytes.empty()) << c.name;
        EXPECT_EQ(c.strip.count, 0) << c.name;
        EXPECT_EQ(c.strip.width, c.width) << c.name;
    }
}

// Half-open ranges: columns x0 to x1 - 1 and rows y0 to y1 - 1.
bool InkIn(const Bitmap& b, int x0, int x1, int y0, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (b.GetPixel(x, y) != 0)
                return true;
    return false;
}

// Each digit sits in its own cell; the room right of the cells stays dark.
TEST(GlyphStrip, CellsSideBySideWithDarkRoomAfter)
{
    // A single-byte cell is half of the 16 given, so digit k fills columns 8k to 8k + 7.
    const Strip s = Narrow(kDigits, false, 16, 16, 1, 1);
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(InkIn(s.bitmap, k * 8, k * 8 + 8, 0, 16)) << k;
    EXPECT_FALSE(InkIn(s.bitmap, 80, 96, 0, 16));
    // Bits of the dark room: the last 2 bytes of every 12-byte row (pixels 80-95
    // are bytes 0 and 1 of the row's third word).
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(s.bytes[std::size_t(row * 12 + 8)], 0) << row;
        EXPECT_EQ(s.bytes[std::size_t(row * 12 + 9)], 0) << row;
    }
}

// The vertical strip holds each horizontal cell turned anticlockwise: cell pixel
// (i, j) of character k lands at (k * ch + j, cw - 1 - i).
TEST(GlyphStrip, VerticalCellsAreTheCellsTurned)
{
    struct Case {
        QString text;
        bool doubleByte;
        int cw; // the cell's width
    } cases[] = {{kDigits, false, 8}, {kWeek, true, 16}};
    for (const auto& c : cases) {
        const Strip h = Narrow(c.text, c.doubleByte, 16, 16, 1, 1);
        const Strip v = Narrow(c.text, c.doubleByte, 16, 16, 1, 2);
        const int n = c.doubleByte ? 7 : 10;
        // Turned anticlockwise, each cell is as tall as the cell was wide.
        ASSERT_EQ(v.bitmap.Height(), c.cw);
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < c.cw; ++i)
                    ASSERT_EQ(v.bitmap.GetPixel(k * 16 + j, c.cw - 1 - i), h.bitmap.GetPixel(k * c.cw + i, j))
                        << c.text.toStdString() << " cell " << k << " at " << i << "," << j;
    }
}

TEST(GlyphStrip, WideEntriesFillTheLeftHalf)
{
    // Four entries of 16 columns take 64 of the 128, and every row of the padding stays dark.
    const Strip s = Wide(kMonths, 16, 16, 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(InkIn(s.bitmap, k * 16, k * 16 + 16, 0, 32)) << k;
    EXPECT_FALSE(InkIn(s.bitmap, 64, 128, 0, 32));
    // Each entry holds both of its characters: ink in both halves of the turned cell
    // (the first character ends up in the lower half).
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(InkIn(s.bitmap, k * 16, k * 16 + 16, 0, 16)) << k;
        EXPECT_TRUE(InkIn(s.bitmap, k * 16, k * 16 + 16, 16, 32)) << k;
    }
}

// Two-colour screens: the green plane follows the whole red plane.
TEST(GlyphStrip, PlanesFollowTheTextColour)
{
    // The same digits on a two-colour vertical screen, in each of three text colours.
    const Strip red = Narrow(kDigits, false, 16, 16, 2, 2, LedRed);
    const Strip green = Narrow(kDigits, false, 16, 16, 2, 2, LedGreen);
    const Strip yellow = Narrow(kDigits, false, 16, 16, 2, 2, LedYellow);
    // The packed bytes are two planes of equal size, red first.
    const auto half = red.bytes.size() / 2;
    const std::vector<std::uint8_t> redPlane(red.bytes.begin(), red.bytes.begin() + long(half));
    const std::vector<std::uint8_t> zero(half, 0);
    EXPECT_NE(redPlane, zero);
    // Red lights only the first plane, green only the second, and yellow both, each with the same
    // bits.
    EXPECT_EQ(std::vector<std::uint8_t>(red.bytes.begin() + long(half), red.bytes.end()), zero);
    EXPECT_EQ(std::vector<std::uint8_t>(green.bytes.begin(), green.bytes.begin() + long(half)), zero);
    EXPECT_EQ(std::vector<std::uint8_t>(green.bytes.begin() + long(half), green.bytes.end()), redPlane);
    EXPECT_EQ(std::vector<std::uint8_t>(yellow.bytes.begin(), yellow.bytes.begin() + long(half)), redPlane);
    EXPECT_EQ(std::vector<std::uint8_t>(yellow.bytes.begin() + long(half), yellow.bytes.end()), redPlane);
}

// Cells wider than they are tall, turned, are taller than the cell height: the strip
// is as tall as the rows it packs, so nothing is read from outside it (which would
// come back lit). Blank text must pack to all zeros.
TEST(GlyphStrip, TurnedCellsTallerThanTheCellHeightPackInside)
{
    // Blank text, so any lit bit could only come from outside the strip's rows.
    struct Case {
        const char* name;
        Strip strip;
        int rows;
    } cases[] = {
        {"single-byte, 32 wide, 16 tall", Narrow(QStringLiteral("    "), false, 64, 16, 1, 2), 32},
        {"double-byte, 48 wide, 12 tall", Narrow(QStringLiteral("  "), true, 48, 12, 2, 2), 48},
        {"wide, 32 wide, 8 tall", Wide(QStringLiteral("    "), 8, 16, 1), 32},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.strip.bytes.empty()) << c.name;
        EXPECT_EQ(c.strip.bitmap.Height(), c.rows) << c.name;
        EXPECT_EQ(std::size_t(c.strip.count), c.strip.bytes.size()) << c.name;
        EXPECT_EQ(c.strip.bytes, std::vector<std::uint8_t>(c.strip.bytes.size(), 0)) << c.name;
    }
}

TEST(GlyphStrip, ScreenComesFromTheAreasView)
{
    CKORVAView view;
    // A two-colour vertical screen, so the area's strip matches the "digits vertical two colours"
    // case: 160 wide, 320 bytes.
    view.LedParameters.Color = 2;
    view.LedParameters.LedType = 2;
    CLEDView program(&view);
    CControlWindow area;
    area.SetProgram(&program);
    std::int32_t count = 0, width = 0;
    const auto bytes = RenderGlyphStrip(16, 16, area, count, width, kDigits, false, 400, false, false, kSong, LedRed);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(count, 320);
    // As "months wide two colours": 128 wide, 1024 bytes.
    const auto wide = RenderWideGlyphStrip(16, area, count, width, kMonths, true, 16, 400, false, false, kSong, LedRed);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(count, 1024);

    CControlWindow lone; // no program: a one-colour horizontal screen
    RenderGlyphStrip(16, 16, lone, count, width, kDigits, false, 400, false, false, kSong, LedRed);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(count, 192);
}

} // namespace
