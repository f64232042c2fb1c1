/*
 * Gives the horizontal-screen answers of the card layout: areas and pieces keep their canvas
 * coordinates, the screen width argument is ignored, a content origin is clamped at zero, and a
 * plane's size comes from rows padded to 32 pixels.
 */
#include "compiler/posterledlayout.h"

#include <algorithm>

#include "compiler/cardformat.h"
#include "platform/intmath.h"

namespace korva {

CardRect PosterLedLayout::ContentRect(const CardRect& inner, std::int64_t) const
{
    // Only a negative origin changes: x -20 becomes 0, while the width and height stay as given,
    // so the rectangle shifts rather than shrinks.
    return {std::max<std::int64_t>(inner.x, 0), std::max<std::int64_t>(inner.y, 0), inner.width, inner.height};
}

CardRect PosterLedLayout::BorderRect(const CardRect& area, std::int64_t) const
{
    return area;
}

CardRect PosterLedLayout::ScreenRect(std::int64_t screenWidth, std::int64_t screenHeight) const
{
    return {0, 0, screenWidth, screenHeight};
}

CardRect PosterLedLayout::PieceRect(const CardRect& piece, std::int64_t) const
{
    return piece;
}

std::int64_t PosterLedLayout::PlaneBytes(std::int64_t width, std::int64_t height) const
{
    if (width <= 0 || height <= 0)
        return 0;
    // Each row is padded to a multiple of 32 bits, so a 40 x 16 area gives 64 * 16 / 8 = 128
    // bytes, the same size as one horizontal plane of PackedPlaneBytes.
    return RoundUp32(width) * height / 8;
}

bool PosterLedLayout::ClockEndRecord(bool, std::int64_t pieces) const
{
    // The dial flag is ignored; an end record follows only while the piece count is below
    // cardfile::MaxPieces.
    return pieces < cardfile::MaxPieces;
}

} // namespace korva
