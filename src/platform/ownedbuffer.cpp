#include "platform/ownedbuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace korva {

void* AllocateOwned(std::size_t bytes)
{
    if (bytes >= OwnedBuffer::MappedFromBytes) {
        void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            throw std::bad_alloc();
        return at;
    }
    void* at = std::malloc(bytes == 0 ? 1 : bytes);
    if (!at)
        throw std::bad_alloc();
    return at;
}

void FreeOwned(void* at, std::size_t bytes) noexcept
{
    if (!at)
        return;
    if (bytes >= OwnedBuffer::MappedFromBytes)
        ::munmap(at, bytes);
    else
        std::free(at);
}

OwnedBuffer::OwnedBuffer(std::size_t bytes)
{
    if (bytes == 0)
        return;
    void* at = nullptr;
    if (bytes >= MappedFromBytes) {
        at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            throw std::bad_alloc();
    } else {
        at = std::calloc(bytes, 1);
        if (!at)
            throw std::bad_alloc();
    }
    data_ = static_cast<std::byte*>(at);
    size_ = bytes;
}

OwnedBuffer::OwnedBuffer(const OwnedBuffer& other) : OwnedBuffer(other.size_)
{
    if (size_ > 0)
        std::memcpy(data_, other.data_, size_);
}

OwnedBuffer& OwnedBuffer::operator=(const OwnedBuffer& other)
{
    if (this != &other)
        *this = OwnedBuffer(other);
    return *this;
}

OwnedBuffer::OwnedBuffer(OwnedBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

OwnedBuffer& OwnedBuffer::operator=(OwnedBuffer&& other) noexcept
{
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void OwnedBuffer::Release() noexcept
{
    if (!data_)
        return;
    if (Mapped())
        ::munmap(data_, size_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace korva
