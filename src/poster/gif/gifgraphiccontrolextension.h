#pragma once

#include "poster/gif/gifextension.h"

namespace korva {

// Delay, disposal, user input and transparent colour of a frame (label 0xF9).
// The first one created for a frame governs it.
class TGIFGraphicControlExtension final : public TGIFExtension {
public:
    static constexpr std::uint8_t Label = 0xF9;

    explicit TGIFGraphicControlExtension(TGifFrame* frame);
    ~TGIFGraphicControlExtension() override;
    static std::unique_ptr<TGIFExtension> Create(TGifFrame* frame);

    std::uint8_t ExtensionLabel() const override { return Label; }
    void SaveToStream(TGIFMemoryStream& stream) override;
    void LoadFromStream(TGIFMemoryStream& stream) override;

    std::uint8_t BlockSize() const { return blockSize_; }
    std::uint8_t Packed() const { return packed_; }
    std::uint8_t Terminator() const { return terminator_; }
    bool Transparent() const { return packed_ & 0x01; }
    void SetTransparent(bool on);
    int TransparentColorIndex() const { return transparentIndex_; }
    // Checked against the frame's active table: past its end warns "Invalid color index" and gives 0.
    void SetTransparentColorIndex(int index);
    // Unchecked, for remapping and reading.
    void SetTransparentColorIndexRaw(int index) { transparentIndex_ = std::uint8_t(index); }
    int Delay() const { return delay_; }
    void SetDelay(int hundredths) { delay_ = std::uint16_t(hundredths); }
    bool UserInput() const { return packed_ & 0x02; }
    void SetUserInput(bool on) { packed_ = std::uint8_t(on ? packed_ | 0x02 : packed_ & ~0x02); }
    int Disposal() const { return (packed_ >> 2) & 7; }
    void SetDisposal(int disposal) { packed_ = std::uint8_t((packed_ & ~0x1C) | ((disposal & 7) << 2)); }

private:
    std::uint8_t blockSize_ = 0;
    std::uint8_t packed_ = 0;
    std::uint16_t delay_ = 0;
    std::uint8_t transparentIndex_ = 0;
    std::uint8_t terminator_ = 0;
};

} // namespace korva
