/*
 * Makes a thread sleep on a 32-bit atomic word until another thread changes it and calls WakeAll,
 * or until an absolute steady-clock time, through the Linux futex call. Both sides use the
 * process-private flag.
 */
#include "platform/timedwait.h"

#include <cerrno>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korva {

// The futex call is handed the atomic's own address, so the atomic must be exactly the 32-bit word
// with no lock beside it.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the kernel waits on the word itself");

namespace {

std::uint32_t* Address(const std::atomic<std::uint32_t>& word)
{
    return reinterpret_cast<std::uint32_t*>(const_cast<std::atomic<std::uint32_t>*>(&word));
}

} // namespace

void WaitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t expected,
                    std::chrono::steady_clock::time_point due)
{
    // The steady clock is CLOCK_MONOTONIC, the clock an absolute FUTEX_WAIT_BITSET
    // timeout is measured on.
    const auto since = due.time_since_epoch();
    // A due time at or before the clock's epoch has already passed.
    if (since.count() <= 0)
        return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec at{};
    at.tv_sec = time_t(seconds.count());
    at.tv_nsec = long(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    for (;;) {
        if (word.load() != expected)
            return;
        const long r = syscall(SYS_futex, Address(word), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected, &at,
                               nullptr, FUTEX_BITSET_MATCH_ANY);
        // The timeout is absolute, so a retry after a signal does not stretch the wait.
        if (r == -1 && errno == EINTR)
            continue;
        return; // woken, timed out, or the word had changed already
    }
}

void WakeAll(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, Address(word), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, INT_MAX, nullptr, nullptr, 0);
}

} // namespace korva
