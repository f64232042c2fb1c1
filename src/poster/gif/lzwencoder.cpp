#include "poster/gif/lzwencoder.h"

#include <algorithm>
#include <vector>

namespace korva {

inline void TLZWEncoder::Emit(int code)
{
    Output(code);
    if (clearFlag_) {
        codeWidth_ = initialCodeWidth_;
        maxCode_ = (1 << codeWidth_) - 1;
        clearFlag_ = false;
    } else if (nextFree_ > maxCode_) {
        ++codeWidth_;
        // At 12 bits the largest code is pushed out of reach: the width stays.
        maxCode_ = codeWidth_ == 12 ? 4096 : (1 << codeWidth_) - 1;
    }
}

void TLZWEncoder::Clear()
{
    clearFlag_ = true;
    Emit(clearCode_);
    table_.Clear();
    recent_.fill(0xFFFFFFFFu);
    nextFree_ = firstFreeCode_;
}

void TLZWEncoder::DoCompress()
{
    nextFree_ = firstFreeCode_;
    Clear();
    if (width_ == 0 || height_ == 0) {
        Emit(eoiCode_);
        return;
    }
    // The state lives in locals while the pixels are coded: the output bytes could
    // alias members, which would keep them in memory. Emitting follows Emit: the
    // code at the current width, then the width grows when the next free entry has
    // passed the largest code (at 12 bits it stays).
    TGIFWriter& writer = *writer_;
    std::uint32_t* const recent = recent_.data();
    std::uint64_t bucket = bucket_;
    int bits = bucketBits_;
    int width = codeWidth_;
    int maxCode = maxCode_;
    int nextFree = nextFree_;
    auto put = [&](std::uint32_t code) {
        bucket |= std::uint64_t(code) << bits;
        bits += width;
        if (bits >= 32) {
            writer.Put4(std::uint32_t(bucket));
            bucket >>= 32;
            bits -= 32;
        }
    };

    std::uint32_t prefix = Row(0)[0];
    bool first = true;
    for (int r = 0; r < RowCount(); ++r) {
        const std::uint8_t* p = Row(r);
        for (int x = first ? 1 : 0; x < width_; ++x) {
            const std::uint32_t c = p[x];
            const std::uint32_t seen = recent[prefix];
            if ((seen >> 12) == c) {
                prefix = seen & 0xFFF;
                continue;
            }
            const std::uint32_t key = (prefix << 8) | c;
            int slot;
            const int code = table_.Find(key, slot);
            if (code >= 0) {
                recent[prefix] = (c << 12) | std::uint32_t(code);
                prefix = std::uint32_t(code);
                continue;
            }
            put(prefix);
            if (nextFree > maxCode) {
                ++width;
                maxCode = width == 12 ? 4096 : (1 << width) - 1;
            }
            if (nextFree >= 4095) {
                // The clear code goes out at the current width, then all starts over.
                put(std::uint32_t(clearCode_));
                width = initialCodeWidth_;
                maxCode = (1 << width) - 1;
                table_.Clear();
                recent_.fill(0xFFFFFFFFu);
                nextFree = firstFreeCode_;
            } else {
                recent[prefix] = (c << 12) | std::uint32_t(nextFree);
                table_.Store(slot, key, nextFree++);
            }
            prefix = c;
        }
        first = false;
    }
    bucket_ = bucket;
    bucketBits_ = bits;
    codeWidth_ = width;
    maxCode_ = maxCode;
    nextFree_ = nextFree;
    Emit(int(prefix));
    Emit(eoiCode_);
}

// Run-length coding --------------------------------------------------------------
//
// Every code sent is a run of one pixel value. The encoder follows the decoder's
// table: after each code but the first since a clear, the decoder adds "previous
// string + first pixel of this one", which is a run one longer than the previous
// when both are of the same pixel. A run is sent greedily as the longest of: the
// pixel itself, a run already in the table, or the code the decoder is about to
// build (previous run + 1).

namespace {

constexpr int MaxRun = 256;

} // namespace

void TRLEEncoder::DoCompress()
{
    const int clearLimit = bitsPerPixel_ <= 3 ? 9 : clearCode_ - 2;
    std::vector<std::int16_t> codeFor(size_t(256) * (MaxRun + 1), -1);
    std::vector<int> touched;
    std::vector<int> maxLen(256, 1);

    int nextFree = firstFreeCode_;
    int emitted = 0;
    bool firstAfterClear = true;
    int prevPixel = -1;
    int prevLen = 0;

    auto sendClear = [&] {
        Output(clearCode_);
        codeWidth_ = initialCodeWidth_;
        nextFree = firstFreeCode_;
        emitted = 0;
        firstAfterClear = true;
        for (int i : touched) {
            codeFor[size_t(i)] = -1;
            maxLen[size_t(i / (MaxRun + 1))] = 1;
        }
        touched.clear();
    };

    auto send = [&](int code, int pixel, int len) {
        Output(code);
        if (!firstAfterClear && nextFree <= 4095) {
            if (pixel == prevPixel && prevLen + 1 <= MaxRun) {
                const int slot = pixel * (MaxRun + 1) + prevLen + 1;
                if (codeFor[size_t(slot)] < 0) {
                    codeFor[size_t(slot)] = std::int16_t(nextFree);
                    touched.push_back(slot);
                    maxLen[size_t(pixel)] = std::max(maxLen[size_t(pixel)], prevLen + 1);
                }
            }
            ++nextFree;
            if (nextFree == (1 << codeWidth_) && codeWidth_ < 12)
                ++codeWidth_;
        }
        firstAfterClear = false;
        prevPixel = pixel;
        prevLen = len;
        if (++emitted >= clearLimit)
            sendClear();
    };

    sendClear();
    auto sendRun = [&](int pixel, std::int64_t run) {
        while (run > 0) {
            int bestLen = 1;
            int bestCode = pixel;
            if (!firstAfterClear && prevPixel == pixel && nextFree <= 4095 && prevLen + 1 <= run
                && prevLen + 1 <= MaxRun) {
                bestLen = prevLen + 1;
                bestCode = nextFree;
            }
            const int top = int(std::min<std::int64_t>(run, maxLen[size_t(pixel)]));
            for (int len = top; len > bestLen; --len) {
                const int code = codeFor[size_t(pixel * (MaxRun + 1) + len)];
                if (code >= 0) {
                    bestLen = len;
                    bestCode = code;
                    break;
                }
            }
            send(bestCode, pixel, bestLen);
            run -= bestLen;
        }
    };

    int runPixel = -1;
    std::int64_t run = 0;
    for (int r = 0; r < RowCount(); ++r) {
        const std::uint8_t* p = Row(r);
        for (int x = 0; x < width_; ++x) {
            if (p[x] == runPixel) {
                ++run;
                continue;
            }
            if (run > 0)
                sendRun(runPixel, run);
            runPixel = p[x];
            run = 1;
        }
    }
    if (run > 0)
        sendRun(runPixel, run);
    Output(eoiCode_);
}

} // namespace korva
