// Merged blocks. A block is kept twice, in MergeRanges (what is saved) and in the merge
// fields of its cells (what drawing and hit-testing read); every change here keeps the
// two in step and the blocks apart, so an owner id always names a cell of the grid.
#include <algorithm>

#include "content/table/griddata.h"

namespace korva {

void GridData::ClearMergeFields(const CELLRANGE& range)
{
    for (int r = std::max(range.minRow, 0); r <= range.maxRow && r < rows_; ++r) {
        for (int c = std::max(range.minCol, 0); c <= range.maxCol && c < cols_; ++c)
            GetCell(r, c)->ClearMerge();
    }
}

void GridData::ApplyMergeFields(const MERGERANGE& m)
{
    const CELLRANGE range = m.Range();
    for (int r = m.minRow; r <= m.maxRow; ++r) {
        for (int c = m.minCol; c <= m.maxCol; ++c) {
            CGridCellBase* cell = GetCell(r, c);
            cell->SetHidden(true);
            if (r == m.minRow && c == m.minCol) {
                cell->SetMergeRange(range);
                cell->SetMergeOwner(-1, -1);
            } else {
                cell->SetMergeRange({});
                cell->SetMergeOwner(m.minRow, m.minCol);
            }
        }
    }
}

void GridData::ClearAllMergeFields()
{
    for (const MERGERANGE& m : merges_)
        ClearMergeFields(m.Range());
}

void GridData::ApplyAllMergeFields()
{
    for (const MERGERANGE& m : merges_)
        ApplyMergeFields(m);
}

// A row or column inserted at index: blocks at or after it move on, blocks it runs
// through grow by it.
void GridData::AdjustMergesForInsert(Axis axis, int index)
{
    for (MERGERANGE& m : merges_) {
        int& lo = axis == Axis::Rows ? m.minRow : m.minCol;
        int& hi = axis == Axis::Rows ? m.maxRow : m.maxCol;
        if (lo >= index) {
            ++lo;
            ++hi;
        } else if (hi >= index) {
            ++hi;
        }
    }
}

// A row or column deleted at index: blocks after it move back, blocks that hold it
// shrink, and a block left with one cell is no block.
void GridData::AdjustMergesForDelete(Axis axis, int index)
{
    for (MERGERANGE& m : merges_) {
        int& lo = axis == Axis::Rows ? m.minRow : m.minCol;
        int& hi = axis == Axis::Rows ? m.maxRow : m.maxCol;
        if (lo > index) {
            --lo;
            --hi;
        } else if (hi >= index) {
            --hi;
        }
    }
    std::erase_if(merges_, [](const MERGERANGE& m) { return m.maxRow < m.minRow || m.maxCol < m.minCol || m.Range().Count() <= 1; });
}

// After the grid shrank: blocks are cut to it, or dropped.
void GridData::DropMergesBeyond()
{
    for (MERGERANGE& m : merges_) {
        m.maxRow = std::min(m.maxRow, rows_ - 1);
        m.maxCol = std::min(m.maxCol, cols_ - 1);
    }
    std::erase_if(merges_, [](const MERGERANGE& m) { return m.maxRow < m.minRow || m.maxCol < m.minCol || m.Range().Count() <= 1; });
}

bool GridData::MergeCells(int minRow, int minCol, int maxRow, int maxCol)
{
    const MERGERANGE block{minRow, minCol, maxRow, maxCol};
    const CELLRANGE range = block.Range();
    if (!range.IsValid() || maxRow >= rows_ || maxCol >= cols_ || range.Count() <= 1)
        return false;
    // The newer block takes over: older blocks it touches are split whole.
    std::erase_if(merges_, [&](const MERGERANGE& m) {
        if (!m.Range().Intersects(range))
            return false;
        ClearMergeFields(m.Range());
        return true;
    });
    merges_.push_back(block);
    ApplyMergeFields(block);
    Refresh();
    return true;
}

void GridData::MergeSelectedCells()
{
    const CELLRANGE range = GetSelectedCellRange();
    if (range.IsValid() && (range.maxRow > range.minRow || range.maxCol > range.minCol))
        MergeCells(range.minRow, range.minCol, range.maxRow, range.maxCol);
}

bool GridData::SplitCells(int minRow, int minCol, int maxRow, int maxCol)
{
    const CELLRANGE range{minRow, minCol, maxRow, maxCol};
    if (!range.IsValid() || maxRow >= rows_ || maxCol >= cols_)
        return false;
    std::erase_if(merges_, [&](const MERGERANGE& m) {
        if (!m.Range().Intersects(range))
            return false;
        ClearMergeFields(m.Range());
        return true;
    });
    Refresh();
    return true;
}

CCellID GridData::GetMergeOwnerOf(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    if (cell && cell->IsMergedIntoOther())
        return cell->GetMergeOwner();
    return {row, col};
}

long long GridData::GetMergedWidth(int row, int col) const
{
    const CCellID owner = GetMergeOwnerOf(row, col);
    const CGridCellBase* cell = GetCell(owner.row, owner.col);
    if (!cell || !cell->IsMergeOwner())
        return GetColumnWidth(col);
    const CELLRANGE& range = cell->GetMergeRange();
    long long width = 0;
    for (int c = range.minCol; c <= range.maxCol; ++c)
        width += GetColumnWidth(c);
    return width;
}

long long GridData::GetMergedHeight(int row, int col) const
{
    const CCellID owner = GetMergeOwnerOf(row, col);
    const CGridCellBase* cell = GetCell(owner.row, owner.col);
    if (!cell || !cell->IsMergeOwner())
        return GetRowHeight(row);
    const CELLRANGE& range = cell->GetMergeRange();
    long long height = 0;
    for (int r = range.minRow; r <= range.maxRow; ++r)
        height += GetRowHeight(r);
    return height;
}

} // namespace korva
