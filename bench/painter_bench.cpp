/*
 * Times single Painter operations on small Bitmaps, each case building its own bitmap and painter
 * once and repeating only the measured call inside the benchmark loop. The text cases call
 * bench::EnsureGuiApp before they make their painter; the fill, blit and ellipse cases do not call
 * it. Some cases report throughput as items or bytes.
 */
#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "platform/painter.h"

namespace {

using namespace korva;

const QString kLine = QStringLiteral("欢迎光临 Welcome 2024-01-01 12:30");

// One caption page: a black fill and a line of text, as a preview frame draws it.
void BM_CaptionFrame(benchmark::State& state)
{
    bench::EnsureGuiApp("painter_bench");
    Bitmap bmp(256, 32);
    Painter p(bmp);
    // The font's second value comes from range(0), so the three registered runs draw at 12, 16 and
    // 32.
    p.SelectFont(Font{QStringLiteral("宋体"), int(state.range(0)), 0, 400});
    p.SetTextColor(LedRed);
    p.SetBkMode(BkMode::Transparent);
    for (auto _ : state) {
        // Each pass clears the whole bitmap first, so every TextOut draws onto the same black page
        // rather than over the last one.
        p.FillRect({0, 0, 256, 32}, 0);
        benchmark::DoNotOptimize(p.TextOut(0, 0, kLine));
    }
    // One caption page counts as one item per iteration.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptionFrame)->Arg(12)->Arg(16)->Arg(32);

void BM_DrawTextWrapped(benchmark::State& state)
{
    bench::EnsureGuiApp("painter_bench");
    Bitmap bmp(128, 64);
    Painter p(bmp);
    p.SelectFont(Font{QStringLiteral("宋体"), 16});
    p.SetTextColor(LedYellow);
    p.SetBkColor(0);
    const QString text = QStringLiteral("静态文本 static text that wraps onto several lines 多行显示");
    for (auto _ : state) {
        // A fresh Rect each pass, so whatever DrawText does to it cannot carry into the next pass.
        Rect r{0, 0, 128, 64};
        benchmark::DoNotOptimize(p.DrawText(text, r, dt::WordBreak | dt::Center | dt::ExternalLeading));
    }
}
BENCHMARK(BM_DrawTextWrapped);

void BM_TextExtent(benchmark::State& state)
{
    bench::EnsureGuiApp("painter_bench");
    Bitmap bmp(8, 8);
    Painter p(bmp);
    p.SelectFont(Font{QStringLiteral("Arial"), 16});
    for (auto _ : state)
        benchmark::DoNotOptimize(p.GetTextExtent(kLine));
}
BENCHMARK(BM_TextExtent);

// Switching between two fonts finds both in the engine cache.
void BM_SelectFontSwitch(benchmark::State& state)
{
    bench::EnsureGuiApp("painter_bench");
    Bitmap bmp(8, 8);
    Painter p(bmp);
    const Font a{QStringLiteral("宋体"), 16};
    const Font b{QStringLiteral("黑体"), 24, 0, 700};
    for (auto _ : state) {
        p.SelectFont(a);
        p.SelectFont(b);
    }
}
BENCHMARK(BM_SelectFontSwitch);

void BM_FillRect(benchmark::State& state)
{
    Bitmap bmp(512, 256);
    Painter p(bmp);
    for (auto _ : state)
        p.FillRect({0, 0, 512, 256}, LedGreen);
    // Four bytes per pixel: 512 x 256 x 4 is 524,288 bytes counted per fill.
    state.SetBytesProcessed(state.iterations() * 512 * 256 * 4);
}
BENCHMARK(BM_FillRect);

void BM_BitBlt(benchmark::State& state)
{
    Bitmap src(512, 256, LedRed);
    Bitmap dst(512, 256);
    Painter p(dst);
    for (auto _ : state)
        p.BitBlt(0, 0, 512, 256, src, 0, 0);
    // Counted like the fill: 524,288 bytes copied per blit.
    state.SetBytesProcessed(state.iterations() * 512 * 256 * 4);
}
BENCHMARK(BM_BitBlt);

void BM_Ellipse(benchmark::State& state)
{
    Bitmap bmp(128, 128);
    Painter p(bmp);
    p.SetPen(LedRed);
    p.SetNullBrush();
    for (auto _ : state)
        p.Ellipse(2, 2, 126, 126);
}
BENCHMARK(BM_Ellipse);

} // namespace
