/*
 * Tests the picture decoder and the picture item. Bmp writes Windows bitmap files by hand, so each
 * depth, orientation and header field is known. The decoder is checked on these files, on JPEG and
 * GIF fixtures, on inputs it must refuse with a bad-data fault, and under failed allocations,
 * where it must report a memory fault instead. The item tests attach a CPhotopicCrol to an
 * ItemView, load or set its bytes and rebuild its pages. They then check the page bitmap, the
 * dialogs shown, the compiled data and the exact bytes of its stored record.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/picture/photopiccrol.h"
#include "platform/bitmapfile.h"
#include "platform/ownedfaults.h"
#include "platform/pictureloader.h"
#include "picturetestkit.h"

using namespace korva;
using namespace korva::picturekit;

namespace {

QByteArray Fixture(const char* name)
{
    // KORVA_TEST_DATA is a string literal pasted in front of the folder name. A missing fixture
    // reads as empty, which the tests then see as a failed decode or a wrong size.
    QFile f(QStringLiteral(KORVA_TEST_DATA "/picture/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Le16(int v)
{
    // Low byte first; for example, 300 gives the bytes 2C 01.
    return Bytes({v & 0xFF, (v >> 8) & 0xFF});
}

// A Windows bitmap file written by hand: rows top to bottom here, stored bottom-up
// (or top-down, under a negative height). Paletted pictures hold palette indexes,
// 24-bit ones colour values 0xRRGGBB.
QByteArray Bmp(int bits, int w, const std::vector<std::uint32_t>& palette, const std::vector<std::vector<int>>& rows,
               bool topDown = false)
{
    const int h = int(rows.size());
    // Rows are padded to a multiple of four bytes. At width 5: 1 bit needs 5 bits and takes 4
    // bytes, 4 bits needs 20 bits in 4 bytes, 8 bits needs 5 bytes in 8, and 24 bits needs 15
    // bytes in 16.
    const int stride = (bits * w + 31) / 32 * 4;
    QByteArray pixels;
    for (int k = 0; k < h; ++k) {
        // k is the order in the file and y the row in rows, so bottom-up storage writes the last
        // row first.
        const int y = topDown ? k : h - 1 - k;
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const int v = rows[std::size_t(y)][std::size_t(x)];
            if (bits == 24) {
                // Stored as blue, green, red, so 0xFF0000 becomes the bytes 00 00 FF.
                row[3 * x] = char(v & 0xFF);
                row[3 * x + 1] = char((v >> 8) & 0xFF);
                row[3 * x + 2] = char((v >> 16) & 0xFF);
            } else {
                const int bit = x * bits;
                // For example, at 4 bits x 0 shifts by 4 and x 1 by 0, so two pixels share a byte
                // with the first in the high half; at 1 bit, x 0 shifts by 7. Each value must fit
                // in its bits, or it would overlap its neighbours.
                const int shift = 8 - bits - bit % 8; // first pixel in the top bits
                row[bit / 8] = char(row[bit / 8] | (v << shift));
            }
        }
        pixels += row;
    }
    QByteArray colours;
    for (std::uint32_t c : palette)
        colours += Bytes({int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), 0});
    // 54 is the 14-byte file header plus the 40-byte information header. The palette follows them,
    // then the pixels.
    const int offset = 54 + int(colours.size());
    // The file header holds the signature, total size, a reserved field and the pixel offset. The
    // information header then holds size 40, width, height (negative for top-down), one plane,
    // depth, no compression, the pixel byte count, two zero resolutions, the palette entries used
    // and zero important colours.
    return QByteArray("BM") + Le32(offset + int(pixels.size())) + Le32(0) + Le32(offset) + Le32(40) + Le32(w) +
           Le32(topDown ? -h : h) + Le16(1) + Le16(bits) + Le32(0) + Le32(int(pixels.size())) + Le32(0) + Le32(0) +
           Le32(int(palette.size())) + Le32(0) + colours + pixels;
}

ColorRef FromRgb(std::uint32_t rgb)
{
    // Splits 0xRRGGBB into red, green and blue; for example, 0xFFFF00 gives red 255, green 255,
    // blue 0.
    return RGBColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

const std::vector<std::uint32_t> kColours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFF00};
// Every index is 0 to 5, so it stays within the six colours and fits in 4 bits.
const std::vector<std::vector<int>> kIndexes = {{1, 2, 3, 4, 0}, {0, 5, 1, 0, 3}};

struct BmpCase {
    int bits;
    std::vector<std::uint32_t> palette;
    std::vector<std::vector<int>> rows;
};

TEST(PictureLoader, BitmapsOfEveryDepth)
{
    // Only 0 and 1, since a 1-bit picture has two palette entries.
    const std::vector<std::vector<int>> ones = {{1, 0, 1, 1, 0}, {0, 0, 0, 1, 1}};
    std::vector<std::vector<int>> rgb = kIndexes;
    // The 24-bit case holds the colours themselves, looked up through the same indexes.
    for (auto& row : rgb)
        for (int& v : row)
            v = int(kColours[std::size_t(v)]);
    const BmpCase cases[] = {
        {1, {0x000000, 0xFF0000}, ones},
        {4, kColours, kIndexes},
        {8, kColours, kIndexes},
        {24, {}, rgb},
    };
    // Stored bottom-up as usual, and top-down (a negative height): the same picture.
    for (const bool topDown : {false, true})
        for (const BmpCase& c : cases) {
            // Starts at BadData, so the check below proves the decoder writes None on success.
            DecodeFault fault = DecodeFault::BadData;
            // Width 5 makes every depth pad its rows, as traced at the stride.
            const Bitmap b = DecodePicture(Bmp(c.bits, 5, c.palette, c.rows, topDown), MaxPicturePixels, &fault);
            ASSERT_FALSE(b.IsNull()) << c.bits << " top-down " << topDown;
            EXPECT_EQ(fault, DecodeFault::None);
            ASSERT_EQ(QSize(b.Width(), b.Height()), QSize(5, 2)) << c.bits;
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 5; ++x) {
                    const int v = c.rows[std::size_t(y)][std::size_t(x)];
                    // Paletted pictures are checked through their palette, and 24-bit ones against
                    // the stored value.
                    const std::uint32_t expected = c.bits == 24 ? std::uint32_t(v) : c.palette[std::size_t(v)];
                    EXPECT_EQ(b.GetPixel(x, y), FromRgb(expected))
                        << c.bits << " top-down " << topDown << ": " << x << "," << y;
                }
            }
        }
}

TEST(PictureLoader, JpegAndTheFirstGifFrame)
{
    for (const char* name : {"baseline.jpg", "progressive.jpg", "twoframes.gif"}) {
        // No fault pointer is given here; only the size and colours are checked.
        const Bitmap b = DecodePicture(Fixture(name));
        ASSERT_EQ(QSize(b.Width(), b.Height()), QSize(16, 8)) << name;
        // Left half red, right half blue (JPEG within its loss); the second GIF
        // frame, all green, is not shown.
        for (int y = 0; y < 8; ++y) {
            // Column 2 lies in the left half and column 13 in the right half of the 16 columns.
            // The bounds of 200 and 60 leave room for JPEG loss.
            EXPECT_GT(RedOf(b.GetPixel(2, y)), 200) << name;
            EXPECT_LT(BlueOf(b.GetPixel(2, y)), 60) << name;
            EXPECT_GT(BlueOf(b.GetPixel(13, y)), 200) << name;
            EXPECT_LT(RedOf(b.GetPixel(13, y)), 60) << name;
            EXPECT_LT(GreenOf(b.GetPixel(13, y)), 60) << name;
        }
    }
}

// The JPEG with its frame header claiming width x height.
QByteArray JpegClaiming(int width, int height)
{
    QByteArray jpeg = Fixture("baseline.jpg");
    // 0xFF 0xC0 marks a baseline frame header. A two-byte length and one precision byte follow it,
    // so the height and width start 5 bytes on, each big-endian.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg.replace(sof + 5, 4, Bytes({height >> 8, height & 0xFF, width >> 8, width & 0xFF}));
    return jpeg;
}

QByteArray Png()
{
    // A 4 x 4 red picture encoded by Qt as PNG, a format the decoder is expected to refuse.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(PictureLoader, RefusesWhatItCannotOrMayNotDecode)
{
    QByteArray huge = Bmp(24, 1, {}, {{0}});
    // Offset 18 is just past the 14-byte file header and the 4-byte header size. Width and height
    // each become 60000, claiming 3.6 billion pixels over one pixel's data.
    huge.replace(18, 8, Le32(60000) + Le32(60000));
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"jpeg_cut_in_its_headers", Fixture("baseline.jpg").left(100)},
        {"jpeg_of_garbage", QByteArray("\xFF\xD8\xFF\xDB", 4) + QByteArray(200, '\x13')},
        {"jpeg_claiming_60000_square", JpegClaiming(60000, 60000)},
        {"bitmap_claiming_60000_square", huge},
        {"gif_cut_short", Fixture("twoframes.gif").left(12)},
        {"png_is_no_picture_here", Png()},
        {"text", QByteArray("hello, world")},
    };
    for (const auto& [name, bytes] : cases) {
        // Starts at None, so BadData must be written by the decoder.
        DecodeFault fault = DecodeFault::None;
        EXPECT_TRUE(DecodePicture(bytes, MaxPicturePixels, &fault).IsNull()) << name;
        // Bytes it cannot read are never taken for memory that could not be had.
        EXPECT_EQ(fault, DecodeFault::BadData) << name;
    }
}

// A picture whose pixels find no memory is told from bad bytes: each allocation of
// the decode of a large bitmap (stored bottom-up, and top-down) fails in turn, and
// every failure says memory, never damage; the same bytes decode once memory is back.
TEST(PictureLoader, APictureWithoutMemoryForItsPixelsIsNotCalledDamaged)
{
    // 300 x 300, red above green: 360,000 bytes of pixels, memory of its own.
    std::vector<std::vector<int>> rows(300, std::vector<int>(300, 0x00FF00));
    // Rows run top to bottom, so rows 0 to 149 are red.
    for (int y = 0; y < 150; ++y)
        rows[std::size_t(y)].assign(300, 0xFF0000);
    const struct {
        const char* what;
        std::int64_t fail; // allocations made to fail after the first `succeed`
    } modes[] = {{"one allocation fails", 1}, {"every allocation from there fails", -1}};
    for (const bool topDown : {false, true}) {
        const QByteArray bytes = Bmp(24, 300, {}, rows, topDown);
        for (const auto& mode : modes) {
            // Each pass lets one more allocation through before failures start. A pass in which
            // nothing failed means the decode got past all its allocations, and it ends the loop.
            for (std::int64_t succeed = 0;; ++succeed) {
                SCOPED_TRACE(testing::Message() << mode.what << " after " << succeed << ", top-down " << topDown);
                FailOwnedAllocationsAfter(succeed, mode.fail);
                DecodeFault fault = DecodeFault::None;
                const Bitmap b = DecodePicture(bytes, MaxPicturePixels, &fault);
                // Read before faults are stopped, and faults are stopped before any check, so only
                // the decode sees them.
                const bool failed = OwnedAllocationsFailed() > 0;
                StopOwnedAllocationFaults();
                // A null result must come from a failed allocation and report NoMemory.
                if (b.IsNull()) {
                    EXPECT_TRUE(failed);
                    EXPECT_EQ(fault, DecodeFault::NoMemory);
                } else {
                    EXPECT_EQ(fault, DecodeFault::None);
                    EXPECT_EQ(b.GetPixel(150, 10), RGBColor(255, 0, 0));
                    EXPECT_EQ(b.GetPixel(150, 290), RGBColor(0, 255, 0));
                }
                if (!failed)
                    break;
                // Caps the loop at 20 passes.
                ASSERT_LT(succeed, 20) << "the decode never ends without a failed allocation";
            }
        }
    }
}

TEST(PictureItem, Defaults)
{
    CPhotopicCrol picture;
    const PINGDATA page = picture.PageRecord();
    EXPECT_EQ(std::tuple(page.Width, page.Height, page.EntryOn, page.EntryEffect, page.EntrySpeed, page.StayTime,
                         page.ExitOn, page.ExitEffect, page.ExitSpeed),
              std::tuple(0, 0, std::uint8_t(1), 9, 0, 2000, std::uint8_t(0), 14, 0));
    EXPECT_EQ(page.ViewWindow, nullptr);
    EXPECT_EQ(page.PageBitmap, nullptr);
    // One page exists even with no picture.
    EXPECT_EQ(picture.PageCount(), 1);
    EXPECT_EQ(picture.FileSize, 0);
}

QString WritePictureFile(QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    // Open and write are not checked, so a failed write shows up later as a failed load.
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// 300 x 100: left half red, right half green.
QByteArray HalfAndHalf()
{
    // Every row starts green, then its first 150 columns are set to red.
    std::vector<std::vector<int>> rows(100, std::vector<int>(300, 0x00FF00));
    for (auto& row : rows)
        std::fill(row.begin(), row.begin() + 150, 0xFF0000);
    // Stored bottom-up.
    return Bmp(24, 300, {}, rows);
}

TEST(PictureItem, APictureIsSqueezedOverTheWholePage)
{
    QTemporaryDir dir;
    ItemView screen;
    CPhotopicCrol picture;
    screen.Attach(picture, 64, 32);
    picture.FilePath = WritePictureFile(dir, "wide.bmp", HalfAndHalf());
    ASSERT_TRUE(picture.LoadPictureFile());
    // FileSize is the byte count of the file on disk.
    EXPECT_EQ(picture.FileSize, HalfAndHalf().size());
    picture.RebuildPages();
    const PINGDATA page = picture.PageRecord();
    EXPECT_EQ(QSize(page.Width, page.Height), QSize(64, 32));
    EXPECT_EQ(page.ViewWindow, &screen.view);
    // Width 300 goes to 64 and height 100 to 32, so the aspect ratio is not kept. The red half
    // becomes columns 0 to 31 at full height, and the green half columns 32 to 63.
    EXPECT_EQ(Picture(*page.PageBitmap, LedRed), Blocks(64, 32, {{0, 0, 32, 32}}));
    EXPECT_EQ(Picture(*page.PageBitmap, LedGreen), Blocks(64, 32, {{32, 0, 32, 32}}));
    EXPECT_TRUE(screen.dialogs.shown.empty());
}

TEST(PictureItem, EffectsStayThroughEveryResize)
{
    QTemporaryDir dir;
    ItemView screen;
    CPhotopicCrol picture;
    screen.Attach(picture, 64, 32);
    picture.FilePath = WritePictureFile(dir, "wide.bmp", HalfAndHalf());
    ASSERT_TRUE(picture.LoadPictureFile());
    picture.RebuildPages();
    EXPECT_EQ(picture.PageRecord().EntryEffect, 9);
    EXPECT_EQ(picture.PageRecord().ExitEffect, 14);
    PINGDATA changed = picture.PageRecord();
    // The entry effect and stay time are changed through the page record before the resize.
    changed.EntryEffect = 5;
    changed.StayTime = 3000;
    picture.SetPage(changed);
    picture.Width = 40;
    // The width follows the new size, while the changed effect and stay time and the untouched
    // exit effect are kept.
    picture.RebuildPages();
    EXPECT_EQ(picture.PageRecord().Width, 40);
    EXPECT_EQ(picture.PageRecord().EntryEffect, 5);
    EXPECT_EQ(picture.PageRecord().StayTime, 3000);
    EXPECT_EQ(picture.PageRecord().ExitEffect, 14);
}

TEST(PictureItem, AMissingFileIsReportedAndTheBytesKept)
{
    QTemporaryDir dir;
    ItemView screen;
    CPhotopicCrol picture;
    screen.Attach(picture, 64, 32);
    picture.FileBytes = "kept";
    picture.FileSize = 4;
    picture.FilePath = dir.filePath(QStringLiteral("gone.jpg"));
    // With the file missing, loading returns false, shows one dialog and does not clear the bytes
    // already held.
    EXPECT_FALSE(picture.LoadPictureFile());
    EXPECT_EQ(picture.FileBytes, QByteArray("kept"));
    EXPECT_EQ(screen.dialogs.shown.size(), 1u);

    // An empty path is not an error: loading returns true and leaves the bytes as they were.
    picture.FilePath.clear();
    EXPECT_TRUE(picture.LoadPictureFile()); // nothing happens
    EXPECT_EQ(picture.FileBytes, QByteArray("kept"));
}

TEST(PictureItem, UndecodableBytesLeaveABlackPageAndSaySo)
{
    // Three inputs: a header claiming 60000 square, a JPEG cut at 100 bytes, and a single byte.
    for (const QByteArray& bytes : {JpegClaiming(60000, 60000), Fixture("baseline.jpg").left(100), QByteArray("x")}) {
        ItemView screen;
        CPhotopicCrol picture;
        screen.Attach(picture, 32, 8);
        picture.FileBytes = bytes;
        // The bytes are set directly, without a file.
        picture.FileSize = int(bytes.size());
        picture.RebuildPages();
        ASSERT_EQ(screen.dialogs.shown.size(), 1u);
        EXPECT_EQ(screen.dialogs.shown[0].text, UiTexts().Text(258));
        const PINGDATA page = picture.PageRecord();
        // A page bitmap still exists, black over the whole 32 x 8.
        ASSERT_TRUE(page.PageBitmap);
        EXPECT_EQ(Picture(*page.PageBitmap, 0), Blocks(32, 8, {{0, 0, 32, 8}}));
        // It stays in the area and compiles that page.
        ASSERT_TRUE(picture.Compile());
        // 32 x 8 pixels at 8 per byte give 32 bytes, all zero.
        EXPECT_EQ(picture.Data, std::vector<std::uint8_t>(32 * 8 / 8, 0));
    }
}

TEST(PictureItem, RecordBytesByHand)
{
    // A 2 x 2 page: L = 16 + 54 = 70.
    CPhotopicCrol picture;
    // These fields are set before the page record, so they appear in the serialized bytes.
    picture.Key = QStringLiteral("Caption,2");
    picture.Width = 2;
    picture.Height = 2;
    picture.FilePath = QStringLiteral("/pictures/a.jpg");
    picture.ItemName = QStringLiteral("P");
    picture.FileSize = 1234;
    picture.PageSelection = QStringLiteral("0|");
    PINGDATA page = picture.PageRecord();
    page.Width = 2;
    page.Height = 2;
    page.PageBitmap = std::make_shared<Bitmap>(2, 2);
    // Four distinct colours, so both the byte order and the row order show in the stored image.
    page.PageBitmap->SetPixel(0, 0, RGBColor(1, 2, 3));
    page.PageBitmap->SetPixel(1, 0, RGBColor(4, 5, 6));
    page.PageBitmap->SetPixel(0, 1, RGBColor(7, 8, 9));
    page.PageBitmap->SetPixel(1, 1, RGBColor(10, 11, 12));
    picture.SetPage(page);

    // A copy sliced to the base class, whose own serialization forms the front of the record.
    CControlWindow base = picture;
    // Each 24-bit row of two pixels is 6 bytes padded to 8, so 16 bytes of pixels follow the
    // 54-byte header. The bottom row (7,8,9 and 10,11,12) comes first, each pixel as blue, green,
    // red.
    const QByteArray image = QByteArray("BM") + Le32(70) + Le32(0) + Le32(54)          // file header
                             + Le32(40) + Le32(2) + Le32(2) + Le16(1) + Le16(24)       // information header
                             + QByteArray(24, '\0')                                    // six zeros
                             + Bytes({9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}) // bottom-up BGR
                             + QByteArray(14, '\0');
    // After the base come the file path, item name, file size, page selection and the page fields,
    // then the image's length of 70 and its bytes.
    const QByteArray expected = Store([&](Archive& ar) { base.Serialize(ar); }) + Str("/pictures/a.jpg") +
                                Str("P") + Le32(1234) + Str("0|")                               //
                                + Le32(2) + Le32(2) + Le32(9) + Le32(0) + Le32(2000) + Bytes({1, 0}) + Le32(14) +
                                Le32(0)                                                         // page
                                + Le32(70) + image;
    const QByteArray bytes = Store([&](Archive& ar) { picture.Serialize(ar); });
    // Compared as hex, so a mismatch shows the differing bytes.
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    // Loading keeps the stored image as the picture's bytes: FileSize = L + 14.
    ItemView screen;
    CPhotopicCrol loaded;
    // The view window is set before loading, and the loaded page is expected to take it.
    loaded.ViewWindow = &screen.view;
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.FileSize, 84);
    // The stored image, trailing zeros included, becomes FileBytes, and the original path is kept
    // as text.
    EXPECT_EQ(loaded.FileBytes, image);
    EXPECT_EQ(loaded.FilePath, QStringLiteral("/pictures/a.jpg"));
    const PINGDATA back = loaded.PageRecord();
    EXPECT_EQ(std::tuple(back.Width, back.Height, back.EntryEffect, back.StayTime, back.ExitEffect),
              std::tuple(2, 2, 9, 2000, 14));
    EXPECT_EQ(back.ViewWindow, &screen.view);
    EXPECT_EQ(back.PageBitmap->Image(), page.PageBitmap->Image());
}

TEST(PictureItem, AReloadedPictureRendersFromItsStoredImage)
{
    QTemporaryDir dir;
    ItemView screen;
    CPhotopicCrol picture;
    screen.Attach(picture, 64, 32);
    picture.FilePath = WritePictureFile(dir, "wide.bmp", HalfAndHalf());
    ASSERT_TRUE(picture.LoadPictureFile());
    picture.RebuildPages();
    const QByteArray bytes = Store([&](Archive& ar) { picture.Serialize(ar); });
    // The source file is removed, so the reload can draw only on the image inside the record.
    QFile::remove(picture.FilePath);

    CPhotopicCrol loaded;
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    // Attached at twice the size, 128 x 64.
    screen.Attach(loaded, 128, 64);
    loaded.RebuildPages();
    const Bitmap& small = *picture.PageRecord().PageBitmap;
    const Bitmap& large = *loaded.PageRecord().PageBitmap;
    ASSERT_EQ(QSize(large.Width(), large.Height()), QSize(128, 64));
    // Every large pixel equals the small one at half its coordinates, so the stored 64 x 32 page
    // is doubled with no blending.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(large.GetPixel(x, y), small.GetPixel(x / 2, y / 2)) << x << "," << y;
    EXPECT_TRUE(screen.dialogs.shown.empty());
}

TEST(PictureItem, AStoredImageThatCannotBeDecodedLoadsAsABlankPage)
{
    CPhotopicCrol picture;
    PINGDATA page = picture.PageRecord();
    page.Width = 3;
    page.Height = 2;
    // A red 3 x 2 page.
    page.PageBitmap = std::make_shared<Bitmap>(3, 2, LedRed);
    picture.SetPage(page);
    QByteArray bytes = Store([&](Archive& ar) { picture.Serialize(ar); });
    // The first BM in the record, taken here as the stored image's signature, becomes XX.
    bytes.replace(bytes.indexOf("BM"), 2, "XX");
    CPhotopicCrol loaded;
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    // The loaded page is black over the whole 3 x 2, not red.
    EXPECT_EQ(Picture(*loaded.PageRecord().PageBitmap, 0), Blocks(3, 2, {{0, 0, 3, 2}}));
}

} // namespace
