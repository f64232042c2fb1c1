// The image model: frames, colour tables, extensions, copies.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>

#include "gif_test_util.h"
#include "platform/bitmap.h"
#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"
#include "poster/gif/giftextextension.h"

namespace korva {
namespace {

// Returns the GIFException's message, or an empty string when f throws nothing. Any other
// exception passes through.
QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const GIFException& e) {
        return e.Message();
    }
    return QString();
}

TEST(GifModel, NewImageHasItsDefaults)
{
    TGifPicture image;
    EXPECT_EQ(image.DrawFlags(), 0x060F);
    EXPECT_EQ(image.ReductionMethod(), 6);
    EXPECT_EQ(image.QuantizeBits(), 8);
    EXPECT_EQ(image.DitherKind(), 0);
    EXPECT_EQ(image.EncoderKind(), 0);
    EXPECT_EQ(image.PainterPriority(), 3);
    EXPECT_EQ(image.SpeedPercent(), 100);
    EXPECT_EQ(image.BackdropColor(), 0x1FFFFFFFu);
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(TGifPicture::FileExtension(), "GIF");
    EXPECT_EQ(TGifPicture::FileDescription(), "GIF Image");
}

TEST(GifModel, AddingABitmapMakesOneFrameWithoutWarnings)
{
    TGifPicture image;
    giftest::Warnings w;
    w.Attach(image);
    // Add returns the index of the new frame, here 0.
    EXPECT_EQ(image.Add(Bitmap(96, 128, LedRed)), 0);
    ASSERT_EQ(image.Images().Count(), 1);
    TGifFrame* f = image.Images()[0];
    EXPECT_EQ(f->BoundsRect(), QRect(0, 0, 96, 128));
    EXPECT_EQ(image.Width(), 96);
    EXPECT_EQ(image.Height(), 128);
    EXPECT_TRUE(w.list.isEmpty());
    EXPECT_EQ(f->ColorMap().Count(), 256);
    EXPECT_EQ(f->Pixel(95, 127), 180);
}

TEST(GifModel, TrueColourWithoutReductionOverflowsTheTable)
{
    // Red is x%256 and green is x/256, so all 300 pixels differ: x=256..299 give green 1 and red
    // 0..43.
    QImage many(300, 1, QImage::Format_RGB32);
    for (int x = 0; x < 300; ++x)
        many.setPixel(x, 0, qRgb(x % 256, x / 256, 7));
    TGifPicture raw;
    // Reduction method 0 keeps every distinct colour, so the 257th colour passes the 256-entry
    // limit.
    raw.SetReductionMethod(0);
    EXPECT_EQ(ErrorOf([&] { raw.Add(many); }), "Color table overflow");
    TGifPicture reduced;
    // The default reduction method, 6, cuts the colours down to a full 256-entry table.
    reduced.Add(many);
    EXPECT_EQ(reduced.Images()[0]->ColorMap().Count(), 256);
    // Without reduction, colours keep their values and order of appearance.
    TGifPicture exact;
    exact.SetReductionMethod(0);
    // The first five pixels are (0,0,7) to (4,0,7). Each gets the next index, so colour (3,0,7)
    // sits at 3 and pixel 4 maps to index 4.
    exact.Add(many.copy(0, 0, 5, 1));
    const TGIFColorMap& map = exact.Images()[0]->ColorMap();
    ASSERT_EQ(map.Count(), 5);
    EXPECT_EQ(map[3], (TGIFColor{3, 0, 7}));
    EXPECT_EQ(exact.Images()[0]->Pixel(4, 0), 4);
}

TEST(GifModel, IndexedPicturesKeepTheirIndexes)
{
    // An indexed picture keeps both its table and its indexes. For example, pixel (2,1) is (2+1)%3
    // = 0, and the table stays 3 entries long, not padded.
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            indexed.setPixel(x, y, (x + y) % 3);
    // MonoLSB keeps its 0/1 indexes too. Only the last of the ten pixels is set.
    QImage mono(10, 1, QImage::Format_MonoLSB);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(9, 0, 1);
    TGifPicture image;
    image.Add(indexed);
    image.Add(mono);
    TGifFrame* a = image.Images()[0];
    EXPECT_EQ(a->ColorMap().Count(), 3);
    EXPECT_EQ(a->Pixel(2, 1), 0);
    EXPECT_EQ(a->Pixel(1, 1), 2);
    TGifFrame* b = image.Images()[1];
    EXPECT_EQ(b->Pixel(9, 0), 1);
    EXPECT_EQ(b->Pixel(8, 0), 0);
}

TEST(GifModel, AlphaBecomesTheTransparentColour)
{
    QImage pic(4, 1, QImage::Format_ARGB32);
    pic.setPixel(0, 0, qRgba(255, 0, 0, 255));
    pic.setPixel(1, 0, qRgba(0, 0, 0, 0));
    pic.setPixel(2, 0, qRgba(0, 255, 0, 255));
    pic.setPixel(3, 0, qRgba(255, 0, 0, 255));
    TGifPicture image;
    image.Add(pic);
    TGifFrame* f = image.Images()[0];
    ASSERT_TRUE(f->Transparent());
    ASSERT_NE(f->GraphicControlExtension(), nullptr);
    // Sorted by use: red (2), then black and green (1 each), then the added black.
    EXPECT_EQ(f->ColorMap().Count(), 4);
    // The transparent colour is appended after the colours in use, so it takes index 3.
    EXPECT_EQ(f->TransparentIndex(), 3);
    EXPECT_EQ(f->Pixel(1, 0), 3);
    EXPECT_EQ(f->Pixel(0, 0), 0);
    EXPECT_EQ(f->ColorMap()[f->Pixel(2, 0)], (TGIFColor{0, 255, 0}));

    // A picture with no pixel below full alpha gets no control extension at all.
    QImage opaque(2, 2, QImage::Format_ARGB32);
    opaque.fill(qRgba(0, 0, 255, 255));
    TGifPicture plain;
    plain.Add(opaque);
    EXPECT_FALSE(plain.Images()[0]->Transparent());
    EXPECT_TRUE(plain.Images()[0]->Extensions().IsEmpty());
}

TEST(GifModel, ImageSizeAgainstFrames)
{
    TGifPicture image;
    // The frame is 96x10, so the screen cannot shrink below 96 wide or 10 high, but it may grow.
    image.Add(Bitmap(96, 10));
    EXPECT_EQ(ErrorOf([&] { image.SetWidth(50); }), "Image width too small for contained frames");
    EXPECT_EQ(ErrorOf([&] { image.SetHeight(9); }), "Image height too small for contained frames");
    EXPECT_EQ(ErrorOf([&] { image.SetWidth(200); }), "");
    EXPECT_EQ(image.Width(), 200);
    EXPECT_EQ(ErrorOf([&] { image.SetWidth(TGifPicture::MaxDimension + 1); }), "Image too large");
}

TEST(GifModel, PlacingAFrameGrowsTheScreen)
{
    TGifPicture image;
    giftest::Warnings w;
    w.Attach(image);
    // The frame is tied to the image but never added, yet placing it still grows the screen.
    auto f = std::make_unique<TGifFrame>(&image);
    f->PlaceFrame(0, 0, 10, 10);
    EXPECT_TRUE(w.list.isEmpty());
    EXPECT_EQ(image.Width(), 10);
    // The right edge, 5+10 = 15, passes the 10-wide screen. This raises two warnings, widens the
    // screen to 15, and gives 10*4 = 40 pixels.
    f->PlaceFrame(5, 0, 10, 4);
    EXPECT_EQ(w.list, (QStringList{"Image width too small for contained frames", "Image exceeds Logical Screen size"}));
    EXPECT_EQ(image.Width(), 15);
    EXPECT_EQ(f->DataSize(), 40);
    // The frame's height, 12, passes the screen's 10. This adds two more warnings, four in all.
    f->SetBounds(4, 12);
    EXPECT_EQ(f->BoundsRect(), QRect(5, 0, 10, 12));
    EXPECT_EQ(w.list.size(), 4);
    // 20000 is over the size cap, and a negative left edge is rejected outright.
    EXPECT_EQ(ErrorOf([&] { f->PlaceFrame(0, 0, 20000, 1); }), "Image too large");
    EXPECT_EQ(ErrorOf([&] { f->PlaceFrame(-1, 0, 1, 1); }), "Invalid image dimensions");
}

TEST(GifModel, PixelAccessIsChecked)
{
    TGifPicture image;
    TGifFrame empty(&image);
    // A frame with no pixel data throws on any access.
    EXPECT_EQ(ErrorOf([&] { empty.Pixel(0, 0); }), "Image is empty");
    image.Add(Bitmap(3, 2));
    TGifFrame* f = image.Images()[0];
    // x equal to the width is already out of range.
    EXPECT_EQ(ErrorOf([&] { f->Pixel(3, 0); }), "Invalid pixel coordinates");
    EXPECT_EQ(ErrorOf([&] { f->SetPixel(0, -1, 1); }), "Invalid pixel coordinates");
    f->SetPixel(2, 1, 9);
    EXPECT_EQ(f->Pixel(2, 1), 9);
}

TEST(GifModel, AddRefusesAFrameOfAnotherImage)
{
    TGifPicture a, b;
    // A frame owned by another picture and a null pointer are refused with the same message.
    EXPECT_EQ(ErrorOf([&] { a.Add(std::make_unique<TGifFrame>(&b)); }), "Object type not supported for operation");
    EXPECT_EQ(ErrorOf([&] { a.Add(std::unique_ptr<TGifFrame>()); }), "Object type not supported for operation");
}

// A colour map that reports to nobody, for the table rules alone.
class PlainMap final : public TGIFColorMap {
public:
    QStringList warnings;
    void ReportWarning(TGIFSeverity, const QString& m) override { warnings << m; }
    std::array<std::int64_t, MaxColors> CountUses() const override { return uses; }
    void RemapPixels(const std::array<std::uint8_t, MaxColors>& m) override { map = m; }
    void NotifyChanged() override {}
    std::array<std::int64_t, MaxColors> uses{};
    std::array<std::uint8_t, MaxColors> map{};
};

TEST(GifColorMap, TableRules)
{
    PlainMap map;
    EXPECT_EQ(map.BitsPerPixel(), 0);
    EXPECT_EQ(ErrorOf([&] { map.ColorAt(0); }), "Color table is empty");
    const TGIFColor red{255, 0, 0}, green{0, 255, 0};
    // Add appends even duplicates, returning the new index each time.
    EXPECT_EQ(map.Add(red), 0);
    EXPECT_EQ(map.Add(green), 1);
    EXPECT_EQ(map.Add(red), 2);
    EXPECT_EQ(map.IndexOf(red), 2); // last match
    // AddUnique returns the index of an existing equal colour instead of adding another.
    EXPECT_EQ(map.AddUnique(green), 1);
    map.SetOptimized(true);
    EXPECT_EQ(map.IndexOf(red), 0); // optimized: first match
    // Past the end of a non-empty table, ColorAt warns and returns entry 0 instead of throwing.
    EXPECT_EQ(map.ColorAt(7), red);
    EXPECT_EQ(map.warnings, QStringList{"Invalid color index"});
    EXPECT_EQ(ErrorOf([&] { map.Delete(3); }), "Invalid color index");
    // Deleting entry 0 shifts the later entries down.
    map.Delete(0);
    EXPECT_EQ(map[0], green);

    struct Case {
        int count, bits;
    };
    // The bits are the smallest b of at least 1 with 2^b >= count. For example, 5 colours need 3
    // bits (8 entries), 17 need 5, and 129 need 8.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 3}, Case{16, 4}, Case{17, 5},
                          Case{129, 8}, Case{256, 8}}) {
        PlainMap m;
        for (int i = 0; i < c.count; ++i)
            m.Add(TGIFColor{std::uint8_t(i), 0, 0});
        EXPECT_EQ(m.BitsPerPixel(), c.bits) << c.count;
    }
    PlainMap full;
    // 256 identical colours fill the table, so the 257th overflows even though it repeats one
    // already there.
    for (int i = 0; i < 256; ++i)
        full.Add(TGIFColor{});
    EXPECT_EQ(ErrorOf([&] { full.Add(TGIFColor{}); }), "Color table overflow");
    EXPECT_FALSE(full.Optimized());
}

TEST(GifColorMap, OptimizeSortsByUseAndDropsUnused)
{
    PlainMap map;
    for (int i = 0; i < 4; ++i)
        map.Add(TGIFColor{std::uint8_t(i), 0, 0});
    // With uses 1, 0, 9 and 1, entry 2 goes first, then entries 0 and 3 keep their order on the
    // tie, and the unused entry 1 is dropped. The remap is 2→0, 0→1 and 3→2.
    map.uses[0] = 1;
    map.uses[1] = 0;
    map.uses[2] = 9;
    map.uses[3] = 1;
    map.Optimize();
    EXPECT_EQ(map.Count(), 3);
    EXPECT_TRUE(map.Optimized());
    EXPECT_EQ(map[0].Red, 2);
    EXPECT_EQ(map[1].Red, 0);
    EXPECT_EQ(map[2].Red, 3);
    EXPECT_EQ(map.map[2], 0);
    EXPECT_EQ(map.map[0], 1);
    EXPECT_EQ(map.map[3], 2);
}

TEST(GifExtensions, ControlExtensionGovernsItsFrame)
{
    TGifPicture image;
    image.Add(Bitmap(2, 2));
    TGifFrame* f = image.Images()[0];
    giftest::Warnings w;
    w.Attach(image);
    // Both extensions attach to the frame when they are built, and the frame reports the first of
    // them.
    auto first = std::make_unique<TGIFGraphicControlExtension>(f);
    auto second = std::make_unique<TGIFGraphicControlExtension>(f);
    EXPECT_EQ(f->GraphicControlExtension(), first.get());
    first->SetTransparent(true);
    EXPECT_TRUE(f->Transparent());
    // 300 does not fit a colour index. It warns and leaves 0.
    first->SetTransparentColorIndex(300);
    EXPECT_EQ(first->TransparentColorIndex(), 0);
    EXPECT_EQ(w.list, QStringList{"Invalid color index"});
    first->SetTransparentColorIndex(255);
    EXPECT_EQ(first->TransparentColorIndex(), 255);
    second->SetTransparent(true);
    // Destroying the second extension leaves the frame transparent through the first. Destroying
    // the first leaves the frame with no control extension.
    second.reset();
    EXPECT_TRUE(f->Transparent());
    first.reset();
    EXPECT_FALSE(f->Transparent());
    EXPECT_EQ(f->GraphicControlExtension(), nullptr);
}

TEST(GifExtensions, DeletingFromTheListReleasesTheFrame)
{
    TGifPicture image;
    image.Add(Bitmap(2, 2));
    TGifFrame* f = image.Images()[0];
    auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
    gce->SetTransparent(true);
    f->Extensions().Add(std::move(gce));
    EXPECT_TRUE(f->Transparent());
    // Deleting from the list destroys the extension, which detaches it from its frame.
    f->Extensions().Delete(0);
    EXPECT_FALSE(f->Transparent());
    EXPECT_EQ(f->GraphicControlExtension(), nullptr);
}

// A comment class of our own, to see the registry's order.
class LoudComment final : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;
    static std::unique_ptr<TGIFExtension> Create(TGifFrame* f) { return std::make_unique<LoudComment>(f); }
    std::uint8_t ExtensionLabel() const override { return 0x66; }
    void SaveToStream(TGIFMemoryStream& s) override
    {
        TGIFExtension::SaveToStream(s);
        s.WriteByte(0);
    }
    void LoadFromStream(TGIFMemoryStream& s) override
    {
        TGIFExtension::LoadFromStream(s);
        Lines = ReadGifLines(s, this);
    }
    QByteArrayList Lines;
};

class QuietComment final : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;
    static std::unique_ptr<TGIFExtension> Create(TGifFrame* f) { return std::make_unique<QuietComment>(f); }
    std::uint8_t ExtensionLabel() const override { return 0x66; }
    void SaveToStream(TGIFMemoryStream& s) override { TGIFExtension::SaveToStream(s); }
    void LoadFromStream(TGIFMemoryStream& s) override
    {
        TGIFExtension::LoadFromStream(s);
        ReadGifLines(s, this);
    }
};

TEST(GifExtensions, LaterRegistrationWins)
{
    using giftest::Bytes;
    // A 1x1 image preceded by an extension with label 0x66 holding one sub-block, "x".
    const QByteArray gif = giftest::Header(1, 1, 1) + Bytes({0x21, 0x66, 1, 'x', 0}) + giftest::Descriptor(0, 0, 1, 1)
                         + giftest::ImageData(2, {{4, 3}, {0, 3}, {5, 3}}) + Bytes({0x3B});
    TGifPicture image;
    // Before any registration, label 0x66 is unknown and the load throws.
    EXPECT_THROW(image.LoadFromData(gif), GIFException);
    TGIFExtension::RegisterExtension(0x66, &QuietComment::Create);
    // The registry is global to the process, so the later registration of 0x66 stays in force for
    // the tests that run after this one.
    TGIFExtension::RegisterExtension(0x66, &LoudComment::Create);
    image.LoadFromData(gif);
    ASSERT_EQ(image.Images().Count(), 1);
    auto* loud = dynamic_cast<LoudComment*>(image.Images()[0]->Extensions()[0]);
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->Lines, QByteArrayList{"x"});

    // Application extensions are registered by their 11-byte identifier. The sub-block 1, 9, 0
    // gives loop count 9, low byte first.
    TGIFApplicationExtension::RegisterApplicationExtension("TESTLOOP1.0", &TGIFAppExtNSLoop::Create);
    const QByteArray app = giftest::Header(1, 1, 1) + Bytes({0x21, 0xFF, 11}) + QByteArray("TESTLOOP1.0")
                         + Bytes({3, 1, 9, 0, 0}) + giftest::Descriptor(0, 0, 1, 1)
                         + giftest::ImageData(2, {{4, 3}, {0, 3}, {5, 3}}) + Bytes({0x3B});
    image.LoadFromData(app);
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(image.Images()[0]->Extensions()[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount, 9);
}

TEST(GifModel, ACopySavesToTheSameBytes)
{
    TGifPicture source;
    source.Add(Bitmap(5, 4, LedGreen));
    source.Add(Bitmap(5, 4, LedYellow));
    TGifFrame* f0 = source.Images()[0];
    auto loop = std::make_unique<TGIFAppExtNSLoop>(f0);
    loop->LoopCount = 2;
    f0->Extensions().Add(std::move(loop));
    auto comment = std::make_unique<TGIFCommentExtension>(f0);
    // The 400-byte line is longer than a sub-block's 255-byte limit.
    comment->Lines = {"hello", QByteArray(400, 'z')};
    f0->Extensions().Add(std::move(comment));
    TGifFrame* f1 = source.Images()[1];
    auto gce = std::make_unique<TGIFGraphicControlExtension>(f1);
    gce->SetDelay(33);
    gce->SetDisposal(2);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(5);
    f1->Extensions().Add(std::move(gce));
    auto unknown = std::make_unique<TGIFUnknownAppExtension>(f1);
    unknown->SetIdentifier("SOMEAPP!");
    unknown->Blocks = {TGIFBlock("raw")};
    f1->Extensions().Add(std::move(unknown));
    auto text = std::make_unique<TGIFTextExtension>(f1);
    text->Lines = {"t"};
    f1->Extensions().Add(std::move(text));
    // An extension-only frame at the end.
    auto tail = std::make_unique<TGifFrame>(&source);
    auto tailComment = std::make_unique<TGIFCommentExtension>(tail.get());
    tailComment->Lines = {"end"};
    tail->Extensions().Add(std::move(tailComment));
    source.Add(std::move(tail));

    TGifPicture copy;
    copy.Assign(source);
    // Hex strings are compared so that a mismatch prints readably.
    EXPECT_EQ(copy.SaveToData().toHex(), source.SaveToData().toHex());
    EXPECT_TRUE(copy.Images()[1]->Transparent());
    EXPECT_EQ(copy.Images()[1]->TransparentIndex(), 5);
    // And a load of the saved bytes saves the same bytes again.
    TGifPicture reread;
    reread.LoadFromData(source.SaveToData());
    EXPECT_EQ(reread.SaveToData().toHex(), source.SaveToData().toHex());
}

TEST(GifModel, FilesAreReplacedWhole)
{
    const QString path = QDir::tempPath() + "/korva_gif_model_test.gif";
    TGifPicture image;
    image.Add(Bitmap(4, 4, LedRed));
    image.SaveToFile(path);
    TGifPicture back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Images()[0]->Pixel(1, 1), 180);
    // A failed save keeps the old file.
    TGifPicture empty;
    // An empty picture refuses to save, and the earlier file is still there to load.
    EXPECT_THROW(empty.SaveToFile(path), GIFException);
    back.LoadFromFile(path);
    EXPECT_EQ(back.Images().Count(), 1);
    QFile::remove(path);
    // Once the file is gone, loading throws.
    EXPECT_THROW(back.LoadFromFile(path), GIFException);
}

TEST(GifModel, ClipboardFormats)
{
    TGifPicture image;
    image.Add(Bitmap(3, 3, LedYellow));
    QMimeData data;
    // Both the GIF bytes and a plain image are offered. Reading back finds the GIF bytes, since
    // the saved data is identical.
    image.SaveToClipboardFormat(data);
    EXPECT_TRUE(data.hasFormat("image/gif"));
    EXPECT_TRUE(data.hasImage());
    TGifPicture back;
    back.LoadFromClipboardFormat(data);
    EXPECT_EQ(back.SaveToData(), image.SaveToData());
    QMimeData picture;
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 0));
    picture.setImageData(img);
    // With only a plain image on offer, it is taken in as a new picture.
    back.LoadFromClipboardFormat(picture);
    EXPECT_EQ(back.Images()[0]->Pixel(0, 0), 180);
    QMimeData text;
    text.setText("x");
    EXPECT_EQ(ErrorOf([&] { back.LoadFromClipboardFormat(text); }), "Unsupported clipboard format");
}

} // namespace
} // namespace korva
