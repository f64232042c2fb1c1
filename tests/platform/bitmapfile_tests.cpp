// A page's bitmap file image, whole or handed out in parts as a save writes it: the
// same bytes either way, worked out by hand for a small picture.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>

#include "platform/bitmap.h"
#include "platform/bitmapfile.h"

namespace korva {
namespace {

// 3 x 2: red, green, blue above; (1,2,3), (4,5,6), (7,8,9) below. Rows of 9 bytes
// padded to 12, bottom row first, each pixel blue, green, red.
const unsigned char kImage[] = {
    'B',  'M',  78,   0,    0,    0,    0,    0,    0,    0,    54, 0, 0, 0, // file header
    40,   0,    0,    0,    3,    0,    0,    0,    2,    0,    0,    0,    1,    0,    24,   0, //
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, //
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, // information header
    3,    2,    1,    6,    5,    4,    9,    8,    7,    0,    0,    0, // the bottom row
    0,    0,    0xFF, 0,    0xFF, 0,    0xFF, 0,    0,    0,    0,    0, // the top row
};

Bitmap Picture()
{
    Bitmap b(3, 2, 0);
    b.SetPixel(0, 0, RGBColor(255, 0, 0));
    b.SetPixel(1, 0, RGBColor(0, 255, 0));
    b.SetPixel(2, 0, RGBColor(0, 0, 255));
    b.SetPixel(0, 1, RGBColor(1, 2, 3));
    b.SetPixel(1, 1, RGBColor(4, 5, 6));
    b.SetPixel(2, 1, RGBColor(7, 8, 9));
    return b;
}

TEST(BitmapFile, AnImageHandedOutInPartsIsTheWholeImage)
{
    const QByteArray expected(reinterpret_cast<const char*>(kImage), sizeof kImage);
    const Bitmap picture = Picture();
    EXPECT_EQ(BitmapFileImage(picture), expected);
    EXPECT_EQ(BitmapFileImageBytes(picture), qint64(sizeof kImage));

    struct Case {
        qint64 partBytes;
        std::vector<qint64> parts; // the sizes handed out, in order
    };
    const Case cases[] = {
        {1, {54 + 12, 12}},  // a row a part at least, the headers with the first
        {12, {54 + 12, 12}}, // exactly a row
        {24, {54 + 24}},     // two rows
        {1 << 20, {78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partBytes);
        QByteArray got;
        std::vector<qint64> sizes;
        ASSERT_TRUE(PutBitmapFileImage(picture, c.partBytes, [&](const char* d, qint64 n) {
            got.append(d, n);
            sizes.push_back(n);
        }));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(sizes, c.parts);
    }

    // No bitmap: the headers of a 0 x 0 image, as the whole form gives.
    QByteArray none;
    ASSERT_TRUE(PutBitmapFileImage(Bitmap(), 1 << 20, [&](const char* d, qint64 n) { none.append(d, n); }));
    EXPECT_EQ(none, BitmapFileImage(Bitmap()));
    EXPECT_EQ(none.size(), 54);
}

// A bitmap of `width` x `height` at `bits` a pixel, by hand: file header, information
// header (its compression, and the size of its pixel bytes), a colour table of
// `colours` entries, then `pixels`.
QByteArray HandMadeBitmap(int width, int height, int bits, int compression, const QByteArray& pixels, int colours = 0)
{
    const auto le = [](std::uint32_t v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    const int offset = 14 + 40 + 4 * colours;
    return QByteArray("BM") + le(std::uint32_t(offset + pixels.size()), 4) + le(0, 4) + le(std::uint32_t(offset), 4) +
           le(40, 4) + le(std::uint32_t(width), 4) + le(std::uint32_t(height), 4) + le(1, 2) + le(std::uint32_t(bits), 2) +
           le(std::uint32_t(compression), 4) + le(std::uint32_t(pixels.size()), 4) + le(0, 4) + le(0, 4) +
           le(std::uint32_t(colours), 4) + le(0, 4) + QByteArray(4 * colours, '\x11') + pixels;
}

// A bitmap file that holds fewer bytes than its header says its pixels take is cut
// short, plain rows or run-length data; one that holds them all (or more) is not, nor
// is what is no bitmap file.
TEST(BitmapFile, ABitmapCutShortIsToldFromAWholeOne)
{
    const QByteArray whole(reinterpret_cast<const char*>(kImage), sizeof kImage);
    QByteArray topDown = whole;
    topDown[22] = char(0xFE); // height -2
    topDown[23] = topDown[24] = topDown[25] = char(0xFF);
    QByteArray huge = whole.left(54);
    huge.replace(18, 8, QByteArray("\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F", 8)); // 2^31 - 1 square
    // 8 bits a pixel, 4 x 3 in run-length codes: a run of four 1s, end of line; four
    // pixels as they are (2, 3, 4, 5), end of line; a run of four 6s; end of bitmap.
    const QByteArray rle8("\x04\x01\x00\x00" "\x00\x04\x02\x03\x04\x05\x00\x00" "\x04\x06" "\x00\x01", 16);
    // The same in RLE4: runs of nibbles, the absolute run of four padded to a word.
    const QByteArray rle4("\x04\x11\x00\x00" "\x00\x04\x23\x45\x00\x00" "\x04\x66" "\x00\x01", 14);
    // Three lines ended, then the data stops: no end code, and every row is there.
    const QByteArray rle8Rows("\x04\x01\x00\x00" "\x04\x02\x00\x00" "\x04\x03\x00\x00", 12);
    // A core header (OS/2): 12 bytes, 16-bit width and height; 2 x 2 at 24 bits.
    const QByteArray core = QByteArray("BM\x2A\x00\x00\x00\x00\x00\x00\x00\x1A\x00\x00\x00" "\x0C\x00\x00\x00\x02\x00\x02\x00\x01\x00\x18\x00", 26) +
                            QByteArray(16, '\x7F');
    const struct {
        const char* what;
        QByteArray bytes;
        bool cut;
    } cases[] = {
        {"whole", whole, false},
        {"with bytes after its rows", whole + "tail", false},
        {"a byte short", whole.chopped(1), true},
        {"its bottom row only", whole.left(54 + 12), true},
        {"headers only", whole.left(54), true},
        {"top-down, a byte short", topDown.chopped(1), true},
        {"rows a header claims past 64 bits", huge, true},
        {"run-length, whole", HandMadeBitmap(4, 3, 8, 1, rle8, 7), false},
        {"run-length, stopped after its first line", HandMadeBitmap(4, 3, 8, 1, rle8.left(4), 7), true},
        {"run-length, stopped inside an absolute run", HandMadeBitmap(4, 3, 8, 1, rle8.left(9), 7), true},
        {"run-length, every line but no end code", HandMadeBitmap(4, 3, 8, 1, rle8Rows, 4), false},
        {"run-length, two of three lines", HandMadeBitmap(4, 3, 8, 1, rle8Rows.left(8), 4), true},
        {"four-bit run-length, whole", HandMadeBitmap(4, 3, 4, 2, rle4, 7), false},
        {"four-bit run-length, stopped in its second line", HandMadeBitmap(4, 3, 4, 2, rle4.left(7), 7), true},
        {"core header, whole", core, false},
        {"core header, a byte short", core.chopped(1), true},
        {"no bitmap", QByteArray("GIF89a and so on, long enough for a header of a bitmap file"), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(BitmapCutShort(buffer), c.cut);
        // Where it was, for the decoder that reads it next.
        EXPECT_EQ(buffer.pos(), 0);
    }
}

} // namespace
} // namespace korva
