// Interoperability with two independent GIF codecs used as black boxes: Qt's GIF
// reader and ImageMagick. GIFs made by ImageMagick must decode here exactly as Qt
// decodes them; GIFs written here must decode in Qt and ImageMagick to the same
// pixels.

#include <gtest/gtest.h>

#include <random>

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "gif_test_util.h"
#include "platform/bitmap.h"
#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifpicture.h"

namespace korva {
namespace {

// Looks for ImageMagick's convert on the search path. SetUp skips the whole fixture when it is
// missing, because both tests run convert.
bool HaveConvert()
{
    return !QStandardPaths::findExecutable("convert").isEmpty();
}

// Qt's GIF support is an optional image plugin. Without it, the Qt comparisons are skipped rather
// than failed.
bool QtReadsGif()
{
    return QImageReader::supportedImageFormats().contains("gif");
}

// Runs ImageMagick's convert; the output when asked.
bool Convert(const QStringList& args, QByteArray* output = nullptr)
{
    QProcess p;
    p.start("convert", args);
    // Waits at most two minutes. A timeout, a crash or a nonzero exit records a non-fatal failure
    // with convert's stderr and returns false, so callers drop that case instead of comparing
    // against nothing.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "convert " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    // Stdout is read only on success. With "rgba:-" as the target it carries the raw pixel bytes.
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

// The animation as a player shows it, one RGBA picture of the logical screen per
// frame: frames drawn over one another (disposal 2 restores to transparent, 3 to
// what was there), never-drawn pixels transparent.
std::vector<QImage> Compose(TGifPicture& image)
{
    std::vector<QImage> out;
    // The canvas has the logical screen's size and starts all zero, that is fully transparent
    // black, so pixels no frame draws stay transparent.
    QImage canvas(image.Width(), image.Height(), QImage::Format_ARGB32);
    canvas.fill(0);
    // Disposal describes what happens after a frame is shown, so each frame's disposal is kept
    // here and applied before the next frame is drawn.
    int previousDisposal = 0;
    QRect previousRect;
    QImage beforePrevious;
    for (const auto& f : image.Images()) {
        // Frames that hold only extensions draw nothing and add no picture to the result.
        if (f->Empty())
            continue;
        // Disposal 2 clears just the previous frame's rectangle, clipped to the canvas, because a
        // frame may stick out past the screen.
        if (previousDisposal == 2) {
            for (int y = previousRect.top(); y <= previousRect.bottom(); ++y)
                for (int x = previousRect.left(); x <= previousRect.right(); ++x)
                    if (canvas.rect().contains(x, y))
                        canvas.setPixel(x, y, 0);
        } else if (previousDisposal == 3) {
            // Disposal 3 returns to the canvas as it was just before the previous frame was drawn.
            canvas = beforePrevious;
        }
        // The snapshot is taken after disposal and before drawing. For example, if frame A has
        // disposal 3 and is drawn on a blank canvas, the frame after A starts from that blank
        // canvas.
        beforePrevious = canvas.copy();
        const QVector<QRgb> pal = f->Palette();
        for (int y = 0; y < f->Height(); ++y)
            for (int x = 0; x < f->Width(); ++x) {
                const int p = f->Pixel(x, y);
                // Pixels with the transparent index leave whatever is underneath.
                if (f->Transparent() && p == f->TransparentIndex())
                    continue;
                const int cx = f->Left() + x, cy = f->Top() + y;
                if (canvas.rect().contains(cx, cy))
                    canvas.setPixel(cx, cy, pal[p] | 0xFF000000u);
            }
        // The frame is stored as its own deep copy, so drawing the next frames on the canvas never
        // changes pictures already in the result.
        out.push_back(canvas.copy());
        // These two values are only used on the next iteration, to dispose of this frame.
        previousDisposal = f->Disposal();
        previousRect = f->BoundsRect();
    }
    return out;
}

// Compares colours where the reference is opaque and transparency where it is not.
void ExpectSamePixels(const QImage& ours, const QImage& theirs, const std::string& what)
{
    // An ASSERT in a void helper returns from the helper only. The pixel loop is skipped on a size
    // mismatch, and the caller goes on to the next frame.
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    // Both sides are converted to ARGB32 so that pixel() gives comparable values whatever format
    // Qt returns.
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    int bad = 0;
    // Reporting stops after five mismatches, which keeps the output of a badly wrong frame short.
    for (int y = 0; y < a.height() && bad < 5; ++y)
        for (int x = 0; x < a.width() && bad < 5; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Where theirs is transparent, ours only has to be transparent too; the colour is
            // ignored. Otherwise ours must be fully opaque with the same RGB. For example, theirs
            // 0x00123456 and ours 0x00000000 count as the same.
            const bool same = qAlpha(q) == 0 ? qAlpha(p) == 0 : (qAlpha(p) == 255 && (p & 0xFFFFFF) == (q & 0xFFFFFF));
            if (!same) {
                ++bad;
                ADD_FAILURE() << what << " at " << x << "," << y << ": ours " << std::hex << p << " theirs " << q;
            }
        }
}

std::vector<QImage> QtFrames(const QByteArray& gif)
{
    std::vector<QImage> out;
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    // One image is read per frame until read() returns null. The cap of 1000 bounds the loop if it
    // never does.
    for (int i = 0; i < 1000; ++i) {
        QImage img = reader.read();
        if (img.isNull())
            break;
        out.push_back(img);
    }
    return out;
}

void ExpectQtAgrees(const QByteArray& gif, const std::string& what)
{
    TGifPicture image;
    image.LoadFromData(gif);
    const std::vector<QImage> ours = Compose(image);
    const std::vector<QImage> theirs = QtFrames(gif);
    // Without this check, two empty lists would compare equal and the test would pass having
    // checked nothing.
    ASSERT_FALSE(ours.empty()) << what;
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    for (size_t i = 0; i < ours.size(); ++i)
        ExpectSamePixels(ours[i], theirs[i], what + " frame " + std::to_string(i));
}

// ImageMagick's reading of each frame at its own size, as RGBA bytes.
void ExpectImageMagickAgrees(const QString& path, TGifPicture& image, const std::string& what)
{
    QByteArray raw;
    // With "-depth 8 rgba:-", convert writes every frame's pixels to stdout as 4 bytes each, frame
    // after frame with no separator. "at" walks through them.
    if (!Convert({path, "-depth", "8", "rgba:-"}, &raw))
        return;
    qsizetype at = 0;
    for (const auto& f : image.Images()) {
        if (f->Empty())
            continue;
        // The size is computed in qsizetype so that large frames cannot overflow int. For example,
        // a 300x300 frame takes 360000 bytes.
        const qsizetype n = qsizetype(f->Width()) * f->Height() * 4;
        // The bounds are checked before any byte of this frame is read.
        ASSERT_LE(at + n, raw.size()) << what;
        QImage theirs(f->Width(), f->Height(), QImage::Format_ARGB32);
        QImage ours(f->Width(), f->Height(), QImage::Format_ARGB32);
        const QVector<QRgb> pal = f->Palette();
        for (int y = 0; y < f->Height(); ++y)
            for (int x = 0; x < f->Width(); ++x) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(raw.constData() + at + (y * f->Width() + x) * 4);
                theirs.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
                const int i = f->Pixel(x, y);
                // Ours is built from the frame alone, not composed, to match ImageMagick's
                // per-frame output. The transparent index becomes alpha 0.
                ours.setPixel(x, y, f->Transparent() && i == f->TransparentIndex() ? 0u : (pal[i] | 0xFF000000u));
            }
        ExpectSamePixels(ours, theirs, what + " (ImageMagick)");
        at += n;
    }
    // Every byte must be used, which shows ImageMagick found no frames that this codec did not.
    EXPECT_EQ(at, raw.size()) << what;
}

// Offset of the first frame's minimum code size byte, walking the blocks.
qsizetype FirstImageData(const QByteArray& gif)
{
    // The 6-byte signature and the 7-byte screen descriptor come first. Bit 7 of byte 10 marks a
    // global table of 2<<(n&7) entries of 3 bytes each. For example, n=7 gives 256 entries, that
    // is 768 bytes.
    qsizetype at = 13;
    if (std::uint8_t(gif[10]) & 0x80)
        at += 3 * (2 << (gif[10] & 7));
    while (at < gif.size()) {
        const std::uint8_t b = std::uint8_t(gif[at]);
        // An image separator is followed by a 10-byte descriptor whose packed byte is at offset 9.
        // After any local table comes the minimum code size byte.
        if (b == 0x2C) {
            const std::uint8_t packed = std::uint8_t(gif[at + 9]);
            at += 10;
            if (packed & 0x80)
                at += 3 * (2 << (packed & 7));
            return at;
        }
        // Anything other than an extension introducer here means the walk has lost its place, and
        // -1 is returned.
        if (b != 0x21)
            return -1;
        // This skips the introducer and the label, then each length-prefixed sub-block up to the
        // zero terminator, which the line after the loop steps over.
        at += 2;
        while (at < gif.size() && gif[at] != 0)
            at += 1 + std::uint8_t(gif[at]);
        ++at;
    }
    return -1;
}

class GifInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveConvert())
            GTEST_SKIP() << "ImageMagick's convert is not installed; interoperability not checked";
        // QTemporaryDir can fail to create its directory. Every case writes its files there, and
        // the directory is removed with the fixture.
        ASSERT_TRUE(dir_.isValid());
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir dir_;
};

TEST_F(GifInterop, ImageMagickFilesDecodeAsQtDecodesThem)
{
    if (!QtReadsGif())
        GTEST_SKIP() << "Qt has no GIF reader here";
    struct Case {
        const char* name;
        QStringList args;
    };
    const Case cases[] = {
        {"animated",
         {"-size", "40x30", "xc:red", "(", "-size", "40x30", "gradient:blue-yellow", ")", "(", "-size", "40x30",
          "pattern:checkerboard", ")", "-dispose", "None", "-delay", "10", "-loop", "0"}},
        {"interlaced", {"-size", "64x50", "gradient:red-blue", "-interlace", "GIF"}},
        {"transparent", {"-size", "40x40", "xc:none", "-fill", "red", "-draw", "circle 20,20 20,5"}},
        {"local tables",
         {"-size", "30x30", "gradient:red-black", "(", "-size", "30x30", "gradient:green-white", ")", "(", "-size",
          "30x30", "plasma:fractal", "-seed", "3", ")", "-dispose", "None"}},
        {"offset frames",
         {"-size", "20x10", "xc:orange", "(", "-size", "6x4", "xc:navy", "-repage", "+3+2", ")", "(", "-size", "5x5",
          "pattern:gray50", "-repage", "+14+4", ")", "-dispose", "None", "-loop", "3"}},
        {"two colours", {"-size", "33x17", "pattern:checkerboard", "-monochrome"}},
        {"large noise", {"-size", "300x300", "xc:", "-seed", "5", "+noise", "Random", "-colors", "256"}},
    };
    for (const Case& c : cases) {
        // Spaces become underscores, which is why the checks below read names such as
        // "local_tables.gif".
        const QString out = Path(QString("%1.gif").arg(c.name).replace(' ', '_'));
        // A failed convert has already recorded its failure, so the case is skipped.
        if (!Convert(QStringList(c.args) << out))
            continue;
        // Read takes a name relative to the temporary directory, so only the file name is passed.
        const QByteArray gif = Read(QFileInfo(out).fileName());
        ExpectQtAgrees(gif, c.name);
    }
    // The cases are what they say.
    TGifPicture image;
    image.LoadFromData(Read("interlaced.gif"));
    EXPECT_TRUE(image.Images()[0]->Interlaced());
    image.LoadFromData(Read("transparent.gif"));
    EXPECT_TRUE(image.Images()[0]->Transparent());
    image.LoadFromData(Read("local_tables.gif"));
    // The count is asserted first, so that indexing frame 1 below is within bounds.
    ASSERT_EQ(image.Images().Count(), 3);
    EXPECT_GT(image.Images()[1]->ColorMap().Count(), 0);
    image.LoadFromData(Read("offset_frames.gif"));
    // The frame keeps the +3+2 page offset that ImageMagick was given.
    EXPECT_EQ(image.Images()[1]->BoundsRect(), QRect(3, 2, 6, 4));
    const QByteArray noise = Read("large_noise.gif");
    image.LoadFromData(noise);
    // Local and global tables are counted together, because the colours may sit in either.
    EXPECT_GT(image.Images()[0]->ColorMap().Count() + image.GlobalColorMap().Count(), 200);
    // Its code stream fills the 4096-entry table, more than once.
    const qsizetype at = FirstImageData(noise);
    ASSERT_GT(at, 0);
    // The sub-blocks from the first frame's data are joined and split into codes, starting from
    // the minimum code size byte at "at".
    const auto codes = giftest::ReadCodes(giftest::JoinSubBlocks(noise, at), std::uint8_t(noise[at]));
    EXPECT_GT(codes.size(), 3u * 4096);
}

// What this codec writes, for the peers to read.
struct Written {
    const char* name;
    std::function<void(TGifPicture&)> build;
};

QImage Noise(int w, int h, unsigned seed)
{
    // The fixed seed makes the pixels, and so the written files, the same on every run. Alpha is
    // forced opaque.
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, rng() | 0xFF000000u);
    return img;
}

QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x + y) % 256));
    return img;
}

void AddLoopAndDelay(TGifPicture& g)
{
    for (int i = 0; i < g.Images().Count(); ++i) {
        TGifFrame* f = g.Images()[i];
        if (i == 0) {
            // Only the first frame gets the loop extension. The extension is built knowing its
            // frame, and then the frame's list takes ownership of it.
            auto loop = std::make_unique<TGIFAppExtNSLoop>(f);
            f->Extensions().Add(std::move(loop));
        }
        auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
        gce->SetDelay(15);
        f->Extensions().Add(std::move(gce));
    }
}

std::vector<Written> WrittenCases()
{
    return {
        {"poster",
         [](TGifPicture& g) {
             g.Add(Bitmap(96, 128));
             g.Add(Gradient(96, 128));
             g.Add(Noise(96, 128, 1));
             AddLoopAndDelay(g);
         }},
        {"two colours",
         [](TGifPicture& g) {
             QImage mono = Gradient(37, 23).convertToFormat(QImage::Format_Mono);
             g.Add(mono);
         }},
        {"large noise",
         [](TGifPicture& g) {
             g.SetReductionMethod(7);
             g.Add(Noise(300, 300, 2));
         }},
        {"interlaced",
         [](TGifPicture& g) {
             // The 32-entry global table covers every index that (x*3+y*5)%32 can produce. The
             // frame gets no local table.
             for (int i = 0; i < 32; ++i)
                 g.GlobalColorMap().Add(TGIFColor{std::uint8_t(i * 8), std::uint8_t(255 - i * 8), 77});
             auto f = std::make_unique<TGifFrame>(&g);
             // The frame is placed before any SetPixel, so that its pixel data exists at 41x29.
             f->PlaceFrame(0, 0, 41, 29);
             for (int y = 0; y < 29; ++y)
                 for (int x = 0; x < 41; ++x)
                     f->SetPixel(x, y, (x * 3 + y * 5) % 32);
             f->SetInterlaced(true);
             g.Add(std::move(f));
         }},
        {"transparent",
         [](TGifPicture& g) {
             // The background has alpha 0 and the rectangle is opaque, so the writer has to pick a
             // transparent index.
             QImage pic(30, 20, QImage::Format_ARGB32);
             pic.fill(0);
             for (int y = 5; y < 15; ++y)
                 for (int x = 3; x < 25; ++x)
                     pic.setPixel(x, y, qRgba(255, x * 10, 0, 255));
             g.Add(pic);
         }},
        {"offset frames",
         [](TGifPicture& g) {
             g.Add(Gradient(50, 40));
             auto f = std::make_unique<TGifFrame>(&g);
             f->Assign(Noise(10, 8, 3));
             f->PlaceFrame(20, 30, 10, 8); // same size: the pixels stay
             g.Add(std::move(f));
         }},
        {"run-length",
         [](TGifPicture& g) {
             g.SetEncoderKind(1);
             g.Add(Gradient(120, 90));
             g.Add(Bitmap(120, 90, LedYellow));
             g.Add(Noise(120, 90, 4));
         }},
        {"floyd-steinberg",
         [](TGifPicture& g) {
             g.SetDitherKind(1);
             g.Add(Gradient(64, 64));
         }},
    };
}

TEST_F(GifInterop, WrittenFilesDecodeInQtAndImageMagick)
{
    // Checked once. The ImageMagick comparison runs either way.
    const bool qt = QtReadsGif();
    for (const Written& w : WrittenCases()) {
        TGifPicture image;
        w.build(image);
        const QString path = Path(QString("ours_%1.gif").arg(w.name).replace(' ', '_'));
        image.SaveToFile(path);
        // Read back here first: the frames compared are the ones in the file.
        TGifPicture back;
        back.LoadFromFile(path);
        // The frames written and the frames read back must match in number before anything is
        // compared.
        ASSERT_EQ(back.Images().Count(), image.Images().Count()) << w.name;
        if (qt)
            ExpectQtAgrees(back.SaveToData(), w.name);
        ExpectImageMagickAgrees(path, back, w.name);
    }
    // The skip comes last, so the ImageMagick results are recorded first and the test is then
    // reported as skipped.
    if (!qt)
        GTEST_SKIP() << "Qt has no GIF reader here; checked with ImageMagick only";
}

} // namespace
} // namespace korva
