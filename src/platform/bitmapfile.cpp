/*
 * Writes bitmaps as 24-bit Windows bitmap file images, and judges whether a bitmap file on a
 * device is truncated. PutHeaders and PutRow24 fill in the headers and the rows.
 * WriteBitmapFileImage uses them to write a whole image into zeroed memory the caller sizes with
 * BitmapFileImageBytes. PutBitmapFileImage uses them to fill one reused part buffer that it hands
 * to a callback. BitmapFileImage and WriteBitmapFile build on the whole-image path. BitmapCutShort
 * peeks at the headers, compares sizes for plain rows, and walks run-length codes otherwise,
 * seeking the device back to where it started.
 */
#include "platform/bitmapfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    // 24LL keeps the product in 64 bits. Width 5: 120 bits, (120+31)/32 = 4 words, 16 bytes.
    return width <= 0 ? 0 : ((24LL * width + 31) / 32) * 4;
}

qint64 BitmapFileImageBytes(const Bitmap& bitmap)
{
    const int w = bitmap.IsNull() ? 0 : bitmap.Width();
    const int h = bitmap.IsNull() ? 0 : bitmap.Height();
    // A null bitmap gives 54, the headers alone.
    const qint64 bytes = BitmapRowBytes24(w) * h + BitmapFileHeaderSize + BitmapInfoHeaderSize;
    // The header's size fields are 32-bit, so anything past 0x7FFFFFFF is reported as -1.
    return bytes > 0x7FFFFFFFLL ? -1 : bytes;
}

namespace {

constexpr qint64 kHeaders = BitmapFileHeaderSize + BitmapInfoHeaderSize;

// Row y of the image (rows from the bottom up) into the row's zeroed bytes at d.
void PutRow24(const Bitmap& bitmap, int y, char* d)
{
    const int w = bitmap.Width();
    // The header gives a positive height, so file row 0 is the image's last scanline.
    const std::uint32_t* line = bitmap.ScanLine(bitmap.Height() - 1 - y);
    for (int x = 0; x < w; ++x) {
        // The scanline word is 0xffRRGGBB, so its low byte is blue, matching the file's B, G, R
        // order. The top byte is dropped.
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
    // Pixels start right after the two headers, at offset 54.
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
    // Padding bytes and the header fields left at 0 are never written, so d must be zeroed and
    // hold BitmapFileImageBytes bytes.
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
    // A part holds at least one row, even when partBytes is smaller than a row. Row 16 and
    // partBytes 100 give 6 rows a part.
    const qint64 rowsAPart = row > 0 ? std::max<qint64>(1, partBytes / row) : 1;
    // Capped at the whole image, so a small image goes out in one part. The first part also
    // carries the headers.
    std::vector<char> part(std::size_t(std::min(bytes, kHeaders + rowsAPart * row)), '\0');
    PutHeaders(w, h, part.data());
    qint64 used = kHeaders;
    for (int y = 0; y < h; ++y) {
        // When the next row would not fit, the filled part is handed on and the buffer is reused
        // from its start.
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
    // Always reached, so a 0-height image still hands over its headers.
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
    // Empty only when the image would pass 2 GB.
    const QByteArray image = BitmapFileImage(bitmap);
    if (image.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Success needs every byte written and the flush to succeed.
    return file.write(image) == image.size() && file.flush();
}

namespace {

// Whether run-length data (RLE8, or RLE4 with `four`) that starts where the device is
// ends before its end code and its last row.
bool RunLengthCutShort(QIODevice& device, bool four, qint64 rows)
{
    // Codes come in pairs: a count, then a colour or escape code. Escape 2 is followed by two move
    // bytes.
    enum class Next { Count, Code, DeltaX, DeltaY };
    Next next = Next::Count;
    int count = 0;
    qint64 skip = 0;
    qint64 row = 0;
    for (;;) {
        const QByteArray piece = device.read(64 * 1024);
        if (piece.isEmpty())
            break;
        for (const char c : piece) {
            const int b = std::uint8_t(c);
            if (skip > 0) {
                --skip;
                continue;
            }
            switch (next) {
            case Next::Count:
                count = b;
                next = Next::Code;
                break;
            case Next::Code:
                next = Next::Count;
                // A nonzero count is an encoded run whose code byte is a colour, so there are no
                // rows to track.
                if (count > 0)
                    break; // a run of one colour
                if (b == 0) {
                    ++row;
                } else if (b == 1) {
                    // An end-of-bitmap mark means the data is complete, whatever the row count.
                    return false;
                } else if (b == 2) {
                    next = Next::DeltaX;
                } else {
                    // An absolute run, padded to a word.
                    const qint64 bytes = four ? (b + 1) / 2 : b;
                    // RLE4 with b = 5 holds 3 bytes, padded to 4. The skip carries over into the
                    // next 64 KiB piece.
                    skip = bytes + (bytes & 1);
                }
                break;
            case Next::DeltaX:
                next = Next::DeltaY;
                break;
            case Next::DeltaY:
                // A move goes b rows up; its x byte is ignored.
                row += b;
                next = Next::Count;
                break;
            }
        }
    }
    // The data ran out without an end mark. With height 10, ten end-of-row codes mean it is not
    // cut short.
    return row < rows;
}

} // namespace

bool BitmapCutShort(QIODevice& device)
{
    const qint64 start = device.pos();
    const qint64 size = device.size();
    const QByteArray head = device.peek(BitmapFileHeaderSize + BitmapInfoHeaderSize);
    // 26 bytes cover every field a core header needs.
    if (head.size() < 26 || !head.startsWith("BM"))
        return false;
    const auto u16 = [&](int at) { return std::uint32_t(std::uint8_t(head[at])) | std::uint32_t(std::uint8_t(head[at + 1])) << 8; };
    const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const qint64 offset = u32(10);
    const std::uint32_t info = u32(14);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bits = 0;
    std::uint32_t compression = 0;
    if (info == 12) {
        width = u16(18);
        height = u16(20);
        bits = u16(24);
    } else if (info >= std::uint32_t(BitmapInfoHeaderSize) && head.size() >= BitmapFileHeaderSize + BitmapInfoHeaderSize) {
        width = std::int32_t(u32(18));
        height = std::abs(qint64(std::int32_t(u32(22))));
        bits = u16(28);
        compression = u32(30);
    } else {
        return false;
    }
    if (width <= 0 || height <= 0 || bits <= 0)
        return false;
    // Negative when the pixel offset lies past the end of the device.
    const qint64 held = size - offset;
    switch (compression) {
    case 0: // plain rows
    case 3: // rows with colour masks
    case 6: {
        // Rows of a damaged header may multiply past 64 bits: compared a row at a time.
        const qint64 row = ((bits * width + 31) / 32) * 4;
        // Bits 24, width 5 give a row of 16. Height 10 with 150 bytes held gives 15 < 16, so the
        // file is cut short.
        return held < 0 || row > held / height;
    }
    case 1:
    case 2: {
        // Run-length data with no bytes at all is cut short.
        if (held <= 0)
            return true;
        // The offset counts from the file's start. If the seek fails, the file is not judged.
        if (!device.seek(start + offset))
            return false;
        const bool cut = RunLengthCutShort(device, compression == 2, height);
        // This leaves the device where it was found.
        device.seek(start);
        return cut;
    }
    default:
        return false;
    }
}

} // namespace korva
