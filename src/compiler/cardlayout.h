#pragma once

#include <cstdint>

namespace korva {

// A rectangle as the card data file writes it.
struct CardRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const CardRect&, const CardRect&) = default;
};

// What the file describes differently for a horizontal and a vertical screen: the
// screen size words, the rectangles, the size of one plane and the dial's clock
// block. Everything else of the file is the same for both.
class CardLayout {
public:
    virtual ~CardLayout() = default;

    virtual bool Vertical() const = 0;
    // A content area's inner rectangle (canvas) as written; negative positions as 0.
    virtual CardRect ContentRect(const CardRect& inner, std::int64_t screenWidth) const = 0;
    // An area border's item: the area's own rectangle, nothing clamped.
    virtual CardRect BorderRect(const CardRect& area, std::int64_t screenWidth) const = 0;
    // A program border's item: the whole screen.
    virtual CardRect ScreenRect(std::int64_t screenWidth, std::int64_t screenHeight) const = 0;
    // A clock piece's rectangle, nothing clamped.
    virtual CardRect PieceRect(const CardRect& piece, std::int64_t screenWidth) const = 0;
    // Bytes of one bit plane of a w x h render; 0 for an empty render.
    virtual std::int64_t PlaneBytes(std::int64_t width, std::int64_t height) const = 0;
    // Whether a clock block of this many pieces ends its records with an end record.
    virtual bool ClockEndRecord(bool dial, std::int64_t pieces) const = 0;
};

} // namespace korva
