#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "content/table/griddata.h"

namespace {

using namespace korva;

// A table as the editor fills it: headers, 宋体 13 text in every cell, black cells,
// red grid lines, and a merged block every few rows.
void Fill(GridData& grid, int rows, int cols)
{
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.GridLineColor = LedRed;
    for (int c = 0; c < cols; ++c)
        grid.SetColumnWidth(c, c == 0 ? 40 : 60);
    for (int r = 0; r < rows; ++r) {
        grid.SetRowHeight(r, 20);
        for (int c = 0; c < cols; ++c) {
            GRIDITEM item;
            item.row = r;
            item.col = c;
            item.mask = GVIF_TEXT | GVIF_FGCLR | GVIF_BKCLR | GVIF_FORMAT | GVIF_FONT;
            item.text = QStringLiteral("%1行%2列").arg(r).arg(c);
            item.textColor = LedRed;
            item.backColor = r == 0 || c == 0 ? CLR_DEFAULT : 0;
            item.format = r == 0 || c == 0 ? 32813 : 32789;
            item.font.lfHeight = 13;
            item.font.lfWeight = 200;
            item.font.SetFaceName(QStringLiteral("宋体"));
            grid.SetItem(item);
        }
    }
    for (int r = 3; r + 1 < rows; r += 7)
        grid.MergeCells(r, 2, r + 1, 4);
}

// One paint of a full-HD viewport; range(0) rows, range(1) 1 when scrolled halfway.
void BM_PaintViewport(benchmark::State& state)
{
    bench::EnsureGuiApp("grid_bench");
    GridData grid;
    Fill(grid, int(state.range(0)), 100);
    grid.SetClientSize(1920, 1080);
    if (state.range(1))
        grid.SetScrollPos32(true, grid.ScrollMax(true) / 2);
    Bitmap bmp(1920, 1080);
    Painter dc(bmp);
    for (auto _ : state) {
        grid.OnDraw(dc, {0, 0, 1920, 1080});
        benchmark::DoNotOptimize(bmp.GetPixel(100, 100));
    }
}
BENCHMARK(BM_PaintViewport)->Args({100, 0})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// Load of a 100 x 100 table file.
void BM_Load(benchmark::State& state)
{
    bench::EnsureGuiApp("grid_bench");
    GridData source;
    Fill(source, 100, 100);
    const QByteArray file = "title\r\n" + source.SaveBytes().value();
    state.counters["bytes"] = double(file.size());
    for (auto _ : state) {
        GridData grid;
        benchmark::DoNotOptimize(grid.LoadBytes(file));
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

} // namespace
