#pragma once

#include <cstdint>
#include <thread>
#include <utility>

namespace korva {

// Throws std::system_error (EAGAIN) while a test refuses thread starts.
void RefusedThreadStart();
// The next `count` starts are refused (`count` < 0: every one until 0 is given).
void RefuseThreadStarts(std::int64_t count);
// Starts refused since the last RefuseThreadStarts.
std::int64_t ThreadStartsRefused();

// Threads for work are started through this, which a test can make refuse as the
// system refuses a thread (address space short, a process's limit reached): with
// std::system_error, as std::thread does. Each caller has its way without one.
template <typename F>
std::thread StartWorkThread(F&& body)
{
    RefusedThreadStart();
    return std::thread(std::forward<F>(body));
}

} // namespace korva
