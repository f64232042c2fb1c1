#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "poster/gif/gifpicture.h"

namespace korva::giftest {

// Bytes from a list of values 0..255.
inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray Le16(int v)
{
    return Bytes({v & 0xFF, (v >> 8) & 0xFF});
}

// Packs codes of given widths least significant bit first, as GIF stores them.
// The codes and widths come from the test, worked out by hand.
class CodePacker {
public:
    void Add(int code, int width)
    {
        bits_ |= std::uint64_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            out_.append(char(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    QByteArray Bytes() const
    {
        QByteArray b = out_;
        if (count_ > 0)
            b.append(char(bits_ & 0xFF));
        return b;
    }

private:
    QByteArray out_;
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// Data cut into sub-blocks of at most 255 bytes, then the zero block.
inline QByteArray SubBlocks(const QByteArray& data)
{
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - at);
        out.append(char(n));
        out.append(data.mid(at, n));
    }
    out.append('\0');
    return out;
}

// "GIF89a", a logical screen and an optional global table (count entries of grey
// i*16 unless given).
inline QByteArray Header(int width, int height, int tableBits = 0, QByteArray table = QByteArray())
{
    QByteArray out = QByteArray("GIF89a") + Le16(width) + Le16(height);
    if (tableBits > 0) {
        out.append(char(0x80 | (tableBits - 1) << 4 | (tableBits - 1)));
        out.append('\0');
        out.append('\0');
        if (table.isEmpty())
            for (int i = 0; i < (1 << tableBits); ++i)
                table += Bytes({(i * 16) & 0xFF, (i * 16) & 0xFF, (i * 16) & 0xFF});
        out.append(table);
    } else {
        out.append(Bytes({0, 0, 0}));
    }
    return out;
}

inline QByteArray Descriptor(int left, int top, int width, int height, int packed = 0)
{
    return QByteArray(1, ',') + Le16(left) + Le16(top) + Le16(width) + Le16(height) + QByteArray(1, char(packed));
}

// Minimum code size and the packed codes as sub-blocks.
inline QByteArray ImageData(int minimum, const std::vector<std::pair<int, int>>& codes)
{
    CodePacker p;
    for (auto [code, width] : codes)
        p.Add(code, width);
    return QByteArray(1, char(minimum)) + SubBlocks(p.Bytes());
}

// Collects the codec's warnings.
struct Warnings {
    QStringList list;
    void Attach(TGifPicture& image)
    {
        image.OnCodecWarning = [this](const void*, TGIFSeverity, const QString& message) { list << message; };
    }
};

// A code as read back from image data, with the width it was read at.
struct ReadCode {
    int code;
    int width;
    int nextFree; // the decoder's next free entry before this code
};

// Reads the codes of an LZW stream following only the decoder's width rules
// (no string table), to check the shape of what an encoder wrote.
inline std::vector<ReadCode> ReadCodes(const QByteArray& data, int minimum)
{
    std::vector<ReadCode> out;
    const int clear = 1 << minimum;
    int width = minimum + 1;
    int nextFree = clear + 2;
    bool first = true;
    std::int64_t bit = 0;
    const std::int64_t total = std::int64_t(data.size()) * 8;
    while (bit + width <= total) {
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit)
            code |= ((std::uint8_t(data[qsizetype(bit >> 3)]) >> (bit & 7)) & 1) << k;
        out.push_back({code, width, nextFree});
        if (code == clear) {
            width = minimum + 1;
            nextFree = clear + 2;
            first = true;
            continue;
        }
        if (code == clear + 1)
            break;
        if (!first && nextFree < 4096) {
            ++nextFree;
            if (nextFree == (1 << width) && width < 12)
                ++width;
        }
        first = false;
    }
    return out;
}

// The data sub-blocks' bytes joined, starting at offset (the minimum code size byte).
inline QByteArray JoinSubBlocks(const QByteArray& gif, qsizetype offset, qsizetype* end = nullptr)
{
    QByteArray out;
    qsizetype at = offset + 1;
    while (at < gif.size()) {
        const int n = std::uint8_t(gif[at]);
        ++at;
        if (n == 0)
            break;
        out.append(gif.mid(at, n));
        at += n;
    }
    if (end)
        *end = at;
    return out;
}

} // namespace korva::giftest
