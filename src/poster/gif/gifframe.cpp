/*
 * Reads, writes, holds and draws one GIF image. On load, the frame's extension list is read first,
 * then the 10-byte descriptor, an optional local colour table and the coded data into `data_`,
 * which holds one byte per pixel, row by row. Saving writes the same parts in the same order.
 * `Assign` turns a `QImage` into indexes and a colour table, and an alpha channel into a control
 * extension. Drawing goes through three caches built from `data_` and `Palette()`: `bitmap_` and
 * `mask_`, built together by `BuildBitmap`, then `paintImage_` built from them. `DropBitmap`
 * empties all three whenever size, pixels or transparency change, so the next draw rebuilds them.
 */
#include "poster/gif/gifframe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <QPainter>

#include "platform/bitmap.h"
#include "poster/gif/colorlookup.h"
#include "poster/gif/ditherengine.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifmath.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"
#include "poster/gif/lzwdecoder.h"
#include "poster/gif/lzwencoder.h"
#include "poster/gif/reducebitmap.h"

namespace korva {

// `extensions_` is given both the picture and this frame, so each extension it creates while
// loading is built with `cls(frame_)` and points back here.
TGifFrame::TGifFrame(TGifPicture* image) : TGIFItem(image), colorMap_(this), extensions_(image, this) {}

TGifFrame::~TGifFrame()
{
    // Extensions reach back into the frame while they go.
    extensions_.Clear();
}

void TGifFrame::ReportWarning(TGIFSeverity severity, const QString& message)
{
    // Warnings go through the owning picture, with this frame named as their source.
    ReportImageWarning(image_, this, severity, message);
}

// Descriptor --------------------------------------------------------------------

int TGifFrame::Bounds(int index) const
{
    // Any index outside 1..4 reads as 0; for example, `Bounds(0)` returns 0.
    switch (index) {
    case 1: return left_;
    case 2: return top_;
    case 3: return width_;
    case 4: return height_;
    default: return 0;
    }
}

void TGifFrame::SetBounds(int index, int value)
{
    // All four values are copied so that changing one still passes the whole rectangle through
    // `PlaceFrame`'s checks. For example, `SetWidth(300)` with left 50 checks 350 against
    // `MaxDimension`.
    int l = left_, t = top_, w = width_, h = height_;
    switch (index) {
    case 1: l = value; break;
    case 2: t = value; break;
    case 3: w = value; break;
    case 4: h = value; break;
    // An unknown index changes nothing.
    default: return;
    }
    PlaceFrame(l, t, w, h);
}

void TGifFrame::PlaceFrame(int left, int top, int width, int height)
{
    // Bad values throw before any field is written, so the frame keeps its old bounds.
    if (left < 0 || top < 0 || width < 0 || height < 0)
        throw GIFException(gifmsg::InvalidImageDimensions);
    // Left and top must fit the descriptor's two bytes each, and the frame's far edges must stay
    // within `MaxDimension`.
    if (width > TGifPicture::MaxDimension || height > TGifPicture::MaxDimension
        || left + width > TGifPicture::MaxDimension || top + height > TGifPicture::MaxDimension
        || left > 0xFFFF || top > 0xFFFF)
        throw GIFException(gifmsg::ImageTooLarge);
    // This is also true when the size is unchanged but the data does not match it, as after
    // `DropPixels`. The buffer is then rebuilt at width times height.
    const bool resized = width != width_ || height != height_
                      || DataSize() != std::int64_t(width) * std::int64_t(height);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (resized) {
        // A resize throws the old pixels away and gives a zero-filled buffer of the new size.
        DropBitmap();
        AllocateData(0);
    }
    // Without a picture there is no logical screen to grow.
    if (!image_)
        return;
    bool warned = false;
    // The screen grows to hold the frame. For a screen 100 wide and a frame at left 80 with width
    // 40, this warns and sets the screen width to 120. A screen width of 0 (not yet set) grows
    // silently.
    if (image_->Width() < left + width) {
        if (image_->Width() > 0) {
            ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::ImageWidthTooSmall));
            warned = true;
        }
        image_->Header().SetWidth(left + width);
    }
    if (image_->Height() < top + height) {
        if (image_->Height() > 0) {
            ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::ImageHeightTooSmall));
            warned = true;
        }
        image_->Header().SetHeight(top + height);
    }
    // One extra warning follows either or both of the dimension warnings.
    if (warned)
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::ImageExceedsScreen));
}

void TGifFrame::Prepare()
{
    // With local entries, the byte is rebuilt: 0x80 marks the table and the low three bits hold
    // bits minus one. For example, a 4-bit table gives 0x83, and 0x20 is added when the table is
    // optimized.
    if (colorMap_.Count() > 0) {
        packed_ = std::uint8_t(((colorMap_.BitsPerPixel() - 1) & 7) | 0x80);
        if (colorMap_.Optimized())
            packed_ |= 0x20;
    } else {
        // With no local table, only the 0x40 and 0x18 bits stay; the table flag, sort flag and
        // size bits are cleared.
        packed_ &= 0x58;
    }
}

// Pixels --------------------------------------------------------------------------

TGIFPixels& TGIFPixels::operator=(const TGIFPixels& other)
{
    // The self check keeps `Clear` from releasing the buffer that is about to be copied.
    if (this != &other) {
        Clear();
        bytes_ = other.bytes_;
    }
    return *this;
}

void TGIFPixels::Assign(std::size_t n, std::uint8_t fill)
{
    Clear();
    // A count of zero leaves the buffer empty.
    if (n == 0)
        return;
    // A zero fill asks for a zeroed buffer and skips the `memset`. Any other fill is written byte
    // by byte.
    bytes_ = OwnedBuffer(n, fill == 0);
    if (fill != 0)
        std::memset(bytes_.Data(), fill, n);
}

void TGifFrame::AllocateData(std::uint8_t fill)
{
    // The product is taken in 64 bits so that two large sides cannot overflow `int`.
    const std::int64_t n = std::int64_t(width_) * height_;
    data_.Assign(size_t(n), fill);
}

int TGifFrame::Pixel(int x, int y) const
{
    if (Empty())
        throw GIFException(gifmsg::ImageEmpty);
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw GIFException(gifmsg::InvalidPixelCoordinates);
    // Rows are `width_` bytes apart, and `ScanLine` makes no check of its own.
    return ScanLine(y)[x];
}

void TGifFrame::SetPixel(int x, int y, int index)
{
    if (Empty())
        throw GIFException(gifmsg::ImageEmpty);
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw GIFException(gifmsg::InvalidPixelCoordinates);
    // The index is cut to a byte, so 300 is stored as 44. Dropping the caches makes the next draw
    // show the change.
    ScanLine(y)[x] = std::uint8_t(index);
    DropBitmap();
}

bool TGifFrame::Empty() const
{
    // A frame whose pixels were dropped still keeps its descriptor but counts as empty.
    return data_.Empty() || width_ == 0 || height_ == 0;
}

void TGifFrame::Clear()
{
    // `left_`, `top_` and `packed_` are not reset. `gce_` is cleared because the extensions it
    // pointed into are gone.
    extensions_.Clear();
    colorMap_.Clear();
    data_.Clear();
    width_ = 0;
    height_ = 0;
    transparent_ = false;
    whole_ = true;
    extensionsOnly_ = false;
    gce_ = nullptr;
    DropBitmap();
}

// Colour ---------------------------------------------------------------------------

TGIFColorMap& TGifFrame::ActiveColorMap()
{
    // A local table with no entries falls back to the global one, but only when that one has
    // entries.
    if (colorMap_.Count() == 0 && image_ && image_->GlobalColorMap().Count() > 0)
        return image_->GlobalColorMap();
    return colorMap_;
}

const TGIFColorMap& TGifFrame::ActiveColorMap() const
{
    if (colorMap_.Count() == 0 && image_ && image_->GlobalColorMap().Count() > 0)
        return image_->GlobalColorMap();
    return colorMap_;
}

QVector<QRgb> TGifFrame::Palette() const
{
    return ActiveColorMap().PaddedColorTable();
}

int TGifFrame::EncodeBits() const
{
    // The local table's size wins. Otherwise the header's table bits are used, or 8 without a
    // picture.
    if (colorMap_.Count() > 0)
        return colorMap_.BitsPerPixel();
    return image_ ? image_->Header().TableBits() : 8;
}

int TGifFrame::EncodeColorCount() const
{
    if (colorMap_.Count() > 0)
        return colorMap_.Count();
    // Without a local table, the count is a full power of two; a 5-bit global table gives 32.
    return 1 << EncodeBits();
}

// Extensions ------------------------------------------------------------------------

void TGifFrame::SetTransparent(bool on)
{
    // The caches are dropped only on a real change.
    if (transparent_ != on) {
        transparent_ = on;
        DropBitmap();
    }
}

int TGifFrame::TransparentIndex() const
{
    // Without a control extension, the index is 0.
    return gce_ ? gce_->TransparentColorIndex() : 0;
}

int TGifFrame::Delay() const
{
    return gce_ ? gce_->Delay() : 0;
}

int TGifFrame::Disposal() const
{
    return gce_ ? gce_->Disposal() : 0;
}

int TGifFrame::FormatVersion() const
{
    // Version 2 is needed for an optimized local table or for any extension at all; otherwise
    // version 1.
    return colorMap_.Optimized() || !extensions_.IsEmpty() ? 2 : 1;
}

// Streams ----------------------------------------------------------------------------

void TGifFrame::SaveToStream(TGIFMemoryStream& stream)
{
    // Extensions are written before the emptiness check, so a frame that holds only extensions
    // still writes them.
    extensions_.SaveToStream(stream);
    if (Empty())
        return;
    // `Prepare` runs first so the descriptor's packed byte matches the current colour table.
    Prepare();
    // Each 16-bit field is stored low byte first; left 300 becomes 0x2C, 0x01.
    std::uint8_t desc[10] = {0x2C,
                             std::uint8_t(left_), std::uint8_t(left_ >> 8),
                             std::uint8_t(top_), std::uint8_t(top_ >> 8),
                             std::uint8_t(width_), std::uint8_t(width_ >> 8),
                             std::uint8_t(height_), std::uint8_t(height_ >> 8),
                             packed_};
    stream.Write(desc, 10);
    colorMap_.SaveToStream(stream, colorMap_.BitsPerPixel());
    const int bits = EncodeBits();
    const int count = EncodeColorCount();
    // An encoder kind of 1 picks run-length coding, and any other kind picks LZW. Both are given
    // the interlace flag and the rows in top-to-bottom order.
    if (image_ && image_->EncoderKind() == 1) {
        TRLEEncoder encoder;
        encoder.Compress(stream, bits, count, data_.Data(), Interlaced(), height_, width_);
    } else {
        auto encoder = std::make_unique<TLZWEncoder>();
        encoder->Compress(stream, bits, count, data_.Data(), Interlaced(), height_, width_);
    }
}

void TGifFrame::LoadFromStream(TGIFMemoryStream& stream)
{
    // Everything from an earlier load is cleared first. The extension list leaves the stream on
    // the byte after the last extension.
    Clear();
    extensions_.LoadFromStream(stream);
    const int next = stream.PeekByte();
    // End of data, the trailer or a zero means no image follows. The byte is only peeked, so the
    // caller still sees it.
    if (next < 0 || next == 0x3B || next == 0) {
        extensionsOnly_ = true;
        return;
    }
    std::uint8_t desc[10];
    // `desc[0]` is the introducer byte and is not checked here.
    stream.ReadBuffer(desc, 10);
    left_ = desc[1] | (desc[2] << 8);
    top_ = desc[3] | (desc[4] << 8);
    width_ = desc[5] | (desc[6] << 8);
    height_ = desc[7] | (desc[8] << 8);
    packed_ = desc[9];
    // A zero side takes the screen's size; a 0×0 descriptor on a 320×200 screen becomes 320×200.
    if (width_ == 0 || height_ == 0) {
        width_ = image_ ? image_->Width() : 0;
        height_ = image_ ? image_->Height() : 0;
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::ImageExceedsScreen));
    }
    // Refused before anything is allocated.
    if (width_ > TGifPicture::MaxDimension || height_ > TGifPicture::MaxDimension) {
        // The sizes are zeroed so the frame is left empty after the throw.
        width_ = height_ = 0;
        throw GIFException(gifmsg::ImageTooLarge);
    }
    if (packed_ & 0x80)
        colorMap_.LoadFromStream(stream, 2 << (packed_ & 7));
    const std::int64_t pixels = std::int64_t(width_) * height_;
    // The picture is told the frame's pixel count before allocation. `DropPixels` gives the same
    // count back through `ReleaseLoadPixels`.
    if (image_)
        image_->ReserveLoadPixels(pixels);
    // When only structure is wanted, the codes are walked but no pixel buffer is made.
    if (image_ && image_->StructureOnly()) {
        SkipImageData(stream);
        return;
    }
    // The fill is the transparent index if the frame is transparent by now, else 0. Pixels that a
    // short code stream never reaches keep that value.
    AllocateData(transparent_ ? std::uint8_t(TransparentIndex()) : 0);
    DecodeImageData(stream);
}

void TGifFrame::SkipImageData(TGIFMemoryStream& stream)
{
    // The decoder's own walk of the codes, writing nothing: a frame is whole here
    // exactly when a decode reads it whole.
    whole_ = TLZWDecoder::Decode(stream, nullptr, width_, height_, Interlaced(), this);
    // `whole_` must be set before this check.
    NoteIfCut();
}

void TGifFrame::NoteIfCut()
{
    // The codes stopped short of the frame's last pixel: where the data itself did
    // not end early, it was damaged.
    if (!whole_ && image_)
        image_->NoteDamage(gifmsg::BitBufferUnderrun);
}

void TGifFrame::DropPixels()
{
    const std::int64_t pixels = DataSize();
    data_.Clear();
    DropBitmap();
    if (image_)
        image_->ReleaseLoadPixels(pixels);
}

void TGifFrame::DecodeImageData(TGIFMemoryStream& stream)
{
    // `Decode` reports whether every pixel was reached.
    whole_ = TLZWDecoder::Decode(stream, data_.Data(), width_, height_, Interlaced(), this);
    NoteIfCut();
    // The caches must go because new pixels were written.
    DropBitmap();
    // Rendering at load time builds the bitmap now instead of at the first draw.
    if (TGifPicture::RenderOnLoad())
        FrameBitmap();
}

// Copies -------------------------------------------------------------------------------

void TGifFrame::Assign(const TGifFrame& source)
{
    // Without this check, `Clear` would empty the source before it is read.
    if (&source == this)
        return;
    Clear();
    // An empty source leaves the bounds at zero, but its extensions are still copied below.
    if (!source.Empty()) {
        left_ = source.left_;
        top_ = source.top_;
        width_ = source.width_;
        height_ = source.height_;
        packed_ = source.packed_;
        data_ = source.data_;
        colorMap_.Assign(source.colorMap_);
    }
    // Extensions travel through their byte form; extension-only frames keep theirs too.
    TGIFMemoryStream bytes;
    // `SaveToStream` is not const; it only writes into a separate stream.
    const_cast<TGIFExtensionList&>(source.extensions_).SaveToStream(bytes);
    // Reading the bytes back builds new extension objects through the registered classes, each
    // tied to this frame.
    TGIFMemoryStream reader(bytes.Data(), bytes.Size());
    extensions_.LoadFromStream(reader);
    transparent_ = source.transparent_;
    // The caches are shared only when the source has built them; otherwise they stay empty from
    // `Clear`.
    if (!source.bitmap_.isNull()) {
        bitmap_ = source.bitmap_;
        mask_ = source.mask_;
        maskBuilt_ = source.maskBuilt_;
    }
}

void TGifFrame::Assign(const Bitmap& picture)
{
    // The bitmap's image goes through the same conversion.
    Assign(picture.Image());
}

void TGifFrame::Assign(const QImage& picture)
{
    Clear();
    // A null or zero-sized picture leaves the frame cleared.
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return;
    if (image_)
        image_->Progress(TProgressStage::Starting, 0, QStringLiteral("Converting..."));
    try {
        // Placing at 0,0 allocates zeroed data and may grow the logical screen.
        PlaceFrame(0, 0, picture.width(), picture.height());
        switch (picture.format()) {
        case QImage::Format_Indexed8:
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            ConvertIndexed(picture);
            break;
        default: {
            // Without a picture, the defaults are `rmNetscape`, `dmNearest` and 8 bits.
            const int method = image_ ? image_->ReductionMethod() : rmNetscape;
            const int dither = image_ ? image_->DitherKind() : dmNearest;
            const int bits = image_ ? image_->QuantizeBits() : 8;
            const QImage reduced = ReduceBitmap(picture, method, dither, {}, bits);
            if (reduced.isNull())
                break; // an unknown method: no colours, zero pixels
            if (reduced.format() == QImage::Format_Indexed8)
                ConvertIndexed(reduced);
            else
                ConvertTrueColor(reduced);
            break;
        }
        }
        // Alpha is read from the original picture, not from the reduced one.
        if (picture.hasAlphaChannel())
            ApplyAlphaMask(picture);
    } catch (...) {
        // On failure, an Ending report with 0 is sent before rethrowing, so the progress listener
        // still sees the stage close.
        if (image_)
            image_->Progress(TProgressStage::Ending, 0, QStringLiteral("Converting..."));
        throw;
    }
    if (image_)
        image_->Progress(TProgressStage::Ending, 100, QStringLiteral("Converting..."));
    // The bitmap is built lazily at the first draw.
    DropBitmap();
}

void TGifFrame::ConvertIndexed(const QImage& picture)
{
    QImage src = picture;
    // `MonoLSB` is turned into `Mono` so bits can be read most significant first. Column 10 is
    // then bit 5 of byte 1.
    if (src.format() == QImage::Format_MonoLSB)
        src = src.convertToFormat(QImage::Format_Mono);
    colorMap_.ImportColorTable(src.colorTable());
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = src.constScanLine(y);
        std::uint8_t* out = ScanLine(y);
        if (src.format() == QImage::Format_Indexed8) {
            std::memcpy(out, in, size_t(width_));
        } else {
            for (int x = 0; x < width_; ++x)
                out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
        }
        // Progress is reported every 32 rows (y = 31, 63, ...), as y×100/height in 64 bits.
        if (image_ && (y & 31) == 31)
            image_->Progress(TProgressStage::Running, int(std::int64_t(y) * 100 / height_),
                             QStringLiteral("Converting..."));
    }
}

void TGifFrame::ConvertTrueColor(const QImage& picture)
{
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    // The 8 most recent colours, searched from the newest back.
    QRgb ringColor[8];
    int ringIndex[8];
    int ringCount = 0;
    int newest = -1;
    for (int y = 0; y < height_; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        std::uint8_t* out = ScanLine(y);
        for (int x = 0; x < width_; ++x) {
            // Alpha is forced to opaque, so colours that differ only in alpha share one entry.
            const QRgb c = in[x] | 0xFF000000u;
            int index = -1;
            // `(at + 7) & 7` steps back one slot around the ring of 8.
            for (int k = 0, at = newest; k < ringCount; ++k, at = (at + 7) & 7)
                if (ringColor[at] == c) {
                    index = ringIndex[at];
                    newest = at;
                    break;
                }
            if (index < 0) {
                // Only a colour missing from the ring pays for the `AddUnique` search.
                index = colorMap_.AddUnique(TGIFColor::FromQRgb(c));
                newest = (newest + 1) & 7;
                ringColor[newest] = c;
                ringIndex[newest] = index;
                ringCount = std::min(ringCount + 1, 8);
            }
            out[x] = std::uint8_t(index);
        }
        if (image_ && (y & 31) == 31)
            image_->Progress(TProgressStage::Running, int(std::int64_t(y) * 100 / height_),
                             QStringLiteral("Converting..."));
    }
}

void TGifFrame::ApplyAlphaMask(const QImage& picture)
{
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint8_t> masked(size_t(width_) * size_t(height_), 0);
    bool any = false;
    for (int y = 0; y < height_; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < width_; ++x)
            if (qAlpha(in[x]) < 128) {
                masked[size_t(y) * size_t(width_) + size_t(x)] = 1;
                any = true;
            }
    }
    // With no transparent pixel, the table and extensions are left alone.
    if (!any)
        return;
    colorMap_.Optimize();
    const int count = colorMap_.Count();
    // One more entry must still fit in 256. A table already at 256 entries gets no transparency.
    if (count < 1 || count > 255)
        return;
    const int index = colorMap_.Add(TGIFColor{0, 0, 0});
    for (size_t i = 0; i < masked.size(); ++i)
        if (masked[i])
            data_[i] = std::uint8_t(index);
    // The list owns the extension after the move, so `raw` is used to set it up.
    auto gce = std::make_unique<TGIFGraphicControlExtension>(this);
    TGIFGraphicControlExtension* raw = gce.get();
    extensions_.Add(std::move(gce));
    raw->SetTransparent(true);
    raw->SetTransparentColorIndex(index);
}

// Rendering -----------------------------------------------------------------------------

void TGifFrame::DropBitmap()
{
    // `maskBuilt_` goes back to false together with the three caches.
    bitmap_ = QImage();
    mask_ = QImage();
    maskBuilt_ = false;
    paintImage_ = QImage();
}

void TGifFrame::BuildBitmap()
{
    if (image_)
        image_->Progress(TProgressStage::Starting, 0, QStringLiteral("Rendering..."));
    mask_ = QImage();
    // The mask is marked built even on the early returns below, where it stays null.
    maskBuilt_ = true;
    if (width_ <= 0 || height_ <= 0) {
        bitmap_ = QImage();
        return;
    }
    bitmap_ = QImage(width_, height_, QImage::Format_Indexed8);
    if (bitmap_.isNull())
        throw GIFException(gifmsg::OutOfResources);
    // A sized frame with no data draws as index 0 throughout.
    if (Empty()) {
        bitmap_.setColorTable(Palette());
        bitmap_.fill(0);
        return;
    }
    const bool wantMask = transparent_;
    const std::uint8_t transparentIndex = std::uint8_t(TransparentIndex());
    QImage mask;
    bool anyMasked = false;
    if (wantMask) {
        // Mask bit `x & 7` of byte `x >> 3` (least significant first) is set for a transparent
        // pixel.
        mask = QImage(width_, height_, QImage::Format_MonoLSB);
        if (mask.isNull())
            throw GIFException(gifmsg::OutOfResources);
        mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mask.fill(0);
    }
    // Dithering is used only when the picture says it applies.
    const bool dither = image_ && image_->DitherApplies();
    if (!dither) {
        bitmap_.setColorTable(Palette());
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* in = ScanLine(y);
            std::memcpy(bitmap_.scanLine(y), in, size_t(width_));
            if (wantMask) {
                std::uint8_t* m = mask.scanLine(y);
                for (int x = 0; x < width_; ++x)
                    if (in[x] == transparentIndex) {
                        m[x >> 3] |= std::uint8_t(1u << (x & 7));
                        anyMasked = true;
                    }
            }
            if (image_ && (y & 31) == 31)
                image_->Progress(TProgressStage::Running, int(std::int64_t(y) * 100 / height_),
                                 QStringLiteral("Rendering..."));
        }
    } else {
        // Through the web palette with Floyd-Steinberg, serpentine; transparent
        // pixels are skipped and take a stand-in index of the transparent colour.
        const QVector<QRgb> pal = Palette();
        QVector<QRgb> web = WebPalette();
        // The web palette is padded with black to 256 entries.
        bitmap_.setColorTable(web + QVector<QRgb>(256 - web.size(), qRgb(0, 0, 0)));
        TWebColorLookup lookup;
        TFloydSteinbergDitherer engine(&lookup, width_);
        const QRgb tc = pal[transparentIndex];
        // This is traced only from the colour's channels; pure red (255,0,0) gives 0 + 0 + 180 + 1
        // = 181.
        const int standIn = qBlue(tc) / 51 + MulDiv(6, qGreen(tc), 51) + MulDiv(36, qRed(tc), 51) + 1;
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* in = ScanLine(y);
            std::uint8_t* out = bitmap_.scanLine(y);
            std::uint8_t* m = wantMask ? mask.scanLine(y) : nullptr;
            // Each row starts at the engine's column and steps in its direction; `NextLine` sets
            // both up for the next row.
            int x = engine.Column();
            const int dir = engine.Direction();
            for (int n = 0; n < width_; ++n, x += dir) {
                // `engine.Step` is never called for transparent pixels.
                if (wantMask && in[x] == transparentIndex) {
                    out[x] = std::uint8_t(standIn);
                    m[x >> 3] |= std::uint8_t(1u << (x & 7));
                    anyMasked = true;
                    continue;
                }
                const QRgb c = pal[in[x]];
                out[x] = std::uint8_t(engine.Step(lookup, qRed(c), qGreen(c), qBlue(c)));
            }
            engine.NextLine();
        }
    }
    // The mask is kept only when some pixel is transparent, so `MaskBitmap` is null otherwise.
    if (anyMasked)
        mask_ = mask;
    if (image_)
        image_->Progress(TProgressStage::Ending, 100, QStringLiteral("Rendering..."));
}

const QImage& TGifFrame::FrameBitmap()
{
    // A zero-sized frame returns a null bitmap without building one.
    if (bitmap_.isNull() && width_ > 0 && height_ > 0)
        BuildBitmap();
    return bitmap_;
}

const QImage& TGifFrame::MaskBitmap()
{
    // The mask is built only together with the bitmap.
    FrameBitmap();
    return mask_;
}

bool TGifFrame::HasMask()
{
    return !MaskBitmap().isNull();
}

QRect TGifFrame::PlaceIn(const QRect& rect) const
{
    int sw = image_ ? image_->Width() : 0;
    int sh = image_ ? image_->Height() : 0;
    // A logical screen of size 0 falls back to the frame's own right and bottom edges.
    if (sw <= 0)
        sw = left_ + width_;
    if (sh <= 0)
        sh = top_ + height_;
    // Edges scale with the rect. On a 200-wide screen, a frame at left 50 with width 100 in a
    // 400-wide rect at 0 maps to 100..300.
    const int l = rect.left() + MulDiv(left_, rect.width(), sw);
    const int t = rect.top() + MulDiv(top_, rect.height(), sh);
    const int r = rect.left() + MulDiv(left_ + width_, rect.width(), sw);
    const int b = rect.top() + MulDiv(top_ + height_, rect.height(), sh);
    // When scaling collapses an edge, the result is an empty rect.
    return r > l && b > t ? QRect(l, t, r - l, b - t) : QRect();
}

const QImage& TGifFrame::PaintImage(bool transparent)
{
    const QImage& bmp = FrameBitmap();
    // The cache is also rebuilt when the transparency asked for differs from last time.
    if (paintImage_.isNull() || paintTransparent_ != transparent) {
        if (image_)
            image_->CheckRenderSize(width_, height_);
        if (transparent && !mask_.isNull()) {
            QImage argb(width_, height_, QImage::Format_ARGB32_Premultiplied);
            const QVector<QRgb> table = bmp.colorTable();
            for (int y = 0; y < height_; ++y) {
                const std::uint8_t* in = bmp.constScanLine(y);
                const std::uint8_t* m = mask_.constScanLine(y);
                QRgb* out = reinterpret_cast<QRgb*>(argb.scanLine(y));
                for (int x = 0; x < width_; ++x)
                    out[x] = (m[x >> 3] >> (x & 7)) & 1 ? 0u : (table[in[x]] | 0xFF000000u);
            }
            paintImage_ = argb;
        } else {
            paintImage_ = bmp.convertToFormat(QImage::Format_RGB32);
        }
        paintTransparent_ = transparent;
    }
    return paintImage_;
}

void TGifFrame::Draw(QPainter& canvas, const QRect& rect, bool tile, bool transparent)
{
    if (width_ <= 0 || height_ <= 0 || rect.isEmpty())
        return;
    const QRect place = tile ? QRect() : PlaceIn(rect);
    if (!tile && place.isEmpty())
        return;
    // Transparent drawing is used only if the frame itself is transparent.
    const QImage& img = PaintImage(transparent && transparent_);
    // Save and restore keep the clip, hints and brush origin from reaching the caller's painter.
    canvas.save();
    canvas.setClipRect(rect, Qt::IntersectClip);
    // Without smooth transform, scaling picks the nearest pixel.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (tile) {
        // Tiles from (rect.left + Left, rect.top + Top) rightwards and down, as a texture.
        const QPoint origin = rect.topLeft() + QPoint(left_, top_);
        // The brush origin lines the first tile up with `origin`.
        canvas.setBrushOrigin(origin);
        canvas.fillRect(QRect(origin, rect.bottomRight()) & rect, QBrush(img));
    } else {
        canvas.drawImage(place, img);
    }
    canvas.restore();
}

void TGifFrame::Draw(QImage& canvas, const QRect& rect, bool tile, bool transparent)
{
    if (width_ <= 0 || height_ <= 0 || rect.isEmpty() || canvas.isNull())
        return;
    QPoint origin;
    QRect area;
    if (tile) {
        origin = rect.topLeft() + QPoint(left_, top_);
        area = QRect(origin, rect.bottomRight()) & rect;
    } else {
        area = PlaceIn(rect);
        origin = area.topLeft();
    }
    if (area.isEmpty())
        return;
    const bool direct = canvas.format() == QImage::Format_RGB32 || canvas.format() == QImage::Format_ARGB32
                     || canvas.format() == QImage::Format_ARGB32_Premultiplied;
    // Other formats, and scaled placement, go through a painter on the canvas.
    if (!direct || (!tile && area.size() != QSize(width_, height_))) {
        QPainter painter(&canvas);
        Draw(painter, rect, tile, transparent);
        return;
    }
    // 1:1 into a 32-bit image: pixels are copied, masked ones skipped.
    const QRect clip = area & canvas.rect();
    if (clip.isEmpty())
        return;
    const QImage& bmp = FrameBitmap();
    // Read after `FrameBitmap`, which builds the mask if needed.
    const QImage& mask = mask_;
    const bool masked = transparent && transparent_ && !mask.isNull();
    QRgb table[256];
    const QVector<QRgb> ct = bmp.colorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = (i < ct.size() ? ct[i] : 0u) | 0xFF000000u;
    // `clip.left` is never left of `origin`, so this stays within 0..width−1. For `origin.x` 10,
    // width 32 and `clip.left` 50, it is 8.
    const int startX = (clip.left() - origin.x()) % width_;
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        const int sy = (y - origin.y()) % height_;
        const std::uint8_t* in = bmp.constScanLine(sy);
        const std::uint8_t* m = masked ? mask.constScanLine(sy) : nullptr;
        QRgb* out = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        // Runs of source columns up to the frame's right edge, then around again.
        int sx = startX;
        for (int x = clip.left(); x <= clip.right();) {
            // The first run stops at the frame's right edge (24 columns in that example); later
            // runs start at column 0.
            const int n = std::min(width_ - sx, clip.right() - x + 1);
            QRgb* o = out + x;
            const std::uint8_t* i = in + sx;
            if (m) {
                for (int k = 0; k < n; ++k)
                    if (!((m[(sx + k) >> 3] >> ((sx + k) & 7)) & 1))
                        o[k] = table[i[k]];
            } else {
                for (int k = 0; k < n; ++k)
                    o[k] = table[i[k]];
            }
            x += n;
            sx = 0;
        }
    }
}

void TGifFrame::Draw(Bitmap& canvas, const QRect& rect, bool tile, bool transparent)
{
    // The bitmap's image is drawn into directly.
    Draw(canvas.Image(), rect, tile, transparent);
}

} // namespace korva
