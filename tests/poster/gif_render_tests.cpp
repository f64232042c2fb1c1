// Frame bitmaps, masks, tiled and transparent drawing, the painter and the optimiser.

#include <gtest/gtest.h>

#include <QPainter>

#include "gif_test_util.h"
#include "platform/bitmap.h"
#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifpainter.h"
#include "poster/gif/gifpicture.h"
#include "poster/gif/giftextextension.h"

namespace korva {
namespace {

// Colours expected on the RGB32 canvases. Every comparison masks them to the low 24 bits, as At
// does, so alpha never takes part.
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);

// A frame with table {black, red, green, white} at (left, top), every pixel red
// but its first, which is green.
TGifFrame* AddMarkedFrame(TGifPicture& image, int left, int top, int width, int height)
{
    // The frame is built for image but is only owned by it after the Add below. Its four table
    // entries give index 0 black, 1 red, 2 green and 3 white.
    auto f = std::make_unique<TGifFrame>(&image);
    f->ColorMap().Add(TGIFColor{0, 0, 0});
    f->ColorMap().Add(TGIFColor{255, 0, 0});
    f->ColorMap().Add(TGIFColor{0, 255, 0});
    f->ColorMap().Add(TGIFColor{255, 255, 255});
    // The bounds are placed before the fill, because DataSize is read afterwards and the fill
    // covers that many bytes from Data.
    f->PlaceFrame(left, top, width, height);
    std::fill(f->Data(), f->Data() + f->DataSize(), 1);
    // Index 2 at offset 0 makes the frame's top-left pixel green, so a test can find where each
    // copy of the frame starts.
    f->Data()[0] = 2;
    // The raw pointer is taken before the move, since f is empty afterwards. The returned pointer
    // points at the frame that image now holds.
    TGifFrame* raw = f.get();
    image.Add(std::move(f));
    return raw;
}

QRgb At(const QImage& img, int x, int y)
{
    // RGB32 pixels read back with an alpha byte of 0xFF, so that byte is dropped before comparing
    // against the masked colours.
    return img.pixel(x, y) & 0xFFFFFF;
}

TEST(GifRender, TiledDrawingStartsAtTheFrameOffset)
{
    // Both Draw overloads, onto a QImage and through a QPainter, must give the same tiling.
    for (bool viaPainter : {false, true}) {
        TGifPicture image;
        TGifFrame* f = AddMarkedFrame(image, 2, 3, 10, 10);
        QImage canvas(25, 25, QImage::Format_RGB32);
        canvas.fill(Blue);
        if (viaPainter) {
            // The painter lives only in this block, so it has finished with the canvas before the
            // pixels are read below.
            QPainter p(&canvas);
            f->Draw(p, QRect(0, 0, 25, 25), true, false);
        } else {
            f->Draw(canvas, QRect(0, 0, 25, 25), true, false);
        }
        std::vector<int> greenX, greenY;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x) {
                const QRgb c = At(canvas, x, y);
                // Pixels left of x = 2 or above y = 3 lie before the first tile and keep the blue
                // fill. Every other pixel belongs to a tile: green at a tile origin, red
                // elsewhere.
                if (x < 2 || y < 3)
                    EXPECT_EQ(c, Blue & 0xFFFFFF) << x << "," << y;
                else if (c == (Green & 0xFFFFFF)) {
                    greenX.push_back(x);
                    greenY.push_back(y);
                } else
                    EXPECT_EQ(c, Red & 0xFFFFFF) << x << "," << y;
            }
        // One green pixel per tile: tiles at x = 2, 12, 22 and y = 3, 13, 23.
        ASSERT_EQ(greenX.size(), 9u) << viaPainter;
        // Sorting and removing duplicates reduce the nine green points to their distinct columns
        // and rows. The tile starting at 22 is cut by the 25-pixel edge but still holds its
        // origin.
        std::sort(greenX.begin(), greenX.end());
        greenX.erase(std::unique(greenX.begin(), greenX.end()), greenX.end());
        std::sort(greenY.begin(), greenY.end());
        greenY.erase(std::unique(greenY.begin(), greenY.end()), greenY.end());
        EXPECT_EQ(greenX, (std::vector<int>{2, 12, 22}));
        EXPECT_EQ(greenY, (std::vector<int>{3, 13, 23}));
    }
}

TEST(GifRender, TilesStayInsideTheRectangle)
{
    TGifPicture image;
    // A 4 by 4 frame tiled into a 6 by 6 rectangle at (5, 5) must fill that rectangle completely
    // and draw nothing around it.
    TGifFrame* f = AddMarkedFrame(image, 0, 0, 4, 4);
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Blue);
    f->Draw(canvas, QRect(5, 5, 6, 6), true, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 11 && y >= 5 && y < 11;
            // Comparing against !inside checks both ways: blue outside means nothing leaked, and
            // non-blue inside means no gap was left.
            EXPECT_EQ(At(canvas, x, y) == (Blue & 0xFFFFFF), !inside) << x << "," << y;
        }
}

TEST(GifRender, FramesArePlacedInProportionToTheScreen)
{
    TGifPicture image;
    // A 20 by 10 screen drawn on a 40 by 20 canvas scales by 2. The frame at x 10..19 therefore
    // lands on x 20..39 and covers all 20 rows.
    image.SetWidth(20);
    image.SetHeight(10);
    TGifFrame* f = AddMarkedFrame(image, 10, 0, 10, 10);
    // Refilling with index 1 removes the green marker, so every frame pixel is red.
    std::fill(f->Data(), f->Data() + f->DataSize(), 1);
    QImage canvas(40, 20, QImage::Format_RGB32);
    canvas.fill(Blue);
    f->Draw(canvas, canvas.rect(), false, false);
    // (19, 10) lies just left of the scaled frame and keeps blue. (20, 0) and (39, 19) are the
    // frame's first and last canvas pixels.
    EXPECT_EQ(At(canvas, 19, 10), Blue & 0xFFFFFF);
    EXPECT_EQ(At(canvas, 20, 0), Red & 0xFFFFFF);
    EXPECT_EQ(At(canvas, 39, 19), Red & 0xFFFFFF);
}

// Frame of table {black, red, green, white}, pixel 3 transparent.
TGifFrame* AddTransparentFrame(TGifPicture& image, bool anyTransparent)
{
    // In a 3 by 2 frame, offset 4 is pixel (1, 1) in row-major order. It becomes index 3, white,
    // only when anyTransparent is set.
    TGifFrame* f = AddMarkedFrame(image, 0, 0, 3, 2);
    if (anyTransparent)
        f->Data()[4] = 3;
    // The control extension declares index 3 transparent, so pixel (1, 1) is the frame's one
    // transparent pixel when it was set above.
    auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(3);
    f->Extensions().Add(std::move(gce));
    return f;
}

TEST(GifRender, TransparentPixelsKeepTheCanvas)
{
    for (bool scaled : {false, true}) {
        TGifPicture image;
        TGifFrame* f = AddTransparentFrame(image, true);
        ASSERT_TRUE(f->HasMask());
        // In the mask, 1 marks the transparent pixel (1, 1) and 0 marks the opaque pixel (0, 1).
        EXPECT_EQ(f->MaskBitmap().pixelIndex(1, 1), 1);
        EXPECT_EQ(f->MaskBitmap().pixelIndex(0, 1), 0);
        // Scaled, the 3 by 2 frame fills the 6 by 4 canvas at factor 2, so frame pixel (1, 1) is
        // read at canvas (2, 2). Unscaled, it is read at (1, 1).
        const QRect r = scaled ? QRect(0, 0, 6, 4) : QRect(0, 0, 3, 2);
        const int s = scaled ? 2 : 1;
        QImage canvas(6, 4, QImage::Format_RGB32);
        canvas.fill(Red);
        // The top-left pixel is edited directly in Data, and Changed() is called before drawing.
        // The check at (0, 0) below expects the draw to show red there, not the old green.
        f->Data()[0] = 1;
        f->Changed();
        // Red behind a transparent pixel cannot be told apart from a red frame pixel, so the draw
        // is repeated over blue below.
        f->Draw(canvas, r, false, true);
        EXPECT_EQ(At(canvas, 1 * s, 1 * s), Red & 0xFFFFFF) << scaled; // transparent: the canvas
        canvas.fill(Blue);
        f->Draw(canvas, r, false, true);
        EXPECT_EQ(At(canvas, 1 * s, 1 * s), Blue & 0xFFFFFF) << scaled;
        // (0, 0) is opaque and shows the edited red even on the blue canvas.
        EXPECT_EQ(At(canvas, 0, 0), Red & 0xFFFFFF) << scaled;
        // Not transparent: the palette's white.
        f->Draw(canvas, r, false, false);
        EXPECT_EQ(At(canvas, 1 * s, 1 * s), 0xFFFFFFu) << scaled;
    }
}

TEST(GifRender, TransparentDrawKeepsThePainterState)
{
    TGifPicture image;
    TGifFrame* f = AddTransparentFrame(image, true);
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Blue);
    QPainter p(&canvas);
    p.setPen(QColor(1, 2, 3));
    p.setBackground(QColor(4, 5, 6));
    p.setBackgroundMode(Qt::OpaqueMode);
    // A transparent draw through the painter must leave its pen, background, background mode and
    // clipping as the caller set them.
    f->Draw(p, QRect(0, 0, 10, 10), false, true);
    EXPECT_EQ(p.pen().color(), QColor(1, 2, 3));
    EXPECT_EQ(p.background().color(), QColor(4, 5, 6));
    EXPECT_EQ(p.backgroundMode(), Qt::OpaqueMode);
    EXPECT_FALSE(p.hasClipping());
}

TEST(GifRender, NoTransparentPixelMeansNoMask)
{
    TGifPicture image;
    TGifFrame* f = AddTransparentFrame(image, false);
    // The control extension makes the frame transparent, but no pixel holds index 3, so no mask is
    // built.
    EXPECT_TRUE(f->Transparent());
    EXPECT_FALSE(f->HasMask());
}

TEST(GifRender, ZeroSizeFramesDrawNothing)
{
    TGifPicture image;
    // The frame is never placed, so it has zero width and height.
    auto f = std::make_unique<TGifFrame>(&image);
    TGifFrame* raw = f.get();
    image.Add(std::move(f));
    QImage canvas(5, 5, QImage::Format_RGB32);
    canvas.fill(Blue);
    // Every drawing path is tried: both flag combinations on the QImage overload, the whole
    // picture, and the painter overload. None may change the canvas.
    raw->Draw(canvas, canvas.rect(), true, true);
    raw->Draw(canvas, canvas.rect(), false, false);
    image.Draw(canvas, canvas.rect());
    QPainter p(&canvas);
    raw->Draw(p, canvas.rect(), true, false);
    // Ending the painter releases the canvas before it is read.
    p.end();
    EXPECT_EQ(At(canvas, 2, 2), Blue & 0xFFFFFF);
    EXPECT_TRUE(raw->FrameBitmap().isNull());
    EXPECT_TRUE(image.ImageBitmap().isNull());
}

TEST(GifRender, WholeImageBitmap)
{
    TGifPicture image;
    // An empty picture has no composed bitmap.
    EXPECT_TRUE(image.ImageBitmap().isNull());
    // Adding a 4 by 3 bitmap makes a frame of that size, and the composed bitmap follows it. Its
    // bottom-right pixel (3, 2) is green.
    image.Add(Bitmap(4, 3, LedGreen));
    EXPECT_EQ(image.ImageBitmap().size(), QSize(4, 3));
    EXPECT_EQ(At(image.ImageBitmap(), 3, 2), Green & 0xFFFFFF);
    // Widening the screen to 8 widens the composed bitmap while the frame keeps its place, so (3,
    // 2) is still green.
    image.SetWidth(8);
    const QImage& whole = image.ImageBitmap();
    EXPECT_EQ(whole.size(), QSize(8, 3));
    EXPECT_EQ(At(whole, 3, 2), Green & 0xFFFFFF);
    Bitmap out;
    // AssignTo turns the picture back into a Bitmap with the same colours.
    image.AssignTo(out);
    EXPECT_EQ(out.GetPixel(1, 1), LedGreen);
}

TEST(GifRender, BigRendersAreRefused)
{
    TGifPicture image;
    // The limit counts screen pixels. 11 by 10 is 110, over 100, and must throw; 10 by 10 is
    // exactly 100 and is composed.
    image.SetLoadPixelLimit(100);
    AddMarkedFrame(image, 0, 0, 5, 5);
    image.SetWidth(11);
    image.SetHeight(10);
    try {
        image.ImageBitmap();
        // This line is reached only if ImageBitmap returned instead of throwing.
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Image too large");
    }
    image.SetWidth(10);
    EXPECT_EQ(image.ImageBitmap().size(), QSize(10, 10));
}

TEST(GifRender, DitheredFramesUseTheWebPalette)
{
    TGifPicture image;
    image.SetDrawFlags(goDither);
    // The checks below only hold where dithering is in effect for this picture, so the test stops
    // here otherwise.
    ASSERT_TRUE(image.DitherApplies());
    TGifFrame* f = AddTransparentFrame(image, true);
    // With dithering, the frame bitmap is indexed into a 256-entry cube laid out like
    // WebTableBytes in the writer tests. Red is 5 * 36 = 180 and green is 5 * 6 = 30.
    const QImage& bmp = f->FrameBitmap();
    EXPECT_EQ(bmp.colorTable().size(), 256);
    EXPECT_EQ(bmp.pixelIndex(1, 0), 180); // red
    EXPECT_EQ(bmp.pixelIndex(0, 0), 30);  // green
    // The transparent pixel takes the stand-in index of white: 5 + 30 + 180 + 1.
    EXPECT_EQ(bmp.pixelIndex(1, 1), 216);
    // The mask is still built for the transparent pixel when the bitmap uses the 256-entry table.
    EXPECT_TRUE(f->HasMask());
    // Going back to the default flags switches dithering off again here.
    image.SetDrawFlags(TGifPicture::DefaultDrawFlags);
    EXPECT_FALSE(image.DitherApplies()); // only on palette displays
}

TEST(GifRender, DrawingTheImageUsesItsFlags)
{
    TGifPicture image;
    // On a 5 by 5 canvas, the 2 by 2 frame tiles at x and y 0, 2 and 4. So (4, 4) is a tile origin
    // and green.
    AddMarkedFrame(image, 0, 0, 2, 2);
    QImage canvas(5, 5, QImage::Format_RGB32);
    canvas.fill(Blue);
    image.SetDrawFlags(TGifPicture::DefaultDrawFlags | goTile);
    image.Draw(canvas, canvas.rect());
    EXPECT_EQ(At(canvas, 4, 4), Green & 0xFFFFFF);
    canvas.fill(Blue);
    image.SetDrawFlags(TGifPicture::DefaultDrawFlags);
    // Without goTile the frame is stretched by 2.5, and (4, 4) maps to frame pixel (1, 1), which
    // is red.
    image.Draw(canvas, canvas.rect());
    EXPECT_EQ(At(canvas, 4, 4), Red & 0xFFFFFF); // stretched
}

// Three frames: red, green (disposal 2, restore to background), blue 1x1 at (1,1).
struct Animation {
    // Each test builds its own Animation, so frames and extensions never carry over between cases.
    TGifPicture image;
    Animation(int loopCount, bool withLoop, std::vector<int> delays)
    {
        // Adding bitmaps makes frames with their own tables. The third, 1 by 1, is moved to (1, 1)
        // so it covers only the centre of the 3 by 3 screen.
        image.Add(Bitmap(3, 3, LedRed));
        image.Add(Bitmap(3, 3, LedGreen));
        image.Add(Bitmap(1, 1, RGBColor(0, 0, 255)));
        image.Images()[2]->PlaceFrame(1, 1, 1, 1);
        // The one pixel is set to the index of blue, as IndexOf finds it in that frame's own
        // table.
        image.Images()[2]->Data()[0] = std::uint8_t(image.Images()[2]->ColorMap().IndexOf(TGIFColor{0, 0, 255}));
        // The loop extension goes on frame 0, and only when withLoop is set.
        if (withLoop) {
            auto loop = std::make_unique<TGIFAppExtNSLoop>(image.Images()[0]);
            loop->LoopCount = loopCount;
            image.Images()[0]->Extensions().Add(std::move(loop));
        }
        for (int i = 0; i < 3; ++i) {
            auto gce = std::make_unique<TGIFGraphicControlExtension>(image.Images()[i]);
            // delays must hold at least three entries, one per frame.
            gce->SetDelay(delays[size_t(i)]);
            // Frame 1 restores its area to the background when it is disposed, and frame 2 then
            // shows that background in the corner.
            if (i == 1)
                gce->SetDisposal(2);
            image.Images()[i]->Extensions().Add(std::move(gce));
        }
        // The white backdrop is what the restored area shows when transparent drawing is off.
        image.SetBackdropColor(RGBColor(255, 255, 255));
    }
};

TEST(GifPainter, PlaysFramesWithDisposalAndTiming)
{
  // Restoring to the background: the canvas as it was with transparent drawing,
  // else the backdrop colour.
  for (bool transparent : {true, false}) {
    Animation a(2, true, {0, 1, 2000});
    QImage canvas(3, 3, QImage::Format_RGB32);
    // This grey cannot come from any frame or from the white backdrop, so seeing it shows that the
    // canvas itself was restored.
    canvas.fill(qRgb(9, 9, 9));
    // Clearing goTransparent from the defaults turns off transparent drawing, and with it the
    // canvas as background.
    const std::uint16_t flags = transparent ? TGifPicture::DefaultDrawFlags
                                            : std::uint16_t(TGifPicture::DefaultDrawFlags & ~goTransparent);
    TGIFPainter painter(&a.image, &canvas, canvas.rect(), flags);
    std::vector<int> waits;
    std::vector<QRgb> corner, centre;
    int loops = 0;
    // With loop count 2 the frames play twice, and OnLoop fires once, between the two passes.
    painter.OnLoop = [&](TGIFPainter*) { ++loops; };
    for (int i = 0; i < 10; ++i) {
        const int w = painter.Step();
        waits.push_back(w);
        // A negative wait ends playback, and no pixels are read after it.
        if (w < 0)
            break;
        corner.push_back(At(canvas, 0, 0));
        centre.push_back(At(canvas, 1, 1));
    }
    // Delays: 0 -> 10 units, 1 -> 3 units, 2000 -> 1000 units; 12 ms a unit.
    EXPECT_EQ(waits, (std::vector<int>{120, 36, 12000, 120, 36, 12000, -1}));
    EXPECT_EQ(loops, 1);
    // Frame 2 shows the background where frame 1 was restored, blue in the centre.
    const QRgb white = 0xFFFFFF;
    // Colours are compared as 24-bit values, the form At returns.
    const QRgb background = transparent ? qRgb(9, 9, 9) & white : white;
    EXPECT_EQ(corner, (std::vector<QRgb>{Red & white, Green & white, background, Red & white, Green & white,
                                         background}));
    // At step 2, frame 2 paints its one blue pixel at (1, 1) over the restored background.
    EXPECT_EQ(centre[2], Blue & white);
  }
}

TEST(GifPainter, LoopCountsAndSpeed)
{
    struct Case {
        const char* name;
        bool withLoop;
        int loopCount;
        std::uint16_t flags;
        int speed;
        int steps; // frames drawn before the end (capped at 30)
        int firstWait;
    };
    // At speed 100 a delay of 0 waits 120 ms; at 200 it waits half that, and at speed 0 it waits
    // 12000. Loop 3 plays the three frames three times, 9 steps. Loop count 0 and
    // goLoopContinously run until the cap. Clearing goLoop ignores the extension, and without
    // goAnimate only the first frame is drawn.
    const Case cases[] = {
        {"no loop extension", false, 0, TGifPicture::DefaultDrawFlags, 100, 3, 120},
        {"loop 3", true, 3, TGifPicture::DefaultDrawFlags, 100, 9, 120},
        {"loop for ever", true, 0, TGifPicture::DefaultDrawFlags, 100, 30, 120},
        {"loop flag clear", true, 3, TGifPicture::DefaultDrawFlags & ~goLoop, 100, 3, 120},
        {"continuous", false, 0, TGifPicture::DefaultDrawFlags | goLoopContinously, 100, 30, 120},
        {"not animated", true, 3, TGifPicture::DefaultDrawFlags & ~goAnimate, 100, 1, 120},
        {"double speed", false, 0, TGifPicture::DefaultDrawFlags, 200, 3, 60},
        {"speed 0", false, 0, TGifPicture::DefaultDrawFlags, 0, 3, 12000},
    };
    for (const Case& c : cases) {
        Animation a(c.loopCount, c.withLoop, {0, 0, 0});
        a.image.SetSpeedPercent(c.speed);
        QImage canvas(3, 3, QImage::Format_RGB32);
        TGIFPainter painter(&a.image, &canvas, canvas.rect(), c.flags);
        int steps = 0;
        int first = painter.Step();
        EXPECT_EQ(first, c.firstWait) << c.name;
        // The first step counts only if it drew a frame. Steps then go on until a negative wait or
        // the cap of 30.
        if (first >= 0)
            ++steps;
        while (steps < 30 && painter.Step() >= 0)
            ++steps;
        EXPECT_EQ(steps, c.steps) << c.name;
    }
}

TEST(GifPainter, TakesTheImagesEvents)
{
    // With loop count 1 the three frames play once.
    Animation a(1, true, {0, 0, 0});
    std::vector<std::string> seen;
    a.image.OnStartPaint = [&](TGIFPainter*) { seen.push_back("start"); };
    // Inside OnPaint, ActiveFrame is the index of the frame being drawn.
    a.image.OnPaint = [&](TGIFPainter* p) { seen.push_back("paint " + std::to_string(p->ActiveFrame())); };
    a.image.OnEndPaint = [&](TGIFPainter*) { seen.push_back("end"); };
    QImage canvas(3, 3, QImage::Format_RGB32);
    TGIFPainter painter(&a.image, &canvas, canvas.rect(), TGifPicture::DefaultDrawFlags);
    while (painter.Step() >= 0) {
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "paint 0", "paint 1", "paint 2", "end"}));
    // After the end event no frame is active, shown as -1.
    EXPECT_EQ(painter.ActiveFrame(), -1);
}

TEST(GifPainter, StopsWhenTheImageIsCleared)
{
    // Loop count 0 loops for ever, so the -1 below can only come from the clear.
    Animation a(0, true, {0, 0, 0});
    QImage canvas(3, 3, QImage::Format_RGB32);
    auto painter = std::make_unique<TGIFPainter>(&a.image, &canvas, canvas.rect(), TGifPicture::DefaultDrawFlags);
    EXPECT_GE(painter->Step(), 0);
    // Clearing the image while the painter holds it must stop playback at the next step.
    a.image.Clear();
    EXPECT_EQ(painter->Step(), -1);
    {
        auto image = std::make_unique<TGifPicture>();
        image->Add(Bitmap(2, 2));
        image->Add(Bitmap(2, 2));
        TGIFPainter orphan(image.get(), &canvas, canvas.rect(), TGifPicture::DefaultDrawFlags);
        // Destroying the image under a live painter must also make its next step return -1.
        image.reset();
        EXPECT_EQ(orphan.Step(), -1);
    }
}

TEST(GifOptimize, CropLeavesTheOpaquePixel)
{
    TGifPicture image;
    TGifFrame* f = AddTransparentFrame(image, false);
    // The new 10 by 10 bounds give 100 bytes of data, all set to index 3, the transparent one.
    f->PlaceFrame(0, 0, 10, 10);
    std::fill(f->Data(), f->Data() + f->DataSize(), 3);
    // One opaque pixel at (5, 7) is all that crop may keep.
    f->SetPixel(5, 7, 1);
    image.Optimize(ooCrop, 0, 8);
    ASSERT_EQ(image.Images().Count(), 1);
    // The bounds shrink to that single pixel, and the pixel is now read at (0, 0) of the cropped
    // data.
    EXPECT_EQ(f->BoundsRect(), QRect(5, 7, 1, 1));
    EXPECT_EQ(f->Pixel(0, 0), 1);
}

TEST(GifOptimize, ColourTablesAndCleanUp)
{
    TGifPicture image;
    TGifFrame* f = AddMarkedFrame(image, 0, 0, 3, 1);
    // Pixel 0 stays green (index 2) from AddMarkedFrame, and pixels 1 and 2 become white.
    f->SetPixel(1, 0, 3);
    f->SetPixel(2, 0, 3);
    auto comment = std::make_unique<TGIFCommentExtension>(f);
    f->Extensions().Add(std::move(comment));
    auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(0); // no pixel is 0
    f->Extensions().Add(std::move(gce));
    // The table is rebuilt from the colours in use, and unused extensions are removed.
    image.Optimize(ooColorMap | ooCleanup, 0, 8);
    // White (2 uses) first, then green; red and black are gone.
    EXPECT_EQ(f->ColorMap().Count(), 2);
    EXPECT_EQ(f->ColorMap()[0], (TGIFColor{255, 255, 255}));
    // After remapping, green moves from index 2 to 1 and white from 3 to 0.
    EXPECT_EQ(f->Pixel(0, 0), 1);
    EXPECT_EQ(f->Pixel(2, 0), 0);
    // The transparent index pointed at black, which no pixel used, so the frame no longer counts
    // as transparent.
    EXPECT_FALSE(f->Transparent());
    // Cleanup leaves no extensions, the comment included.
    EXPECT_TRUE(f->Extensions().IsEmpty());
    try {
        // 9 is not a reduction method the optimiser accepts, and it reports this with a
        // GIFException.
        image.Optimize(ooReduceColors, 9, 8);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Invalid reduction method");
    }
}

TEST(GifOptimize, MergeMakesUnchangedPixelsTransparent)
{
    TGifPicture image;
    AddMarkedFrame(image, 0, 0, 4, 1);
    // Both frames start identical at the same place; only pixel 3 of the second changes to white.
    TGifFrame* second = AddMarkedFrame(image, 0, 0, 4, 1);
    second->SetPixel(3, 0, 3);
    image.Optimize(ooMerge, 0, 8);
    // Merge keeps the second frame's change and marks the pixels it shares with the first as
    // transparent.
    ASSERT_TRUE(second->Transparent());
    const int t = second->TransparentIndex();
    // The chosen transparent index points at black, a colour no pixel of either frame used.
    EXPECT_EQ(second->ColorMap()[t], (TGIFColor{0, 0, 0}));
    // Pixels 0 (green) and 1 (red) equal those of the first frame, so both become transparent. The
    // changed pixel 3 keeps index 3.
    EXPECT_EQ(second->Pixel(0, 0), t);
    EXPECT_EQ(second->Pixel(1, 0), t);
    EXPECT_EQ(second->Pixel(3, 0), 3);
}

} // namespace
} // namespace korva
