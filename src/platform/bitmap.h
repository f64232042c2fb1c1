#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include <QImage>

namespace korva {

// A GDI colour value: 0x00BBGGRR (red in the lowest byte).
using ColorRef = std::uint32_t;

constexpr ColorRef RGBColor(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
constexpr int RedOf(ColorRef c) { return int(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return int((c >> 16) & 0xFF); }

// The three LED colours.
constexpr ColorRef LedRed = 255;
constexpr ColorRef LedGreen = 65280;
constexpr ColorRef LedYellow = 65535;
// What a pixel read outside the bitmap gives.
constexpr ColorRef InvalidColor = 0xFFFFFFFFu;

// A 32-bit bitmap whose pixels are GDI colour values. The pixel memory is a QImage
// (Format_RGB32, 0xffRRGGBB per pixel) so the painter can draw into it directly;
// GetPixel and SetPixel convert to and from the GDI byte order. A large bitmap's
// pixels are a buffer of its own (OwnedBuffer), given back to the system when the
// last bitmap sharing them goes; so is the copy a write to a shared one makes.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, ColorRef fill = 0);
    // The image as the bitmap's pixels (in a buffer of its own when large); a null
    // bitmap when it is null or its memory cannot be had.
    static Bitmap FromImage(QImage image);
    // A width x height RGB32 image for a decoder to read into: when large, zeros in a
    // buffer of its own, which FromImage then takes as it is (null when small).
    static QImage ImageToDecodeInto(int width, int height);
    // A width x height bitmap filled with `fill`, in `kept`'s memory when it has that
    // size: memory written for the first time costs many times more than memory in
    // use, and a large area is drawn again at every repaint.
    static Bitmap Reused(Bitmap kept, int width, int height, ColorRef fill = 0);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool IsNull() const { return image_.isNull(); }

    // Outside the bitmap: InvalidColor, as the platform's pixel read does.
    ColorRef GetPixel(int x, int y) const;
    void SetPixel(int x, int y, ColorRef color);
    void Fill(ColorRef color);

    // Row y as 0xffRRGGBB words (Width() of them); y must lie inside.
    const std::uint32_t* ScanLine(int y) const
    {
        return reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y));
    }
    std::uint32_t* ScanLine(int y)
    {
        Own();
        return reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
    }

    // The image as it stands (put in place whole, or read): a shared one stays shared.
    QImage& Image() { return image_; }
    // The image to be drawn into: the bitmap's alone first.
    QImage& Target()
    {
        Own();
        return image_;
    }
    const QImage& Image() const { return image_; }

    // The pixels moved out of memory into `fd` from `offset` (SetAsideInFile), where
    // they stay the bitmap's as they were; false, nothing changed, when they are not a
    // large buffer of the bitmap's own or the file cannot take them. Bytes of the file
    // the bitmap then takes from offset: AsideBytes().
    bool SetAside(int fd, std::int64_t offset) const;
    std::size_t AsideBytes() const;

    static QRgb ToQRgb(ColorRef c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }
    static ColorRef FromQRgb(QRgb c) { return RGBColor(qRed(c), qGreen(c), qBlue(c)); }

private:
    // A shared large image is copied into a buffer of its own before a write, not
    // left to the image's copy in the C library's memory.
    void Own()
    {
        if (!image_.isDetached() && !image_.isNull())
            OwnShared();
    }
    void OwnShared();

    QImage image_;
};

// A bitmap that work must hold to go on (a page it publishes, a drawing it hands
// over): one whose memory could not be had is std::bad_alloc, so the work ends and
// leaves what it would have replaced, never an empty page in its place.
inline Bitmap& NeedPixels(Bitmap& bitmap)
{
    if (bitmap.IsNull())
        throw std::bad_alloc();
    return bitmap;
}

// A drawing its owner makes again at every repaint, kept so that the next one can
// reuse its memory (Bitmap::Reused). It is its owner's alone: a copy of the owner (a
// pane's working copy, a snapshot) starts without it, and an assignment keeps the
// target's own, so no copy holds the memory the owner draws into.
struct KeptDrawing {
    KeptDrawing() = default;
    KeptDrawing(const KeptDrawing&) {}
    KeptDrawing& operator=(const KeptDrawing&) { return *this; }
    KeptDrawing(KeptDrawing&&) = default;
    KeptDrawing& operator=(KeptDrawing&&) = default;
    Bitmap Picture;
};

// Memory for an owner's next drawing, written by other work on the candidate the owner
// will take: a copy starts without it, an assignment hands it on (the candidate's to
// the area), and the Draw that takes it into its KeptDrawing leaves it empty. The
// window's thread then draws into memory in use instead of writing new memory.
struct HandedDrawing {
    HandedDrawing() = default;
    HandedDrawing(const HandedDrawing&) {}
    HandedDrawing& operator=(const HandedDrawing& other)
    {
        Picture = other.Picture;
        return *this;
    }
    HandedDrawing(HandedDrawing&&) = default;
    HandedDrawing& operator=(HandedDrawing&&) = default;
    // Into `kept` when it fits width x height and `kept` does not; let go either way.
    void TakeInto(Bitmap& kept, int width, int height)
    {
        if (Picture.Width() == width && Picture.Height() == height &&
            (kept.Width() != width || kept.Height() != height))
            kept = std::move(Picture);
        Picture = Bitmap();
    }
    Bitmap Picture;
};

} // namespace korva
