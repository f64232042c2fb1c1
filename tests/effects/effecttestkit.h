#pragma once

// Test doubles for the animator: a sink that keeps every frame, a clock in virtual
// time, a scripted random source, and coded pages whose colour says which page,
// row and column a pixel came from.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include <QRect>

#include "effects/effectclock.h"
#include "effects/effectrandom.h"
#include "effects/framesink.h"
#include "platform/bitmap.h"

namespace korva::testkit {

constexpr int OldPageId = 0x40;
constexpr int NewPageId = 0x80;

// Red = column, green = row, blue = page; columns and rows below 256.
inline Bitmap CodedPage(int w, int h, int id)
{
    Bitmap page(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page.SetPixel(x, y, RGBColor(x, y, id));
    return page;
}

// Sleeps advance virtual time and are recorded; an optional hook runs before each
// sleep so a test can stop the preview part-way.
class VirtualClock : public EffectClock {
public:
    void Sleep(int milliseconds) override
    {
        if (BeforeSleep)
            BeforeSleep(*this);
        Sleeps.push_back(milliseconds);
        NowMs += milliseconds;
    }
    std::int64_t CurrentSeconds() override { return Seconds; }

    std::int64_t NowMs = 0;
    std::vector<int> Sleeps;
    std::int64_t Seconds = 1700000000;
    std::function<void(VirtualClock&)> BeforeSleep;
};

class RecordingSink : public FrameSink {
public:
    explicit RecordingSink(const VirtualClock* clock = nullptr) : clock_(clock) {}
    void Present(const Bitmap& frame, const QRect& where) override
    {
        Bitmap copy;
        copy.Image() = frame.Image().copy();
        Frames.push_back(std::move(copy));
        Places.push_back(where);
        Times.push_back(clock_ ? clock_->NowMs : 0);
    }

    std::vector<Bitmap> Frames;
    std::vector<QRect> Places;
    std::vector<std::int64_t> Times;

private:
    const VirtualClock* clock_;
};

// Returns the scripted values in turn, then repeats the last; records the seeds.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<int> values = {0}) : values_(std::move(values)) {}
    void Seed(std::uint32_t seed) override { Seeds.push_back(seed); }
    int Next() override
    {
        const int v = values_.front();
        if (values_.size() > 1)
            values_.pop_front();
        return v;
    }
    std::vector<std::uint32_t> Seeds;

private:
    std::deque<int> values_;
};

} // namespace korva::testkit
