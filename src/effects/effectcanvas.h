#pragma once

#include <cstddef>
#include <cstdint>

#include <QImage>
#include <QRect>

#include "platform/bitmap.h"

namespace korva {

class StripPool;

// The off-screen image of an area that an effect draws its frames into, with the
// two drawing operations effects are made of: a copy of a rectangle of a source
// image (a page, or the black image when the source is null) and a solid fill.
// Every copy is clipped to its source image and to the area; empty or negative
// rectangles draw nothing. Rows are copied as whole spans.
//
// Push effects move whole pages: they lay both pages once into a strip and show
// each step as a window onto it, so a step copies nothing. The first drawing
// operation after that brings the last window into the frame.
class EffectCanvas {
public:
    // All black. Strips come from the pool when one is given.
    EffectCanvas(int width, int height, StripPool* strips = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The current frame (while windowed: a view of the strip, valid until the
    // next drawing operation).
    const Bitmap& Frame() const;

    // `first` then `second` (null: black) side by side, or one above the other when
    // `vertical`, in a new image twice the area's width or height. False, with the
    // canvas unchanged, when a page is not exactly the area's size (such pages are
    // drawn step by step) or there is no memory.
    bool LayStrip(const Bitmap* first, const Bitmap* second, bool vertical);
    // The frame becomes the area-sized window `offset` pixels into the strip.
    void ShowStripWindow(int offset);
    // While windowed, the strip and the window: nothing draws into the strip
    // again, so a sink may keep the image instead of copying its pixels.
    bool Windowed() const { return windowed_; }
    const QImage& Strip() const { return strip_; }
    QRect Window() const { return windowRect_; }

    // Rectangle (sx, sy, w, h) of src to (dx, dy).
    void Copy(const Bitmap* src, int sx, int sy, int w, int h, int dx, int dy);
    void CopyInPlace(const Bitmap* src, int x, int y, int w, int h) { Copy(src, x, y, w, h, x, y); }
    void CopyWhole(const Bitmap* src) { Copy(src, 0, 0, width_, height_, 0, 0); }
    // Full-width rows [a, b) of src to the rows starting at c; full-height columns likewise.
    void CopyRows(const Bitmap* src, int a, int b, int c) { Copy(src, 0, a, width_, b - a, 0, c); }
    void CopyColumns(const Bitmap* src, int a, int b, int c) { Copy(src, a, 0, b - a, height_, c, 0); }
    void RowsInPlace(const Bitmap* src, int a, int b) { CopyRows(src, a, b, a); }
    void ColumnsInPlace(const Bitmap* src, int a, int b) { CopyColumns(src, a, b, a); }

    void Fill(int x, int y, int w, int h, ColorRef color);
    void FillColumns(int a, int b, ColorRef color) { Fill(a, 0, b - a, height_, color); }

    // Column `column` of src copied to every column from `from` to the right edge
    // (what many one-pixel-wide copies of that column give); rows likewise.
    void SpreadColumn(const Bitmap* src, int column, int from);
    void SpreadRow(const Bitmap* src, int row, int from);

private:
    std::uint32_t* Row(std::uint32_t* bits, int y) const
    {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(bits) + std::ptrdiff_t(y) * stride_);
    }
    // The size a source is clipped to: the page's own, or the area's for the black image.
    int SourceWidth(const Bitmap* src) const { return src ? src->Width() : width_; }
    int SourceHeight(const Bitmap* src) const { return src ? src->Height() : height_; }
    // Before any drawing: the shown window becomes the frame's own pixels.
    void Settle();

    int width_;
    int height_;
    Bitmap frame_;
    std::ptrdiff_t stride_ = 0;
    StripPool* strips_ = nullptr;
    QImage strip_;
    QRect windowRect_;
    mutable Bitmap window_; // made when asked for
    bool windowed_ = false;
};

} // namespace korva
