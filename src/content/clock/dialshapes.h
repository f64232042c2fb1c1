#pragma once

#include <cstdint>
#include <span>

#include "platform/bitmap.h"

namespace korva {

// A point of the dial's drawing in 64 bits: radii, hand widths and positions come
// from project files, so a shape may reach far past the drawing and past the int range.
struct Point64 {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Point64&) const = default;
};

// Aliased shapes on a bitmap, each clipped to it however far its points lie, written
// straight into the pixels in one colour.
namespace dialshapes {

// The region of the ellipse in the box [left, right) x [top, bottom): the pixels whose
// centres lie inside it. A box with no width or height fills nothing.
void FillEllipse(Bitmap& target, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                 ColorRef colour);

// A polygon filled by the alternate rule (pixel centres), then outlined with a
// one-pixel pen, so a hand of no width still shows as a line.
void Polygon(Bitmap& target, std::span<const Point64> points, ColorRef colour);

// A one-pixel line from `from` up to, not including, `to`.
void Line(Bitmap& target, Point64 from, Point64 to, ColorRef colour);

} // namespace dialshapes

} // namespace korva
