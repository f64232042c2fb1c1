#pragma once

#include <functional>

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "platform/bitmap.h"

namespace korva {

// Sizes of the two headers in front of the pixels of a Windows bitmap file.
constexpr int BitmapFileHeaderSize = 14;
constexpr int BitmapInfoHeaderSize = 40;

// Bytes of one row of a 24-bit bitmap: three per pixel, padded to four.
qint64 BitmapRowBytes24(int width);

// A bitmap as a Windows bitmap file image: file header, information header, then
// 24-bit rows from the bottom up. Always 24 bits: no colour table is needed at any
// display depth. A null bitmap gives the headers of a 0 x 0 image; an image that
// would pass 2 GB gives an empty array. Followed by trailingZeros zero bytes.
QByteArray BitmapFileImage(const Bitmap& bitmap, int trailingZeros = 0);
// The bytes of that image (-1 past 2 GB), and the image written into as many zeroed
// bytes at d.
qint64 BitmapFileImageBytes(const Bitmap& bitmap);
void WriteBitmapFileImage(const Bitmap& bitmap, char* d);
// The same image handed to `put` in order, in parts of about partBytes (whole rows,
// the headers in the first): a large image goes out without a copy of it whole.
// False, with nothing handed, past 2 GB.
bool PutBitmapFileImage(const Bitmap& bitmap, qint64 partBytes, const std::function<void(const char*, qint64)>& put);

// Writes BitmapFileImage to a file; false for a null bitmap or when the file cannot
// be written.
bool WriteBitmapFile(const QString& path, const Bitmap& bitmap);

// Whether the Windows bitmap file on `device` (random access, at its start, where it
// is left) holds fewer bytes than its header says its pixels take: rows past its end,
// or run-length data that stops before its end code and last row. A decoder draws
// what is missing black and says nothing. A header of another kind is not judged.
bool BitmapCutShort(QIODevice& device);

} // namespace korva
