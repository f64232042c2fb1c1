// An animation area's GIF bytes as a project file brings them: the frames the codec
// finds, as many as the scan of the record counts, the same frames kept at the area's
// size drawing the same pixels, then the used frames drawn into the area's box and
// packed for the card, in both orientations and colour modes.
//
// The pixel budget is smaller than an area's, so one input stays well inside the
// fuzzer's timeout; the decoding path is the same.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "content/picture/flashframes.h"
#include "content/bitplanes.h"
#include "shell/ledparameterset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const FlashDecode decoded = DecodeFlash(bytes, std::int64_t(1) << 22);
    const FlashPictures& pictures = *decoded.Pictures;
    if (!decoded.IsGif && pictures.Count() != 0)
        __builtin_trap(); // frames from bytes that are no GIF

    const int n = pictures.Count();
    // The scan that counts the record finds the frames the decode keeps.
    if (!pictures.Short && ScanFlash(bytes, std::int64_t(1) << 22).Count() != n)
        __builtin_trap();
    const int step = FlashStep(n, n / 3);
    if (step < 1 || FlashUsedCount(n, n / 3) > n + 1)
        __builtin_trap();

    // The frames kept at a box's size draw what the whole frames draw into it.
    const QRect box(0, 0, 37, 11);
    const FlashDecode kept = DecodeFlash(bytes, box.size(), QString(), std::int64_t(1) << 22);
    if (kept.Pictures->Count() != n)
        __builtin_trap();
    {
        Bitmap whole(40, 13, 0);
        Bitmap small(40, 13, 0);
        const QRect at(2, 1, 37, 11);
        for (int i = 0; i < n; ++i) {
            FlashComposeFrame(whole, at, pictures, i);
            FlashComposeFrame(small, at, *kept.Pictures, i);
            if (whole.Image() != small.Image())
                __builtin_trap();
        }
    }

    // One packed frame: the used frames up to the first past frame 0, at 37 x 11 in
    // a picture padded to whole words.
    Bitmap picture(64, 32, 0);
    for (int i = 0; i < n && i <= step; i += step)
        FlashComposeFrame(picture, box, pictures, i);
    for (int ledType : {PosterLed, BarLed})
        for (int color : {OneColor, TwoColor}) {
            const int w = ledType == BarLed ? 37 : 64;
            const int h = ledType == BarLed ? 32 : 11;
            const auto planes = PackBitPlanes(picture, w, h, color, ledType);
            const std::size_t expected = std::size_t(w) * std::size_t(h) / 8 * (color == TwoColor ? 2 : 1);
            if (planes.size() != expected)
                __builtin_trap();
        }
    return 0;
}
