#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace korva {

// A block of memory that is its owner's alone and goes back to the system when the
// owner lets it go. From MappedFromBytes on it is a mapping of its own, so a large
// short-lived block (a page, its stored image, a decoded frame) neither waits in the
// C library's pools after it is freed nor teaches the library to keep blocks of its
// size there; smaller blocks come from the C library. A mapping let go is kept a
// while for the next block of its size (up to 32 MiB of them, or what blocks of its
// size held at once, up to 48 MiB; all let go by ReturnFreedMemory, each once it has
// waited 10 s unused). A block of 2 MiB or more that does not start as zeros (its
// owner writes every byte) takes the system's large pages where it has them.
class OwnedBuffer {
public:
    static constexpr std::size_t MappedFromBytes = std::size_t(256) * 1024;

    OwnedBuffer() = default;
    // std::bad_alloc when the memory cannot be had. The bytes start as zeros unless
    // `zeroed` is false (their owner writes every one).
    explicit OwnedBuffer(std::size_t bytes, bool zeroed = true);
    OwnedBuffer(const OwnedBuffer& other);
    OwnedBuffer& operator=(const OwnedBuffer& other);
    OwnedBuffer(OwnedBuffer&& other) noexcept;
    OwnedBuffer& operator=(OwnedBuffer&& other) noexcept;
    ~OwnedBuffer() { Release(); }

    // Lets the memory go (a mapping may be kept for the next block of its size); the
    // buffer is then empty.
    void Release() noexcept;
    // The same, the memory given back to the system at once: for a block whose size
    // will not be asked for again soon.
    void GiveBack() noexcept;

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

// Lets every kept mapping go (ReturnFreedMemory does).
void ReturnKeptMappings() noexcept;
// Lets go of the kept mappings that have waited `unused` or longer.
void ReturnKeptMappingsUnusedFor(std::chrono::milliseconds unused) noexcept;
// Bytes of the mappings kept.
std::size_t KeptMappingBytes();

// Lets go of `held` on a thread kept for that: the last holder of large memory gives
// it back to the system there, since unmapping the written pages of a large drawing
// costs the thread that does it milliseconds. What is handed over goes in order.
void ReleaseElsewhere(std::shared_ptr<const void> held);
// Waits until everything handed over before the call has been let go.
void WaitForReleasesElsewhere();
// The program's end: waits until everything handed over has been let go and ends the
// thread; what is handed over after goes on the thread that hands it. Run at exit
// once anything was handed over; a program's main calls it before it returns, so
// nothing is let go while statics are destroyed.
void EndReleasesElsewhere();
// Told when the end begins to wait for the thread (a test opens its gate then).
inline std::function<void()> ReleasesEndWatch;
// Made first in a program's main: its end, after every other local, waits there.
struct ReleasesEndWithMain {
    ReleasesEndWithMain() = default;
    ReleasesEndWithMain(const ReleasesEndWithMain&) = delete;
    ReleasesEndWithMain& operator=(const ReleasesEndWithMain&) = delete;
    ~ReleasesEndWithMain() { EndReleasesElsewhere(); }
};

// Memory by the same rule, uninitialised (std::bad_alloc when it cannot be had), and
// its return, with the size it was asked with.
void* AllocateOwned(std::size_t bytes);
void FreeOwned(void* at, std::size_t bytes) noexcept;

// Memory of this rule refused on the calling thread so far (each std::bad_alloc it
// gave, and each bitmap left without pixels): work that finds the count changed across
// a step lost something to memory there, whatever the step made of the refusal.
std::uint64_t OwnedMemoryRefusedOnThisThread();
// A refusal the rule's own allocations do not see (pixels the C library would not give).
void NoteOwnedMemoryRefused();

// Moves a block that is a mapping of this rule's out of memory: its bytes are written
// to `fd` from `offset` (a multiple of MemoryPageBytes()) and that part of the file
// is mapped in the block's own place. Every reader finds the same bytes where they
// were, read in again from the file as they are touched; a write still goes to the
// block alone. For bytes kept only in case they are wanted again, as an edit's old
// pages kept for its Cancel. False, and nothing changed, for any other block or when
// the file cannot take the bytes.
bool SetAsideInFile(const void* at, std::size_t bytes, int fd, std::int64_t offset);
// Whether a block is a mapping of this rule's, in use.
bool IsOwnedMapping(const void* at);
// Whether a block was moved so (it goes back to the system when let go, never kept).
bool IsSetAside(const void* at);
// The system's memory page: the granule of the offsets above.
std::size_t MemoryPageBytes();
// Writes `size` bytes at `at` of the file, on through short writes; false on failure.
bool WriteWholeAt(int fd, const char* from, std::size_t size, std::int64_t at);

// The same rule for a container's elements: a large vector of them is a mapping of
// its own, given back when it goes.
template <typename T>
struct OwnedAllocator {
    using value_type = T;
    OwnedAllocator() = default;
    template <typename U>
    OwnedAllocator(const OwnedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateOwned(n * sizeof(T)));
    }
    void deallocate(T* at, std::size_t n) noexcept { FreeOwned(at, n * sizeof(T)); }
    template <typename U>
    bool operator==(const OwnedAllocator<U>&) const noexcept
    {
        return true;
    }
};

using OwnedBytes = std::vector<std::uint8_t, OwnedAllocator<std::uint8_t>>;

} // namespace korva
