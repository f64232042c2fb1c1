#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace korva {

// A wait until a steady-clock time that another thread can cut short by changing
// a word. A condition variable costs a preview step two system calls (the
// wait, then waking the mutex it re-took as contended); this is one.

// Returns once `word` no longer holds `expected` or `due` has passed, whichever
// comes first (possibly early; callers check both again).
void WaitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t expected,
                    std::chrono::steady_clock::time_point due);
// Wakes every thread waiting on `word`; store the new value first.
void WakeAll(std::atomic<std::uint32_t>& word);

} // namespace korva
