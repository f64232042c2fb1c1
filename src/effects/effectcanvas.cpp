/*
 * Holds the frame an effect draws into and the drawing primitives on it. Copy, Fill and the Spread
 * calls clip each request to the frame and, where there is one, to the source; a null source
 * paints black. For push effects, LayStrip places two pages side by side in a double-sized strip,
 * and ShowStripWindow picks the visible window, which Frame cuts only when asked. Each drawing
 * call first calls Settle, which copies the visible window into frame_ and leaves strip mode, so
 * both ways of drawing can be mixed.
 */
#include "effects/effectcanvas.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "effects/framesink.h"
#include "effects/strippool.h"

namespace korva {

namespace {

constexpr std::uint32_t BlackPixel = 0xFF000000u;

const std::uint32_t* SourceRow(const Bitmap& src, int y) { return src.ScanLine(y); }

} // namespace

// Negative sizes become 0, and stride_ is taken only when the frame image was created.
EffectCanvas::EffectCanvas(int width, int height, StripPool* strips)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), frame_(width_, height_, 0), strips_(strips)
{
    if (!frame_.IsNull())
        stride_ = frame_.Image().bytesPerLine();
}

bool EffectCanvas::LayStrip(const Bitmap* first, const Bitmap* second, bool vertical)
{
    if (frame_.IsNull())
        return false;
    // Each non-null page must match the canvas size and be Format_RGB32, since rows are copied as
    // raw 32-bit pixels. A null page is laid as black.
    for (const Bitmap* page : {first, second})
        if (page && (page->Width() != width_ || page->Height() != height_ ||
                     page->Image().format() != QImage::Format_RGB32))
            return false;
    // Vertical strips are width by 2 x height with the first page on top; horizontal strips are 2
    // x width by height with the first page on the left.
    const int w = vertical ? width_ : 2 * width_, h = vertical ? 2 * height_ : height_;
    QImage strip = strips_ ? strips_->Take(w, h) : QImage(w, h, QImage::Format_RGB32);
    if (strip.isNull())
        return false;
    const std::size_t rowBytes = std::size_t(width_) * 4;
    for (int part = 0; part < 2; ++part) {
        const Bitmap* page = part == 0 ? first : second;
        for (int y = 0; y < height_; ++y) {
            auto* to = reinterpret_cast<std::uint32_t*>(strip.scanLine(vertical ? part * height_ + y : y)) +
                       (vertical ? 0 : part * width_);
            if (page)
                std::memcpy(to, page->ScanLine(y), rowBytes);
            else
                std::fill_n(to, width_, BlackPixel);
        }
    }
    strip_ = std::move(strip);
    windowed_ = true;
    ShowStripWindow(0);
    return true;
}

void EffectCanvas::ShowStripWindow(int offset)
{
    if (strip_.isNull())
        return;
    // The strip's direction is read back from its height, and offset is clamped to one page
    // length; e.g. width 64 and offset 80 gives 64, exactly the second page.
    const bool vertical = strip_.height() > height_;
    offset = std::clamp(offset, 0, vertical ? height_ : width_);
    windowRect_ = vertical ? QRect(0, offset, width_, height_) : QRect(offset, 0, width_, height_);
    // The cached window is dropped so that Frame cuts a new one for this offset.
    window_ = Bitmap();
    windowed_ = true;
}

const Bitmap& EffectCanvas::Frame() const
{
    if (!windowed_)
        return frame_;
    if (window_.IsNull())
        window_.Image() = ImageWindow(strip_, windowRect_);
    return window_;
}

void EffectCanvas::Settle()
{
    if (!windowed_)
        return;
    const Bitmap& shown = Frame();
    std::uint32_t* bits = frame_.ScanLine(0);
    for (int y = 0; y < height_; ++y)
        std::memcpy(Row(bits, y), shown.ScanLine(y), std::size_t(width_) * 4);
    windowed_ = false;
    window_ = Bitmap();
    strip_ = QImage(); // whoever was shown the strip keeps it
    windowRect_ = QRect();
}

void EffectCanvas::Copy(const Bitmap* src, int sx, int sy, int w, int h, int dx, int dy)
{
    // Settle runs before the frame is written so that drawing starts from the window last shown.
    Settle();
    if (frame_.IsNull() || w <= 0 || h <= 0)
        return;
    // Clip to the source image, then to the area, moving the other side along.
    const long long srcW = SourceWidth(src), srcH = SourceHeight(src);
    // Clipping uses 64-bit values so that offset plus size cannot overflow. Example: sx = -3, w =
    // 10, dx = 0 gives x0 = 0, tx = 3, cw = 7 before the width limits.
    long long x0 = sx, y0 = sy, tx = dx, ty = dy, cw = w, ch = h;
    if (x0 < 0) { cw += x0; tx -= x0; x0 = 0; }
    if (y0 < 0) { ch += y0; ty -= y0; y0 = 0; }
    cw = std::min(cw, srcW - x0);
    ch = std::min(ch, srcH - y0);
    if (tx < 0) { cw += tx; x0 -= tx; tx = 0; }
    if (ty < 0) { ch += ty; y0 -= ty; ty = 0; }
    cw = std::min(cw, width_ - tx);
    ch = std::min(ch, height_ - ty);
    if (cw <= 0 || ch <= 0)
        return;

    std::uint32_t* bits = frame_.ScanLine(0); // detaches the frame if a sink still shares it
    if (!src) {
        for (long long y = 0; y < ch; ++y)
            std::fill_n(Row(bits, int(ty + y)) + tx, cw, BlackPixel);
        return;
    }
    for (long long y = 0; y < ch; ++y)
        std::memcpy(Row(bits, int(ty + y)) + tx, SourceRow(*src, int(y0 + y)) + x0, std::size_t(cw) * 4);
}

void EffectCanvas::Fill(int x, int y, int w, int h, ColorRef color)
{
    Settle();
    if (frame_.IsNull() || w <= 0 || h <= 0)
        return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The end edges are summed in 64 bits, so a huge w or h is simply clipped to the frame.
    const int x1 = int(std::min<long long>((long long)x + w, width_));
    const int y1 = int(std::min<long long>((long long)y + h, height_));
    if (x0 >= x1 || y0 >= y1)
        return;
    const std::uint32_t pixel = Bitmap::ToQRgb(color);
    std::uint32_t* bits = frame_.ScanLine(0);
    for (int row = y0; row < y1; ++row)
        std::fill(Row(bits, row) + x0, Row(bits, row) + x1, pixel);
}

void EffectCanvas::SpreadColumn(const Bitmap* src, int column, int from)
{
    Settle();
    // A column outside the source draws nothing. Otherwise each row's pixel at column is repeated
    // from max(from, 0) to the right edge, over the rows both images share.
    if (frame_.IsNull() || column < 0 || column >= SourceWidth(src))
        return;
    const int x0 = std::max(from, 0);
    if (x0 >= width_)
        return;
    const int rows = std::min(height_, SourceHeight(src));
    std::uint32_t* bits = frame_.ScanLine(0);
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t pixel = src ? SourceRow(*src, y)[column] : BlackPixel;
        std::fill(Row(bits, y) + x0, Row(bits, y) + width_, pixel);
    }
}

void EffectCanvas::SpreadRow(const Bitmap* src, int row, int from)
{
    Settle();
    if (frame_.IsNull() || row < 0 || row >= SourceHeight(src))
        return;
    const int y0 = std::max(from, 0);
    // The source row is copied to every frame row from max(from, 0) down, over the columns both
    // images share.
    const int cols = std::min(width_, SourceWidth(src));
    if (y0 >= height_ || cols <= 0)
        return;
    std::uint32_t* bits = frame_.ScanLine(0);
    for (int y = y0; y < height_; ++y) {
        if (src)
            std::memcpy(Row(bits, y), SourceRow(*src, row), std::size_t(cols) * 4);
        else
            std::fill_n(Row(bits, y), cols, BlackPixel);
    }
}

} // namespace korva
