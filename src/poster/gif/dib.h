#pragma once

#include <cstdint>

#include <QImage>
#include <QVector>

#include "platform/ownedbuffer.h"

namespace korva {

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

// Row access to a bitmap in a given pixel format.
class TDIB {
public:
    TDIB(QImage& bitmap, TPixelFormat format) : bitmap_(bitmap), format_(format) {}
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;
    TPixelFormat PixelFormat() const { return format_; }

protected:
    QImage& bitmap_;
    TPixelFormat format_;
};

// Converts the bitmap to the format in place and hands out its rows. pf24bit rows
// are RGB byte triples, pf32bit rows 0xffRRGGBB words.
class TDIBReader final : public TDIB {
public:
    TDIBReader(QImage& bitmap, TPixelFormat format);
    const std::uint8_t* ScanLine(int row) const;
    int Width() const { return bitmap_.width(); }
    int Height() const { return bitmap_.height(); }
};

// An 8- or 24-bit device-independent bitmap built row by row and handed to the
// target bitmap when the writer is done (or freed). Rows are stored bottom-up, as a
// DIB keeps them; ScanLine(r) gives row r counted from the top.
class TDIBWriter final : public TDIB {
public:
    // "Unsupported PixelFormat" for anything but 8 and 24 bits; "Invalid image
    // dimensions" for a zero size.
    TDIBWriter(QImage& target, const QVector<QRgb>& palette, int height, int width, TPixelFormat format);
    ~TDIBWriter() override;

    std::uint8_t* ScanLine(int row);
    int Stride() const { return stride_; }
    // Builds the bitmap into the target now.
    void Finish();

private:
    void Allocate();
    std::uint8_t* Row(int stored);

    QVector<QRgb> palette_;
    int width_;
    int height_;
    int stride_ = 0;
    // A large bitmap's rows are a buffer of its own: an animation's frames are reduced
    // one after another, each into the pages the one before let go.
    OwnedBuffer pixels_;
    bool finished_ = false;
};

} // namespace korva
