#include "platform/pictureloader.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "platform/bitmapfile.h"
#include "platform/bitmapreader.h"
#include "platform/ownedbuffer.h"

namespace korva {

namespace {

std::atomic<std::uint64_t> picturesDecoded{0};

} // namespace

std::uint64_t PicturesDecoded()
{
    return picturesDecoded.load(std::memory_order_relaxed);
}

namespace {

// Whether the pixels of a picture of that size could be had now: a read that fails
// once its header has been read failed for want of them, or for its bytes.
bool PixelMemoryToBeHad(QSize size)
{
    try {
        OwnedBuffer probe(std::size_t(size.width()) * std::size_t(size.height()) * 4, false);
        probe.GiveBack();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Bitmap DecodeWithin(const QByteArray& bytes, std::int64_t maxPixels, qint64 maxBytes, bool judgeCut,
                    DecodeFault& fault)
{
    picturesDecoded.fetch_add(1, std::memory_order_relaxed);
    fault = DecodeFault::BadData;
    maxPixels = std::min(maxPixels, MaxPicturePixels);
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return {};
    QByteArray data = bytes; // shared, not copied: the buffer only reads
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // A bitmap cut short decodes with its missing rows black: bytes it cannot read.
    if (judgeCut && BitmapCutShort(buffer))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "jpeg" && format != "jpg" && format != "gif")
        return {};
    QSize size = reader.size();
    // A bitmap stored top-down gives its height negative; it reads as any other.
    if (format == "bmp" && size.height() < 0)
        size.setHeight(-size.height());
    if (!size.isValid() || size.isEmpty() || std::int64_t(size.width()) * size.height() > maxPixels)
        return {};
    // Whatever the header said (a GIF's screen may be larger than its frame), the
    // decoder may not take more than this.
    reader.setAllocationLimit(int((maxPixels * 4) >> 20) + 1);
    const auto noMemory = [&fault] {
        fault = DecodeFault::NoMemory;
        return Bitmap();
    };
    // A large page image is read straight into pixels of their own, which can later
    // be set aside out of memory (a copy would hold it twice meanwhile).
    QImage image;
    if (reader.imageFormat() == QImage::Format_RGB32) {
        image = Bitmap::ImageToDecodeInto(size.width(), size.height());
        const std::size_t pixelBytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
        if (image.isNull() && pixelBytes >= OwnedBuffer::MappedFromBytes)
            return noMemory();
    }
    if (!reader.read(&image) || image.isNull())
        return PixelMemoryToBeHad(size) ? Bitmap() : noMemory();
    if (std::int64_t(image.width()) * image.height() > maxPixels)
        return {};
    // Premultiplied pixels are the picture laid over black: what a transparent GIF
    // pixel shows on a fresh page.
    // In place where the depth allows (a picture of a 4096 x 4096 page: 64 MB less).
    // Opaque pixels (RGB32) are the same premultiplied.
    if (image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return noMemory();
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] |= 0xFF000000u;
    }
    Bitmap out = Bitmap::FromImage(std::move(image));
    if (out.IsNull())
        return noMemory();
    fault = DecodeFault::None;
    return out;
}

} // namespace

Bitmap DecodePicture(const QByteArray& bytes, std::int64_t maxPixels, DecodeFault* fault)
{
    DecodeFault why = DecodeFault::None;
    Bitmap out = DecodeWithin(bytes, maxPixels, MaxPictureFileBytes, true, why);
    if (fault)
        *fault = why;
    return out;
}

Bitmap DecodeHeldPicture(const QByteArray& bytes, std::int64_t maxPixels)
{
    return DecodeHeldPicture(bytes, maxPixels, nullptr);
}

Bitmap DecodeHeldPicture(const QByteArray& bytes, std::int64_t maxPixels, DecodeFault* fault)
{
    DecodeFault why = DecodeFault::None;
    Bitmap out;
    if (bytes.startsWith("BM")) {
        picturesDecoded.fetch_add(1, std::memory_order_relaxed);
        BitmapFault read = BitmapFault::None;
        out = ReadBitmapFile(bytes, std::min(maxPixels, MaxPicturePixels), &read);
        why = read == BitmapFault::None       ? DecodeFault::None
              : read == BitmapFault::NoMemory ? DecodeFault::NoMemory
              : read == BitmapFault::CutShort ? DecodeFault::CutShort
                                              : DecodeFault::BadData;
    } else {
        out = DecodeWithin(bytes, maxPixels, std::numeric_limits<qint64>::max(), false, why);
    }
    if (fault)
        *fault = why;
    return out;
}

} // namespace korva
