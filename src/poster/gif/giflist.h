/*
 * An ordered list that owns codec items through unique_ptr, with warnings forwarded to the owning
 * picture; subclasses supply SaveToStream and LoadFromStream. Delete, Remove and Clear all go
 * through Extract, so an item is taken out of the vector before it is destroyed.
 */
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "poster/gif/gifexception.h"

namespace korva {

class TGifPicture;
class TGIFMemoryStream;

// Forwards a warning to the image's OnCodecWarning (no image: nothing).
void ReportImageWarning(TGifPicture* image, const void* sender, TGIFSeverity severity, const QString& message);

// An owning list of codec items.
template <class T>
class TGIFList {
public:
    explicit TGIFList(TGifPicture* image) : image_(image) {}
    virtual ~TGIFList() = default;
    TGIFList(const TGIFList&) = delete;
    TGIFList& operator=(const TGIFList&) = delete;

    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // at() throws std::out_of_range for an index outside 0..Count-1.
    T* operator[](int i) const { return items_.at(size_t(i)).get(); }
    T* First() const { return items_.empty() ? nullptr : items_.front().get(); }
    T* Last() const { return items_.empty() ? nullptr : items_.back().get(); }
    // Matches by pointer identity in a linear scan; -1 when the item is not in the list.
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return int(i);
        return -1;
    }
    int Add(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        // The new item's index, always Count() - 1 after the push.
        return int(items_.size()) - 1;
    }
    void Insert(int index, std::unique_ptr<T> item)
    {
        // The index is not checked and must lie in 0..Count().
        items_.insert(items_.begin() + index, std::move(item));
    }
    // Takes the item out without freeing it.
    std::unique_ptr<T> Extract(int index)
    {
        // at() checks the index before erase runs; the pointer is moved out first, so erase only
        // removes an empty slot.
        auto item = std::move(items_.at(size_t(index)));
        items_.erase(items_.begin() + index);
        return item;
    }
    // The item's destructor runs after it has left the vector, so Count and IndexOf already leave
    // it out by then.
    void Delete(int index) { Extract(index).reset(); }
    void Remove(const T* item)
    {
        const int i = IndexOf(item);
        // An item not in the list is ignored.
        if (i >= 0)
            Delete(i);
    }
    // Frees from the end, so each item's destructor sees a consistent list.
    void Clear()
    {
        while (!items_.empty())
            Delete(int(items_.size()) - 1);
    }
    // Iteration yields const unique_ptr references, so callers use get() or -> and cannot take
    // ownership.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    TGifPicture* Image() const { return image_; }
    virtual void ReportWarning(TGIFSeverity severity, const QString& message)
    {
        // The list itself, not an item, is named as the sender.
        ReportImageWarning(image_, this, severity, message);
    }
    virtual void SaveToStream(TGIFMemoryStream& stream) = 0;
    virtual void LoadFromStream(TGIFMemoryStream& stream) = 0;

protected:
    TGifPicture* image_;
    std::vector<std::unique_ptr<T>> items_;
};

} // namespace korva
