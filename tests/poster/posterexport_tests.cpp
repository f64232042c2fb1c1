// The poster GIF: bytes worked out by hand for the default poster, the extensions of
// an animated poster, the LED colour indexes, and decoding by independent readers.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include "gif_test_util.h"
#include "poster/boxrender.h"
#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifframe.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/posterexport.h"
#include "poster_test_util.h"

namespace korva {
namespace {

using giftest::Bytes;
using giftest::CodePacker;
using giftest::Le16;
using giftest::SubBlocks;
using postertest::EditorFixture;

// 216 web colours, then 40 black entries.
QByteArray WebTable()
{
    // Index i holds red i/36, green i/6%6 and blue i%6, each in steps of 51. So index 180 is (255,
    // 0, 0), 30 is (0, 255, 0) and 210 is (255, 255, 0). Entries 216 to 255 pad the table to the
    // 256 entries the image descriptor's 0x87 asks for.
    QByteArray t;
    for (int i = 0; i < 256; ++i) {
        if (i < 216)
            t += Bytes({i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51});
        else
            t += Bytes({0, 0, 0});
    }
    return t;
}

QByteArray LoopExtension()
{
    // An application extension laid out as GIF89a has it: introducer 0x21, label 0xFF and an
    // 11-byte identifier. Then comes one 3-byte sub-block holding sub-id 1 and a little-endian
    // loop count of 0 (loop forever), then the zero terminator.
    return Bytes({0x21, 0xFF, 11}) + "NETSCAPE2.0" + Bytes({3, 1, 0, 0, 0});
}

QByteArray ControlExtension()
{
    // A graphic control extension: block size 4, a packed byte of 0 (no transparency flag), a
    // delay of 15 hundredths of a second, transparent index 0 and the terminator.
    return Bytes({0x21, 0xF9, 4, 0}) + Le16(15) + Bytes({0, 0});
}

// The LZW codes of 96 x 128 pixels of index 0, minimum code size 8: clear, then runs
// of 1, 2, 3 ... pixels as the table learns them (0, 258, 259 ...), all 9 bits wide.
// Runs 1..156 cover 12246 pixels; the last 42 are the code of the 42-run (298).
QByteArray BlackFrameData()
{
    // Trace: 96 x 128 = 12288 pixels. Code 0 gives one pixel and each later code 256 + n gives a
    // run of n. So 258..412 give runs 2..156, and 1 + 2 + ... + 156 = 12246. The 42 pixels left
    // are code 298, already learnt. Clear, 157 run codes and end make 159 codes of 9 bits: 1431
    // bits, packed into 179 bytes.
    CodePacker p;
    p.Add(256, 9);
    p.Add(0, 9);
    for (int code = 258; code <= 256 + 156; ++code)
        p.Add(code, 9);
    p.Add(256 + 42, 9);
    p.Add(257, 9);
    return QByteArray(1, char(8)) + SubBlocks(p.Bytes());
}

TEST(PosterExport, DefaultPosterBytesAsWorkedOutByHand)
{
    EditorFixture f;
    const QString path = f.Path("default.gif");
    ASSERT_TRUE(f.E().ExportPoster(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The logical screen carries 0x77 (no global colour table) with background and aspect 0. The
    // full-size image descriptor at 0,0 carries 0x87: a local colour table of 256 entries, which
    // WebTable supplies. 0x3B ends the file.
    const QByteArray expected = QByteArray("GIF89a") + Le16(96) + Le16(128) + Bytes({0x77, 0, 0}) + LoopExtension()
        + ControlExtension() + Bytes({0x2C}) + Le16(0) + Le16(0) + Le16(96) + Le16(128) + Bytes({0x87}) + WebTable()
        + BlackFrameData() + Bytes({0x3B});
    // 1 + 1 + 179 + 1 is the minimum code size byte, one sub-block length byte, the 179 code bytes
    // traced above and the zero terminator. 179 fits in a single sub-block of at most 255.
    EXPECT_EQ(BlackFrameData().size(), 1 + 1 + 179 + 1);
    EXPECT_EQ(file.readAll(), expected);
}

TEST(PosterExport, EveryFrameHasTheDelayOnlyTheFirstLoops)
{
    FrameStore frames(3, Bitmap(8, 4, 0));
    TGifPicture gif;
    ASSERT_EQ(PosterExport::Compose(gif, frames, {}), 3);
    for (int i = 0; i < 3; ++i) {
        TGifFrame* frame = gif.Images()[i];
        const int extensions = frame->Extensions().Count();
        // Frame 0 holds the loop extension and then the control extension; later frames hold only
        // the control one. So the control extension is the last entry in each frame.
        ASSERT_EQ(extensions, i == 0 ? 2 : 1);
        if (i == 0) {
            auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame->Extensions()[0]);
            ASSERT_NE(loop, nullptr);
            EXPECT_EQ(loop->LoopCount, 0);
        }
        auto* control = dynamic_cast<TGIFGraphicControlExtension*>(frame->Extensions()[extensions - 1]);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Delay(), 15);
        EXPECT_FALSE(control->Transparent());
    }
    // Written: the loop extension once, a control extension before every image.
    const QByteArray bytes = gif.SaveToData();
    // Counted over the saved bytes: the identifier appears once. The exact 8 bytes of
    // ControlExtension appear once per frame, which also pins delay 15 and the zero packed byte in
    // each.
    EXPECT_EQ(bytes.count("NETSCAPE2.0"), 1);
    EXPECT_EQ(bytes.count(ControlExtension()), 3);
}

TEST(PosterExport, LedColoursTakeTheirWebIndexes)
{
    struct Case {
        ColorRef colour;
        int index;
    };
    // The expected indexes follow WebTable. (128, 64, 255) channel by channel is 128/51 = 2, 64/51
    // = 1, 255/51 = 5, giving 2*36 + 1*6 + 5 = 83. Black is 0.
    const Case cases[] = {{0, 0}, {LedRed, 180}, {LedGreen, 30}, {LedYellow, 210}, {RGBColor(128, 64, 255), 83}};
    FrameStore frames;
    for (const Case& c : cases)
        frames.push_back(Bitmap(6, 2, c.colour));
    TGifPicture gif;
    PosterExport::Compose(gif, frames, {});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const TGifFrame* frame = gif.Images()[int(i)];
        // Opposite corners of each 6 x 2 frame; every frame also carries its own full 256-entry
        // map.
        EXPECT_EQ(frame->Pixel(0, 0), cases[i].index) << i;
        EXPECT_EQ(frame->Pixel(5, 1), cases[i].index) << i;
        EXPECT_EQ(frame->ColorMap().Count(), 256);
    }
}

// Boxes over an animated background, decoded by Qt's reader and by ImageMagick: every
// frame gives back the composed frame's pixels.
TEST(PosterExport, ExportsDecodePixelEqualElsewhere)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    FrameStore frames;
    for (ColorRef c : {ColorRef(LedRed), ColorRef(LedGreen), ColorRef(0)})
        frames.push_back(Bitmap(96, 128, c));
    e.ImgLst = frames;
    e.FrameCount = 3;
    // The first box gets yellow two-line text through the memo and Button3. The second box takes
    // glyph 0, switches on the pattern and is committed at 30,60, 40 x 40.
    e.newwordsClick();
    e.m1.font.color = LedYellow;
    e.m1.text = QStringLiteral("海报\nABC");
    e.Button3Click();
    e.newwordsClick();
    e.GlyphButtonClick(0);
    e.CheckBox2MouseUp(true);
    e.s1.bounds = QRect(30, 60, 40, 40);
    e.s1mouseup();

    const QString path = f.Path("anim.gif");
    ASSERT_TRUE(e.ExportPoster(path));
    std::vector<QImage> composed;
    for (const Bitmap& b : frames) {
        QImage c = PosterExport::ComposeFrame(b, e.LiveBoxes()).Image().convertToFormat(QImage::Format_RGB888);
        composed.push_back(c);
    }
    // Boxes did draw: yellow text and the red glyph pattern.
    EXPECT_NE(composed[2], QImage(96, 128, QImage::Format_RGB888));

    // Without Qt's gif image plugin this half is skipped, while a missing convert fails the test.
    if (QImageReader::supportedImageFormats().contains("gif")) {
        QImageReader reader(path, "gif");
        for (std::size_t k = 0; k < composed.size(); ++k) {
            const QImage img = reader.read().convertToFormat(QImage::Format_RGB888);
            ASSERT_FALSE(img.isNull()) << k;
            EXPECT_EQ(img, composed[k]) << "Qt, frame " << k;
        }
    }
    if (!QStandardPaths::findExecutable("convert").isEmpty()) {
        QProcess p;
        // -coalesce makes each frame a full canvas, and rgb:- writes raw 8-bit RGB to stdout,
        // frame after frame: 3 x 96 x 128 x 3 = 110592 bytes.
        p.start("convert", {path, "-coalesce", "-depth", "8", "rgb:-"});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray rgb = p.readAllStandardOutput();
        ASSERT_EQ(rgb.size(), qsizetype(3 * 96 * 128 * 3)) << p.readAllStandardError().toStdString();
        for (std::size_t k = 0; k < composed.size(); ++k) {
            const QByteArray frame = rgb.mid(qsizetype(k) * 96 * 128 * 3, 96 * 128 * 3);
            const QImage& c = composed[k];
            QByteArray mine;
            // Rows are copied one by one through constScanLine, so the bytes match ImageMagick's
            // unpadded layout whatever the image's row stride.
            for (int y = 0; y < 128; ++y)
                mine.append(reinterpret_cast<const char*>(c.constScanLine(y)), 96 * 3);
            EXPECT_EQ(frame, mine) << "ImageMagick, frame " << k;
        }
    } else {
        ADD_FAILURE() << "ImageMagick's convert is missing (scripts/deps installs it)";
    }
}

TEST(PosterExport, RedBoxAtCanvasTenTwentyStartsAtPosterEightEighteen)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.newwordsClick();
    // Only the position changes; s1mouseup commits the selection frame's bounds to the box.
    e.s1.bounds = QRect(10, 20, e.s1.bounds.width(), e.s1.bounds.height());
    e.s1mouseup();
    const Ttextbar* box = e.LiveBox(1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ImageBounds.topLeft(), QPoint(10, 20));
    const Bitmap frame = PosterExport::ComposeFrame(e.ImgLst.front(), e.LiveBoxes());
    // Canvas point 10,20 lands at poster 8,18. The shift of 2 each way matches backimg sitting at
    // 2,2 in Panel1. Ink is compared by its top-left, so blank margins inside the box image do not
    // matter.
    EXPECT_EQ(postertest::InkBounds(frame).topLeft(), QPoint(8, 18) + postertest::InkBounds(box->Image).topLeft());
    // Every pixel of the box image must appear unchanged at the shifted place.
    for (int y = 0; y < box->ImageBounds.height(); ++y)
        for (int x = 0; x < box->ImageBounds.width(); ++x)
            ASSERT_EQ(frame.GetPixel(8 + x, 18 + y), box->Image.GetPixel(x, y)) << x << "," << y;
}

} // namespace
} // namespace korva
