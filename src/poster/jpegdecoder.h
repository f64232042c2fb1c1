#pragma once

#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace korva {

// Why a decode gave no picture.
enum class JpegFailure { None, Damaged, TooLarge, NoMemory };

// Decodes a JPEG file image through libjpeg into a 32-bit picture. A damaged file, or
// one of more than maxPixels pixels (checked from the header, before the pixels are
// allocated), gives a null picture, the decoder's words in error and the kind of
// failure in failure; the process never ends on a bad file. A file whose scans are
// damaged or cut short gives the picture with what the decoder made up in their place
// (grey, or stripes), and its words on that in damage (empty for a whole picture).
QImage DecodeJpeg(const QByteArray& data, std::int64_t maxPixels, QString* error = nullptr,
                  JpegFailure* failure = nullptr, QString* damage = nullptr);

} // namespace korva
