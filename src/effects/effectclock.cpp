#include "effects/effectclock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/timedwait.h"

namespace korva {

void SteadyEffectClock::Sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    asked_.fetch_add(milliseconds, std::memory_order_relaxed);
    WaitUntil(Now() + std::chrono::milliseconds(milliseconds));
}

void SteadyEffectClock::SleepStep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    asked_.fetch_add(milliseconds, std::memory_order_relaxed);
    // Paced from when the last wait was due, so drawing does not stretch the
    // effect; more than a step behind (a stall, a pause between pages) the pace
    // starts again from now instead of rushing through steps to catch up.
    const Time now = Now();
    Time due = lastDue_ + std::chrono::milliseconds(milliseconds);
    if (due <= now)
        due = now + std::chrono::milliseconds(milliseconds);
    WaitUntil(due);
}

void SteadyEffectClock::WaitUntil(Time due)
{
    while (cancelled_.load() == 0 && Now() < due)
        WaitTill(due);
    lastDue_ = std::min(due, Now());
}

void SteadyEffectClock::WaitTill(Time due)
{
    WaitWhileEqual(cancelled_, 0, due);
}

std::int64_t SteadyEffectClock::CurrentSeconds()
{
    return std::int64_t(std::time(nullptr));
}

void SteadyEffectClock::Cancel()
{
    cancelled_.store(1);
    WakeAll(cancelled_);
}

} // namespace korva
