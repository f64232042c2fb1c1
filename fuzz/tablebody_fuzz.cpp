// Reads any bytes as a table file: the body reader, then the grid built from what it
// read. Neither may crash or run away; the grid's blocks must agree with its cells,
// and what the grid writes must read back to the same grid.
#include <cstdint>
#include <cstdlib>

#include "content/table/griddata.h"
#include "content/table/tablebody.h"

namespace {

using namespace korva;

bool BlocksAgree(const GridData& grid)
{
    for (const MERGERANGE& m : grid.MergeRanges()) {
        if (m.minRow < 0 || m.minCol < 0 || m.maxRow >= grid.GetRowCount() || m.maxCol >= grid.GetColumnCount()
            || m.Range().Count() <= 1)
            return false;
        for (int r = m.minRow; r <= m.maxRow; ++r) {
            for (int c = m.minCol; c <= m.maxCol; ++c) {
                const CGridCellBase* cell = grid.GetCell(r, c);
                if (cell->IsShown() || (r == m.minRow && c == m.minCol ? cell->GetMergeRange() != m.Range()
                                                                        : !(cell->GetMergeOwner() == CCellID(m.minRow, m.minCol))))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const TableBody body = ReadTableBody(file);
    // Grids are built only while they stay small, so that the fuzzer keeps its pace;
    // the limits themselves are tested elsewhere.
    const long long rows = static_cast<long long>(body.rows.size());
    const long long cols = body.rows.empty() ? 0 : static_cast<long long>(body.rows.front().cells.size());
    if (rows * std::max(cols, 1LL) > 20000)
        return 0;
    GridData grid;
    if (!grid.LoadBody(body))
        return 0;
    if (!BlocksAgree(grid))
        std::abort();
    const std::optional<QByteArray> saved = grid.SaveBytes();
    if (!saved)
        return 0;
    GridData again;
    if (!again.LoadBytes("t\r\n" + *saved) || again.SaveBytes() != saved)
        std::abort();
    return 0;
}
