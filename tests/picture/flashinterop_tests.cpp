// GIF files of the animation tests beside ImageMagick: the frames it counts, and at
// 1:1 the compositions it makes of files whose frames stay in place. Apart from the
// threaded suites: ThreadSanitizer does not follow the fork of a started program.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/picture/flashcrol.h"
#include "content/picture/flashframes.h"
#include "flashpaths.h"
#include "flashtestkit.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

using flashkit::Gif;
using flashkit::GifFrame;
using flashkit::Set;
using flashkit::Solid;
using flashkit::TwoFrames;

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

class Flash : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
    QTemporaryDir dir;
};

bool HaveImageMagick()
{
    return !QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty();
}

QByteArray RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

TEST_F(Flash, CommasInColourTableAndImageDataAreNoFrames)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // A colour table entry 0x2C followed by bytes that read as a 1 x 1 descriptor at
    // (0, 0), and image data with the same run of indexes.
    const QByteArray table = flashkit::RawTable(QByteArray("\x00\x00\x00\xFF\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00", 15));
    GifFrame f0 = Solid(0, 0, 16, 2, 0);
    const std::uint8_t run[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        Set(f0, i, 0, run[i]);
    GifFrame f1 = Solid(0, 0, 16, 2, 1);
    for (int i = 0; i < 9; ++i)
        Set(f1, i + 3, 1, run[i]);
    const QByteArray gif = flashkit::GifWithTable(16, 2, table, {f0, f1});
    EXPECT_GT(gif.count(char(0x2C)), 4);

    const QString path = WriteFile(dir, QStringLiteral("commas.gif"), gif);
    const QByteArray ids = RunTool(QStringLiteral("identify"), {path});
    const int theirs = int(ids.count('\n'));
    CFlashCrol flash;
    flash.FileName = path;
    EXPECT_TRUE(flash.ReadGifFile().isEmpty());
    EXPECT_EQ(theirs, 2);
    EXPECT_EQ(flash.TotalFrames, theirs);
}

TEST_F(Flash, ExtensionsAfterTheLastImageAreNoFrames)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    int at = 0;
    for (const flashkit::TinyGifCase& c : flashkit::ExtensionsAfterImages()) {
        SCOPED_TRACE(c.Label);
        const QString path = WriteFile(dir, QStringLiteral("ext%1.gif").arg(at++), c.Bytes);
        // ImageMagick refuses some cut files outright: those tell nothing of frames.
        QProcess identify;
        identify.start(QStringLiteral("identify"), {path});
        ASSERT_TRUE(identify.waitForFinished(120000));
        if (identify.exitStatus() != QProcess::NormalExit || identify.exitCode() != 0) {
            EXPECT_FALSE(c.Whole) << identify.readAllStandardError().toStdString();
            continue;
        }
        const int theirs = int(identify.readAllStandardOutput().count('\n'));
        CFlashCrol flash;
        flash.FileName = path;
        flash.ReadGifFile();
        EXPECT_EQ(theirs, int(c.Images.size()));
        EXPECT_EQ(flash.TotalFrames, theirs);
    }
}

// A two-image file whose control blocks carry a size byte other than 4 over the
// usual four fields and terminator, worked out byte by byte: every frame is read, by
// the scan as by the decode, as ImageMagick counts them where it reads the file.
TEST_F(Flash, ControlBlocksOfAnotherSizeKeepEveryFrame)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const flashkit::TinyGif t;
    struct Case {
        int size; // the size byte
        bool theyRead; // ImageMagick reads by the size byte: past 4 it refuses the file
    };
    for (const Case c : {Case{0, true}, Case{3, true}, Case{5, false}, Case{10, false}, Case{255, false}}) {
        SCOPED_TRACE(c.size);
        // Disposal 1, delay 10, no transparency.
        const QByteArray control = QByteArray("\x21\xF9", 2) + char(c.size) + QByteArray("\x04\x0A\x00\x00\x00", 5);
        const QByteArray gif = t.Head + control + t.Red + control + t.Black + t.End;
        ASSERT_EQ(gif.size(), 66);
        const QString path = WriteFile(dir, QStringLiteral("control%1.gif").arg(c.size), gif);
        QProcess identify;
        identify.start(QStringLiteral("identify"), {path});
        ASSERT_TRUE(identify.waitForFinished(120000));
        const bool theyRead = identify.exitStatus() == QProcess::NormalExit && identify.exitCode() == 0;
        EXPECT_EQ(theyRead, c.theyRead) << identify.readAllStandardError().toStdString();
        if (theyRead) {
            EXPECT_EQ(identify.readAllStandardOutput().count('\n'), 2);
        }

        EXPECT_EQ(ScanFlash(gif).Count(), 2);
        const FlashDecode decode = DecodeFlash(gif);
        EXPECT_TRUE(decode.Error.isEmpty()) << decode.Error.toStdString();
        ASSERT_EQ(decode.Pictures->Count(), 2);
        EXPECT_EQ(decode.Pictures->Frames[0].Indexes, OwnedBytes{1});
        EXPECT_EQ(decode.Pictures->Frames[1].Indexes, OwnedBytes{0});

        CFlashCrol flash;
        flash.FileName = path;
        EXPECT_TRUE(flash.ReadGifFile().isEmpty());
        EXPECT_EQ(flash.TotalFrames, 2);
    }
}

TEST_F(Flash, DisposalNoneAtOneToOneEqualsCoalesce)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // Three GIFs, first frame whole: partial opaque, partial transparent, and the
    // two-frame fixture; every frame kept in place.
    GifFrame whole = Solid(0, 0, 24, 12, 2);
    for (int i = 0; i < 12; ++i)
        Set(whole, i * 2, i, 1);
    GifFrame part = Solid(5, 3, 7, 5, 3);
    GifFrame holes = Solid(10, 2, 9, 9, 4);
    holes.Transparent = 4;
    for (int i = 0; i < 9; ++i)
        Set(holes, i, i, 1);
    const std::vector<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 128, 255), qRgb(255, 255, 0), qRgb(1, 2, 3)};
    struct Case {
        const char* name;
        QByteArray gif;
        QSize size;
    } cases[] = {
        {"opaque", Gif(24, 12, colours, {whole, part}), {24, 12}},
        {"transparent", Gif(24, 12, colours, {whole, holes, part}), {24, 12}},
        {"fixture", TwoFrames(), {40, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(dir, QString::fromLatin1(c.name) + QStringLiteral(".gif"), c.gif);
        const QByteArray rgba = RunTool(QStringLiteral("convert"), {path, QStringLiteral("-coalesce"), QStringLiteral("rgba:-")});
        CFlashCrol flash;
        flash.Width = c.size.width();
        flash.Height = c.size.height();
        // Chosen as the pane chooses it, with nothing to say about it.
        flash.FileName = path;
        ASSERT_TRUE(flash.ReadGifFile().isEmpty());
        AreaKindOf(KindFlash)->prepare(flash);
        ASSERT_TRUE(flash.TakeNote().isEmpty());
        const int n = flash.FrameCount();
        const std::vector<Bitmap> shown = flashkit::PreviewPictures(flash);
        ASSERT_EQ(shown.size(), std::size_t(n));
        const qsizetype frameBytes = qsizetype(c.size.width()) * c.size.height() * 4;
        ASSERT_EQ(rgba.size(), frameBytes * n);
        for (int k = 0; k < n; ++k) {
            const Bitmap& ours = shown[std::size_t(k)];
            const auto* px = reinterpret_cast<const std::uint8_t*>(rgba.constData() + frameBytes * k);
            for (int y = 0; y < c.size.height(); ++y)
                for (int x = 0; x < c.size.width(); ++x, px += 4)
                    ASSERT_EQ(ours.GetPixel(x, y), RGBColor(px[0], px[1], px[2])) << "frame " << k << " at " << x << "," << y;
        }
    }
}

} // namespace
} // namespace korva
