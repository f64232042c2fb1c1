#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "poster/gif/gifmath.h"

namespace korva {

// The background frames of a poster, each a bitmap of the poster size.
using FrameStore = std::vector<Bitmap>;

// Limits that keep every poster within what the GIF format and the codec hold.
inline constexpr int MaxPosterSide = 4096;
// All frames of the store together.
inline constexpr std::int64_t MaxStorePixels = std::int64_t(1) << 26;

// Reduces a frame to the four LED colours: blue off, red and green on above 120.
void ReduceFrameColours(Bitmap& frame);


} // namespace korva
