/*
 * Measures PackBitPlanes on a bitmap of random colours at several screen sizes, colour modes and
 * orientations. NoiseBitmap builds each case's input once, outside the timed loop, and every
 * iteration packs the whole bitmap again.
 */
#include <random>

#include <benchmark/benchmark.h>

#include "content/bitplanes.h"
#include "shell/ledparameterset.h"

using namespace korva;

namespace {

Bitmap NoiseBitmap(int w, int h)
{
    Bitmap bmp(w, h);
    // The fixed seed gives the same pixels on every run, so cases and runs compare. The top byte
    // is always set and only the low 24 bits vary.
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        auto* line = bmp.ScanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = 0xFF000000u | (rng() & 0x00FFFFFFu);
    }
    return bmp;
}

// args: width, height, colour mode, orientation
void BM_PackBitPlanes(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const int color = int(state.range(2)), type = int(state.range(3));
    Bitmap bmp = NoiseBitmap(w, h);
    for (auto _ : state) {
        auto bytes = PackBitPlanes(bmp, w, h, color, type);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Pixels packed per second, counting each plane.
    state.counters["px/s"] = benchmark::Counter(double(w) * h * (color == TwoColor ? 2 : 1),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_PackBitPlanes)
    ->ArgNames({"w", "h", "colour", "type"})
    ->Args({480, 240, OneColor, PosterLed})
    ->Args({480, 240, TwoColor, PosterLed})
    ->Args({1024, 256, OneColor, PosterLed})
    ->Args({1024, 256, TwoColor, PosterLed})
    ->Args({480, 240, OneColor, BarLed})
    ->Args({1024, 256, TwoColor, BarLed});
