#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace korva {

// Time as the animator sees it: the waits between frames and the whole seconds
// that seed its random draws. Tests put a virtual clock in its place.
class EffectClock {
public:
    virtual ~EffectClock() = default;
    virtual void Sleep(int milliseconds) = 0;
    // The wait after an effect step. Steps follow each other every `milliseconds`,
    // however long drawing a step took; a virtual clock just sleeps.
    virtual void SleepStep(int milliseconds) { Sleep(milliseconds); }
    virtual std::int64_t CurrentSeconds() = 0;
    // Set when the owner ends playing altogether (closing, project reset); the
    // animator then draws no more frames and returns.
    virtual bool Cancelled() const { return false; }
};

// Wall-clock time. Cancel() ends every current and later wait at once, from any
// thread.
class SteadyEffectClock : public EffectClock {
public:
    void Sleep(int milliseconds) override;
    void SleepStep(int milliseconds) override;
    std::int64_t CurrentSeconds() override;
    bool Cancelled() const override { return cancelled_.load() != 0; }

    void Cancel();
    void Reset() { cancelled_.store(0); }
    // The milliseconds all sleeps so far asked for, however long they really took.
    std::int64_t AskedMs() const { return asked_.load(std::memory_order_relaxed); }

protected:
    using Time = std::chrono::steady_clock::time_point;
    // The time the waits are measured in, and the wait itself (which may end early:
    // it is asked again). Tests put time that moves by hand in their place.
    virtual Time Now() const { return std::chrono::steady_clock::now(); }
    virtual void WaitTill(Time due);

private:
    void WaitUntil(Time due);

    Time lastDue_; // when the last wait was due to end (or ended, when cut short)
    std::atomic<std::int64_t> asked_{0};
    std::atomic<std::uint32_t> cancelled_{0}; // also the word waits sleep on
};

} // namespace korva
