#include "platform/bitmapfile.h"

#include <algorithm>

#include <cstdint>

#include <QFile>

namespace korva {

namespace {

void PutLE16(char* at, std::uint16_t v)
{
    at[0] = char(v & 0xFF);
    at[1] = char(v >> 8);
}

void PutLE32(char* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

qint64 BitmapRowBytes24(int width)
{
    return width <= 0 ? 0 : ((24LL * width + 31) / 32) * 4;
}

qint64 BitmapFileImageBytes(const Bitmap& bitmap)
{
    const int w = bitmap.IsNull() ? 0 : bitmap.Width();
    const int h = bitmap.IsNull() ? 0 : bitmap.Height();
    const qint64 bytes = BitmapRowBytes24(w) * h + BitmapFileHeaderSize + BitmapInfoHeaderSize;
    return bytes > 0x7FFFFFFFLL ? -1 : bytes;
}

void WriteBitmapFileImage(const Bitmap& bitmap, char* d)
{
    const int w = bitmap.IsNull() ? 0 : bitmap.Width();
    const int h = bitmap.IsNull() ? 0 : bitmap.Height();
    const qint64 row = BitmapRowBytes24(w);
    const qint64 pixels = row * h;
    constexpr qint64 headers = BitmapFileHeaderSize + BitmapInfoHeaderSize;
    d[0] = 'B';
    d[1] = 'M';
    PutLE32(d + 2, std::uint32_t(pixels + headers));
    PutLE32(d + 10, std::uint32_t(headers));
    PutLE32(d + 14, BitmapInfoHeaderSize);
    PutLE32(d + 18, std::uint32_t(w));
    PutLE32(d + 22, std::uint32_t(h)); // positive: rows from the bottom up
    PutLE16(d + 26, 1);
    PutLE16(d + 28, 24);
    // Compression, image size, resolutions and colour counts stay 0.
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* line = bitmap.ScanLine(h - 1 - y);
        char* dst = d + headers + row * y;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t argb = line[x];
            dst[3 * x] = char(argb & 0xFF);             // blue
            dst[3 * x + 1] = char((argb >> 8) & 0xFF);  // green
            dst[3 * x + 2] = char((argb >> 16) & 0xFF); // red
        }
    }
}

QByteArray BitmapFileImage(const Bitmap& bitmap, int trailingZeros)
{
    const qint64 bytes = BitmapFileImageBytes(bitmap);
    if (bytes < 0)
        return {};
    // Room for what follows the image in a record, so it is never copied to add it.
    QByteArray out(qsizetype(bytes + std::max(trailingZeros, 0)), '\0');
    WriteBitmapFileImage(bitmap, out.data());
    return out;
}

bool WriteBitmapFile(const QString& path, const Bitmap& bitmap)
{
    if (bitmap.IsNull())
        return false;
    const QByteArray image = BitmapFileImage(bitmap);
    if (image.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(image) == image.size() && file.flush();
}

} // namespace korva
