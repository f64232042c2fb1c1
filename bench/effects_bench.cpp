// The cost of drawing effect frames on a 480 by 240 area, with the waits taken
// out: per step for every effect family, and whole effects at speed 0 handed to
// the preview's frame store as the canvas would see them.

#include <atomic>

#include <benchmark/benchmark.h>

#include "effects/pageanimator.h"
#include "effects/previewframestore.h"

using namespace korva;

namespace {

constexpr int W = 480;
constexpr int H = 240;

class NoWaitClock : public EffectClock {
public:
    void Sleep(int) override {}
    std::int64_t CurrentSeconds() override { return 1700000000; }
};

class CountingSink : public FrameSink {
public:
    void Present(const Bitmap& frame, const QRect&) override
    {
        benchmark::DoNotOptimize(frame.ScanLine(0));
        ++Frames;
    }
    std::int64_t Frames = 0;
};

Bitmap Page(int seed)
{
    Bitmap page(W, H);
    for (int y = 0; y < H; ++y) {
        std::uint32_t* row = page.ScanLine(y);
        for (int x = 0; x < W; ++x)
            row[x] = 0xFF000000u | std::uint32_t((x * 7 + y * 13 + seed) * 2654435761u >> 8);
    }
    return page;
}

EffectSettings SettingsFor(int code)
{
    // Exit codes play after an immediate entry.
    if (code % 2 == 0)
        return {1, 1, 0, 0, 1, code, 0};
    return {1, code, 0, 0, 0, 0, 0};
}

// One family per run; time per step is the run's time over its steps.
void BM_EffectStep(benchmark::State& state)
{
    const int code = int(state.range(0));
    const Bitmap oldPage = Page(1), newPage = Page(2);
    NoWaitClock clock;
    CrtRandom random;
    std::atomic<bool> running{true};
    CountingSink sink;
    PageAnimator animator(sink, clock, random, running);
    std::int64_t frames = 0;
    for (auto _ : state) {
        sink.Frames = 0;
        animator.PlayEffects(QRect(0, 0, W, H), SettingsFor(code), &oldPage, &newPage);
        frames = sink.Frames;
    }
    state.counters["steps"] = double(frames);
    state.counters["per_step"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}

// A whole effect at speed 0 into the frame store: the CPU a preview area spends.
void BM_FullEffectIntoFrameStore(benchmark::State& state)
{
    const int code = int(state.range(0));
    const Bitmap oldPage = Page(1), newPage = Page(2);
    NoWaitClock clock;
    CrtRandom random;
    std::atomic<bool> running{true};
    PreviewFrameStore store;
    PageAnimator animator(store, clock, random, running);
    for (auto _ : state)
        animator.PlayEffects(QRect(0, 0, W, H), SettingsFor(code), &oldPage, &newPage);
}

// immediate, blink, edge cover, edge push, corner cover, squeeze, bands, edge wipe,
// laser, snow, square corner, slanted corner, diamond in/out, rectangle, cross,
// closing, scroll, blinds, sector, rotating line, mosaic; then exit scroll closing
// and an exit twin.
#define EFFECT_CODES                                                                                             \
    Arg(1)->Arg(3)->Arg(5)->Arg(9)->Arg(21)->Arg(29)->Arg(37)->Arg(41)->Arg(49)->Arg(53)->Arg(57)->Arg(65)      \
        ->Arg(73)->Arg(75)->Arg(77)->Arg(81)->Arg(85)->Arg(93)->Arg(95)->Arg(99)->Arg(107)->Arg(119)->Arg(94)    \
        ->Arg(22)

BENCHMARK(BM_EffectStep)->EFFECT_CODES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullEffectIntoFrameStore)->Arg(5)->Arg(65)->Arg(75)->Arg(107)->Arg(119)->Unit(benchmark::kMillisecond);

} // namespace
