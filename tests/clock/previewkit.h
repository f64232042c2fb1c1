#pragma once

// Virtual time for the clock kinds' previews: the preview's clock and the local clock
// read the same time, a sink records what a pass presents, and a ticker fires the
// preview engine's ticks by hand.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <QRect>

#include "clocktestkit.h"
#include "content/clock/localclock.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "preview/previewengine.h"
#include "platform/bitmap.h"
#include "support/waituntil.h"

namespace korva::clocktest {

// The preview's clock in virtual time; the local clock reads the same time.
class VirtualTime : public EffectClock, public LocalClock {
public:
    explicit VirtualTime(std::int64_t startMs) : start_(startMs) {}
    void Sleep(int ms) override
    {
        sleeps.push_back(ms);
        elapsed_ += ms;
    }
    std::int64_t CurrentSeconds() override { return NowMs() / 1000; }
    std::int64_t NowMs() const override { return start_ + elapsed_.load(); }
    QTimeZone Zone() const override { return clocktest::Berlin(); }
    std::int64_t Elapsed() const { return elapsed_.load(); }

    std::vector<int> sleeps;

private:
    const std::int64_t start_;
    std::atomic<std::int64_t> elapsed_{0};
};

class FrameRecorder : public FrameSink {
public:
    explicit FrameRecorder(const VirtualTime& time) : time_(time) {}
    void Present(const Bitmap& frame, const QRect& where) override
    {
        Bitmap copy;
        copy.Image() = frame.Image().copy();
        frames.push_back(std::move(copy));
        places.push_back(where);
        times.push_back(time_.Elapsed());
    }
    std::vector<Bitmap> frames;
    std::vector<QRect> places;
    std::vector<std::int64_t> times;

private:
    const VirtualTime& time_;
};

// Waits until the preview has shown `atLeast` frames; false when they never come.
inline bool WaitForFrames(CKORVAView& view, std::uint64_t atLeast)
{
    return test::PollUntil([&] { return view.Preview().Frames().Serial() >= atLeast; });
}

inline bool SameBitmap(const Bitmap& a, const Bitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

class HandTicker : public PreviewTicker {
public:
    void Start(int, std::function<void()> tick) override { tick_ = std::move(tick); }
    void Stop() override { tick_ = nullptr; }
    void Fire()
    {
        if (tick_)
            tick_();
    }

private:
    std::function<void()> tick_;
};

} // namespace korva::clocktest
