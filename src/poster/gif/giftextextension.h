#pragma once

#include <array>

#include <QByteArrayList>

#include "poster/gif/gifextension.h"

namespace korva {

class TGIFMemoryStream;

// Data sub-blocks as text lines: each line is cut into pieces of at most 255 bytes;
// on reading, each sub-block becomes one line.
void WriteGifLines(TGIFMemoryStream& stream, const QByteArrayList& lines);
QByteArrayList ReadGifLines(TGIFMemoryStream& stream, TGIFItem* reporter);

// Plain text drawn over a text grid (label 0x01).
class TGIFTextExtension final : public TGIFExtension {
public:
    static constexpr std::uint8_t Label = 0x01;

    explicit TGIFTextExtension(TGifFrame* frame) : TGIFExtension(frame) {}
    static std::unique_ptr<TGIFExtension> Create(TGifFrame* frame);

    std::uint8_t ExtensionLabel() const override { return Label; }
    void SaveToStream(TGIFMemoryStream& stream) override;
    void LoadFromStream(TGIFMemoryStream& stream) override;

    // The 12 bytes of the text grid as stored.
    std::array<std::uint8_t, 12>& Grid() { return grid_; }
    int GridLeft() const { return grid_[0] | grid_[1] << 8; }
    int GridTop() const { return grid_[2] | grid_[3] << 8; }
    int GridWidth() const { return grid_[4] | grid_[5] << 8; }
    int GridHeight() const { return grid_[6] | grid_[7] << 8; }
    int CellWidth() const { return grid_[8]; }
    int CellHeight() const { return grid_[9]; }
    int ForegroundColorIndex() const { return grid_[10]; }
    int BackgroundColorIndex() const { return grid_[11]; }

    QByteArrayList Lines;

private:
    std::uint8_t blockSize_ = 0;
    std::array<std::uint8_t, 12> grid_{};
};

// A comment (label 0xFE).
class TGIFCommentExtension final : public TGIFExtension {
public:
    static constexpr std::uint8_t Label = 0xFE;

    explicit TGIFCommentExtension(TGifFrame* frame) : TGIFExtension(frame) {}
    static std::unique_ptr<TGIFExtension> Create(TGifFrame* frame);

    std::uint8_t ExtensionLabel() const override { return Label; }
    void SaveToStream(TGIFMemoryStream& stream) override;
    void LoadFromStream(TGIFMemoryStream& stream) override;

    QByteArrayList Lines;
};

} // namespace korva
