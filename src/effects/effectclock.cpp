#include "effects/effectclock.h"

#include <chrono>
#include <ctime>

namespace korva {

void SteadyEffectClock::Sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    asked_.fetch_add(milliseconds, std::memory_order_relaxed);
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return cancelled_.load(); });
}

std::int64_t SteadyEffectClock::CurrentSeconds()
{
    return std::int64_t(std::time(nullptr));
}

void SteadyEffectClock::Cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_.store(true);
    }
    wake_.notify_all();
}

} // namespace korva
