#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "content/picture/itempages.h"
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
        if (kept_ && !kept_->empty() && !(look == look_)) {
            // On an edit's copy the area still holds them for a cancel: out of memory
            // while the new are drawn. A list the area shares holds them all for it.
            const bool listShared = kept_.use_count() > 1;
            std::vector<const Bitmap*> shared;
            for (const Entry& entry : *kept_)
                if (entry.picture && (listShared || entry.picture.use_count() > 1))
                    shared.push_back(entry.picture.get());
            SetAsideKeptBitmaps(shared);
            kept_.reset();
        }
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
        if (kept_ && index < kept_->size() && (*kept_)[index].key == key)
            picture = (*kept_)[index].picture;
        else
            picture = std::forward<Draw>(draw)(std::as_const(key));
        made_.push_back({std::move(key), picture});
        return picture;
    }

    // Ends a rebuild: its pages are the ones the next rebuild compares with.
    void Finish()
    {
        kept_ = std::make_shared<const std::vector<Entry>>(std::move(made_));
        made_.clear();
    }

    void Clear()
    {
        kept_.reset();
        made_.clear();
    }

private:
    struct Entry {
        Key key;
        std::shared_ptr<Bitmap> picture;
    };
    Look look_{};
    // Never changed once kept: an area's copies (an edit's candidate) share it, so a
    // copy costs nothing however many pages the text has.
    std::shared_ptr<const std::vector<Entry>> kept_;
    std::vector<Entry> made_;
};

} // namespace korva
