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
