#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/bitmap.h"

namespace korva {

// The page pictures of a text's last rebuild, each with what was drawn on it (its
// key). A keystroke changes one or two pages of a long text; a rebuild through the
// memo draws only the pages whose key changed and shares the others' pictures, which
// nobody changes once made. Keys compare whole, so a page is kept only when it would
// be drawn the same; everything else the pictures depend on is the look.
template <typename Look, typename Key>
class PageMemo {
public:
    // Starts a rebuild; pages drawn in another look are forgotten.
    void Start(const Look& look)
    {
        if (!kept_.empty() && !(look == look_))
            kept_.clear();
        look_ = look;
        made_.clear();
    }

    // The next page of this rebuild: the last rebuild's picture at the same place when
    // its key is the same, otherwise what draw(key) makes.
    template <typename Draw>
    std::shared_ptr<Bitmap> Page(Key key, Draw&& draw)
    {
        const std::size_t index = made_.size();
        std::shared_ptr<Bitmap> picture;
        if (index < kept_.size() && kept_[index].key == key)
            picture = kept_[index].picture;
        else
            picture = std::forward<Draw>(draw)(std::as_const(key));
        made_.push_back({std::move(key), picture});
        return picture;
    }

    // Ends a rebuild: its pages are the ones the next rebuild compares with.
    void Finish()
    {
        kept_.swap(made_);
        made_.clear();
    }

    void Clear()
    {
        kept_.clear();
        made_.clear();
    }

    // A black picture for a new page. Its memory is handed back when the last page
    // list showing it lets go (on any thread), and serves a later page: memory
    // written for the first time costs many times more than memory in use.
    std::shared_ptr<Bitmap> NewPicture(int width, int height)
    {
        Bitmap bitmap = spares_->Take(width, height);
        if (bitmap.IsNull())
            bitmap = Bitmap(width, height, 0);
        else
            bitmap.Fill(0);
        return std::shared_ptr<Bitmap>(new Bitmap(std::move(bitmap)), [spares = spares_](Bitmap* b) {
            spares->Give(std::move(*b));
            delete b;
        });
    }

private:
    struct Spares {
        // Enough for the pages of a long text at a usual screen size, and no more.
        static constexpr std::int64_t MaxPixels = std::int64_t(1) << 22;
        std::mutex mutex;
        std::vector<Bitmap> bitmaps;
        std::int64_t pixels = 0;

        Bitmap Take(int width, int height)
        {
            std::lock_guard lock(mutex);
            for (auto it = bitmaps.begin(); it != bitmaps.end(); ++it) {
                if (it->Width() == width && it->Height() == height) {
                    Bitmap found = std::move(*it);
                    bitmaps.erase(it);
                    pixels -= std::int64_t(width) * height;
                    return found;
                }
            }
            return {};
        }
        void Give(Bitmap&& bitmap)
        {
            const std::int64_t size = std::int64_t(bitmap.Width()) * bitmap.Height();
            std::lock_guard lock(mutex);
            if (bitmap.IsNull() || pixels + size > MaxPixels)
                return;
            pixels += size;
            bitmaps.push_back(std::move(bitmap));
        }
    };
    std::shared_ptr<Spares> spares_ = std::make_shared<Spares>();

    struct Entry {
        Key key;
        std::shared_ptr<Bitmap> picture;
    };
    Look look_{};
    std::vector<Entry> kept_;
    std::vector<Entry> made_;
};

} // namespace korva
