#pragma once

#include <cstdint>

#include "poster/gif/gifcolormap.h"
#include "poster/gif/gifitem.h"

namespace korva {

// The logical screen descriptor as stored, and the global colour table.
class TGIFHeader final : public TGIFItem {
public:
    explicit TGIFHeader(TGifPicture* image);

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { width_ = std::uint16_t(w); }
    void SetHeight(int h) { height_ = std::uint16_t(h); }
    std::uint8_t Packed() const { return packed_; }
    void SetPacked(std::uint8_t p) { packed_ = p; }
    std::uint8_t BackgroundColorIndex() const { return background_; }
    void SetBackgroundColorIndex(std::uint8_t i) { background_ = i; }
    std::uint8_t AspectRatio() const { return aspect_; }
    void SetAspectRatio(std::uint8_t a) { aspect_ = a; }

    TGIFGlobalColorMap& ColorMap() { return colorMap_; }
    const TGIFGlobalColorMap& ColorMap() const { return colorMap_; }

    // Empties the table and the screen, recomputes the packed byte.
    void Clear();
    void Assign(const TGIFHeader& source);
    // Flag, sorted bit, colour resolution and size field from the tables in use.
    void Prepare();
    // The bits the global table is written with (it covers every frame's table).
    int TableBits() const;
    // While a save holds it, TableBits() is worked out once, not once per frame that
    // asks (a save of n frames would look at n tables n times).
    void HoldTableBits()
    {
        heldTableBits_ = -1;
        heldTableBits_ = TableBits();
    }
    void ReleaseTableBits() { heldTableBits_ = -1; }

    int FormatVersion() const override;
    // Signature, version, screen descriptor, global table.
    void SaveToStream(TGIFMemoryStream& stream) override;
    void LoadFromStream(TGIFMemoryStream& stream) override;

private:
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    std::uint8_t packed_ = 0;
    std::uint8_t background_ = 0;
    std::uint8_t aspect_ = 0;
    TGIFGlobalColorMap colorMap_;
    int heldTableBits_ = -1;
};

} // namespace korva
