#include "platform/bitmapfile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

namespace {

constexpr qint64 kHeaders = BitmapFileHeaderSize + BitmapInfoHeaderSize;

// Row y of the image (rows from the bottom up) into the row's zeroed bytes at d.
void PutRow24(const Bitmap& bitmap, int y, char* d)
{
    const int w = bitmap.Width();
    const std::uint32_t* line = bitmap.ScanLine(bitmap.Height() - 1 - y);
    for (int x = 0; x < w; ++x) {
        const std::uint32_t argb = line[x];
        d[3 * x] = char(argb & 0xFF);             // blue
        d[3 * x + 1] = char((argb >> 8) & 0xFF);  // green
        d[3 * x + 2] = char((argb >> 16) & 0xFF); // red
    }
}

void PutHeaders(int w, int h, char* d)
{
    const qint64 pixels = BitmapRowBytes24(w) * h;
    d[0] = 'B';
    d[1] = 'M';
    PutLE32(d + 2, std::uint32_t(pixels + kHeaders));
    PutLE32(d + 10, std::uint32_t(kHeaders));
    PutLE32(d + 14, BitmapInfoHeaderSize);
    PutLE32(d + 18, std::uint32_t(w));
    PutLE32(d + 22, std::uint32_t(h)); // positive: rows from the bottom up
    PutLE16(d + 26, 1);
    PutLE16(d + 28, 24);
    // Compression, image size, resolutions and colour counts stay 0.
}

} // namespace

void WriteBitmapFileImage(const Bitmap& bitmap, char* d)
{
    const int w = bitmap.IsNull() ? 0 : bitmap.Width();
    const int h = bitmap.IsNull() ? 0 : bitmap.Height();
    const qint64 row = BitmapRowBytes24(w);
    PutHeaders(w, h, d);
    for (int y = 0; y < h; ++y)
        PutRow24(bitmap, y, d + kHeaders + row * y);
}

bool PutBitmapFileImage(const Bitmap& bitmap, qint64 partBytes, const std::function<void(const char*, qint64)>& put)
{
    const qint64 bytes = BitmapFileImageBytes(bitmap);
    if (bytes < 0)
        return false;
    const int w = bitmap.IsNull() ? 0 : bitmap.Width();
    const int h = bitmap.IsNull() ? 0 : bitmap.Height();
    const qint64 row = BitmapRowBytes24(w);
    const qint64 rowsAPart = row > 0 ? std::max<qint64>(1, partBytes / row) : 1;
    std::vector<char> part(std::size_t(std::min(bytes, kHeaders + rowsAPart * row)), '\0');
    PutHeaders(w, h, part.data());
    qint64 used = kHeaders;
    for (int y = 0; y < h; ++y) {
        if (used + row > qint64(part.size())) {
            put(part.data(), used);
            used = 0;
        }
        // The part is used again: a row's padding is zeroed as well as its pixels set.
        char* at = part.data() + used;
        PutRow24(bitmap, y, at);
        std::fill(at + 3 * qint64(w), at + row, '\0');
        used += row;
    }
    put(part.data(), used);
    return true;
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
