#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>

namespace korva {

// Pixel memory for the strips of push effects, kept for the next page. Each page
// change of a busy preview would otherwise map, fault in and unmap a fresh image
// of twice the area. A strip handed out stays in use until the last copy of its
// image is gone (the frame store may show it long after the effect), whichever
// thread drops it; only then is its memory handed out again.
class StripPool {
public:
    static constexpr std::size_t Kept = 3;

    // An RGB32 image of the size whose pixels nobody else uses; null when there
    // is no memory.
    QImage Take(int width, int height);

private:
    struct Buffer {
        std::unique_ptr<std::uint32_t[]> Pixels;
        std::size_t Words = 0;
        std::atomic<bool> InUse{false};
    };
    static void Released(void* holder);

    std::vector<std::shared_ptr<Buffer>> buffers_;
};

} // namespace korva
