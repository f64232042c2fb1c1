#include "platform/bitmap.h"

#include <algorithm>

#include <cstring>
#include <new>

#include "platform/ownedbuffer.h"
#include "platform/ownedfaults.h"
#include "platform/workstop.h"

namespace korva {

namespace {

void FreeBitmapPixels(void* buffer)
{
    delete static_cast<OwnedBuffer*>(buffer);
}

// A width x height RGB32 image whose pixels are a buffer of its own when large (not
// yet written unless `zeroed`); null when its memory cannot be had.
QImage NewPixels(int width, int height, bool zeroed = false)
{
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (bytes < OwnedBuffer::MappedFromBytes) {
        if (SmallBitmapAllocationFails())
            return {};
        QImage image(width, height, QImage::Format_RGB32);
        if (image.isNull())
            NoteOwnedMemoryRefused();
        return image;
    }
    OwnedBuffer* buffer = nullptr;
    try {
        buffer = new OwnedBuffer(bytes, zeroed);
    } catch (const std::bad_alloc&) {
        return {};
    }
    QImage image(reinterpret_cast<uchar*>(buffer->Data()), width, height, qsizetype(width) * 4,
                 QImage::Format_RGB32, FreeBitmapPixels, buffer);
    if (image.isNull())
        delete buffer;
    return image;
}

// The pixels of an RGB32 image in a new image of NewPixels.
QImage CopiedPixels(const QImage& from)
{
    QImage to = NewPixels(from.width(), from.height());
    if (to.isNull())
        return to;
    const std::size_t row = std::size_t(from.width()) * 4;
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), row);
    return to;
}

// Pixels one band of a fill writes before work that may be stopped looks again.
constexpr std::int64_t kFillBandPixels = std::int64_t(1) << 20;

// The largest size up to which the C library may keep freed blocks in its pools
// (its own mapping threshold never rises past it on 64-bit systems).
constexpr std::size_t kLibraryMapsBytes = std::size_t(32) << 20;

} // namespace

Bitmap::Bitmap(int width, int height, ColorRef fill)
{
    if (width > 0 && height > 0) {
        image_ = NewPixels(width, height);
        if (!image_.isNull())
            Fill(fill);
    }
}

Bitmap Bitmap::FromImage(QImage image)
{
    Bitmap out;
    if (image.isNull())
        return out;
    if (image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    if (image.isNull())
        return out;
    const std::size_t bytes = std::size_t(image.sizeInBytes());
    // The C library maps blocks from kLibraryMapsBytes on itself, whatever it has
    // learned, and gives them back when freed: no copy is needed.
    if (bytes < OwnedBuffer::MappedFromBytes || bytes >= kLibraryMapsBytes || IsOwnedMapping(image.constBits()))
        out.image_ = std::move(image);
    else
        out.image_ = CopiedPixels(image);
    return out;
}

QImage Bitmap::ImageToDecodeInto(int width, int height)
{
    if (width <= 0 || height <= 0 || std::size_t(width) * std::size_t(height) * 4 < OwnedBuffer::MappedFromBytes)
        return {};
    return NewPixels(width, height, true);
}

void Bitmap::OwnShared()
{
    if (std::size_t(image_.sizeInBytes()) < OwnedBuffer::MappedFromBytes || image_.format() != QImage::Format_RGB32)
        return; // the image's own copy on write
    QImage own = CopiedPixels(image_);
    if (!own.isNull())
        image_ = std::move(own);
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

bool Bitmap::SetAside(int fd, std::int64_t offset) const
{
    // Read without a detach: the image is shared as it stands.
    return !image_.isNull() && SetAsideInFile(image_.constBits(), std::size_t(image_.sizeInBytes()), fd, offset);
}

std::size_t Bitmap::AsideBytes() const
{
    const std::size_t page = MemoryPageBytes();
    return (std::size_t(image_.sizeInBytes()) + page - 1) / page * page;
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
    if (image_.isNull())
        return;
    Own();
    if (!StoppableWork()) {
        image_.fill(ToQRgb(color));
        return;
    }
    const std::uint32_t pixel = ToQRgb(color);
    const int width = Width();
    const int band = int(std::max<std::int64_t>(1, kFillBandPixels / width));
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (int top = 0; top < Height(); top += band) {
        StopPoint();
        // The band through an image over its rows: the image's own fill writes whole
        // vectors, where a loop of word stores runs at a fraction of the memory's speed.
        QImage rows(bits + top * stride, width, std::min(band, Height() - top), stride, image_.format());
        rows.fill(pixel);
    }
}

} // namespace korva
