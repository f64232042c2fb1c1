#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"

namespace korva {

// Black pictures for the pages of the text kinds. When the last holder of a page
// picture lets go (a rebuild, or a preview that showed it, on whatever thread), its
// memory is kept for a later page of the same size: memory written for the first
// time costs many times more than memory in use, and typing into a long text gives
// up and asks for pages on every key. What is kept is bounded for the whole program.
class PagePictures {
public:
    static constexpr std::int64_t MaxKeptPixels = std::int64_t(1) << 22;

    static std::shared_ptr<Bitmap> New(int width, int height);
    // Pixels kept for reuse just now.
    static std::int64_t KeptPixels();
    // Whether every one of `pictures` (made by New), let go now, would be kept: then
    // letting them go gives no memory back to the system and costs nothing.
    static bool WouldKeepAll(const std::vector<const Bitmap*>& pictures);
};

} // namespace korva
