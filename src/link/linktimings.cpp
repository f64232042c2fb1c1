/*
 * The machine's steady clock behind LinkClock, and a plain sleep for the link's waits.
 */
#include "link/linktimings.h"

#include <thread>

namespace korva {

namespace {

class SteadyClock : public LinkClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint time) override { std::this_thread::sleep_until(time); }
};

} // namespace

LinkClock& SteadyLinkClock()
{
    // A function-local static, made once on first use even when several threads ask at the same
    // time.
    static SteadyClock clock;
    return clock;
}

void LinkSleep(std::chrono::microseconds time)
{
    if (time.count() > 0)
        std::this_thread::sleep_for(time);
}

} // namespace korva
