#include "platform/ownedbuffer.h"
#include "platform/ownedfaults.h"
#include "platform/workthread.h"
#include <atomic>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <new>
#include <utility>

#include <cerrno>
#include <unordered_map>

#include <sys/mman.h>
#include <unistd.h>

namespace korva {

namespace {

// Mappings given back lately, kept for the next block of their size: a block made
// again at every frame or drawing (a composed poster frame, a frame's indexes, a page
// copied to be written) then costs no fresh pages. At most this much is kept, the
// rest given back at once; a block passed over by a few blocks of other sizes goes
// (the images of pages an open draws, never asked for again); ReturnFreedMemory (an
// open, a release, a redraw of pages) lets them all go.
constexpr std::size_t kOwnedKeptLimit = std::size_t(32) << 20;
constexpr int kOwnedKeptPassings = 4;
// Blocks of one size that were in use together (an animation's frames) come back
// together: the next decode of the file asks for all of them. Their let-go may be kept
// up to what they held together, within this much; a fresh page costs far more than
// writing a kept one again.
constexpr std::size_t kOwnedKeptTogetherLimit = std::size_t(48) << 20;

// The size of the system's large pages (x86-64, arm64 with 4 KiB pages).
constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

// A mapping kept this long without being taken goes: a program left idle holds none.
constexpr std::chrono::seconds kOwnedKeptUnused{10};

struct OwnedKeptBlock {
    void* At;
    std::size_t Bytes;
    int PassedOver = 0; // blocks of other sizes mapped since it was kept
    std::chrono::steady_clock::time_point KeptAt{};
};

struct OwnedKeptBlocks {
    std::mutex Lock;
    std::condition_variable Woken;
    std::vector<OwnedKeptBlock> Blocks; // oldest first
    std::size_t Bytes = 0;
    bool Sweeping = false; // a thread lets go of those unused too long
    std::thread Sweeper;   // that thread, or the last one, ended
    bool Ended = false;    // the program's end: none is kept any more
};

OwnedKeptBlocks& OwnedKept()
{
    // Never destroyed: blocks are given back while other statics go at exit.
    static auto* kept = new OwnedKeptBlocks;
    return *kept;
}

void UnmapOwnedKept(const std::vector<OwnedKeptBlock>& blocks)
{
    for (const OwnedKeptBlock& block : blocks)
        ::munmap(block.At, block.Bytes);
}

// A block of that size from those kept, or none; then every kept block has been passed
// over once more, and those passed over too often go.
void* TakeOwnedKept(std::size_t bytes)
{
    std::vector<OwnedKeptBlock> gone;
    {
        OwnedKeptBlocks& kept = OwnedKept();
        const std::lock_guard lock(kept.Lock);
        for (auto it = kept.Blocks.end(); it != kept.Blocks.begin();) {
            --it;
            if (it->Bytes == bytes) {
                void* at = it->At;
                kept.Blocks.erase(it);
                kept.Bytes -= bytes;
                return at;
            }
        }
        const auto stale = std::stable_partition(kept.Blocks.begin(), kept.Blocks.end(), [](OwnedKeptBlock& block) {
            return ++block.PassedOver <= kOwnedKeptPassings;
        });
        for (auto it = stale; it != kept.Blocks.end(); ++it) {
            kept.Bytes -= it->Bytes;
            gone.push_back(*it);
        }
        kept.Blocks.erase(stale, kept.Blocks.end());
    }
    UnmapOwnedKept(gone);
    return nullptr;
}

// The kept blocks unused for `unused`, taken out of those kept (the lock held).
std::vector<OwnedKeptBlock> TakeUnusedKept(OwnedKeptBlocks& kept, std::chrono::steady_clock::duration unused)
{
    const auto since = std::chrono::steady_clock::now() - unused;
    const auto young =
        std::stable_partition(kept.Blocks.begin(), kept.Blocks.end(), [since](const OwnedKeptBlock& block) {
            return block.KeptAt <= since;
        });
    std::vector<OwnedKeptBlock> gone(kept.Blocks.begin(), young);
    for (const OwnedKeptBlock& block : gone)
        kept.Bytes -= block.Bytes;
    kept.Blocks.erase(kept.Blocks.begin(), young);
    return gone;
}

// Runs while blocks are kept, letting each go once it has waited kOwnedKeptUnused.
void SweepOwnedKept()
{
    OwnedKeptBlocks& kept = OwnedKept();
    std::unique_lock lock(kept.Lock);
    while (!kept.Blocks.empty() && !kept.Ended) {
        const auto due = kept.Blocks.front().KeptAt + kOwnedKeptUnused;
        if (std::chrono::steady_clock::now() < due) {
            kept.Woken.wait_until(lock, due);
            continue;
        }
        const std::vector<OwnedKeptBlock> gone = TakeUnusedKept(kept, kOwnedKeptUnused);
        lock.unlock();
        UnmapOwnedKept(gone);
        lock.lock();
    }
    kept.Sweeping = false;
}

// The program's end: the sweeper leaves its loop and is waited for; the kept blocks
// stay mapped till the process goes.
void EndKeptSweep()
{
    OwnedKeptBlocks& kept = OwnedKept();
    std::thread sweeper;
    {
        const std::lock_guard lock(kept.Lock);
        kept.Ended = true;
        kept.Woken.notify_all();
        sweeper = std::move(kept.Sweeper);
    }
    if (sweeper.joinable())
        sweeper.join();
}

void EndKeptSweepAtExit()
{
    EndKeptSweep();
}

// `together`: the most bytes blocks of this size held at once lately.
bool KeepOwned(void* at, std::size_t bytes, std::size_t together)
{
    if (bytes > kOwnedKeptLimit)
        return false;
    const std::size_t limit = std::clamp(together, kOwnedKeptLimit, kOwnedKeptTogetherLimit);
    OwnedKeptBlocks& kept = OwnedKept();
    const std::lock_guard lock(kept.Lock);
    if (kept.Ended || kept.Bytes + bytes > limit)
        return false;
    if (!kept.Sweeping) {
        // The last sweeper has left its loop: it only returns now.
        if (kept.Sweeper.joinable())
            kept.Sweeper.join();
        try {
            kept.Sweeper = StartWorkThread(SweepOwnedKept);
        } catch (const std::system_error&) {
            return false; // no thread to let it go later: it goes now
        }
        kept.Sweeping = true;
        static const bool endRegistered = std::atexit(EndKeptSweepAtExit) == 0;
        (void)endRegistered;
    }
    kept.Blocks.push_back({at, bytes, 0, std::chrono::steady_clock::now()});
    kept.Bytes += bytes;
    return true;
}

// The mappings in use, with whether each was set aside into a file: only those are
// ever mapped over, and a set-aside one is never kept for another block. By size,
// how many are in use and the most that were at once since the last return.
struct OwnedInUseBlock {
    std::size_t Bytes;
    bool Aside;
};

struct OwnedFamily {
    std::size_t InUse = 0;
    std::size_t Most = 0;
};

struct OwnedInUse {
    std::mutex Lock;
    std::unordered_map<const void*, OwnedInUseBlock> Blocks;
    std::unordered_map<std::size_t, OwnedFamily> Families; // sizes used since the last return
};

OwnedInUse& InUse()
{
    static auto* inUse = new OwnedInUse;
    return *inUse;
}

// Sizes remembered with none of theirs in use, beyond which those are forgotten.
constexpr std::size_t kOwnedIdleFamilies = 64;

void MarkInUse(const void* at, std::size_t bytes)
{
    OwnedInUse& inUse = InUse();
    const std::lock_guard lock(inUse.Lock);
    inUse.Blocks[at] = {bytes, false};
    if (inUse.Families.size() >= kOwnedIdleFamilies && !inUse.Families.count(bytes))
        std::erase_if(inUse.Families, [](const auto& family) { return family.second.InUse == 0; });
    OwnedFamily& family = inUse.Families[bytes];
    family.Most = std::max(family.Most, ++family.InUse);
}

struct OwnedLetGo {
    bool Aside = false;
    std::size_t Together = 0; // the most bytes blocks of its size held at once
};

// The block is no longer in use.
OwnedLetGo MarkLetGo(const void* at)
{
    OwnedInUse& inUse = InUse();
    const std::lock_guard lock(inUse.Lock);
    const auto it = inUse.Blocks.find(at);
    if (it == inUse.Blocks.end())
        return {};
    const OwnedInUseBlock block = it->second;
    inUse.Blocks.erase(it);
    OwnedLetGo letGo{block.Aside, block.Bytes};
    const auto family = inUse.Families.find(block.Bytes);
    if (family != inUse.Families.end()) {
        letGo.Together = family->second.Most * block.Bytes;
        // Remembered with none in use: the next round takes them from those kept.
        --family->second.InUse;
    }
    return letGo;
}

// The most at once counts from what is in use now; sizes with none in use are forgotten.
void RestartFamilies()
{
    OwnedInUse& inUse = InUse();
    const std::lock_guard lock(inUse.Lock);
    std::erase_if(inUse.Families, [](const auto& family) { return family.second.InUse == 0; });
    for (auto& [bytes, family] : inUse.Families)
        family.Most = family.InUse;
}

struct OwnedFaults {
    std::atomic<bool> On{false};
    std::atomic<std::uint64_t> Asked{0};
    std::mutex Lock;
    std::int64_t SucceedLeft = 0;
    std::int64_t FailLeft = 0;
    std::uint64_t Failed = 0;
};

OwnedFaults& TheOwnedFaults()
{
    static auto* faults = new OwnedFaults; // never destroyed: threads may allocate as the process ends
    return *faults;
}

thread_local std::uint64_t refusedOnThisThread = 0;

bool OwnedAllocationFails()
{
    OwnedFaults& faults = TheOwnedFaults();
    faults.Asked.fetch_add(1, std::memory_order_relaxed);
    if (!faults.On.load(std::memory_order_relaxed))
        return false;
    const std::lock_guard lock(faults.Lock);
    if (faults.SucceedLeft > 0) {
        --faults.SucceedLeft;
        return false;
    }
    if (faults.FailLeft == 0)
        return false;
    if (faults.FailLeft > 0 && --faults.FailLeft == 0)
        faults.On.store(false, std::memory_order_relaxed);
    ++faults.Failed;
    ++refusedOnThisThread;
    return true;
}

void* AllocateOwnedBlock(std::size_t bytes, bool zeroed)
{
    if (OwnedAllocationFails())
        throw std::bad_alloc();
    if (bytes >= OwnedBuffer::MappedFromBytes) {
        if (void* at = TakeOwnedKept(bytes)) {
            if (zeroed)
                std::memset(at, 0, bytes);
            MarkInUse(at, bytes);
            return at;
        }
        void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) {
            ++refusedOnThisThread;
            throw std::bad_alloc();
        }
        // A block its owner writes whole takes the system's large pages where it spans
        // one: a first write of a page costs a fault, and on some machines (a virtual
        // one) each fault costs microseconds; a 134 MB drawing took 367 ms in 4 KiB
        // pages and 21 ms in 2 MiB ones. A block that starts as zeros may be written
        // in part (a frame decoded into a larger image): its untouched pages stay free
        // only while they are small. Where the system has no large pages, nothing changes.
        if (!zeroed && bytes >= kLargePageBytes)
            ::madvise(at, bytes, MADV_HUGEPAGE);
        MarkInUse(at, bytes);
        return at;
    }
    void* at = zeroed ? std::calloc(bytes == 0 ? 1 : bytes, 1) : std::malloc(bytes == 0 ? 1 : bytes);
    if (!at) {
        ++refusedOnThisThread;
        throw std::bad_alloc();
    }
    return at;
}

} // namespace

std::uint64_t OwnedMemoryRefusedOnThisThread()
{
    return refusedOnThisThread;
}

void NoteOwnedMemoryRefused()
{
    ++refusedOnThisThread;
}

void FailOwnedAllocationsAfter(std::int64_t succeed, std::int64_t fail)
{
    OwnedFaults& faults = TheOwnedFaults();
    const std::lock_guard lock(faults.Lock);
    faults.SucceedLeft = succeed < 0 ? 0 : succeed;
    faults.FailLeft = fail;
    faults.Failed = 0;
    faults.On.store(fail != 0, std::memory_order_relaxed);
}

void StopOwnedAllocationFaults()
{
    OwnedFaults& faults = TheOwnedFaults();
    const std::lock_guard lock(faults.Lock);
    faults.On.store(false, std::memory_order_relaxed);
    faults.FailLeft = 0;
}

std::uint64_t OwnedAllocationsAsked()
{
    return TheOwnedFaults().Asked.load(std::memory_order_relaxed);
}

namespace {

std::atomic<bool>& SmallBitmapsCounted()
{
    static std::atomic<bool> counted{false};
    return counted;
}

} // namespace

void CountSmallBitmapsAsOwned(bool on)
{
    SmallBitmapsCounted().store(on, std::memory_order_relaxed);
}

bool SmallBitmapAllocationFails()
{
    return SmallBitmapsCounted().load(std::memory_order_relaxed) && OwnedAllocationFails();
}

std::uint64_t OwnedAllocationsFailed()
{
    OwnedFaults& faults = TheOwnedFaults();
    const std::lock_guard lock(faults.Lock);
    return faults.Failed;
}

void* AllocateOwned(std::size_t bytes)
{
    return AllocateOwnedBlock(bytes, false);
}

void FreeOwned(void* at, std::size_t bytes) noexcept
{
    if (!at)
        return;
    if (bytes < OwnedBuffer::MappedFromBytes)
        std::free(at);
    else if (const OwnedLetGo letGo = MarkLetGo(at); letGo.Aside || !KeepOwned(at, bytes, letGo.Together))
        ::munmap(at, bytes);
}

bool WriteWholeAt(int fd, const char* from, std::size_t size, std::int64_t at)
{
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, from, size, off_t(at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        from += put;
        at += put;
        size -= std::size_t(put);
    }
    return true;
}

std::size_t MemoryPageBytes()
{
    static const std::size_t page = [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 ? std::size_t(size) : std::size_t(4096);
    }();
    return page;
}

bool SetAsideInFile(const void* at, std::size_t bytes, int fd, std::int64_t offset)
{
    if (!at || bytes < OwnedBuffer::MappedFromBytes || fd < 0 || offset < 0 ||
        std::size_t(offset) % MemoryPageBytes() != 0)
        return false;
    OwnedInUse& inUse = InUse();
    {
        const std::lock_guard lock(inUse.Lock);
        const auto it = inUse.Blocks.find(at);
        if (it == inUse.Blocks.end() || it->second.Aside)
            return false;
    }
    if (!WriteWholeAt(fd, static_cast<const char*>(at), bytes, offset))
        return false;
    // In place, the same bytes: a reader on another thread sees them before and after.
    void* mapped = ::mmap(const_cast<void*>(at), bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd,
                          off_t(offset));
    if (mapped == MAP_FAILED)
        return false;
    const std::lock_guard lock(inUse.Lock);
    if (const auto it = inUse.Blocks.find(at); it != inUse.Blocks.end())
        it->second.Aside = true;
    return true;
}

bool IsOwnedMapping(const void* at)
{
    OwnedInUse& inUse = InUse();
    const std::lock_guard lock(inUse.Lock);
    return inUse.Blocks.count(at) > 0;
}

bool IsSetAside(const void* at)
{
    OwnedInUse& inUse = InUse();
    const std::lock_guard lock(inUse.Lock);
    const auto it = inUse.Blocks.find(at);
    return it != inUse.Blocks.end() && it->second.Aside;
}

namespace {

// The thread that lets go of what is handed to it, started at the first hand-over. The
// program's end waits for it to let go of everything handed over: a release still
// running as statics are destroyed would free into what they held.
struct ElsewhereReleases {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::shared_ptr<const void>> Waiting;
    std::uint64_t Handed = 0;
    std::uint64_t Released = 0;
    std::thread Thread;
    bool Ended = false; // the end waited: what is handed over later goes on its own thread

    void Run()
    {
        std::unique_lock lock(Lock);
        for (;;) {
            Changed.wait(lock, [this] { return !Waiting.empty() || Ended; });
            if (Waiting.empty())
                return;
            std::shared_ptr<const void> next = std::move(Waiting.front());
            Waiting.pop_front();
            lock.unlock();
            next.reset();
            lock.lock();
            ++Released;
            Changed.notify_all();
        }
    }
};

ElsewhereReleases& TheElsewhereReleases()
{
    // Never destroyed: what is handed over as the process ends still finds it.
    static auto* releases = new ElsewhereReleases;
    return *releases;
}

void EndReleasesAtExit()
{
    EndReleasesElsewhere();
}

} // namespace

void ReleaseElsewhere(std::shared_ptr<const void> held)
{
    if (!held)
        return;
    ElsewhereReleases& releases = TheElsewhereReleases();
    std::unique_lock lock(releases.Lock);
    if (!releases.Ended && !releases.Thread.joinable()) {
        try {
            releases.Thread = StartWorkThread([&releases] { releases.Run(); });
        } catch (const std::system_error&) {
            lock.unlock();
            held.reset(); // no thread to be had: it goes here
            return;
        }
        // Registered after the statics made so far, so it runs before any of them goes;
        // a program's main ends it sooner, before every static.
        std::atexit(EndReleasesAtExit);
    }
    if (releases.Ended) {
        lock.unlock();
        held.reset();
        return;
    }
    releases.Waiting.push_back(std::move(held));
    ++releases.Handed;
    releases.Changed.notify_all();
}

void WaitForReleasesElsewhere()
{
    ElsewhereReleases& releases = TheElsewhereReleases();
    std::unique_lock lock(releases.Lock);
    const std::uint64_t handed = releases.Handed;
    releases.Changed.wait(lock, [&] { return releases.Released >= handed; });
}

void EndReleasesElsewhere()
{
    ElsewhereReleases& releases = TheElsewhereReleases();
    std::thread thread;
    {
        const std::lock_guard lock(releases.Lock);
        if (releases.Ended)
            return;
        releases.Ended = true;
        releases.Changed.notify_all();
        thread = std::move(releases.Thread);
    }
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id()) {
        // The end called from a release: the thread returns to its loop, which ends, and
        // the process ends on it. It stays where it was; that is never destroyed.
        const std::lock_guard lock(releases.Lock);
        releases.Thread = std::move(thread);
        return;
    }
    if (ReleasesEndWatch)
        ReleasesEndWatch();
    thread.join();
}

void ReturnKeptMappings() noexcept
{
    std::vector<OwnedKeptBlock> gone;
    {
        OwnedKeptBlocks& kept = OwnedKept();
        const std::lock_guard lock(kept.Lock);
        gone.swap(kept.Blocks);
        kept.Bytes = 0;
    }
    UnmapOwnedKept(gone);
    RestartFamilies();
}

void ReturnKeptMappingsUnusedFor(std::chrono::milliseconds unused) noexcept
{
    std::vector<OwnedKeptBlock> gone;
    {
        OwnedKeptBlocks& kept = OwnedKept();
        const std::lock_guard lock(kept.Lock);
        gone = TakeUnusedKept(kept, unused);
    }
    UnmapOwnedKept(gone);
}

void AgeKeptMappings(std::chrono::milliseconds by)
{
    OwnedKeptBlocks& kept = OwnedKept();
    const std::lock_guard lock(kept.Lock);
    for (OwnedKeptBlock& block : kept.Blocks)
        block.KeptAt -= by;
    kept.Woken.notify_all();
}

std::size_t KeptMappingBytes()
{
    OwnedKeptBlocks& kept = OwnedKept();
    const std::lock_guard lock(kept.Lock);
    return kept.Bytes;
}

OwnedBuffer::OwnedBuffer(std::size_t bytes, bool zeroed)
{
    if (bytes == 0)
        return;
    data_ = static_cast<std::byte*>(AllocateOwnedBlock(bytes, zeroed));
    size_ = bytes;
}

OwnedBuffer::OwnedBuffer(const OwnedBuffer& other) : OwnedBuffer(other.size_, false)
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

void OwnedBuffer::GiveBack() noexcept
{
    if (data_ && Mapped()) {
        MarkLetGo(data_);
        ::munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    Release();
}

void OwnedBuffer::Release() noexcept
{
    if (!data_)
        return;
    FreeOwned(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace korva
