#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace korva {

// A vector whose copies share their elements until one of them is changed: a record
// copied for an edit holds a large list (a rich text's paragraphs) once, and two
// records that still share it are known to hold the same list without looking at it.
// Reading never copies; anything that may change an element (a non-const access)
// gives the copy changed its own elements first.
template <typename T>
class SharedVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedVector() = default;
    SharedVector(std::initializer_list<T> items) : items_(std::make_shared<std::vector<T>>(items)) {}
    SharedVector(std::vector<T> items) : items_(std::make_shared<std::vector<T>>(std::move(items))) {}

    const std::vector<T>& Items() const { return items_ ? *items_ : Empty(); }
    // Which elements the vector holds: the same for copies that share them.
    const void* Identity() const { return items_.get(); }

    size_type size() const { return Items().size(); }
    bool empty() const { return Items().empty(); }
    const T& operator[](size_type i) const { return Items()[i]; }
    const T& at(size_type i) const { return Items().at(i); }
    const T& front() const { return Items().front(); }
    const T& back() const { return Items().back(); }
    const_iterator begin() const { return Items().begin(); }
    const_iterator end() const { return Items().end(); }
    const_iterator cbegin() const { return Items().begin(); }
    const_iterator cend() const { return Items().end(); }

    T& operator[](size_type i) { return Own()[i]; }
    T& at(size_type i) { return Own().at(i); }
    T& front() { return Own().front(); }
    T& back() { return Own().back(); }
    iterator begin() { return Own().begin(); }
    iterator end() { return Own().end(); }
    void push_back(const T& item) { Own().push_back(item); }
    void push_back(T&& item) { Own().push_back(std::move(item)); }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        return Own().emplace_back(std::forward<Args>(args)...);
    }
    void resize(size_type n) { Own().resize(n); }
    void reserve(size_type n) { Own().reserve(n); }
    void clear() { items_.reset(); }

    friend bool operator==(const SharedVector& a, const SharedVector& b)
    {
        return a.items_ == b.items_ || a.Items() == b.Items();
    }

private:
    static const std::vector<T>& Empty()
    {
        static const std::vector<T> none;
        return none;
    }
    std::vector<T>& Own()
    {
        if (!items_)
            items_ = std::make_shared<std::vector<T>>();
        else if (items_.use_count() > 1)
            items_ = std::make_shared<std::vector<T>>(*items_);
        return *items_;
    }

    std::shared_ptr<std::vector<T>> items_;
};

} // namespace korva
