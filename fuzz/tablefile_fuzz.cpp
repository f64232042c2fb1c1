// Reads any bytes as a table file: the title-line reader and the table item's full
// reader. Neither may crash or run away; a model that reads has one cell per column of
// row 0 in every later row, sizes within the grid's limits and drawn ranges inside the
// table without overlaps; a small one draws and packs.
#include <cstdint>
#include <cstdlib>

#include "canvas/korvaview.h"
#include "content/table/phototablecrol.h"
#include "content/table/tabledoc.h"
#include "content/table/tablefile.h"
#include "content/table/gridtypes.h"
#include "fuzzsupport.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckModel(const CTableDoc& t)
{
    const std::size_t rows = t.RowHeights.size();
    const std::size_t cols = t.ColumnWidths.size();
    Check(std::int64_t(rows) == t.RowCount || (rows == 0 && t.RowCount == 0));
    Check(std::int64_t(cols) == t.ColumnCount);
    Check(t.Cells.size() == (rows > 0 ? (rows - 1) * cols : 0));
    std::int64_t width = 0, height = 0;
    for (std::size_t c = 0; c < cols; ++c) {
        Check(t.ColumnWidths[c] >= 0 && t.ColumnWidths[c] <= kMaxGridSize);
        width += c ? t.ColumnWidths[c] : 0;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        Check(t.RowHeights[r] >= 0 && t.RowHeights[r] <= kMaxGridSize);
        height += r ? t.RowHeights[r] : 0;
    }
    Check(width == t.TableWidth && height == t.TableHeight);
    const std::vector<TABLE_RANG> drawn = t.DrawnRanges();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const TABLE_RANG& a = drawn[i];
        Check(a.minRow >= 1 && a.minCol >= 1 && a.maxRow < std::int64_t(rows) && a.maxCol < std::int64_t(cols));
        Check(a.minRow <= a.maxRow && a.minCol <= a.maxCol && (a.minRow < a.maxRow || a.minCol < a.maxCol));
        for (std::size_t j = i + 1; j < drawn.size() && j < i + 64; ++j) {
            const TABLE_RANG& b = drawn[j];
            Check(a.maxRow < b.minRow || b.maxRow < a.minRow || a.maxCol < b.minCol || b.maxCol < a.minCol);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    UiTexts().SetBuiltinTexts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const TableTitle title = ReadTitleLine(file);
    // The title ends at its first closing tag: a title never holds one.
    Check(!title.title.contains(QLatin1String("|t|")));
    // What the title line writer writes reads back to the same flags and alignment.
    const TableTitle again = ReadTitleLine(WriteTitleLine(title));
    Check(again.showTitle == title.showTitle && again.bold == title.bold && again.tableAlign == title.tableAlign);

    CTableDoc doc;
    if (!ReadTableModel(file, doc))
        return 0;
    CheckModel(doc);
    if (!file.isEmpty()) {
        Check(doc.Title == title.title && doc.ShowTitle == title.showTitle && doc.TableAlign == title.tableAlign);
    }
    // Small tables draw and pack: pages are whole and as many as the layout says.
    if (doc.Cells.size() > 400)
        return 0;
    static CKORVAView view(nullptr, nullptr);
    static CLEDView program(&view);
    view.LedParameters.Color = 2;
    view.LedParameters.LedType = (size & 1) ? 2 : 1;
    CPhototableCrol item;
    item.Width = 40;
    item.Height = 24;
    item.SetProgram(&program);
    item.Table = doc;
    item.RebuildPages();
    const std::size_t pages = doc.Paginate(24).size();
    Check(std::size_t(item.PageCount()) == pages);
    Check(item.Compile());
    Check(std::int64_t(item.DataSize) == std::int64_t(pages) * PlaneBytes({40, 24}, view.LedParameters.LedType) * 2);
    Check(item.Data.size() == std::size_t(item.DataSize) + 20);
    return 0;
}
