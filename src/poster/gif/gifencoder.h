#pragma once

#include <cstdint>
#include <vector>

#include "poster/gif/gifstream.h"

namespace korva {

// Base of the image data encoders: walks the pixels (in interlace order when asked),
// packs variable-width codes least significant bit first and sends the bytes out
// as data sub-blocks, then the zero block.
class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;

    // Writes the minimum code size byte, the coded pixels and the terminator.
    // A pixel at or above colorCount raises "Color not in color table".
    void Compress(TGIFMemoryStream& target, int bitsPerPixel, int colorCount, const std::uint8_t* data,
                  bool interlaced, int height, int width);

    // The most bytes Compress writes for this many pixels, with either encoder: at
    // most one code a pixel and a clear code for every eight others, none wider
    // than 12 bits, in sub-blocks with their count bytes, the code size and the end.
    static std::int64_t DataSizeBound(std::int64_t pixels)
    {
        const std::int64_t codes = pixels + pixels / 8 + 4;
        const std::int64_t bytes = (codes * 12 + 7) / 8;
        return bytes + bytes / 255 + 1 + 2;
    }

protected:
    virtual void DoCompress() = 0;

    // The rows in the order they are sent: passes 0/8, 4/8, 2/4, 1/2 when interlaced.
    int RowCount() const { return height_; }
    int RowAt(int i) const { return interlaced_ ? rowOrder_[size_t(i)] : i; }
    const std::uint8_t* Row(int i) const { return data_ + std::int64_t(RowAt(i)) * width_; }

    // Codes gather in a 64-bit bucket and leave it four bytes at a time, in the
    // order a byte-by-byte packer would write them.
    void Output(int code)
    {
        bucket_ |= std::uint64_t(code) << bucketBits_;
        bucketBits_ += codeWidth_;
        if (bucketBits_ >= 32) {
            writer_->Put4(std::uint32_t(bucket_));
            bucket_ >>= 32;
            bucketBits_ -= 32;
        }
    }
    void FlushBits()
    {
        for (; bucketBits_ > 0; bucketBits_ -= 8) {
            writer_->Put(std::uint8_t(bucket_));
            bucket_ >>= 8;
        }
        bucket_ = 0;
        bucketBits_ = 0;
    }

    int bitsPerPixel_ = 0;
    int colorCount_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool interlaced_ = false;
    const std::uint8_t* data_ = nullptr;
    int codeWidth_ = 0;
    int initialCodeWidth_ = 0;
    int maxCode_ = 0;
    int clearCode_ = 0;
    int eoiCode_ = 0;
    int firstFreeCode_ = 0;
    bool clearFlag_ = false;
    TGIFWriter* writer_ = nullptr;
    // Bits not yet written, lowest first.
    std::uint64_t bucket_ = 0;
    int bucketBits_ = 0;

private:
    // Interlaced row order, built once per frame.
    std::vector<std::int32_t> rowOrder_;
};

} // namespace korva
