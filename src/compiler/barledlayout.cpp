#include "compiler/barledlayout.h"

#include <algorithm>

#include "compiler/cardformat.h"
#include "platform/intmath.h"

namespace korva {

CardRect BarLedLayout::ContentRect(const CardRect& inner, std::int64_t screenWidth) const
{
    CardRect r = Turned(inner, screenWidth);
    r.x = std::max<std::int64_t>(r.x, 0);
    r.y = std::max<std::int64_t>(r.y, 0);
    return r;
}

CardRect BarLedLayout::BorderRect(const CardRect& area, std::int64_t screenWidth) const
{
    return Turned(area, screenWidth);
}

CardRect BarLedLayout::ScreenRect(std::int64_t screenWidth, std::int64_t screenHeight) const
{
    return {0, 0, screenHeight, screenWidth};
}

CardRect BarLedLayout::PieceRect(const CardRect& piece, std::int64_t screenWidth) const
{
    return Turned(piece, screenWidth);
}

std::int64_t BarLedLayout::PlaneBytes(std::int64_t width, std::int64_t height) const
{
    if (width <= 0 || height <= 0)
        return 0;
    return width * RoundUp32(height) / 8;
}

// A dial always has its four pieces and no end record on a vertical screen; the
// other clock kinds keep the end record as on horizontal screens.
bool BarLedLayout::ClockEndRecord(bool dial, std::int64_t pieces) const
{
    return !dial && pieces < cardfile::MaxPieces;
}

} // namespace korva
