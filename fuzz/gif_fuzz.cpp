// The GIF reader on arbitrary bytes, then what the poster editor does with a
// loaded GIF: frame bitmaps, tiled transparent drawing, a copy and a save.

#include <cstddef>
#include <cstdint>

#include <QImage>

#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    TGifPicture image;
    image.OnCodecWarning = [](const void*, TGIFSeverity, const QString&) {};
    // The full budget is checked by the unit tests; a small one keeps runs fast.
    image.SetLoadPixelLimit(std::int64_t(1) << 18);
    TGIFMemoryStream stream(data, std::int64_t(size));
    try {
        image.LoadFromStream(stream);
    } catch (const GIFException&) {
        // Frames read before the error stay; use them too.
    }

    std::int64_t pixels = 0;
    for (const auto& f : image.Images())
        pixels += std::int64_t(f->Width()) * f->Height();
    if (pixels > (std::int64_t(1) << 18))
        __builtin_trap(); // the budget did not hold

    QImage canvas(48, 40, QImage::Format_RGB32);
    canvas.fill(0);
    for (const auto& f : image.Images()) {
        f->FrameBitmap();
        f->MaskBitmap();
        f->Draw(canvas, canvas.rect(), true, true);
        f->Draw(canvas, QRect(3, 2, 40, 30), false, true);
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
