/*
 * Declares the card layout for horizontal screens, where the card's lines are canvas rows.
 * Vertical answers false here, and the other overrides are defined in posterledlayout.cpp.
 */
#pragma once

#include "compiler/cardlayout.h"

namespace korva {

// Horizontal screens: the card's lines are the canvas rows.
class PosterLedLayout final : public CardLayout {
public:
    bool Vertical() const override { return false; }
    CardRect ContentRect(const CardRect& inner, std::int64_t screenWidth) const override;
    CardRect BorderRect(const CardRect& area, std::int64_t screenWidth) const override;
    CardRect ScreenRect(std::int64_t screenWidth, std::int64_t screenHeight) const override;
    CardRect PieceRect(const CardRect& piece, std::int64_t screenWidth) const override;
    // Zero for an empty area, otherwise the width rounded up to 32 bits, times the height, in
    // bytes.
    std::int64_t PlaneBytes(std::int64_t width, std::int64_t height) const override;
    bool ClockEndRecord(bool dial, std::int64_t pieces) const override;
};

} // namespace korva
