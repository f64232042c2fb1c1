#include "platform/pictureloader.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace korva {

namespace {

std::atomic<std::uint64_t> picturesDecoded{0};

} // namespace

std::uint64_t PicturesDecoded()
{
    return picturesDecoded.load(std::memory_order_relaxed);
}

namespace {

Bitmap DecodeWithin(const QByteArray& bytes, std::int64_t maxPixels, qint64 maxBytes)
{
    picturesDecoded.fetch_add(1, std::memory_order_relaxed);
    maxPixels = std::min(maxPixels, MaxPicturePixels);
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return {};
    QByteArray data = bytes; // shared, not copied: the buffer only reads
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "jpeg" && format != "jpg" && format != "gif")
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || std::int64_t(size.width()) * size.height() > maxPixels)
        return {};
    // Whatever the header said (a GIF's screen may be larger than its frame), the
    // decoder may not take more than this.
    reader.setAllocationLimit(int((maxPixels * 4) >> 20) + 1);
    // A large page image is read straight into pixels of their own, which can later
    // be set aside out of memory (a copy would hold it twice meanwhile).
    QImage image;
    if (reader.imageFormat() == QImage::Format_RGB32)
        image = Bitmap::ImageToDecodeInto(size.width(), size.height());
    if (!reader.read(&image) || image.isNull() || std::int64_t(image.width()) * image.height() > maxPixels)
        return {};
    // Premultiplied pixels are the picture laid over black: what a transparent GIF
    // pixel shows on a fresh page.
    // In place where the depth allows (a picture of a 4096 x 4096 page: 64 MB less).
    // Opaque pixels (RGB32) are the same premultiplied.
    if (image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] |= 0xFF000000u;
    }
    return Bitmap::FromImage(std::move(image));
}

} // namespace

Bitmap DecodePicture(const QByteArray& bytes, std::int64_t maxPixels)
{
    return DecodeWithin(bytes, maxPixels, MaxPictureFileBytes);
}

Bitmap DecodeHeldPicture(const QByteArray& bytes, std::int64_t maxPixels)
{
    return DecodeWithin(bytes, maxPixels, std::numeric_limits<qint64>::max());
}

} // namespace korva
