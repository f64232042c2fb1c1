/*
 * Tests that PackBitPlanes turns a Bitmap into the expected bit-plane bytes, in row layout
 * (PosterLed) and column layout (BarLed), with one or two colour planes. The table cases set a few
 * pixels on a black bitmap, pack it, render the bytes with Hex and compare them with hand-worked
 * strings. Every bulk result is also checked against PackBitPlanesPerPixel, which serves as the
 * reference. Randomised tests then compare the two packers over many bitmap sizes, including
 * requested sizes that differ from the bitmap's own.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/bitplanes.h"
#include "shell/ledparameterset.h"

using namespace korva;

namespace {

// Renders bytes as upper-case two-digit hex separated by single spaces, so {0x0F, 0x80} gives "0F
// 80" and an empty vector gives an empty string.
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A space goes before every byte except the first, so the string has no trailing
        // separator.
        if (i)
            s += ' ';
        // High nibble first, then the low nibble.
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

struct Pixel {
    int x, y;
    ColorRef color;
};

struct PackCase {
    const char* name;
    int width, height, colorMode, ledType;
    std::vector<Pixel> pixels;
    std::string expected; // whole buffer, or its prefix when prefixOnly
    // Expected buffer length in bytes, asserted before the hex is compared so a wrong length fails
    // clearly.
    std::size_t size;
    bool prefixOnly = false;
};

class PackExamples : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackExamples, GivesTheWorkedBytes)
{
    const PackCase& c = GetParam();
    Bitmap bmp(c.width, c.height, 0);
    for (const Pixel& p : c.pixels)
        bmp.SetPixel(p.x, p.y, p.color);
    auto bytes = PackBitPlanes(bmp, c.width, c.height, c.colorMode, c.ledType);
    ASSERT_EQ(bytes.size(), c.size);
    std::string hex = Hex(bytes);
    // Only the leading characters of the rendered hex are compared, as many as the expected string
    // holds.
    if (c.prefixOnly)
        hex = hex.substr(0, c.expected.size());
    EXPECT_EQ(hex, c.expected);
    // Whatever the worked bytes, the fast packer must also agree with the per-pixel rule.
    EXPECT_EQ(bytes, PackBitPlanesPerPixel(bmp, c.width, c.height, c.colorMode, c.ledType));
}

// Row layout, read from the expected bytes: within each 32-pixel block, pixel x lands in byte 3 -
// x/8 at bit 7 - x%8. So x=0 gives 00 00 00 80, x=8 gives 00 00 80 00 and x=31 gives 01 00 00 00.
// Black is 0 and padding past the width is lit. Width 20 gives FF 0F (pixels 20..31), and width 33
// needs two blocks, 8 bytes a row. A red channel of 17 stays dark while 18 lights. Yellow sets
// both planes and green only the second. Zero width packs nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, PackExamples,
    ::testing::Values(
        PackCase{"RedAtLeft", 32, 1, OneColor, PosterLed, {{0, 0, LedRed}}, "00 00 00 80", 4},
        PackCase{"BlackPaddedTo32", 20, 1, OneColor, PosterLed, {}, "FF 0F 00 00", 4},
        PackCase{"YellowTwoPlanes", 32, 1, TwoColor, PosterLed, {{0, 0, LedYellow}}, "00 00 00 80 00 00 00 80", 8},
        PackCase{"GreenOnlySecondPlane", 32, 1, TwoColor, PosterLed, {{0, 0, LedGreen}}, "00 00 00 00 00 00 00 80", 8},
        PackCase{"RedIs17Dark", 32, 1, OneColor, PosterLed, {{0, 0, RGBColor(17, 0, 0)}}, "00 00 00 00", 4},
        PackCase{"RedIs18Lit", 32, 1, OneColor, PosterLed, {{0, 0, RGBColor(18, 0, 0)}}, "00 00 00 80", 4},
        PackCase{"LastPixelBit0", 32, 1, OneColor, PosterLed, {{31, 0, LedRed}}, "01 00 00 00", 4},
        PackCase{"PixelEightIsThirdByteTop", 32, 1, OneColor, PosterLed, {{8, 0, LedRed}}, "00 00 80 00", 4},
        PackCase{"Width33TwoRows", 33, 2, OneColor, PosterLed, {},
                 "00 00 00 00 FF FF FF 7F 00 00 00 00 FF FF FF 7F", 16},
        PackCase{"ZeroWidth", 0, 5, OneColor, PosterLed, {}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Column layout: the column at x=1 is packed before x=0, and each column is padded to 32 rows with
// lit bits. In Height20TwoColumns, red at row 19 of column 0 adds bit 4 to byte 1 of the second
// group, turning 0F into 1F.
INSTANTIATE_TEST_SUITE_P(
    Columns, PackExamples,
    ::testing::Values(
        PackCase{"RightColumnFirst", 2, 32, OneColor, BarLed, {{1, 0, LedRed}}, "00 00 00 80 00 00 00 00", 8},
        PackCase{"Height20PaddedRows", 1, 20, OneColor, BarLed, {}, "FF 0F 00 00", 4},
        PackCase{"Height20TwoColumns", 2, 20, OneColor, BarLed, {{0, 19, LedRed}},
                 "FF 0F 00 00 FF 1F 00 00", 8},
        PackCase{"TwoColorColumns", 1, 32, TwoColor, BarLed, {{0, 0, LedGreen}}, "00 00 00 00 00 00 00 80", 8},
        PackCase{"ZeroHeight", 3, 0, OneColor, BarLed, {}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With DialLitThreshold a red of 6 lights and 5 stays dark; without it, 6 is dark too.
TEST(PackBitPlanes, DialThresholdLightsDimPixels)
{
    Bitmap bmp(32, 1, 0);
    bmp.SetPixel(0, 0, RGBColor(6, 0, 0));
    bmp.SetPixel(1, 0, RGBColor(5, 0, 0));
    EXPECT_EQ(Hex(PackBitPlanes(bmp, 32, 1, OneColor, PosterLed, DialLitThreshold)), "00 00 00 80");
    EXPECT_EQ(Hex(PackBitPlanes(bmp, 32, 1, OneColor, PosterLed)), "00 00 00 00");
}

// Colour mode 7 is neither OneColor nor TwoColor, yet it still yields a single 4-byte plane for a
// 32x1 bitmap.
TEST(PackBitPlanes, UnknownColourModePacksOnePlane)
{
    Bitmap bmp(32, 1, 0);
    EXPECT_EQ(PackBitPlanes(bmp, 32, 1, 7, PosterLed).size(), 4u);
}

// A size larger than the bitmap reads the missing pixels as lit, like padding.
TEST(PackBitPlanes, PixelsOutsideTheBitmapAreLit)
{
    Bitmap bmp(10, 1, 0);
    auto rows = PackBitPlanes(bmp, 40, 2, OneColor, PosterLed);
    EXPECT_EQ(rows, PackBitPlanesPerPixel(bmp, 40, 2, OneColor, PosterLed));
    // Each 40-wide row is padded to 64 bits, 8 bytes. In row 0, pixels 0..9 are black, giving 3F
    // in byte 2 (pixels 8..15) and 00 in byte 3, and the rest is lit. Row 1 lies entirely outside
    // the one-row bitmap, so it is all lit.
    EXPECT_EQ(Hex(rows), "FF FF 3F 00 FF FF FF FF FF FF FF FF FF FF FF FF");
    auto cols = PackBitPlanes(bmp, 12, 3, OneColor, BarLed);
    EXPECT_EQ(cols, PackBitPlanesPerPixel(bmp, 12, 3, OneColor, BarLed));
}

// The fast packing must give the same bytes as the pixel-by-pixel rule on any bitmap.
TEST(PackBitPlanes, BulkEqualsPerPixelOnRandomBitmaps)
{
    // Fixed seeds make every random case repeat exactly, so a failure can be reproduced.
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<int> size(1, 100);
    std::uniform_int_distribution<int> channel(0, 40); // around the threshold
    for (int round = 0; round < 60; ++round) {
        const int w = size(rng), h = size(rng);
        Bitmap bmp(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bmp.SetPixel(x, y, RGBColor(channel(rng), channel(rng), channel(rng)));
        // Every bitmap is checked in all four layout and colour combinations, and SCOPED_TRACE
        // reports the size and mode on failure.
        for (int ledType : {PosterLed, BarLed})
            for (int color : {OneColor, TwoColor}) {
                SCOPED_TRACE(::testing::Message() << w << "x" << h << " type " << ledType << " colour " << color);
                ASSERT_EQ(PackBitPlanes(bmp, w, h, color, ledType),
                          PackBitPlanesPerPixel(bmp, w, h, color, ledType));
            }
    }
}

// Asked for a size other than the bitmap's: missing pixels lit, extra ones ignored,
// across block edges in both directions.
TEST(PackBitPlanes, BulkEqualsPerPixelWhenTheSizeDiffersFromTheBitmap)
{
    std::mt19937 rng(27);
    std::uniform_int_distribution<int> size(1, 80);
    std::uniform_int_distribution<int> channel(0, 40);
    for (int round = 0; round < 40; ++round) {
        // The bitmap size and the requested size are drawn independently, so the request can be
        // smaller or larger than the bitmap on either axis.
        const int bw = size(rng), bh = size(rng), w = size(rng), h = size(rng);
        Bitmap bmp(bw, bh);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                bmp.SetPixel(x, y, RGBColor(channel(rng), channel(rng), channel(rng)));
        for (int ledType : {PosterLed, BarLed})
            for (int color : {OneColor, TwoColor}) {
                SCOPED_TRACE(::testing::Message() << bw << "x" << bh << " as " << w << "x" << h << " type "
                                                  << ledType << " colour " << color);
                ASSERT_EQ(PackBitPlanes(bmp, w, h, color, ledType),
                          PackBitPlanesPerPixel(bmp, w, h, color, ledType));
            }
    }
}

} // namespace
