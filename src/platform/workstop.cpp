/*
 * Keeps the stop flag of the work each thread runs in a thread-local pointer, and keeps a
 * process-wide count that makes thread starts fail for tests. Scopes nest: each saves the pointer
 * it replaces and restores it on destruction, so they must end in reverse order of creation.
 */
#include "platform/workstop.h"
#include "platform/workthread.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace korva {

namespace {

thread_local const std::atomic<bool>* workStop = nullptr;
// Starts a test refuses: how many more (< 0: all), and how many were.
std::atomic<std::int64_t> startsToRefuse{0};
std::atomic<std::int64_t> startsRefused{0};

} // namespace

WorkStopScope::WorkStopScope(const std::atomic<bool>& stop) : outer_(std::exchange(workStop, &stop)) {}

WorkStopScope::~WorkStopScope()
{
    workStop = outer_;
}

bool StoppableWork()
{
    return workStop != nullptr;
}

const std::atomic<bool>* WorkStopFlag()
{
    return workStop;
}

void StopPoint()
{
    if (workStop && workStop->load(std::memory_order_relaxed))
        throw WorkStopped();
}

void RefusedThreadStart()
{
    std::int64_t left = startsToRefuse.load(std::memory_order_relaxed);
    while (left != 0) {
        // A negative count is stored back unchanged, so refusals never run out. A failed exchange
        // reloads left and the loop tries again.
        if (startsToRefuse.compare_exchange_weak(left, left < 0 ? left : left - 1)) {
            startsRefused.fetch_add(1);
            throw std::system_error(EAGAIN, std::generic_category(), "thread refused");
        }
    }
}

void RefuseThreadStarts(std::int64_t count)
{
    startsRefused.store(0);
    startsToRefuse.store(count);
}

std::int64_t ThreadStartsRefused()
{
    return startsRefused.load();
}

} // namespace korva
