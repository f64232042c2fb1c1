#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace korva {

// The lit threshold of every kind but the analog dial.
constexpr int LitThreshold = 17;
constexpr int DialLitThreshold = 5;

// Packs a W x H render into the card's bit planes: a pixel is lit when its red byte
// (second plane: green byte) is above the threshold; rows top to bottom, or on
// vertical screens (ledType 2) columns from the right; lines padded to 32 pixels
// with set bits; each group of 32 pixels one little-endian word, first pixel in
// bit 31. Pixels outside the bitmap read as lit, like the padding. A colour mode
// other than two colours packs one plane.
std::vector<std::uint8_t> PackBitPlanes(const Bitmap& source, int width, int height,
                                        int colorMode, int ledType, int threshold = LitThreshold);

// Bytes of one plane PackBitPlanes makes of a W x H render: on horizontal screens W
// raised to a multiple of 32 times H, on vertical screens W times H raised to a
// multiple of 32; divided by 8. 0 for an empty render.
std::int64_t PackedPlaneBytes(std::int64_t width, std::int64_t height, int ledType);

// The same bytes, pixel by pixel through GetPixel: the plain statement of the
// convention, kept for checking the fast path.
std::vector<std::uint8_t> PackBitPlanesPerPixel(const Bitmap& source, int width, int height,
                                                int colorMode, int ledType, int threshold = LitThreshold);

} // namespace korva
