// The GIF reader on arbitrary bytes, at the largest pixel budget the program reads a
// GIF with, then what is done with a loaded GIF: frame bitmaps, tiled transparent
// drawing, the animation stepped frame by frame as a player shows it, a copy and
// a save.
//
// A load costs about the frames' pixels whatever the data holds: each frame is
// allocated and filled (and copied once more when interlaced) before a code is
// read, so a few bytes naming one large frame cost as much as its pixels. At the
// codec's own budget, four times the program's, a small file ran past the fuzzer's
// timeout.
//
// That work after loading goes over every pixel several times, which in this
// build takes about 0.4 us a pixel: it runs for images of up to 4 M pixels, so one
// input stays well inside the fuzzer's timeout (a full budget would take minutes).

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <QImage>

#include "content/picture/flashframes.h"
#include "poster/backgroundpicture.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpainter.h"
#include "poster/gif/gifpicture.h"

namespace {

// The program's two readers: the animation decode holds one frame at a time to its
// budget, the poster editor every frame of a background to its own. This target holds
// every frame, to the larger of the two.
constexpr std::int64_t ProgramLoadPixels =
    std::max(korva::FlashFramePixels, korva::BackgroundPicture::MaxSourcePixels);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    TGifPicture image;
    image.OnCodecWarning = [](const void*, TGIFSeverity, const QString&) {};
    image.SetLoadPixelLimit(ProgramLoadPixels);
    TGIFMemoryStream stream(data, std::int64_t(size));
    try {
        image.LoadFromStream(stream);
    } catch (const GIFException&) {
        // Frames read before the error stay; use them too.
    }

    std::int64_t pixels = 0;
    for (const auto& f : image.Images())
        pixels += std::int64_t(f->Width()) * f->Height();
    if (pixels > image.LoadPixelLimit())
        __builtin_trap(); // the budget did not hold
    if (pixels > (std::int64_t(1) << 22))
        return 0;

    // Drawing may refuse a render past its limit ("Image too large"), as it does
    // in the editor; the steps after it still run.
    QImage canvas(48, 40, QImage::Format_RGB32);
    canvas.fill(0);
    try {
        for (const auto& f : image.Images()) {
            f->FrameBitmap();
            f->MaskBitmap();
            f->Draw(canvas, canvas.rect(), true, true);
            f->Draw(canvas, QRect(3, 2, 40, 30), false, true);
        }
    } catch (const GIFException&) {
    }

    // Every frame and the loop back, with each frame's disposal: once scaled over
    // a backdrop, once tiled and transparent over what the canvas shows.
    const std::uint16_t passes[] = {
        std::uint16_t(goAnimate | goLoop | goClearOnLoop),
        std::uint16_t(goAnimate | goLoop | goTransparent | goTile),
    };
    for (std::uint16_t flags : passes) {
        try {
            TGIFPainter painter(&image, &canvas, QRect(4, 3, 37, 29), flags);
            const int steps = image.Images().Count() + 2;
            for (int i = 0; i < steps && painter.Step() >= 0; ++i) {
            }
        } catch (const GIFException&) {
        }
    }

    try {
        image.ImageBitmap();
        TGifPicture copy;
        copy.Assign(image);
        copy.SaveToData();
        image.SetEncoderKind(1);
        image.SaveToData();
    } catch (const GIFException&) {
    }
    return 0;
}
