#include "platform/bitmap.h"

namespace korva {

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
    if (!image_.isNull())
        image_.fill(ToQRgb(color));
}

} // namespace korva
