#pragma once

#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace korva {

// Decodes a JPEG file image through libjpeg into a 32-bit picture. A damaged file, or
// one of more than maxPixels pixels (checked from the header, before the pixels are
// allocated), gives a null picture and the reason in error; the process never ends
// on a bad file.
QImage DecodeJpeg(const QByteArray& data, std::int64_t maxPixels, QString* error = nullptr);

} // namespace korva
