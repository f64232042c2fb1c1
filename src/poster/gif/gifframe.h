#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QRect>
#include <QVector>

#include "platform/ownedbuffer.h"
#include "poster/gif/gifcolormap.h"
#include "poster/gif/gifextensionlist.h"
#include "poster/gif/gifitem.h"

class QPainter;

namespace korva {

class Bitmap;
class TGIFGraphicControlExtension;

// A frame's pixel indexes. Zeroed buffers come from calloc, so the pages of a
// large frame that its data never reaches are never touched.
class TGIFPixels {
public:
    TGIFPixels() = default;
    TGIFPixels(const TGIFPixels& other) : bytes_(other.bytes_) {}
    TGIFPixels& operator=(const TGIFPixels& other);

    // n bytes of fill; raises std::bad_alloc when there is no memory for them.
    void Assign(std::size_t n, std::uint8_t fill);
    void Clear() { bytes_.Release(); }
    bool Empty() const { return bytes_.Empty(); }
    std::size_t Size() const { return bytes_.Size(); }
    std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(bytes_.Data()); }
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(bytes_.Data()); }
    std::uint8_t& operator[](std::size_t i) { return Data()[i]; }

private:
    // A large frame's indexes go back to the system with the frame.
    OwnedBuffer bytes_;
};

// One image of a GIF: its descriptor, its pixel indexes (rows top to bottom, never
// interlaced in memory), an optional local colour table and its extensions.
class TGifFrame final : public TGIFItem {
public:
    explicit TGifFrame(TGifPicture* image);
    ~TGifFrame() override;

    // Descriptor ------------------------------------------------------------
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }
    // Bounds by index: 1 left, 2 top, 3 width, 4 height; setting one places all four.
    int Bounds(int index) const;
    void SetBounds(int index, int value);
    void SetLeft(int v) { SetBounds(1, v); }
    void SetTop(int v) { SetBounds(2, v); }
    void SetWidth(int v) { SetBounds(3, v); }
    void SetHeight(int v) { SetBounds(4, v); }
    // Moves and sizes the frame; a new size drops bitmap, mask and data and gives
    // zero data. Grows the image's logical screen to hold the frame (with warnings).
    void PlaceFrame(int left, int top, int width, int height);
    std::uint8_t Packed() const { return packed_; }
    void SetPacked(std::uint8_t p) { packed_ = p; }
    bool Interlaced() const { return packed_ & 0x40; }
    void SetInterlaced(bool on) { packed_ = std::uint8_t(on ? packed_ | 0x40 : packed_ & ~0x40); }
    // The packed byte as the writer stores it.
    void Prepare();

    // Pixels ------------------------------------------------------------------
    std::uint8_t* Data() { return data_.Data(); }
    const std::uint8_t* Data() const { return data_.Data(); }
    std::int64_t DataSize() const { return std::int64_t(data_.Size()); }
    std::uint8_t* ScanLine(int y) { return data_.Data() + std::int64_t(y) * width_; }
    const std::uint8_t* ScanLine(int y) const { return data_.Data() + std::int64_t(y) * width_; }
    // Checked: "Image is empty", "Invalid pixel coordinates".
    int Pixel(int x, int y) const;
    void SetPixel(int x, int y, int index);
    // No data, or a zero width or height.
    bool Empty() const;
    // Empties extensions and colour table, frees the data, size 0, not transparent.
    void Clear();
    // Tells the frame its pixels were changed from outside.
    void Changed() { DropBitmap(); }
    // Its image data held every pixel when it was read (a cut file leaves the last
    // frame short). True for a frame made any other way.
    bool Whole() const { return whole_; }
    // Read from a file as extensions with no image behind them (a comment or control
    // block after the last image, or before a stray zero): a list entry, not a picture.
    bool ExtensionsOnly() const { return extensionsOnly_; }
    // Frees the pixels and bitmaps, keeping the descriptor, for a reader that has
    // taken what it needs; the image's load count gets them back.
    void DropPixels();

    // Colour ------------------------------------------------------------------
    TGIFLocalColorMap& ColorMap() { return colorMap_; }
    const TGIFLocalColorMap& ColorMap() const { return colorMap_; }
    // Local table when it has entries, else the global one when that has entries,
    // else the (empty) local one.
    TGIFColorMap& ActiveColorMap();
    const TGIFColorMap& ActiveColorMap() const;
    // The colours the pixels are drawn with, always 256 entries (padded with black).
    QVector<QRgb> Palette() const;
    // Bits and colour count the image data is written with.
    int EncodeBits() const;
    int EncodeColorCount() const;

    // Extensions and transparency -------------------------------------------
    TGIFExtensionList& Extensions() { return extensions_; }
    const TGIFExtensionList& Extensions() const { return extensions_; }
    TGIFGraphicControlExtension* GraphicControlExtension() const { return gce_; }
    bool Transparent() const { return transparent_; }
    // The governing control extension's index (0 without one).
    int TransparentIndex() const;
    // Delay in hundredths and disposal from the governing control extension.
    int Delay() const;
    int Disposal() const;

    int FormatVersion() const override;
    void SaveToStream(TGIFMemoryStream& stream) override;
    void LoadFromStream(TGIFMemoryStream& stream) override;

    // Copies bounds, packed byte, transparency, data, colour table and extensions.
    void Assign(const TGifFrame& source);
    // Converts a picture: 1- and 8-bit images keep their indexes and table, others
    // go through the image's colour reduction. An alpha channel becomes the
    // transparent colour.
    void Assign(const QImage& picture);
    void Assign(const Bitmap& picture);

    // Rendering -----------------------------------------------------------------
    // The frame as an 8-bit image with its palette (dithered to the web palette when
    // the image's draw flags ask for it); cached until bounds, data or palette change.
    const QImage& FrameBitmap();
    // 1 where the pixel is transparent (MonoLSB); null when no pixel is.
    const QImage& MaskBitmap();
    bool HasMask();
    // Draws into rect of the canvas: in proportion to the logical screen, or tiled at
    // its own size from (rect.left + Left, rect.top + Top) across rect. Transparent
    // drawing keeps the canvas where the mask is set. A zero-size frame draws nothing.
    void Draw(QPainter& canvas, const QRect& rect, bool tile, bool transparent);
    // Same on an image; 32-bit targets at 1:1 scale are written directly.
    void Draw(QImage& canvas, const QRect& rect, bool tile, bool transparent);
    void Draw(Bitmap& canvas, const QRect& rect, bool tile, bool transparent);
    // Where the frame goes inside rect, in proportion to the logical screen.
    QRect PlaceIn(const QRect& rect) const;
    void DropBitmap();

    // Internal to the codec: the control extension that governs the frame.
    void SetGraphicControlExtension(TGIFGraphicControlExtension* gce) { gce_ = gce; }
    void SetTransparent(bool on);
    void ReportWarning(TGIFSeverity severity, const QString& message) override;

private:
    void AllocateData(std::uint8_t fill);
    void BuildBitmap();
    void DecodeImageData(TGIFMemoryStream& stream);
    void SkipImageData(TGIFMemoryStream& stream);
    // Tells the image a frame whose codes stopped short of its last pixel.
    void NoteIfCut();
    void ConvertIndexed(const QImage& picture);
    void ConvertTrueColor(const QImage& picture);
    void ApplyAlphaMask(const QImage& picture);
    const QImage& PaintImage(bool transparent);

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint8_t packed_ = 0;
    TGIFPixels data_;
    TGIFLocalColorMap colorMap_;
    TGIFExtensionList extensions_;
    TGIFGraphicControlExtension* gce_ = nullptr;
    bool transparent_ = false;
    bool whole_ = true;
    bool extensionsOnly_ = false;

    QImage bitmap_;
    QImage mask_;
    bool maskBuilt_ = false;
    QImage paintImage_;       // 32-bit form for stretching through QPainter
    bool paintTransparent_ = false;
};

} // namespace korva
