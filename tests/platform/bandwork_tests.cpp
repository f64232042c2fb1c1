#include "platform/bandwork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

#include <gtest/gtest.h>

namespace korva {
namespace {

struct BandRange {
    std::int64_t begin;
    std::int64_t end;
    std::int64_t least;
};

// How many times each item of [begin, end) was given to a band.
std::vector<int> Coverage(const BandRange& r)
{
    std::vector<std::atomic<int>> seen(std::size_t(std::max<std::int64_t>(r.end - r.begin, 0)));
    RunInBands(r.begin, r.end, r.least, [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t i = first; i < last; ++i) {
            if (i < r.begin || i >= r.end)
                ADD_FAILURE() << "item " << i << " outside [" << r.begin << ", " << r.end << ")";
            else
                seen[std::size_t(i - r.begin)].fetch_add(1);
        }
    });
    std::vector<int> counts;
    for (const auto& s : seen)
        counts.push_back(s.load());
    return counts;
}

// Every item once, whether the range is run whole or cut into bands of any size.
TEST(BandWork, EveryItemGoesToExactlyOneBand)
{
    const BandRange ranges[] = {
        {0, 0, 1},       {5, 3, 1},        {0, 1, 1},      {0, 10, 100},       {0, 200, 100},
        {0, 199, 100},   {-37, 1000, 7},   {3, 100003, 1}, {0, 4096, 256},     {1, 2, 1000000},
    };
    for (const BandRange& r : ranges) {
        const std::vector<int> counts = Coverage(r);
        int wrong = 0;
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (counts[i] != 1 && ++wrong <= 3)
                ADD_FAILURE() << "[" << r.begin << ", " << r.end << ") by " << r.least << ": item "
                              << r.begin + std::int64_t(i) << " run " << counts[i] << " times";
        EXPECT_EQ(wrong, 0);
    }
}

// A large range is worked on by more than the calling thread: the first band waits,
// gated, until a band has run on another thread.
TEST(BandWork, ALargeRangeRunsOnMoreThanOneThread)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) < 2
                                                             : std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: everything runs on the calling thread";
    std::mutex lock;
    std::condition_variable changed;
    std::thread::id firstThread;
    bool firstTaken = false;
    bool otherRan = false;
    bool gateHeld = true;
    RunInBands(0, 64, 1, [&](std::int64_t first, std::int64_t) {
        std::unique_lock guard(lock);
        if (first == 0) {
            firstThread = std::this_thread::get_id();
            firstTaken = true;
            changed.notify_all();
            gateHeld = !changed.wait_for(guard, std::chrono::seconds(60), [&] { return otherRan; });
            return;
        }
        changed.wait(guard, [&] { return firstTaken; });
        if (std::this_thread::get_id() != firstThread) {
            otherRan = true;
            changed.notify_all();
        }
    });
    EXPECT_TRUE(otherRan);
    EXPECT_FALSE(gateHeld);
}

// Callers at once, and a call from inside a band, each get all their work done: one
// whose bands cannot go to the kept threads runs them itself.
TEST(BandWork, CallersAtOnceAndCallsWithinABandAllEnd)
{
    std::atomic<std::int64_t> total{0};
    const auto call = [&] {
        RunInBands(0, 1000, 10, [&](std::int64_t first, std::int64_t last) {
            total += last - first;
            RunInBands(0, 100, 10, [&](std::int64_t a, std::int64_t b) { total += b - a; });
        });
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back(call);
    call();
    for (std::thread& t : callers)
        t.join();
    // Five calls of 1000 items, each band of them with a call of 100 inside.
    EXPECT_GE(total.load(), 5 * 1000 + 5 * 100);
    EXPECT_EQ((total.load() - 5 * 1000) % 100, 0);
}

} // namespace
} // namespace korva
