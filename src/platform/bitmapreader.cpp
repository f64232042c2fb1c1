#include "platform/bitmapreader.h"

#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "platform/ownedbuffer.h"

namespace korva {

namespace {

constexpr std::int64_t kDibFileHeader = 14;

std::uint32_t DibLe16(const unsigned char* d) { return std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8; }
std::uint32_t DibLe32(const unsigned char* d)
{
    return std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
}

QRgb DibRgb(int r, int g, int b) { return 0xFF000000u | QRgb(r) << 16 | QRgb(g) << 8 | QRgb(b); }

// One colour of a masked pixel: its bits, widened or narrowed to 8.
struct DibChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;

    // False for a mask whose bits are not one run: no colour a pixel can hold.
    bool Set(std::uint32_t mask)
    {
        Mask = mask;
        if (mask == 0)
            return true;
        Shift = std::countr_zero(mask);
        const std::uint32_t run = mask >> Shift;
        if ((run & (run + 1)) != 0)
            return false;
        Max = run;
        return true;
    }
    int Of(std::uint32_t pixel) const
    {
        if (Mask == 0)
            return 0;
        const std::uint64_t v = (pixel & Mask) >> Shift;
        return int((v * 255 + Max / 2) / Max);
    }
};

struct DibLayout {
    std::int64_t Width = 0;
    std::int64_t Height = 0; // rows, whatever the order
    bool TopDown = false;
    int Bits = 0;
    std::uint32_t Compression = 0;
    std::vector<QRgb> Colours;
    DibChannel Red, Green, Blue;
    std::int64_t PixelsAt = 0;
};

// The headers and colour table; BitmapFault::None when the pixels may be read.
BitmapFault ReadDibLayout(const QByteArray& bytes, DibLayout& out)
{
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::int64_t size = bytes.size();
    if (size < 2 || d[0] != 'B' || d[1] != 'M')
        return BitmapFault::NotBitmap;
    if (size < kDibFileHeader + 4)
        return BitmapFault::CutShort;
    const std::uint32_t headerSize = DibLe32(d + kDibFileHeader);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return BitmapFault::NotBitmap;
    if (size < kDibFileHeader + std::int64_t(headerSize))
        return BitmapFault::CutShort;
    const unsigned char* h = d + kDibFileHeader;
    std::uint32_t planes = 0;
    std::uint32_t colourCount = 0;
    if (core) {
        out.Width = DibLe16(h + 4);
        out.Height = DibLe16(h + 6);
        planes = DibLe16(h + 8);
        out.Bits = int(DibLe16(h + 10));
    } else {
        out.Width = std::int32_t(DibLe32(h + 4));
        const std::int64_t height = std::int32_t(DibLe32(h + 8));
        out.TopDown = height < 0;
        out.Height = height < 0 ? -height : height;
        planes = DibLe16(h + 12);
        out.Bits = int(DibLe16(h + 14));
        out.Compression = DibLe32(h + 16);
        colourCount = DibLe32(h + 32);
    }
    if (planes != 1 || out.Width <= 0 || out.Height <= 0 || out.Height > INT32_MAX)
        return BitmapFault::BadHeader;
    const int bits = out.Bits;
    const bool depthKnown = core ? (bits == 1 || bits == 4 || bits == 8 || bits == 24)
                                 : (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // A compression the platform gives only to printers (JPEG, PNG) or none at all.
    if (out.Compression > 3)
        return BitmapFault::BadCompression;
    if (!depthKnown)
        return BitmapFault::BadDepth;
    const std::uint32_t c = out.Compression;
    if ((c == 1 && bits != 8) || (c == 2 && bits != 4) || (c == 3 && bits != 16 && bits != 32) ||
        ((c == 1 || c == 2) && out.TopDown))
        return BitmapFault::BadCompression;

    std::int64_t tableAt = kDibFileHeader + headerSize;
    if (c == 3) {
        // The masks follow a 40-byte header; later headers hold them.
        const unsigned char* masks = h + 40;
        if (headerSize == 40) {
            if (size < tableAt + 12)
                return BitmapFault::CutShort;
            masks = d + tableAt;
            tableAt += 12;
        }
        if (!out.Red.Set(DibLe32(masks)) || !out.Green.Set(DibLe32(masks + 4)) || !out.Blue.Set(DibLe32(masks + 8)))
            return BitmapFault::BadHeader;
    } else if (bits == 16) {
        out.Red.Set(0x7C00);
        out.Green.Set(0x03E0);
        out.Blue.Set(0x001F);
    }
    std::int64_t tableEnd = tableAt;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (colourCount > most)
            return BitmapFault::BadColours;
        const std::int64_t count = colourCount == 0 ? most : colourCount;
        const int entry = core ? 3 : 4;
        tableEnd = tableAt + count * entry;
        if (size < tableEnd)
            return BitmapFault::CutShort;
        out.Colours.reserve(std::size_t(count));
        for (std::int64_t i = 0; i < count; ++i) {
            const unsigned char* e = d + tableAt + i * entry;
            out.Colours.push_back(DibRgb(e[2], e[1], e[0]));
        }
    }
    // Pixels stand where the file header says, never inside the headers and table: a
    // smaller offset takes them right after, as a packed bitmap holds them.
    out.PixelsAt = std::max<std::int64_t>(DibLe32(d + 10), tableEnd);
    if (out.PixelsAt > size)
        return BitmapFault::CutShort;
    return BitmapFault::None;
}

QRgb DibIndexed(const DibLayout& layout, unsigned index)
{
    return index < layout.Colours.size() ? layout.Colours[index] : DibRgb(0, 0, 0);
}

void ReadDibRows(const DibLayout& layout, const unsigned char* pixels, std::int64_t stride, QImage& out)
{
    const int w = int(layout.Width);
    const int h = int(layout.Height);
    for (int row = 0; row < h; ++row) {
        const unsigned char* s = pixels + stride * row;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(layout.TopDown ? row : h - 1 - row));
        switch (layout.Bits) {
        case 1:
        case 4:
        case 8: {
            const int bits = layout.Bits;
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < w; ++x) {
                const int shift = 8 - bits * (x % perByte + 1);
                line[x] = DibIndexed(layout, (s[x / perByte] >> shift) & mask);
            }
            break;
        }
        case 16:
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = DibLe16(s + 2 * x);
                line[x] = DibRgb(layout.Red.Of(p), layout.Green.Of(p), layout.Blue.Of(p));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                line[x] = DibRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                if (layout.Compression == 3) {
                    const std::uint32_t p = DibLe32(s + 4 * x);
                    line[x] = DibRgb(layout.Red.Of(p), layout.Green.Of(p), layout.Blue.Of(p));
                } else {
                    line[x] = DibRgb(s[4 * x + 2], s[4 * x + 1], s[4 * x]);
                }
            }
            break;
        default:
            break;
        }
    }
}

// RLE8 (one index a pixel) or RLE4 (two a byte, high half first), rows from the
// bottom. A run or a move past its row or past the last row is damage, as are bytes
// that end before the last row without an end-of-bitmap mark.
BitmapFault ReadDibRle(const DibLayout& layout, const unsigned char* at, const unsigned char* end, QImage& out)
{
    const std::int64_t w = layout.Width;
    const std::int64_t h = layout.Height;
    const bool four = layout.Bits == 4;
    std::int64_t x = 0;
    std::int64_t y = 0;
    const auto put = [&](std::int64_t n, auto&& index) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(int(h - 1 - y)));
        for (std::int64_t i = 0; i < n; ++i)
            line[x + i] = DibIndexed(layout, index(i));
        x += n;
    };
    for (;;) {
        if (end - at < 2)
            return y >= h ? BitmapFault::None : BitmapFault::CutShort;
        const unsigned count = at[0];
        const unsigned value = at[1];
        at += 2;
        if (count > 0) {
            if (y >= h || x + count > w)
                return BitmapFault::BadPixelData;
            put(count, [&](std::int64_t i) { return four ? ((i & 1) ? value & 0xF : value >> 4) : value; });
            continue;
        }
        if (value == 0) { // end of the row
            x = 0;
            if (++y > h)
                return BitmapFault::BadPixelData;
            continue;
        }
        if (value == 1) // end of the picture
            return BitmapFault::None;
        if (value == 2) { // a move right and up
            if (end - at < 2)
                return BitmapFault::CutShort;
            x += at[0];
            y += at[1];
            at += 2;
            if (x > w || y > h)
                return BitmapFault::BadPixelData;
            continue;
        }
        // `value` indexes as they stand, padded to a whole word.
        const std::int64_t held = four ? (value + 1) / 2 : value;
        const std::int64_t padded = held + (held & 1);
        if (end - at < padded)
            return BitmapFault::CutShort;
        if (y >= h || x + value > w)
            return BitmapFault::BadPixelData;
        const unsigned char* run = at;
        put(value, [&](std::int64_t i) { return four ? ((i & 1) ? run[i / 2] & 0xF : run[i / 2] >> 4) : run[i]; });
        at += padded;
    }
}

} // namespace

Bitmap ReadBitmapFile(const QByteArray& bytes, std::int64_t maxPixels, BitmapFault* fault)
{
    BitmapFault why = BitmapFault::None;
    const auto fail = [&](BitmapFault f) {
        if (fault)
            *fault = f;
        return Bitmap();
    };
    DibLayout layout;
    why = ReadDibLayout(bytes, layout);
    if (why != BitmapFault::None)
        return fail(why);
    if (layout.Width > INT32_MAX || layout.Width * layout.Height > maxPixels)
        return fail(BitmapFault::TooLarge);
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::int64_t held = bytes.size() - layout.PixelsAt;
    const bool rle = layout.Compression == 1 || layout.Compression == 2;
    const std::int64_t stride = ((layout.Bits * layout.Width + 31) / 32) * 4;
    // Compared a row at a time: rows and widths from a damaged header multiply past
    // 64 bits.
    if (!rle && stride > held / layout.Height)
        return fail(BitmapFault::CutShort);
    const int w = int(layout.Width);
    const int h = int(layout.Height);
    // A large picture is read straight into pixels of their own (zeros, not written
    // twice), which the bitmap then takes as they are.
    QImage image;
    try {
        image = Bitmap::ImageToDecodeInto(w, h);
        if (image.isNull() && std::size_t(w) * std::size_t(h) * 4 < OwnedBuffer::MappedFromBytes)
            image = QImage(w, h, QImage::Format_RGB32);
    } catch (const std::bad_alloc&) {
        return fail(BitmapFault::NoMemory);
    }
    if (image.isNull())
        return fail(BitmapFault::NoMemory);
    if (rle) {
        // What the data skips is black.
        image.fill(DibRgb(0, 0, 0));
        why = ReadDibRle(layout, d + layout.PixelsAt, d + bytes.size(), image);
        if (why != BitmapFault::None)
            return fail(why);
    } else {
        ReadDibRows(layout, d + layout.PixelsAt, stride, image);
    }
    Bitmap out = Bitmap::FromImage(std::move(image));
    if (out.IsNull())
        return fail(BitmapFault::NoMemory);
    if (fault)
        *fault = BitmapFault::None;
    return out;
}

} // namespace korva
