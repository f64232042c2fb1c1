#pragma once

#include <QImage>
#include <QVector>

namespace korva {

// Reduction methods of ReduceBitmap (TGifPicture::ReductionMethod).
enum TColorReduction {
    rmNone = 0,          // 24-bit copy
    rmWindows20 = 1,     // the system's 20 default colours
    rmWindows256 = 2,    // a halftone palette
    rmWindowsGray = 3,   // four greys
    rmMonochrome = 4,
    rmGrayScale = 5,
    rmNetscape = 6,      // the 216-colour web palette
    rmQuantize = 7,      // octree to 2^bits colours
    rmQuantizeWindows = 8,
    rmPalette = 9,       // the given palette
};

// Dither kinds (TGifPicture::DitherKind).
enum TDitherMode {
    dmNearest = 0,
    dmFloydSteinberg = 1,
    dmStucki = 2,
    dmSierra = 3,
    dmJaJuNI = 4,
    dmSteveArche = 5,
    dmBurkes = 6,
};

// A new 8-bit bitmap (256-entry colour table: the palette, then black) of the
// picture reduced by method and mapped through the dither engine of ditherKind.
// Method 0 gives a 24-bit copy; an unknown method or kind gives a null image.
QImage ReduceBitmap(const QImage& bitmap, int method, int ditherKind, const QVector<QRgb>& palette, int bits);

QVector<QRgb> WebPalette();            // entry r*36 + g*6 + b = (51r, 51g, 51b)
QVector<QRgb> GrayScalePalette();      // 256 greys
QVector<QRgb> MonochromePalette();     // black, white
QVector<QRgb> FourGrayPalette();       // 0, 128, 192, 255
QVector<QRgb> SystemDefaultPalette();  // the 20 static colours of a palette display
QVector<QRgb> HalftonePalette();       // 256 colours

} // namespace korva
