#pragma once

#include "compiler/cardlayout.h"

namespace korva {

// Vertical screens: the panel is turned by a quarter turn, so the card's lines run
// down the canvas columns, the rightmost first. A canvas rectangle (x, y, w, h) is
// the card rectangle (y, W - x - w, h, w) for the screen width W.
class BarLedLayout final : public CardLayout {
public:
    bool Vertical() const override { return true; }
    CardRect ContentRect(const CardRect& inner, std::int64_t screenWidth) const override;
    CardRect BorderRect(const CardRect& area, std::int64_t screenWidth) const override;
    CardRect ScreenRect(std::int64_t screenWidth, std::int64_t screenHeight) const override;
    CardRect PieceRect(const CardRect& piece, std::int64_t screenWidth) const override;
    std::int64_t PlaneBytes(std::int64_t width, std::int64_t height) const override;
    bool ClockEndRecord(bool dial, std::int64_t pieces) const override;

    static CardRect Turned(const CardRect& r, std::int64_t screenWidth)
    {
        return {r.y, screenWidth - r.x - r.width, r.height, r.width};
    }
};

} // namespace korva
