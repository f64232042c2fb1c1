#pragma once

#include <cstdint>

#include <QByteArray>

#include "platform/bitmap.h"

namespace korva {

// Why a bitmap file image gave no picture.
enum class BitmapFault {
    None,
    NotBitmap,      // no "BM", or a header of no known size
    BadHeader,      // planes other than 1, no width or height, masks that are no colours
    BadDepth,       // bits a pixel no bitmap has
    BadCompression, // a compression it does not read, or not for its depth
    BadColours,     // more colours than its depth can index
    CutShort,       // fewer bytes than its header says it holds
    BadPixelData,   // compressed pixels that run past the picture
    TooLarge,       // more pixels than the caller allows
    NoMemory,       // the pixels found no memory
};

// Reads a Windows bitmap file image in place of the platform's picture loading:
// "BM", a core or information header of any version, its colour table, then 1, 4 or
// 8-bit indexes, 16 or 32-bit pixels (plain or with colour masks), 24-bit ones, or
// RLE8 and RLE4 data; rows bottom-up, or top-down for a negative height. Every pixel
// of the picture is written: those a compressed image skips are black, indexes past
// its colour table black. The fourth byte of a 32-bit pixel is not read (the platform
// draws such pictures opaque). A null bitmap, with the reason, for anything else, for
// a picture of more than maxPixels and when its memory cannot be had.
Bitmap ReadBitmapFile(const QByteArray& bytes, std::int64_t maxPixels, BitmapFault* fault = nullptr);

} // namespace korva
