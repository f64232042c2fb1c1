#include "poster/gif/lzwdecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "poster/gif/gifitem.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"

namespace korva {

namespace {

constexpr int TableSize = 4096;

// Reads codes least significant bit first from the gathered data.
class CodeReader {
public:
    CodeReader(const std::uint8_t* data, std::int64_t size, TGIFItem* reporter)
        : data_(data), totalBits_(size * 8), reporter_(reporter) {}

    int Read(int width)
    {
        if (bitPos_ + width > totalBits_) {
            if (!warned_ && reporter_)
                reporter_->ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::BitBufferUnderrun));
            warned_ = true;
            bitPos_ = totalBits_;
            return -1;
        }
        std::uint64_t v;
        std::memcpy(&v, data_ + (bitPos_ >> 3), 8);
        const int code = int((v >> (bitPos_ & 7)) & ((1u << width) - 1));
        bitPos_ += width;
        return code;
    }

private:
    const std::uint8_t* data_;
    std::int64_t totalBits_;
    std::int64_t bitPos_ = 0;
    TGIFItem* reporter_;
    bool warned_ = false;
};

// The gathered image data of one frame.
struct CodeSource {
    const std::uint8_t* data;
    std::int64_t size;
    int minimum;
    TGIFItem* reporter;
};

// Follows the codes to the frame's last pixel or the end code. Writing, it puts the
// pixels; otherwise it only counts them, so a reader that keeps no pixels finds the
// very frames, damaged and cut ones alike, that a decode finds.
template <bool Write>
bool Walk(const CodeSource& source, std::uint8_t* pixels, int width, int height, bool interlaced)
{
    const std::int64_t total = std::int64_t(width) * height;
    const int minimum = source.minimum;
    TGIFItem* const reporter = source.reporter;
    std::vector<std::uint8_t> staged;
    std::uint8_t* out = pixels;
    if (Write && interlaced) {
        staged.assign(pixels, pixels + total);
        out = staged.data();
    }

    const int clear = 1 << minimum;
    const int eoi = clear + 1;
    std::uint16_t prefix[TableSize];
    std::uint8_t suffix[TableSize];
    std::uint16_t length[TableSize];
    std::uint8_t first[TableSize];
    std::uint8_t stack[TableSize + 1];
    for (int i = 0; i < TableSize; ++i) {
        prefix[i] = 0;
        suffix[i] = std::uint8_t(i < clear ? i : 0);
        first[i] = suffix[i];
        length[i] = 1;
    }

    CodeReader reader(source.data, source.size, reporter);
    int codeWidth = 0;
    int limit = 0;
    int nextFree = 0;
    int prev = -1;
    std::int64_t pos = 0;

    // Writes the string of code (len bytes) at pos, cut at the end of the frame.
    // Walks exactly len - 1 links, so a damaged table cannot make it run on.
    auto put = [&](int code, int len) {
        const bool fits = pos + len <= total;
        std::uint8_t* q = fits ? out + pos : stack;
        for (int k = len - 1; k > 0; --k) {
            q[k] = suffix[code];
            code = prefix[code];
        }
        q[0] = std::uint8_t(code);
        if (!fits)
            std::memcpy(out + pos, stack, size_t(total - pos));
    };

    bool done = false;
    bool ended = false; // the end code was read
    // The image's reader hears of the work now and then (and may stop it there).
    const std::function<void()>* step = reporter && reporter->Image() && reporter->Image()->OnLoadStep
                                            ? &reporter->Image()->OnLoadStep
                                            : nullptr;
    std::uint32_t codes = 0;
    // The first request is an implied clear.
    int code = clear;
    while (!done) {
        if (step && (++codes & 0x3FFu) == 0)
            (*step)();
        if (code == clear) {
            codeWidth = minimum + 1;
            limit = 1 << codeWidth;
            nextFree = clear + 2;
            do
                code = reader.Read(codeWidth);
            while (code == clear);
            if (code < 0 || code == eoi) {
                ended = code == eoi;
                break;
            }
            // Only a pixel may follow a clear: no table entry exists yet.
            if (code > eoi)
                throw GIFException(gifmsg::CircularTableEntry);
            if constexpr (Write)
                out[pos] = std::uint8_t(code);
            ++pos;
            prev = code;
            if (pos >= total) {
                done = true;
                break;
            }
        }
        code = reader.Read(codeWidth);
        if (code < 0 || code == eoi) {
            ended = code == eoi;
            break;
        }
        if (code == clear)
            continue;
        int len;
        std::uint8_t head;
        if (code < nextFree) {
            len = length[code];
            head = first[code];
            if constexpr (Write)
                put(code, len);
        } else if (code == nextFree) {
            // The code being defined: previous string plus its own first byte.
            len = length[prev] + 1;
            head = first[prev];
            if constexpr (Write) {
                if (pos + len <= total) {
                    put(prev, len - 1);
                    out[pos + len - 1] = head;
                } else {
                    int c = prev;
                    for (int k = len - 2; k > 0; --k) {
                        stack[k] = suffix[c];
                        c = prefix[c];
                    }
                    stack[0] = std::uint8_t(c);
                    stack[len - 1] = head;
                    std::memcpy(out + pos, stack, size_t(total - pos));
                }
            }
        } else {
            // Past the next free entry: the table would refer to itself.
            throw GIFException(gifmsg::CircularTableEntry);
        }
        if (nextFree < TableSize) {
            prefix[nextFree] = std::uint16_t(prev);
            suffix[nextFree] = head;
            first[nextFree] = first[prev];
            length[nextFree] = std::uint16_t(length[prev] + 1);
            ++nextFree;
            if (nextFree >= limit && limit < TableSize) {
                limit <<= 1;
                ++codeWidth;
            }
        }
        prev = code;
        pos += len;
        if (pos >= total) {
            pos = total;
            done = true;
        }
    }
    if (done) {
        // One more request takes the end code (and warns when the data stops short of it).
        reader.Read(codeWidth);
    }

    if (Write && interlaced) {
        static constexpr int start[4] = {0, 4, 2, 1};
        static constexpr int step[4] = {8, 8, 4, 2};
        const std::uint8_t* src = staged.data();
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass]) {
                std::memcpy(pixels + std::int64_t(y) * width, src, size_t(width));
                src += width;
            }
    }
    return done || ended;
}

} // namespace

bool TLZWDecoder::Decode(TGIFMemoryStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                         TGIFItem* reporter)
{
    const std::int64_t total = std::int64_t(width) * height;
    const int minimum = stream.ReadByte();
    if (minimum < 0)
        return total <= 0;
    // Codes are at most 12 bits wide.
    if (minimum > 11)
        throw GIFException(gifmsg::InvalidData);

    // Gather the sub-blocks into one buffer sized by a walk along the chain; the
    // stream ends up after the terminator.
    const std::uint8_t* const bytes = stream.Data();
    const std::int64_t end = stream.Size();
    std::int64_t dataSize = 0;
    for (std::int64_t at = stream.Position(); at < end;) {
        const int size = bytes[at++];
        if (size == 0)
            break;
        const std::int64_t got = std::min<std::int64_t>(size, end - at);
        dataSize += got;
        at += got;
    }
    // 8 zero bytes past the data let a code be one unaligned 64-bit load.
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size_t(dataSize) + 8]);
    std::memset(data.get() + dataSize, 0, 8);
    for (std::int64_t filled = 0;;) {
        const int size = stream.ReadByte();
        if (size <= 0)
            break;
        const std::int64_t got = stream.Read(data.get() + filled, size);
        filled += got;
        if (got < size) {
            if (reporter)
                reporter->ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::PrematureEnd));
            break;
        }
    }

    if (total <= 0)
        return true;
    const CodeSource source{data.get(), dataSize, minimum, reporter};
    return pixels ? Walk<true>(source, pixels, width, height, interlaced) : Walk<false>(source, nullptr, width, height, false);
}

} // namespace korva
