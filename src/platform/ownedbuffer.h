#pragma once

#include <cstddef>

namespace korva {

// A block of memory that is its owner's alone and goes back to the system when the
// owner lets it go. From MappedFromBytes on it is a mapping of its own, so a large
// short-lived block (a page, its stored image, a decoded frame) neither waits in the
// C library's pools after it is freed nor teaches the library to keep blocks of its
// size there; smaller blocks come from the C library. The bytes start as zeros.
class OwnedBuffer {
public:
    static constexpr std::size_t MappedFromBytes = std::size_t(256) * 1024;

    OwnedBuffer() = default;
    // std::bad_alloc when the memory cannot be had.
    explicit OwnedBuffer(std::size_t bytes);
    OwnedBuffer(const OwnedBuffer& other);
    OwnedBuffer& operator=(const OwnedBuffer& other);
    OwnedBuffer(OwnedBuffer&& other) noexcept;
    OwnedBuffer& operator=(OwnedBuffer&& other) noexcept;
    ~OwnedBuffer() { Release(); }

    // Gives the memory back at once; the buffer is then empty.
    void Release() noexcept;

    std::byte* Data() { return data_; }
    const std::byte* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Whether the bytes are a mapping of their own.
    bool Mapped() const { return size_ >= MappedFromBytes; }

private:
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace korva
