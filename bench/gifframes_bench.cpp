// A save of a GIF of many small frames (one pixel each, no table of their own, so each
// is coded with the global table's size): its time should grow with the frames, not
// with their square. 1k, 10k and 40k frames.

#include <benchmark/benchmark.h>

#include <QByteArray>

#include "poster/gif/gifpicture.h"

namespace {

using namespace korva;

// A GIF89a of `frames` one-pixel frames over a 4-colour global table.
QByteArray OnePixelFrames(int frames)
{
    QByteArray bytes("GIF89a");
    bytes.append("\x01\x00\x01\x00", 4);
    bytes.append(char(0x81)); // a global table of 4 colours
    bytes.append("\x00\x00", 2);
    bytes.append("\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\xff\x00", 12);
    for (int i = 0; i < frames; ++i) {
        bytes.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        // Code size 2; clear, colour (i % 4), end of information in 3-bit codes.
        const int codes = 4 | ((i % 4) << 3) | (5 << 6);
        bytes.append("\x02\x02", 2);
        bytes.append(char(codes & 0xff));
        bytes.append(char(codes >> 8));
        bytes.append('\0');
    }
    bytes.append(';');
    return bytes;
}

void BM_SaveManyFrames(benchmark::State& state)
{
    const int frames = int(state.range(0));
    TGifPicture gif;
    gif.LoadFromData(OnePixelFrames(frames));
    if (gif.Images().Count() != frames) {
        state.SkipWithError("the frames did not load");
        return;
    }
    QByteArray out;
    for (auto _ : state)
        benchmark::DoNotOptimize(out = gif.SaveToData());
    state.counters["file_bytes"] = double(out.size());
    // The same bytes whatever the build: a check that a faster save writes what a slower did.
    state.counters["crc16"] = double(qChecksum(out));
}

BENCHMARK(BM_SaveManyFrames)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
