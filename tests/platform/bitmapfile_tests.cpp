// A page's bitmap file image, whole or handed out in parts as a save writes it: the
// same bytes either way, worked out by hand for a small picture.
#include <vector>

#include <gtest/gtest.h>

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

} // namespace
} // namespace korva
