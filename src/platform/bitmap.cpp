#include "platform/bitmap.h"

#include <algorithm>

#include "platform/workstop.h"

namespace korva {

namespace {

// Pixels one band of a fill writes before work that may be stopped looks again.
constexpr std::int64_t kFillBandPixels = std::int64_t(1) << 20;

} // namespace

Bitmap::Bitmap(int width, int height, ColorRef fill)
{
    if (width > 0 && height > 0) {
        image_ = QImage(width, height, QImage::Format_RGB32);
        if (!image_.isNull())
            Fill(fill);
    }
}

Bitmap Bitmap::Reused(Bitmap kept, int width, int height, ColorRef fill)
{
    if (!kept.IsNull() && kept.Width() == width && kept.Height() == height) {
        kept.Fill(fill);
        return kept;
    }
    kept = Bitmap();
    return Bitmap(width, height, fill);
}

ColorRef Bitmap::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return InvalidColor;
    return FromQRgb(ScanLine(y)[x]);
}

void Bitmap::SetPixel(int x, int y, ColorRef color)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    ScanLine(y)[x] = ToQRgb(color);
}

void Bitmap::Fill(ColorRef color)
{
    if (image_.isNull())
        return;
    if (!StoppableWork()) {
        image_.fill(ToQRgb(color));
        return;
    }
    const std::uint32_t pixel = ToQRgb(color);
    const int width = Width();
    const int band = int(std::max<std::int64_t>(1, kFillBandPixels / width));
    for (int top = 0; top < Height(); top += band) {
        StopPoint();
        for (int y = top; y < std::min(top + band, Height()); ++y)
            std::fill_n(ScanLine(y), width, pixel);
    }
}

} // namespace korva
