// Colour lookups, dither engines, octree quantization and the DIB rows.

#include <gtest/gtest.h>

#include <set>

#include "platform/ownedbuffer.h"
#include "poster/gif/colorlookup.h"
#include "poster/gif/colorquantizer.h"
#include "poster/gif/dib.h"
#include "poster/gif/ditherengine.h"
#include "poster/gif/gifexception.h"
#include "poster/gif/reducebitmap.h"

namespace korva {
namespace {

QImage Picture(int width, int height, const std::function<QRgb(int, int)>& pixel)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, pixel(x, y));
    return img;
}

std::vector<std::vector<int>> Indexes(const QImage& img)
{
    std::vector<std::vector<int>> out;
    for (int y = 0; y < img.height(); ++y) {
        out.emplace_back();
        for (int x = 0; x < img.width(); ++x)
            out.back().push_back(img.constScanLine(y)[x]);
    }
    return out;
}

// Each case is checked three ways: the index Lookup returns, the colour it writes back against
// Palette() at that index, and the index ReduceBitmap stores for a 1x1 picture of the same colour,
// so the lookup and the full reduction must agree.
TEST(ColorLookup, WebPalette)
{
    struct Case {
        int r, g, b, index;
    };
    // The pairs 47/48 on red sit either side of a cut: by the table formula below, index 36
    // decodes to (51,0,0), so 48 moves to the next cube step while 47 stays on black.
    const Case cases[] = {
        {255, 0, 0, 180}, {0, 255, 0, 30}, {255, 255, 0, 210}, {120, 120, 120, 86}, {47, 48, 98, 7},
        {0, 0, 0, 0},     {255, 255, 255, 215}, {47, 0, 0, 0}, {48, 0, 0, 36}, {0, 0, 253, 5},
    };
    TWebColorLookup lookup;
    for (const Case& c : cases) {
        int pr, pg, pb;
        EXPECT_EQ(lookup.Lookup(c.r, c.g, c.b, pr, pg, pb), c.index) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(qRgb(pr, pg, pb), lookup.Palette()[c.index]);
        const QImage reduced = ReduceBitmap(Picture(1, 1, [&](int, int) { return qRgb(c.r, c.g, c.b); }), rmNetscape,
                                            dmNearest, {}, 8);
        EXPECT_EQ(reduced.constScanLine(0)[0], c.index);
    }
    // The web palette as a 256-entry table: the cube, then black.
    const QImage reduced = ReduceBitmap(Picture(1, 1, [](int, int) { return 0u; }), rmNetscape, dmNearest, {}, 8);
    // The table is always 256 long even though the cube has 216 entries; the rest is black
    // padding.
    ASSERT_EQ(reduced.colorTable().size(), 256);
    for (int i = 0; i < 256; ++i) {
        // Index i splits into base-6 digits, each scaled by 51: i = 180 gives 180/36 = 5 -> 255,
        // 30 % 6 = 0, 0, which is pure red, the first case above. Colours are masked to 0xFFFFFF
        // so only RGB is compared, not alpha.
        const QRgb want = i < 216 ? qRgb(i / 36 * 51, (i / 6 % 6) * 51, (i % 6) * 51) : qRgb(0, 0, 0);
        EXPECT_EQ(reduced.colorTable()[i] & 0xFFFFFF, want & 0xFFFFFF) << i;
    }
}

TEST(ColorLookup, MonochromeAndGrey)
{
    struct Case {
        int method, r, g, b, index;
    };
    // 127 and 128 straddle the monochrome cut. Pure red going to 0 and pure green to 1 shows that
    // the channels do not count equally.
    const Case cases[] = {
        {rmMonochrome, 127, 127, 127, 0}, {rmMonochrome, 128, 128, 128, 1}, {rmMonochrome, 255, 0, 0, 0},
        {rmMonochrome, 0, 255, 0, 1},     {rmGrayScale, 255, 255, 255, 255}, {rmGrayScale, 100, 100, 100, 100},
        // (29*30 + 150*20 + 77*10) / 256 = 4640 / 256 = 18
        {rmGrayScale, 10, 20, 30, 18},
    };
    for (const Case& c : cases) {
        const QImage reduced =
            ReduceBitmap(Picture(1, 1, [&](int, int) { return qRgb(c.r, c.g, c.b); }), c.method, dmNearest, {}, 8);
        EXPECT_EQ(reduced.constScanLine(0)[0], c.index) << c.method << ": " << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ColorLookup, FastLookupFindsNearestAndKeepsFirstOnTies)
{
    // Entry 3 repeats entry 1, so the search must return 1 for that colour; index 3 is never
    // expected.
    TFastColorLookup lookup({qRgb(0, 0, 0), qRgb(100, 0, 0), qRgb(0, 100, 0), qRgb(100, 0, 0)});
    struct Case {
        int r, g, b, index;
    };
    const Case cases[] = {
        {100, 0, 0, 1},  // own colour: the first entry of it
        {0, 100, 0, 2},
        {60, 60, 0, 1},  // 1 and 2 both at distance 100: the first
        {50, 50, 0, 0},  // black ties too, and comes first
        {200, 200, 200, 1},
        {10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int pr, pg, pb;
        EXPECT_EQ(lookup.Lookup(c.r, c.g, c.b, pr, pg, pb), c.index) << c.r << "," << c.g << "," << c.b;
    }
    // A lookup over an empty palette still answers, with index 0.
    TFastColorLookup empty({});
    int pr, pg, pb;
    EXPECT_EQ(empty.Lookup(1, 2, 3, pr, pg, pb), 0);
}

// Greys 40 + 30x + 20y through the monochrome lookup, serpentine. Expected grids
// worked out from the weights row by row.
TEST(DitherEngine, ErrorDiffusionGrids)
{
    using Grid = std::vector<std::vector<int>>;
    struct Case {
        int kind;
        Grid grid;
    };
    const Case cases[] = {
        {dmNearest, {{0, 0, 0, 1, 1}, {0, 0, 0, 1, 1}, {0, 0, 1, 1, 1}, {0, 1, 1, 1, 1}}},
        {dmFloydSteinberg, {{0, 0, 1, 0, 1}, {0, 0, 1, 0, 1}, {0, 1, 0, 1, 1}, {1, 0, 1, 1, 1}}},
        {dmStucki, {{0, 0, 0, 1, 1}, {0, 0, 1, 0, 1}, {0, 1, 1, 1, 1}, {0, 1, 0, 1, 1}}},
        {dmSierra, {{0, 0, 0, 1, 1}, {0, 0, 1, 0, 1}, {0, 1, 1, 1, 1}, {1, 0, 0, 1, 1}}},
        {dmJaJuNI, {{0, 0, 0, 1, 1}, {0, 0, 0, 1, 1}, {0, 1, 1, 1, 1}, {0, 1, 1, 0, 1}}},
        {dmSteveArche, {{0, 0, 0, 1, 1}, {0, 0, 0, 1, 1}, {0, 1, 1, 1, 1}, {0, 1, 0, 1, 1}}},
        {dmBurkes, {{0, 0, 0, 1, 1}, {0, 0, 1, 0, 1}, {0, 1, 1, 1, 1}, {0, 1, 0, 0, 1}}},
    };
    // Greys run from 40 at the top left to 40 + 120 + 60 = 220 at the bottom right, so each grid
    // crosses the black/white cut.
    const QImage greys = Picture(5, 4, [](int x, int y) {
        const int v = 40 + 30 * x + 20 * y;
        return qRgb(v, v, v);
    });
    // All seven kinds read the same picture; only the error weights differ, so a change to one
    // kind's weights shows up as a grid mismatch for that kind alone.
    for (const Case& c : cases)
        EXPECT_EQ(Indexes(ReduceBitmap(greys, rmMonochrome, c.kind, {}, 8)), c.grid) << "kind " << c.kind;
}

// Grey 100 on 3 by 2 with Floyd-Steinberg, by hand: row 0 feeds 100 (black,
// error 100), 100 + (700+8)/16 = 144 (white, error -111), 100 + (-777+8)/16 = 52
// (black); row 1 runs right to left: 100 + (149+8)/16 = 109 (black), 100 +
// (464+8)/16 = 129 (white), 100 + (-715+8)/16 = 56 (black).
TEST(DitherEngine, FloydSteinbergByHand)
{
    TMonochromeLookup lookup;
    // The engine holds the lookup by pointer and is told the row width, 3.
    TFloydSteinbergDitherer engine(&lookup, 3);
    std::vector<int> got;
    for (int y = 0; y < 2; ++y) {
        std::vector<int> row(3);
        for (int n = 0; n < 3; ++n) {
            // Column() gives the x the engine will process next. Storing by x keeps each row in
            // left-to-right order, even when the engine walks it right to left.
            const int x = engine.Column();
            row[size_t(x)] = engine.Dither(100, 100, 100);
        }
        got.insert(got.end(), row.begin(), row.end());
        // NextLine reverses the direction and moves the start to the opposite end, as the two
        // checks below show after each row.
        engine.NextLine();
        EXPECT_EQ(engine.Direction(), y == 0 ? -1 : 1);
        EXPECT_EQ(engine.Column(), y == 0 ? 2 : 0);
    }
    EXPECT_EQ(got, (std::vector<int>{0, 1, 0, 0, 1, 0}));
}

TEST(DitherEngine, ColourThroughTheWebPalette)
{
    // Channels vary with x, y and x*y. Blue stays between 99 and 200 on this 4x3 grid, so the
    // modulo never wraps it.
    const QImage c = Picture(4, 3, [](int x, int y) {
        return qRgb((37 * x + 11 * y) % 256, (90 + 13 * x * y) % 256, (200 - 29 * x - 7 * y) % 256);
    });
    // Same picture with and without diffusion: the two grids differ, so error carried from earlier
    // pixels changes later choices.
    EXPECT_EQ(Indexes(ReduceBitmap(c, rmNetscape, dmFloydSteinberg, {}, 8)),
              (std::vector<std::vector<int>>{{9, 15, 45, 86}, {16, 51, 86, 86}, {9, 58, 93, 128}}));
    EXPECT_EQ(Indexes(ReduceBitmap(c, rmNetscape, dmNearest, {}, 8)),
              (std::vector<std::vector<int>>{{9, 9, 44, 80}, {9, 51, 50, 86}, {9, 51, 50, 92}}));
}

TEST(ReduceBitmap, MethodsAndKinds)
{
    const QImage src = Picture(6, 5, [](int x, int y) { return qRgb(x * 50, y * 60, 128); });
    for (int kind = 0; kind <= 6; ++kind) {
        // With rmNone, every dither kind from 0 to 6 gives an unreduced RGB888 copy with the same
        // pixels.
        const QImage copy = ReduceBitmap(src, rmNone, kind, {}, 8);
        EXPECT_EQ(copy.format(), QImage::Format_RGB888) << kind;
        EXPECT_EQ(copy.pixel(3, 2), src.pixel(3, 2)) << kind;
    }
    // An unknown method (10), an unknown kind (7), rmPalette with no colours and a null source
    // each give a null image rather than an exception.
    EXPECT_TRUE(ReduceBitmap(src, 10, dmNearest, {}, 8).isNull());
    EXPECT_TRUE(ReduceBitmap(src, rmNetscape, 7, {}, 8).isNull());
    EXPECT_TRUE(ReduceBitmap(src, rmPalette, dmNearest, {}, 8).isNull()); // no colours given
    EXPECT_TRUE(ReduceBitmap(QImage(), rmNetscape, dmNearest, {}, 8).isNull());

    struct Case {
        int method;
        int colors; // palette entries before the black padding
    };
    const Case cases[] = {{rmWindows20, 20}, {rmWindows256, 256}, {rmWindowsGray, 4}, {rmMonochrome, 2},
                          {rmGrayScale, 256}, {rmNetscape, 216}, {rmQuantizeWindows, 256}};
    for (const Case& c : cases) {
        const QImage r = ReduceBitmap(src, c.method, dmFloydSteinberg, {}, 8);
        ASSERT_EQ(r.format(), QImage::Format_Indexed8) << c.method;
        EXPECT_EQ(r.colorTable().size(), 256) << c.method;
        // Every stored index must fall below the method's real colour count, so no pixel points
        // into the black padding.
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                EXPECT_LT(r.constScanLine(y)[x], c.colors) << c.method;
    }
    // With rmPalette the given colours fill the table in order: entry 1 is the second colour
    // passed.
    const QImage given = ReduceBitmap(src, rmPalette, dmNearest, {qRgb(1, 2, 3), qRgb(250, 250, 130)}, 8);
    EXPECT_EQ(given.colorTable()[1] & 0xFFFFFF, qRgb(250, 250, 130) & 0xFFFFFF);
    // Method 8 keeps the system colours at both ends.
    const QImage windows = ReduceBitmap(src, rmQuantizeWindows, dmNearest, {}, 8);
    const QVector<QRgb> sys = SystemDefaultPalette();
    // The first ten system colours fill entries 0 to 9 and the next ten fill 246 to 255.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(windows.colorTable()[i] & 0xFFFFFF, sys[i] & 0xFFFFFF);
        EXPECT_EQ(windows.colorTable()[246 + i] & 0xFFFFFF, sys[10 + i] & 0xFFFFFF);
    }
}

// Maps each pixel through the colour table and collects RGB values in a set, so duplicate table
// entries count once.
std::set<QRgb> DistinctColours(const QImage& indexed)
{
    std::set<QRgb> out;
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            out.insert(indexed.colorTable()[indexed.constScanLine(y)[x]] & 0xFFFFFF);
    return out;
}

TEST(ColorQuantizer, OctreeColourCounts)
{
    // The eight corners differ in the top bit: eight leaves, each its own colour.
    QVector<QRgb> corners;
    // Bit 2 picks red, bit 1 green and bit 0 blue: i = 5 gives (255, 0, 255).
    for (int i = 0; i < 8; ++i)
        corners << qRgb(i & 4 ? 255 : 0, i & 2 ? 255 : 0, i & 1 ? 255 : 0);
    {
        TColorQuantizer q(8);
        for (QRgb c : corners)
            q.AddColor(qRed(c), qGreen(c), qBlue(c));
        q.Reduce();
        EXPECT_EQ(q.LeafCount(), 8);
        // The palette comes out in the same order the corners were added.
        EXPECT_EQ(q.Palette(), corners);
    }
    // A ninth colour (1,0,0) beside three black pixels: the deepest node (depth 7,
    // parent of both) is merged first, to (1/4, 0, 0) = black.
    {
        // Three blacks, (1,0,0) and seven corners make nine leaves against a limit of eight.
        TColorQuantizer q(8);
        for (int k = 0; k < 3; ++k)
            q.AddColor(0, 0, 0);
        q.AddColor(1, 0, 0);
        for (int i = 1; i < 8; ++i)
            q.AddColor(qRed(corners[i]), qGreen(corners[i]), qBlue(corners[i]));
        EXPECT_EQ(q.LeafCount(), 9);
        q.Reduce();
        EXPECT_EQ(q.LeafCount(), 8);
        EXPECT_EQ(q.Palette(), corners);
    }
    // (3,0,0) and (1,0,0): merged into their mean (2,0,0).
    {
        // Limit 1 forces the two leaves together; (3 + 1) / 2 = 2.
        TColorQuantizer q(1);
        q.AddColor(3, 0, 0);
        q.AddColor(1, 0, 0);
        q.Reduce();
        EXPECT_EQ(q.Palette(), QVector<QRgb>{qRgb(2, 0, 0)});
    }
    // 20 distinct colours with 3 bits: at most 8 in the palette.
    const QImage twenty = Picture(20, 1, [](int x, int) { return qRgb(x * 13, 255 - x * 11, (x * 37) % 256); });
    // The last argument caps the palette at 2^3 = 8 colours. The lower bound of 2 checks that
    // reduction does not fold everything into one colour.
    const QImage r = ReduceBitmap(twenty, rmQuantize, dmNearest, {}, 3);
    EXPECT_LE(DistinctColours(r).size(), 8u);
    EXPECT_GE(DistinctColours(r).size(), 2u);
    // With 1 bit the cap is 2^1 = 2 colours.
    const QImage r1 = ReduceBitmap(twenty, rmQuantize, dmNearest, {}, 1);
    EXPECT_LE(DistinctColours(r1).size(), 2u);
}

TEST(ColorQuantizer, ManyColoursStayBounded)
{
    // 512x512 distinct colours: the tree is reduced on the way.
    const QImage many = Picture(512, 512, [](int x, int y) { return qRgb(x & 255, y & 255, (x >> 8) * 128 + (y >> 8) * 64); });
    TColorQuantizer q(256);
    q.ProcessImage(many);
    // The bound holds before Reduce is called, so ProcessImage must trim the tree while it
    // inserts.
    EXPECT_LE(q.LeafCount(), TColorQuantizer::LeafCap);
    q.Reduce();
    EXPECT_LE(q.Palette().size(), 256);
}

TEST(Dib, WriterRowsAndErrors)
{
    QImage target;
    // Returns the message of a GIFException thrown by f, or an empty string if nothing was thrown.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const GIFException& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { TDIBWriter w(target, {}, 2, 2, TPixelFormat::pf4bit); }), "Unsupported PixelFormat");
    EXPECT_EQ(message([&] { TDIBWriter w(target, {}, 0, 2, TPixelFormat::pf8bit); }), "Invalid image dimensions");
    {
        // The third argument counts rows and the fourth bytes per row: 3 rows of 5 bytes.
        // ScanLine(3) is past the last row, and 5 rounds up to a stride of 8.
        TDIBWriter w(target, {qRgb(9, 8, 7)}, 3, 5, TPixelFormat::pf8bit);
        EXPECT_EQ(message([&] { w.ScanLine(3); }), "Scan line index out of range");
        // Rows bottom-up, stride a multiple of 4 bytes.
        EXPECT_EQ(w.Stride(), 8);
        // Row 0 lies one stride above row 1 in memory, which is the bottom-up order.
        EXPECT_EQ(w.ScanLine(0) - w.ScanLine(1), 8);
        w.ScanLine(0)[4] = 1;
    }
    ASSERT_EQ(target.format(), QImage::Format_Indexed8);
    // After the writer goes out of scope, target holds what was written through it. Row 0 of the
    // writer is row 0 of the QImage.
    EXPECT_EQ(target.constScanLine(0)[4], 1);
    // A one-colour palette is padded to 256 entries, with the given colour first.
    EXPECT_EQ(target.colorTable().size(), 256);
    EXPECT_EQ(target.colorTable()[0] & 0xFFFFFF, qRgb(9, 8, 7) & 0xFFFFFF);
    QImage empty;
    // A reader over an image with no pixels throws only when a row is asked for.
    TDIBReader r(empty, TPixelFormat::pf32bit);
    EXPECT_EQ(message([&] { r.ScanLine(0); }), "Image has no DIB");
}

// A large reduction's image is made over the rows it was written in, a buffer of its
// own: let go, it is kept for the next frame's, which then takes no fresh pages. Rows
// stay in order, the last pixel of a row (before its padding) too.
TEST(Dib, ALargeReductionsRowsAreKeptForTheNext)
{
    // Empties the kept pool first so the byte counts below start at zero.
    ReturnKeptMappings();
    // 1023 pixels pad to a 1024-byte stride; 1024 * 512 = 524288 bytes.
    constexpr int width = 1023, height = 512; // rows of 1024 bytes: 512 KiB
    constexpr std::size_t bytes = std::size_t(1024) * height;
    // Red above, blue below: web indexes 5 * 36 and 5.
    const QImage picture =
        Picture(width, height, [](int, int y) { return y < height / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); });
    {
        const QImage reduced = ReduceBitmap(picture, rmNetscape, dmNearest, {}, 8);
        ASSERT_EQ(reduced.format(), QImage::Format_Indexed8);
        // The reduced image's pixels sit in an owned mapping, and nothing is kept while the image
        // is alive.
        EXPECT_TRUE(IsOwnedMapping(reduced.constBits()));
        EXPECT_EQ(KeptMappingBytes(), 0u);
        // Red is web index 180 and blue index 5, as decoded by the palette formula in WebPalette.
        EXPECT_EQ(reduced.constScanLine(0)[0], 180);
        // Column 1022 is the last real pixel before the one padding byte, checked on the last red
        // row.
        EXPECT_EQ(reduced.constScanLine(height / 2 - 1)[width - 1], 180);
        EXPECT_EQ(reduced.constScanLine(height / 2)[0], 5);
        EXPECT_EQ(reduced.constScanLine(height - 1)[width - 1], 5);
    }
    // Dropping the image hands exactly its 524288 bytes back to the kept pool.
    EXPECT_EQ(KeptMappingBytes(), bytes);
    {
        const QImage again = ReduceBitmap(picture, rmNetscape, dmNearest, {}, 8);
        // The second reduction takes the kept mapping, leaving the pool empty again.
        EXPECT_EQ(KeptMappingBytes(), 0u);
        EXPECT_EQ(again.constScanLine(0)[width - 1], 180);
        EXPECT_EQ(again.constScanLine(height - 1)[width - 1], 5);
    }
    // Empties the pool again so later tests do not start with kept pages.
    ReturnKeptMappings();
}

} // namespace
} // namespace korva
