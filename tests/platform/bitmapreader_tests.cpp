// Bitmap file images read as the platform's picture loading reads them, from bytes
// worked out by hand: every depth, both row orders, colour masks, the core header and
// the largest one, RLE8 and RLE4 (what they skip black); and each kind of damage told
// by its cause, never as a picture.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPoint>

#include "platform/bitmap.h"
#include "platform/bitmapreader.h"

namespace korva {
namespace {

QByteArray BmpLe16(int v)
{
    QByteArray out(2, '\0');
    out[0] = char(v & 0xFF);
    out[1] = char((v >> 8) & 0xFF);
    return out;
}
QByteArray BmpLe32(std::int64_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((std::uint64_t(v) >> (8 * i)) & 0xFF);
    return out;
}
QByteArray BmpBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// "BM", the file's size, two zero words and where the pixels start; then the rest.
QByteArray BmpFile(const QByteArray& afterHeader, int pixelsAt)
{
    return "BM" + BmpLe32(14 + afterHeader.size()) + BmpLe32(0) + BmpLe32(pixelsAt) + afterHeader;
}
// The 40-byte information header.
QByteArray BmpInfo(int w, int h, int bits, int compression = 0, std::int64_t colours = 0, int planes = 1)
{
    return BmpLe32(40) + BmpLe32(w) + BmpLe32(h) + BmpLe16(planes) + BmpLe16(bits) + BmpLe32(compression) + BmpLe32(0) + BmpLe32(0) +
           BmpLe32(0) + BmpLe32(colours) + BmpLe32(0);
}

// The picture most cases hold, 4 x 2:
//   top:    red    green   blue  white
//   bottom: black  yellow  cyan  magenta
// and the eight colours as indexes 0..7 in that order.
const ColorRef kBmpTop[4] = {RGBColor(255, 0, 0), RGBColor(0, 255, 0), RGBColor(0, 0, 255), RGBColor(255, 255, 255)};
const ColorRef kBmpBottom[4] = {RGBColor(0, 0, 0), RGBColor(255, 255, 0), RGBColor(0, 255, 255), RGBColor(255, 0, 255)};

// The eight colours as blue, green, red (and a zero byte when `quads`).
QByteArray BmpPalette(bool quads = true)
{
    QByteArray out;
    for (const ColorRef c : {kBmpTop[0], kBmpTop[1], kBmpTop[2], kBmpTop[3], kBmpBottom[0], kBmpBottom[1], kBmpBottom[2], kBmpBottom[3]}) {
        out += BmpBytes({BlueOf(c), GreenOf(c), RedOf(c)});
        if (quads)
            out += '\0';
    }
    return out;
}

// The rows of 24 bits, blue, green, red, 12 bytes each (no padding).
QByteArray BmpRow24(const ColorRef (&row)[4])
{
    QByteArray out;
    for (const ColorRef c : row)
        out += BmpBytes({BlueOf(c), GreenOf(c), RedOf(c)});
    return out;
}

struct GoodBmp {
    const char* what;
    QByteArray file;
};

std::vector<GoodBmp> GoodBmpFiles()
{
    const QByteArray bottomUp24 = BmpRow24(kBmpBottom) + BmpRow24(kBmpTop);
    std::vector<GoodBmp> files;
    files.push_back({"24 bits, bottom-up", BmpFile(BmpInfo(4, 2, 24) + bottomUp24, 54)});
    files.push_back({"24 bits, top-down", BmpFile(BmpInfo(4, -2, 24) + BmpRow24(kBmpTop) + BmpRow24(kBmpBottom), 54)});
    {
        // Blue, green, red and a fourth byte of 0: the picture is opaque all the same.
        QByteArray pixels;
        for (const auto* row : {kBmpBottom, kBmpTop})
            for (int x = 0; x < 4; ++x)
                pixels += BmpBytes({BlueOf(row[x]), GreenOf(row[x]), RedOf(row[x]), 0});
        files.push_back({"32 bits", BmpFile(BmpInfo(4, 2, 32) + pixels, 54)});
        // Masks of red in the lowest byte, blue in the third: each pixel red, green,
        // blue, 0x5A.
        QByteArray masked;
        for (const auto* row : {kBmpBottom, kBmpTop})
            for (int x = 0; x < 4; ++x)
                masked += BmpBytes({RedOf(row[x]), GreenOf(row[x]), BlueOf(row[x]), 0x5A});
        files.push_back({"32 bits with masks after the header",
                         BmpFile(BmpInfo(4, 2, 32, 3) + BmpLe32(0xFF) + BmpLe32(0xFF00) + BmpLe32(0xFF0000) + masked, 66)});
    }
    {
        // 5-5-5 (x, red, green, blue from the top bit) and, with masks, 5-6-5.
        const auto word = [](ColorRef c, bool six) {
            const int r = RedOf(c) >> 3, g = GreenOf(c) >> (six ? 2 : 3), b = BlueOf(c) >> 3;
            return BmpLe16(six ? (r << 11 | g << 5 | b) : (r << 10 | g << 5 | b));
        };
        QByteArray plain, six;
        for (const auto* row : {kBmpBottom, kBmpTop})
            for (int x = 0; x < 4; ++x) {
                plain += word(row[x], false);
                six += word(row[x], true);
            }
        files.push_back({"16 bits, 5-5-5", BmpFile(BmpInfo(4, 2, 16) + plain, 54)});
        files.push_back({"16 bits, 5-6-5 masks",
                         BmpFile(BmpInfo(4, 2, 16, 3) + BmpLe32(0xF800) + BmpLe32(0x07E0) + BmpLe32(0x001F) + six, 66)});
    }
    // Indexes: bottom 4 5 6 7, top 0 1 2 3.
    files.push_back({"8 bits, 8 colours", BmpFile(BmpInfo(4, 2, 8, 0, 8) + BmpPalette() + BmpBytes({4, 5, 6, 7, 0, 1, 2, 3}), 86)});
    files.push_back({"4 bits, 8 colours, rows padded to 4 bytes",
                     BmpFile(BmpInfo(4, 2, 4, 0, 8) + BmpPalette() + BmpBytes({0x45, 0x67, 0, 0, 0x01, 0x23, 0, 0}), 86)});
    // The core header: 16-bit sizes, 3-byte colours, 2^8 of them unless fewer fit
    // before the pixels... the core header has no count: all 256 are there.
    {
        QByteArray palette = BmpPalette(false) + QByteArray(3 * 248, '\0');
        const QByteArray core = BmpLe32(12) + BmpLe16(4) + BmpLe16(2) + BmpLe16(1) + BmpLe16(8);
        files.push_back({"8 bits, core header", BmpFile(core + palette + BmpBytes({4, 5, 6, 7, 0, 1, 2, 3}), 14 + 12 + 768)});
        files.push_back({"24 bits, core header",
                         BmpFile(BmpLe32(12) + BmpLe16(4) + BmpLe16(2) + BmpLe16(1) + BmpLe16(24) + bottomUp24, 26)});
    }
    {
        // The fifth header, 124 bytes: masks, colour space and profile fields unread.
        QByteArray v5 = BmpLe32(124) + BmpLe32(4) + BmpLe32(2) + BmpLe16(1) + BmpLe16(24) + BmpLe32(0) + QByteArray(20, '\0');
        v5 += QByteArray(124 - v5.size(), '\0');
        files.push_back({"24 bits, fifth header", BmpFile(v5 + bottomUp24, 138)});
    }
    // The pixels where the file header says, past a gap.
    files.push_back({"24 bits after a gap", BmpFile(BmpInfo(4, 2, 24) + QByteArray(6, '\x77') + bottomUp24, 60)});
    // RLE8: the bottom row as 4 indexes as they stand, end of row; the top row as runs
    // of one; end of picture.
    files.push_back({"RLE8", BmpFile(BmpInfo(4, 2, 8, 1, 8) + BmpPalette() +
                                      BmpBytes({0, 4, 4, 5, 6, 7, 0, 0, 1, 0, 1, 1, 1, 2, 1, 3, 0, 0, 0, 1}),
                                  86)});
    // RLE4: 4 indexes as they stand (two bytes), end of row; runs of 2 alternating
    // the two halves of their byte; end of picture.
    files.push_back(
        {"RLE4", BmpFile(BmpInfo(4, 2, 4, 2, 8) + BmpPalette() + BmpBytes({0, 4, 0x45, 0x67, 0, 0, 2, 0x01, 2, 0x23, 0, 1}), 86)});
    return files;
}

void ExpectTheBmpPicture(const Bitmap& b)
{
    ASSERT_FALSE(b.IsNull());
    ASSERT_EQ(b.Width(), 4);
    ASSERT_EQ(b.Height(), 2);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(b.GetPixel(x, 0), kBmpTop[x]) << "top " << x;
        EXPECT_EQ(b.GetPixel(x, 1), kBmpBottom[x]) << "bottom " << x;
    }
}

TEST(BitmapReader, EveryFormOfThePictureReadsAsThePicture)
{
    for (const GoodBmp& g : GoodBmpFiles()) {
        SCOPED_TRACE(g.what);
        BitmapFault fault = BitmapFault::NotBitmap;
        ExpectTheBmpPicture(ReadBitmapFile(g.file, 1 << 20, &fault));
        EXPECT_EQ(fault, BitmapFault::None);
    }
    // One bit: the first pixel in the top bit; rows padded to 4 bytes.
    const QByteArray mono = BmpFile(BmpInfo(9, 1, 1) + BmpBytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}) + BmpBytes({0xA5, 0x80, 0, 0}), 62);
    const Bitmap b = ReadBitmapFile(mono, 1 << 20);
    ASSERT_EQ(b.Width(), 9);
    const int lit[9] = {1, 0, 1, 0, 0, 1, 0, 1, 1};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(b.GetPixel(x, 0), lit[x] ? RGBColor(255, 255, 255) : RGBColor(0, 0, 0)) << x;
}

// What compressed data skips (a move, a row ended early, the picture ended at once) and
// an index past the colour table are black, the same at every read: no pixel is left as
// the memory held it.
TEST(BitmapReader, WhatIsNotWrittenIsBlack)
{
    const QByteArray twoColours = BmpInfo(4, 2, 8, 1, 2) + BmpBytes({0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0});
    struct Case {
        const char* what;
        QByteArray file;
        std::vector<QPoint> white; // the rest black
    };
    const Case cases[] = {
        {"ended at once", BmpFile(twoColours + BmpBytes({0, 1}), 62), {}},
        // Moved 2 right and 1 up, then one white pixel.
        {"a move", BmpFile(twoColours + BmpBytes({0, 2, 2, 1, 1, 1, 0, 1}), 62), {{2, 0}}},
        // One white pixel, the row ended, one white pixel, the picture ended.
        {"rows ended early", BmpFile(twoColours + BmpBytes({1, 1, 0, 0, 1, 1, 0, 1}), 62), {{0, 1}, {0, 0}}},
        {"an index past the colour table",
         BmpFile(BmpInfo(4, 2, 8, 0, 2) + BmpBytes({0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0}) + BmpBytes({1, 7, 200, 255, 1, 1, 1, 1}),
              62),
         {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int read = 0; read < 3; ++read) {
            BitmapFault fault = BitmapFault::NotBitmap;
            const Bitmap b = ReadBitmapFile(c.file, 1 << 20, &fault);
            ASSERT_EQ(fault, BitmapFault::None);
            ASSERT_FALSE(b.IsNull());
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x) {
                    const bool white = std::find(c.white.begin(), c.white.end(), QPoint(x, y)) != c.white.end();
                    EXPECT_EQ(b.GetPixel(x, y), white ? RGBColor(255, 255, 255) : RGBColor(0, 0, 0)) << x << "," << y;
                }
        }
    }
}

TEST(BitmapReader, DamageIsToldByItsCause)
{
    const QByteArray rows24 = BmpRow24(kBmpBottom) + BmpRow24(kBmpTop);
    const QByteArray good24 = BmpFile(BmpInfo(4, 2, 24) + rows24, 54);
    const QByteArray eight = BmpInfo(4, 2, 8, 1, 8) + BmpPalette();
    struct Case {
        const char* what;
        QByteArray file;
        BitmapFault fault;
    };
    const Case cases[] = {
        {"no \"BM\"", "XX" + good24.mid(2), BitmapFault::NotBitmap},
        {"a header of 41 bytes", good24.left(14) + BmpLe32(41) + good24.mid(18), BitmapFault::NotBitmap},
        {"two planes", BmpFile(BmpInfo(4, 2, 24, 0, 0, 2) + rows24, 54), BitmapFault::BadHeader},
        {"no width", BmpFile(BmpInfo(0, 2, 24) + rows24, 54), BitmapFault::BadHeader},
        {"no height", BmpFile(BmpInfo(4, 0, 24) + rows24, 54), BitmapFault::BadHeader},
        {"masks with a gap", BmpFile(BmpInfo(4, 2, 32, 3) + BmpLe32(0xF0F000) + BmpLe32(0xF00) + BmpLe32(0xF) + QByteArray(32, 0), 66),
         BitmapFault::BadHeader},
        {"7 bits", BmpFile(BmpInfo(4, 2, 7) + rows24, 54), BitmapFault::BadDepth},
        {"0 bits", BmpFile(BmpInfo(4, 2, 0) + rows24, 54), BitmapFault::BadDepth},
        {"16 bits in a core header", BmpFile(BmpLe32(12) + BmpLe16(4) + BmpLe16(2) + BmpLe16(1) + BmpLe16(16) + rows24, 26),
         BitmapFault::BadDepth},
        {"JPEG compression", BmpFile(BmpInfo(4, 2, 24, 4) + rows24, 54), BitmapFault::BadCompression},
        {"RLE8 at 24 bits", BmpFile(BmpInfo(4, 2, 24, 1) + rows24, 54), BitmapFault::BadCompression},
        {"RLE4 at 8 bits", BmpFile(BmpInfo(4, 2, 8, 2, 8) + BmpPalette() + BmpBytes({0, 1}), 86), BitmapFault::BadCompression},
        {"RLE8 top-down", BmpFile(BmpInfo(4, -2, 8, 1, 8) + BmpPalette() + BmpBytes({0, 1}), 86), BitmapFault::BadCompression},
        {"masks at 24 bits", BmpFile(BmpInfo(4, 2, 24, 3) + rows24, 54), BitmapFault::BadCompression},
        {"257 colours at 8 bits", BmpFile(BmpInfo(4, 2, 8, 0, 257) + BmpPalette() + QByteArray(249 * 4 + 8, 0), 54 + 257 * 4),
         BitmapFault::BadColours},
        {"2^32 - 1 colours at 8 bits", BmpFile(BmpInfo(4, 2, 8, 0, 0xFFFFFFFFll) + BmpPalette(), 86), BitmapFault::BadColours},
        {"a pixel byte short", good24.left(good24.size() - 1), BitmapFault::CutShort},
        {"a row claimed past 64 bits", BmpFile(BmpInfo(0x7FFFFFFF, 0x7FFFFFFF, 32) + rows24, 54), BitmapFault::TooLarge},
        {"rows claimed past the bytes", BmpFile(BmpInfo(4, 3, 24) + rows24, 54), BitmapFault::CutShort},
        {"the colour table cut", BmpFile(BmpInfo(4, 2, 8, 0, 8) + BmpPalette().left(20), 86), BitmapFault::CutShort},
        {"the header cut", good24.left(30), BitmapFault::CutShort},
        {"masks cut", BmpFile(BmpInfo(4, 2, 16, 3) + BmpLe32(0xF800), 66), BitmapFault::CutShort},
        {"pixels said to start past the end", BmpFile(BmpInfo(4, 2, 24) + rows24, 4096), BitmapFault::CutShort},
        // Plain zero rows said to be RLE8: ends of rows, past the last row.
        {"plain dark rows said to be RLE8", BmpFile(eight + QByteArray(8, '\0'), 86), BitmapFault::BadPixelData},
        {"a run past the row's end", BmpFile(eight + BmpBytes({5, 1, 0, 1}), 86), BitmapFault::BadPixelData},
        {"indexes past the row's end", BmpFile(eight + BmpBytes({0, 6, 1, 1, 1, 1, 1, 1, 0, 1}), 86),
         BitmapFault::BadPixelData},
        {"a move past the picture", BmpFile(eight + BmpBytes({0, 2, 0, 3, 0, 1}), 86), BitmapFault::BadPixelData},
        {"a run above the last row", BmpFile(eight + BmpBytes({0, 0, 0, 0, 1, 1, 0, 1}), 86), BitmapFault::BadPixelData},
        {"compressed data ending in the first row", BmpFile(eight + BmpBytes({4, 1, 0, 0}), 86), BitmapFault::CutShort},
        {"indexes cut", BmpFile(eight + BmpBytes({0, 4, 1, 1}), 86), BitmapFault::CutShort},
        {"a move cut", BmpFile(eight + BmpBytes({0, 2, 1}), 86), BitmapFault::CutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapFault fault = BitmapFault::None;
        EXPECT_TRUE(ReadBitmapFile(c.file, 1 << 20, &fault).IsNull());
        EXPECT_EQ(int(fault), int(c.fault));
    }
    // More pixels than allowed: refused before anything is allocated.
    BitmapFault fault = BitmapFault::None;
    EXPECT_TRUE(ReadBitmapFile(good24, 7, &fault).IsNull());
    EXPECT_EQ(fault, BitmapFault::TooLarge);
    ExpectTheBmpPicture(ReadBitmapFile(good24, 8, &fault));
}

} // namespace
} // namespace korva
