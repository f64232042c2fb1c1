/*
 * Hands out pooled pixel buffers wrapped as RGB32 images without copying; each image holds a
 * shared reference to its buffer, and Released, run when that image's data is freed, marks the
 * buffer free for Take again.
 */
#include "effects/strippool.h"

#include <new>

namespace korva {

void StripPool::Released(void* holder)
{
    auto* buffer = static_cast<std::shared_ptr<Buffer>*>(holder);
    // Release: every read of the image, on any thread, comes before its reuse.
    (*buffer)->InUse.store(false, std::memory_order_release);
    delete buffer;
}

QImage StripPool::Take(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    // One 32-bit word per pixel: 100×50 needs 5000 words, and any free buffer of at least that
    // many is reused as is.
    const std::size_t words = std::size_t(width) * std::size_t(height);
    std::shared_ptr<Buffer> chosen;
    for (const auto& b : buffers_) {
        if (b->InUse.load(std::memory_order_acquire))
            continue;
        if (b->Words >= words) {
            chosen = b;
            break;
        }
    }
    if (!chosen) {
        auto made = std::make_shared<Buffer>();
        made->Pixels.reset(new (std::nothrow) std::uint32_t[words]);
        if (!made->Pixels)
            return {};
        made->Words = words;
        chosen = made;
        // Full: a free buffer (too small) makes room; else this one is not kept.
        if (buffers_.size() < Kept) {
            buffers_.push_back(made);
        } else {
            for (auto& b : buffers_)
                if (!b->InUse.load(std::memory_order_acquire)) {
                    b = made;
                    break;
                }
        }
    }
    chosen->InUse.store(true, std::memory_order_relaxed);
    // The heap-held reference keeps the buffer alive even after the pool replaces it in buffers_.
    auto* holder = new std::shared_ptr<Buffer>(chosen);
    QImage image(reinterpret_cast<uchar*>(chosen->Pixels.get()), width, height, qsizetype(width) * 4,
                 QImage::Format_RGB32, &StripPool::Released, holder);
    // The holder is released here, so the buffer is marked free again.
    if (image.isNull()) {
        Released(holder);
        return {};
    }
    return image;
}

} // namespace korva
