/*
 * Reads and writes bitmaps row by row. The reader converts its bitmap in place to the matching
 * QImage format and hands out its rows. The writer allocates a bottom-up buffer on the first
 * ScanLine or at Finish and lets callers fill rows counted from the top. At Finish it flips the
 * rows in place, wraps the buffer in a QImage that frees it, and assigns that image to the target;
 * the destructor calls Finish if the caller did not.
 */
#include "poster/gif/dib.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "poster/gif/gifexception.h"

namespace korva {

TDIBReader::TDIBReader(QImage& bitmap, TPixelFormat format) : TDIB(bitmap, format)
{
    QImage::Format want = QImage::Format_RGB32;
    switch (format) {
    case TPixelFormat::pf1bit: want = QImage::Format_Mono; break;
    case TPixelFormat::pf4bit:
    // 4-bit data is read as 8-bit indexed. A null bitmap is left as it is and refused by ScanLine.
    case TPixelFormat::pf8bit: want = QImage::Format_Indexed8; break;
    case TPixelFormat::pf24bit: want = QImage::Format_RGB888; break;
    case TPixelFormat::pf32bit: want = QImage::Format_RGB32; break;
    }
    if (!bitmap_.isNull() && bitmap_.format() != want)
        bitmap_ = bitmap_.convertToFormat(want);
}

const std::uint8_t* TDIBReader::ScanLine(int row) const
{
    if (bitmap_.isNull())
        throw GIFException(gifmsg::ImageHasNoDIB);
    if (row < 0 || row >= bitmap_.height())
        throw GIFException(gifmsg::ScanLineOutOfRange);
    return bitmap_.constScanLine(row);
}

TDIBWriter::TDIBWriter(QImage& target, const QVector<QRgb>& palette, int height, int width, TPixelFormat format)
    : TDIB(target, format), palette_(palette), width_(width), height_(height)
{
    if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit)
        throw GIFException(gifmsg::UnsupportedPixelFormat);
    if (width <= 0 || height <= 0)
        throw GIFException(gifmsg::InvalidImageDimensions);
}

TDIBWriter::~TDIBWriter()
{
    try {
        Finish();
    } catch (...) {
        // Destructors do not throw; Finish() reports the failure to those who ask.
    }
}

void TDIBWriter::Allocate()
{
    const int bits = format_ == TPixelFormat::pf8bit ? 8 : 24;
    // Rows are padded to whole 32-bit words: 5 pixels at 24 bits is 120 bits, rounded to 128, a
    // stride of 16 bytes.
    stride_ = ((width_ * bits + 31) & ~31) / 8;
    try {
        pixels_ = OwnedBuffer(size_t(stride_) * size_t(height_));
    } catch (const std::bad_alloc&) {
        throw GIFException(gifmsg::DIBAllocFailed);
    }
}

std::uint8_t* TDIBWriter::ScanLine(int row)
{
    if (pixels_.Empty())
        Allocate();
    if (row < 0 || row >= height_)
        throw GIFException(gifmsg::ScanLineOutOfRange);
    // Row 0 from the top is the last stored row.
    return Row(height_ - 1 - row);
}

std::uint8_t* TDIBWriter::Row(int stored)
{
    return reinterpret_cast<std::uint8_t*>(pixels_.Data()) + size_t(stride_) * size_t(stored);
}

namespace {

void FreeImageRows(void* buffer)
{
    // Runs as the QImage's cleanup function, freeing the buffer once the image's data is let go.
    delete static_cast<OwnedBuffer*>(buffer);
}

} // namespace

void TDIBWriter::Finish()
{
    if (finished_)
        return;
    // The flag is set first, so a Finish that throws is not tried again, from the destructor
    // either.
    finished_ = true;
    if (pixels_.Empty())
        Allocate();
    // The rows turned top-down in place, and the image made over them: a large frame's
    // reduction takes one buffer, not two, and no copy.
    std::vector<std::uint8_t> held(static_cast<std::size_t>(stride_));
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        std::memcpy(held.data(), Row(top), held.size());
        std::memcpy(Row(top), Row(bottom), held.size());
        std::memcpy(Row(bottom), held.data(), held.size());
    }
    // The buffer moves into a heap holder, which the image owns from here on.
    auto* rows = new OwnedBuffer(std::move(pixels_));
    QImage image(reinterpret_cast<uchar*>(rows->Data()), width_, height_, qsizetype(stride_),
                 format_ == TPixelFormat::pf8bit ? QImage::Format_Indexed8 : QImage::Format_BGR888, FreeImageRows,
                 rows);
    if (image.isNull()) {
        delete rows;
        throw GIFException(gifmsg::DIBAllocFailed);
    }
    if (format_ == TPixelFormat::pf8bit) {
        // 256 entries: the palette, then black.
        QVector<QRgb> table(256, qRgb(0, 0, 0));
        for (int i = 0; i < palette_.size() && i < 256; ++i)
            table[i] = palette_[i] | 0xFF000000u;
        image.setColorTable(table);
    }
    bitmap_ = image;
}

} // namespace korva
