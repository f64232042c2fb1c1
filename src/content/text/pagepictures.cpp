#include "content/text/pagepictures.h"

#include "platform/ownedbuffer.h"

#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace korva {

namespace {

struct Kept {
    std::mutex mutex;
    std::vector<Bitmap> bitmaps;
    std::int64_t pixels = 0;

    Bitmap Take(int width, int height)
    {
        std::lock_guard lock(mutex);
        // The one given back last first: its memory is likeliest still in the caches.
        for (auto it = bitmaps.rbegin(); it != bitmaps.rend(); ++it) {
            if (it->Width() == width && it->Height() == height) {
                Bitmap found = std::move(*it);
                bitmaps.erase(std::next(it).base());
                pixels -= std::int64_t(width) * height;
                return found;
            }
        }
        return {};
    }

    void Give(Bitmap& bitmap)
    {
        const std::int64_t size = std::int64_t(bitmap.Width()) * bitmap.Height();
        std::lock_guard lock(mutex);
        // One set aside in a file goes back to the system with it.
        if (bitmap.IsNull() || pixels + size > PagePictures::MaxKeptPixels ||
            IsSetAside(std::as_const(bitmap).Image().constBits()))
            return; // freed by the caller, outside the lock
        pixels += size;
        bitmaps.push_back(std::move(bitmap));
    }
};

// Every picture holds the store too, so it outlives the pictures at exit.
const std::shared_ptr<Kept>& Store()
{
    static const auto store = std::make_shared<Kept>();
    return store;
}

} // namespace

std::shared_ptr<Bitmap> PagePictures::New(int width, int height)
{
    const std::shared_ptr<Kept>& store = Store();
    Bitmap bitmap = store->Take(width, height);
    if (bitmap.IsNull())
        bitmap = Bitmap(width, height, 0);
    else
        bitmap.Fill(0);
    return std::shared_ptr<Bitmap>(new Bitmap(std::move(bitmap)), [store](Bitmap* b) {
        store->Give(*b);
        delete b;
    });
}

bool PagePictures::WouldKeepAll(const std::vector<const Bitmap*>& pictures)
{
    const std::shared_ptr<Kept>& store = Store();
    std::int64_t pixels = 0;
    for (const Bitmap* picture : pictures) {
        if (picture->IsNull() || IsSetAside(picture->Image().constBits()))
            return false;
        pixels += std::int64_t(picture->Width()) * picture->Height();
    }
    std::lock_guard lock(store->mutex);
    return store->pixels + pixels <= MaxKeptPixels;
}

std::int64_t PagePictures::KeptPixels()
{
    const std::shared_ptr<Kept>& store = Store();
    std::lock_guard lock(store->mutex);
    return store->pixels;
}

} // namespace korva
