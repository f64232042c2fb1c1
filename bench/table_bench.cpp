/*
 * Times turning a large table into pages and card data, and copying a picture-text area that holds
 * a large table. EditorTable builds the table document, which is shared by both benchmarks.
 * BM_TableItemPages attaches it to a table item on a two-colour program and repeats RebuildPages
 * then Compile. BM_CopyAreaWithTable clones the area through its kind's clone function.
 */
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "content/picture/photocrol.h"
#include "content/table/phototablecrol.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

// A table as the editor makes it, n x n cells of 50 x 20 with a short text each, a
// title and a few blocks.
CTableDoc EditorTable(int n)
{
    CTableDoc t;
    t.ShowTitle = true;
    t.Title = QStringLiteral("销售表");
    t.TitleFace = QStringLiteral("宋体");
    t.TitleSize = 13;
    t.TitleColor = QStringLiteral("红色");
    // Sizes hold n + 1 entries, while cells are made only for rows 1 to n and columns 0 to n: for
    // n = 100 that is 100 x 101 = 10,100 cells, with column 0 holding the row number.
    t.RowHeights.assign(std::size_t(n + 1), 20);
    t.ColumnWidths.assign(std::size_t(n + 1), 50);
    t.RowCount = n + 1;
    t.ColumnCount = n + 1;
    t.TableWidth = 50 * n;
    t.TableHeight = 20 * n;
    for (int r = 1; r <= n; ++r) {
        for (int c = 0; c <= n; ++c) {
            CTableCell cell;
            cell.RowHeight = 20;
            cell.ColumnWidth = 50;
            cell.Text = c == 0 ? QString::number(r) : QStringLiteral("%1行%2").arg(r).arg(c);
            cell.Face = QStringLiteral("宋体");
            cell.Size = 13;
            cell.TextColor = 255;
            // The number column gets one format code and every text cell another.
            cell.Format = c == 0 ? 32813 : 32789;
            t.Cells.push_back(cell);
        }
    }
    // Ranges start at i = 1, 11, 21 and so on, ten of them for n = 100; the i + 1 <= n test keeps
    // i + 1 within the rows that have cells.
    for (int i = 1; i + 1 <= n; i += 10)
        t.MergedRanges.push_back({i, 1, i + 1, 2});
    return t;
}

// RebuildPages and Compile of a 100 x 100 table on a 480 x 240 two-colour screen.
void BM_TableItemPages(benchmark::State& state)
{
    bench::EnsureGuiApp("table_bench");
    UiTexts().SetBuiltinTexts();
    CKORVAView view;
    view.LedParameters.Color = TwoColor;
    auto program = std::make_unique<CLEDView>(&view);
    CPhototableCrol table;
    table.Width = 480;
    table.Height = 240;
    table.SetProgram(program.get());
    table.Table = EditorTable(int(state.range(0)));
    for (auto _ : state) {
        table.RebuildPages();
        // Compile runs after RebuildPages each pass; DoNotOptimize on the compiled data keeps that
        // work from being discarded.
        table.Compile();
        benchmark::DoNotOptimize(table.Data.data());
    }
    state.counters["pages"] = double(table.PageCount());
}
BENCHMARK(BM_TableItemPages)->Arg(100)->Unit(benchmark::kMillisecond);

// The copy a pane change makes of a picture-text area holding an n x n table.
void BM_CopyAreaWithTable(benchmark::State& state)
{
    bench::EnsureGuiApp("table_bench");
    UiTexts().SetBuiltinTexts();
    CPhotoCrol area;
    area.TableItems.push_back(std::make_unique<CPhototableCrol>());
    area.TableItems[0]->Table = EditorTable(int(state.range(0)));
    const AreaKind* kind = AreaKindOf(KindPhoto);
    std::size_t tables = 0;
    for (auto _ : state) {
        // The copy is made through the photo kind's clone, as a pane change does; the tables
        // counter shows whether the table item came through. For n = 600, the cells counter reads
        // 600 x 601 = 360,600.
        std::unique_ptr<CControlWindow> copy = kind->clone(area);
        tables = static_cast<CPhotoCrol&>(*copy).TableItems.size();
        benchmark::DoNotOptimize(copy.get());
    }
    state.counters["cells"] = double(area.TableItems[0]->Table.Cells.size());
    state.counters["tables"] = double(tables);
}
BENCHMARK(BM_CopyAreaWithTable)->Arg(600)->Unit(benchmark::kMicrosecond);

} // namespace
