/*
 * Compress sets up the state that a subclass's DoCompress reads: the pixels, the row order, the
 * code widths and the special codes. It writes the minimum code size byte and runs DoCompress
 * through a TGIFWriter that sends bytes out as sub-blocks. It ends with the zero block.
 */
#include "poster/gif/gifencoder.h"

#include <algorithm>

namespace korva {

void TGIFEncoder::Compress(TGIFMemoryStream& target, int bitsPerPixel, int colorCount, const std::uint8_t* data,
                           bool interlaced, int height, int width)
{
    bitsPerPixel_ = bitsPerPixel;
    colorCount_ = colorCount;
    data_ = data;
    interlaced_ = interlaced;
    // Negative sizes count as 0, which means no pixels.
    height_ = std::max(height, 0);
    width_ = std::max(width, 0);

    const std::int64_t pixels = std::int64_t(width_) * height_;
    // At 256 colours every byte is in the table, so the scan is skipped. With colorCount 4, a
    // pixel of 5 throws before any byte is written.
    if (colorCount_ < 256 && pixels > 0) {
        std::uint8_t top = 0;
        for (std::int64_t i = 0; i < pixels; ++i)
            top = std::max(top, data_[i]);
        if (top >= colorCount_)
            throw GIFException(gifmsg::ColorNotInTable);
    }

    rowOrder_.clear();
    if (interlaced_) {
        rowOrder_.reserve(size_t(height_));
        // Example: a height of 10 sends rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        static constexpr int start[4] = {0, 4, 2, 1};
        static constexpr int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height_; y += step[pass])
                rowOrder_.push_back(y);
    }

    // The minimum code size is at least 2. With 1 bit per pixel: clear code 4, end code 5, first
    // free code 6, initial width 3.
    const int minimum = std::max(bitsPerPixel_, 2);
    target.WriteByte(std::uint8_t(minimum));
    initialCodeWidth_ = minimum + 1;
    codeWidth_ = initialCodeWidth_;
    maxCode_ = (1 << codeWidth_) - 1;
    clearCode_ = 1 << minimum;
    eoiCode_ = clearCode_ + 1;
    firstFreeCode_ = clearCode_ + 2;
    clearFlag_ = false;
    bucket_ = 0;
    bucketBits_ = 0;

    {
        TGIFWriter writer(target);
        writer_ = &writer;
        DoCompress();
        // Leftover bits must reach the writer before it flushes, and the writer's scope ends
        // before the terminator, so the zero block comes last.
        FlushBits();
        writer.Flush();
        writer_ = nullptr;
    }
    target.WriteByte(0);
}

} // namespace korva
