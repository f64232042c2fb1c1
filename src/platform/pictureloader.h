#pragma once

#include <cstdint>

#include <QByteArray>

#include "platform/bitmap.h"

namespace korva {

// Largest picture file read into memory.
constexpr qint64 MaxPictureFileBytes = qint64(64) << 20;
// Largest picture decoded: its size is read from the header first, so a file that
// claims more is refused before any pixel memory is taken.
constexpr std::int64_t MaxPicturePixels = std::int64_t(1) << 25;

// Why a decode gave no picture: bytes that are no picture it can read (damaged, cut
// off, unknown, too large), or a picture whose pixels found no memory. The second is
// no fault of the bytes: the caller keeps them. CutShort is bad data that ends before
// what its header says it holds (told as such).
enum class DecodeFault { None, BadData, NoMemory, CutShort };

// Decodes picture bytes in place of the platform's OLE picture loading: BMP (1, 4, 8,
// 16, 24 and 32 bits), JPEG (baseline and progressive) and the first frame of a GIF.
// A damaged or cut-off file (a bitmap whose rows its bytes do not hold among them),
// an unknown format or a picture larger than
// maxPixels (at most MaxPicturePixels) gives a null bitmap; libjpeg's fatal errors end
// in a failed read, never in the end of the program. Transparent pixels come out black.
Bitmap DecodePicture(const QByteArray& bytes, std::int64_t maxPixels = MaxPicturePixels,
                     DecodeFault* fault = nullptr);
// The same for bytes the program holds already (a page's image in a project), which
// no picture file's limit bounds: maxPixels alone does. A bitmap is read by
// ReadBitmapFile: every pixel written, and damage told by its cause.
Bitmap DecodeHeldPicture(const QByteArray& bytes, std::int64_t maxPixels);
Bitmap DecodeHeldPicture(const QByteArray& bytes, std::int64_t maxPixels, DecodeFault* fault);

// Calls of DecodePicture so far in this process: what an edit decodes, counted.
std::uint64_t PicturesDecoded();

} // namespace korva
