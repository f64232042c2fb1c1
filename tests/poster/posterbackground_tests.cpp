// Background pictures: bitmaps, JPEG files through libjpeg and GIF files through the
// codec, made at the poster size and reduced to the LED colours.

#include <gtest/gtest.h>

#include "support/nonregularfiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include "poster/backgroundpicture.h"
#include "texts/readfailure.h"
#include "poster/gif/gifpicture.h"
#include "poster/jpegdecoder.h"

namespace korva {
namespace {

const QRgb K = qRgb(0, 0, 0), R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), Y = qRgb(255, 255, 0);

QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
    return img;
}

QByteArray Jpeg(const QImage& img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(img));
    return bytes;
}

bool OnlyLedColours(const Bitmap& b)
{
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const QRgb c = b.Image().pixel(x, y);
            if (c != K && c != R && c != G && c != Y)
                return false;
        }
    return true;
}

TEST(JpegDecoder, DecodesWhatQtWrites)
{
    const QImage source = Gradient(300, 200);
    QString error;
    const QImage decoded = DecodeJpeg(Jpeg(source), 1 << 20, &error);
    ASSERT_FALSE(decoded.isNull()) << error.toStdString();
    EXPECT_EQ(decoded.size(), QSize(300, 200));
    // Lossy, but close everywhere.
    for (int y = 5; y < 200; y += 37)
        for (int x = 5; x < 300; x += 41) {
            const QRgb a = source.pixel(x, y), b = decoded.pixel(x, y);
            EXPECT_NEAR(qRed(a), qRed(b), 12);
            EXPECT_NEAR(qGreen(a), qGreen(b), 12);
        }
}

TEST(JpegDecoder, BadFilesComeBackAsErrors)
{
    QByteArray jpeg = Jpeg(Gradient(64, 48));
    QByteArray huge = jpeg;
    // The frame header (SOF0) with a size of 65535 by 65535.
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = char(0xFF);
    struct Case {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a JPEG", QByteArray("GIF89a not a jpeg at all")},
        {"header only", jpeg.left(20)},
        {"past the pixel limit", huge},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_TRUE(DecodeJpeg(c.data, 1 << 24, &error).isNull()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // A file cut short keeps what was decoded, and says what was made up.
    QString error;
    QString damage;
    EXPECT_FALSE(DecodeJpeg(jpeg.left(jpeg.size() * 2 / 3), 1 << 24, &error, nullptr, &damage).isNull());
    EXPECT_FALSE(damage.isEmpty());
    EXPECT_FALSE(DecodeJpeg(jpeg, 1 << 24, &error, nullptr, &damage).isNull());
    EXPECT_TRUE(damage.isEmpty()) << damage.toStdString();
}

class Backgrounds : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(Backgrounds, PicturesAreStretchedOverThePosterAndReduced)
{
    QImage bmp = Gradient(300, 200);
    const QString bmpPath = dir_.filePath("picture.BMP");
    ASSERT_TRUE(bmp.save(bmpPath, "bmp"));
    const QString jpgPath = Write("picture.jpeg", Jpeg(bmp));
    for (const QString& path : {bmpPath, jpgPath}) {
        QString error;
        const auto frames = BackgroundPicture::Load(path, 96, 128, &error);
        ASSERT_TRUE(frames) << error.toStdString();
        ASSERT_EQ(frames->size(), 1u);
        const Bitmap& f = frames->front();
        EXPECT_EQ(f.Width(), 96);
        EXPECT_EQ(f.Height(), 128);
        EXPECT_TRUE(OnlyLedColours(f));
        // Dark top-left, red to the right, green at the bottom.
        EXPECT_EQ(f.Image().pixel(2, 2), K);
        EXPECT_EQ(f.Image().pixel(93, 2), R);
        EXPECT_EQ(f.Image().pixel(2, 125), G);
        EXPECT_EQ(f.Image().pixel(93, 125), Y);
    }
}

TEST_F(Backgrounds, FilesThatCannotBeReadAreRefused)
{
    const QString bad[] = {Write("broken.jpg", "not a jpeg"), Write("broken.bmp", "BM broken"),
                           Write("broken.gif", "GIF89a"), dir_.filePath("missing.gif")};
    for (const QString& path : bad) {
        QString error;
        EXPECT_FALSE(BackgroundPicture::Load(path, 96, 128, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
}

// A pipe, a socket, a folder or a device chosen as a background is refused at once,
// named (a pipe held the window for good, in the decoder's look at the picture's
// size or in its open): the background stays.
TEST_F(Backgrounds, AFileThatIsNoRegularFileIsRefusedAtOnce)
{
    for (const char* name : {"b.bmp", "b.jpg", "b.gif"}) {
        const test::SpecialFiles special(QString::fromLatin1(name));
        for (const auto& entry : special.Entries()) {
            SCOPED_TRACE(testing::Message() << name << ", " << entry.what);
            QString error;
            EXPECT_FALSE(BackgroundPicture::Load(entry.path, 96, 128, &error));
            EXPECT_EQ(error, OpenFailedText(entry.path));
        }
        EXPECT_EQ(special.Released(), 0);
    }
}

// A bitmap cut short read with its missing rows black, and a JPEG whose scan is cut or
// damaged with grey or stripes in its place, both with no word: each is refused as
// damaged, naming it, and the background stays.
TEST_F(Backgrounds, ABitmapCutShortAndAJpegWithADamagedScanAreRefused)
{
    QByteArray bmp;
    {
        QBuffer out(&bmp);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Gradient(64, 48).save(&out, "BMP"));
    }
    const QByteArray jpeg = Jpeg(Gradient(64, 48));
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    ASSERT_GT(scan, 0);
    QByteArray marked = jpeg;
    // An end-of-image marker in the middle of the scan's data.
    const qsizetype middle = (scan + jpeg.size()) / 2;
    marked[middle] = char(0xFF);
    marked[middle + 1] = char(0xD9);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.bmp", bmp.left(bmp.size() * 54 / 100)},
        {"cut.jpg", jpeg.left(jpeg.size() * 2 / 3)},
        {"marked.jpg", marked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QString::fromLatin1(c.name), c.bytes);
        QString error;
        EXPECT_FALSE(BackgroundPicture::Load(path, 96, 128, &error));
        EXPECT_EQ(error, QString::fromUtf16(u"无法载入") + path + QString::fromUtf16(u"：图片数据无效或已损坏"));
    }
}

TEST_F(Backgrounds, SmallGifFramesAreTiled)
{
    QImage small(48, 64, QImage::Format_RGB32);
    small.fill(K);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x)
            small.setPixel(x, y, R);
    TGifPicture gif;
    gif.Add(small);
    const QString path = Write("tile.gif", gif.SaveToData());
    QString error;
    const auto frames = BackgroundPicture::Load(path, 96, 128, &error);
    ASSERT_TRUE(frames) << error.toStdString();
    ASSERT_EQ(frames->size(), 1u);
    for (int y = 0; y < 128; y += 7)
        for (int x = 0; x < 96; x += 5)
            EXPECT_EQ(frames->front().Image().pixel(x, y), (x % 48 < 24 && y % 64 < 32) ? R : K) << x << "," << y;
}

TEST_F(Backgrounds, TransparentGifFramesShowTheFramesBefore)
{
    QImage first(96, 128, QImage::Format_RGB32);
    first.fill(R);
    QImage second(96, 128, QImage::Format_ARGB32);
    second.fill(Qt::transparent);
    for (int y = 64; y < 128; ++y)
        for (int x = 0; x < 96; ++x)
            second.setPixel(x, y, qRgb(0, 200, 0));
    QImage third(96, 128, QImage::Format_RGB32);
    third.fill(qRgb(250, 250, 250));
    TGifPicture gif;
    gif.Add(first);
    gif.Add(second);
    gif.Add(third);
    const QString path = Write("anim.gif", gif.SaveToData());
    QString error;
    const auto frames = BackgroundPicture::Load(path, 96, 128, &error);
    ASSERT_TRUE(frames) << error.toStdString();
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_EQ((*frames)[0].Image().pixel(50, 10), R);
    EXPECT_EQ((*frames)[1].Image().pixel(50, 10), R);
    EXPECT_EQ((*frames)[1].Image().pixel(50, 100), G);
    EXPECT_EQ((*frames)[2].Image().pixel(50, 100), Y);
    for (const Bitmap& f : *frames)
        EXPECT_TRUE(OnlyLedColours(f));
}

// A 1 x 1 screen (black, red), then blocks written by hand.
const QByteArray kTinyHead("GIF89a\x01\x00\x01\x00\x80\x00\x00" "\x00\x00\x00\xFF\x00\x00", 19);
// A red 1 x 1 image: descriptor, code size 2, clear, the index, end.
const QByteArray kTinyRed("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00" "\x02\x02\x4C\x01\x00", 15);

// Nothing to show is refused naming the file, the poster keeping its background: no
// image in the file, or blocks the reader loses step with before it.
TEST_F(Backgrounds, AGifOfWhichNoFrameCanBeReadIsRefusedNamingIt)
{
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"a stray byte before the image", kTinyHead + QByteArray("\x77", 1) + kTinyRed + ";"},
        {"no image", kTinyHead + ";"},
    };
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = Write(QStringLiteral("none%1.gif").arg(at++), c.bytes);
        QString error;
        EXPECT_FALSE(BackgroundPicture::Load(path, 96, 128, &error));
        EXPECT_EQ(error, path + QString::fromUtf16(u"：未能读出任何一帧。"));
    }
    // A control of each size, as many bytes as it says: its red image.
    for (const QByteArray& control :
         {QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8), QByteArray("\x21\xF9\x00\x00", 4),
          QByteArray("\x21\xF9\x03\x00\x0A\x00\x00", 7)}) {
        SCOPED_TRACE(int(control[2]));
        QString error;
        const auto frames = BackgroundPicture::Load(Write("whole.gif", kTinyHead + control + kTinyRed + ";"), 4, 4, &error);
        ASSERT_TRUE(frames) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        ASSERT_EQ(frames->size(), 1u);
        EXPECT_EQ(frames->front().Image().pixel(2, 2), R);
    }
}

// Six frames, the third's graphic control of another size than 4, or a block whose
// size byte or terminator is damaged: six frames, no word. What the reader could not
// read whole (blocks it loses step with, an image whose data stops short) is told,
// naming the file, with the frames taken: those read, the one cut short in part.
TEST_F(Backgrounds, ControlsOfAnotherSizeKeepEveryFrameAndFramesLostAreTold)
{
    const QByteArray usual("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
    const auto six = [&](const QByteArray& thirdControl, const QByteArray& afterThird = {},
                         const QByteArray& thirdImage = kTinyRed) {
        QByteArray gif = kTinyHead;
        for (int i = 0; i < 6; ++i)
            gif += (i == 2 ? thirdControl : usual) + (i == 2 ? thirdImage : kTinyRed) + (i == 2 ? afterThird : QByteArray());
        return gif + ";";
    };
    // Eleven bytes of grid, a line.
    const QByteArray text11("\x21\x01\x0B\x00\x00\x00\x00\x01\x00\x01\x00\x01\x01\x01" "\x01x\x00", 17);
    const struct {
        const char* label;
        QByteArray bytes;
        std::size_t frames;
        const char16_t* said; // after the file's name; none: no word
    } cases[] = {
        {"size 3", six(QByteArray("\x21\xF9\x03\x00\x0A\x00\x00", 7)), 6, nullptr},
        {"size 5", six(QByteArray("\x21\xF9\x05\x00\x0A\x00\x00\x00\x00", 9)), 6, nullptr},
        {"size 6", six(QByteArray("\x21\xF9\x06\x00\x0A\x00\x00\x00\x00\x00", 10)), 6, nullptr},
        // Read as data sub-blocks, this terminator would take the image after it in.
        {"size 4, its terminator damaged", six(QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x0B", 8)), 6, nullptr},
        {"size 0, the usual fields after it", six(QByteArray("\x21\xF9\x00\x0F\x0A\x00\x00\x00", 8)), 6, nullptr},
        {"plain text of eleven bytes", six(usual, text11), 6, nullptr},
        {"a stray byte after the third image", six(usual, QByteArray("\x77", 1)), 3,
         u"：文件有损坏（未知的数据块类型），只保留了读出的3帧。"},
        // Its codes end before its pixel: the frame is taken with its fill.
        {"the third image's data stopping short",
         six(usual, {}, kTinyRed.left(11) + QByteArray(1, '\0')), 6,
         u"：文件有损坏（图像数据不足，解码中断），只保留了读出的6帧。"},
        // The control before it is a frame of its own, as the reader makes it: the
        // frame before it shows once more.
        {"a stray zero before the third image", six(usual + QByteArray(1, '\0')), 7, nullptr},
    };
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = Write(QStringLiteral("six%1.gif").arg(at++), c.bytes);
        QString error;
        const auto frames = BackgroundPicture::Load(path, 4, 4, &error);
        ASSERT_TRUE(frames) << error.toStdString();
        EXPECT_EQ(frames->size(), c.frames);
        EXPECT_EQ(error, c.said ? path + QString::fromUtf16(c.said) : QString());
    }
}

// A frame wider than 16,384 pixels refuses the whole file, the frames before it too,
// before the frame is allocated.
TEST_F(Backgrounds, AFramePastTheLargestSizeRefusesTheFile)
{
    const QByteArray wide("\x2C\x00\x00\x00\x00\x01\x40\x01\x00\x00" "\x02\x02\x4C\x01\x00", 15);
    QString error;
    const QString path = Write("wide.gif", kTinyHead + kTinyRed + wide + ";");
    EXPECT_FALSE(BackgroundPicture::Load(path, 96, 128, &error));
    // In the editor's texts, naming the file.
    EXPECT_EQ(error, QString::fromUtf16(u"无法载入") + path + QString::fromUtf16(u"：图像太大"));
}

TEST_F(Backgrounds, GifsWithMoreFramesThanTheStoreHoldsAreRefused)
{
    TGifPicture gif;
    QImage frame(2, 2, QImage::Format_RGB32);
    frame.fill(R);
    for (int i = 0; i < 5; ++i)
        gif.Add(frame);
    const QString path = Write("many.gif", gif.SaveToData());
    QString error;
    // Five frames of a 4096 x 4096 poster are past 2^26 pixels.
    EXPECT_FALSE(BackgroundPicture::Load(path, 4096, 4096, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(BackgroundPicture::Load(path, 96, 128, &error));
}

} // namespace
} // namespace korva
