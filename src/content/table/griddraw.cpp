// Painting of the client area: background bands, grid lines, then the cells, so that
// merged blocks paint over the inner lines of their blocks.
#include <algorithm>

#include "content/table/griddata.h"

namespace korva {

namespace {

// The overlap of a and b; when they do not meet, left ends up past right or top past bottom, so
// the fills below get an empty rectangle.
Rect DrawIntersect(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Narrows the long long sums of row heights and column widths to the int coordinates of Rect
// through Rect::Saturate.
int Sat(long long v)
{
    return Rect::Saturate(v);
}

} // namespace

// Fills the clip in bands so that each area gets its own default cell's colour. The fixed corner,
// the fixed-column strip down to the last visible row, the fixed-row strip across to the last
// visible column, and the visible non-fixed cells come first. The grid background then covers what
// lies right of or below the cells.
void GridData::EraseBkgnd(Painter& dc, const Rect& clip)
{
    Rect visible;
    GetVisibleNonFixedCellRange(&visible);
    const int fixedW = Sat(GetFixedColumnWidth());
    const int fixedH = Sat(GetFixedRowHeight());
    auto fill = [&](const Rect& r, ColorRef color) {
        if (!r.IsEmpty())
            dc.FillRect(r, color);
    };
    if (clip.left < fixedW && clip.top < fixedH)
        fill({clip.left, clip.top, fixedW, fixedH}, GetDefaultCell(true, true)->GetBackColor());
    if (clip.left < fixedW && clip.top < visible.bottom)
        fill({clip.left, clip.top, fixedW, visible.bottom}, GetDefaultCell(false, true)->GetBackColor());
    if (clip.top < fixedH && clip.right > fixedW && clip.left < visible.right)
        fill({fixedW - 1, clip.top, visible.right, fixedH}, GetDefaultCell(true, false)->GetBackColor());
    // Clipped to the clip and then pushed past the fixed width and height, so the header strips
    // are not painted over.
    Rect cells = DrawIntersect(visible, clip);
    cells.left = std::max(cells.left, fixedW);
    cells.top = std::max(cells.top, fixedH);
    fill(cells, GetDefaultCell(false, false)->GetBackColor());
    fill({visible.right, clip.top, clip.right, clip.bottom}, gridBkColor_);
    // This band stops at visible.right because the band to the right already covered the full clip
    // height.
    fill({clip.left, visible.bottom, visible.right, clip.bottom}, gridBkColor_);
}

// An unmerged cell draws into rect. A covered cell or an owner sends the whole block to its owner,
// which draws once over the rectangle of its merge range. ownersDrawn records the owners already
// drawn and is searched linearly.
void GridData::DrawVisitedCell(Painter& dc, int row, int col, Rect rect, std::vector<CCellID>& ownersDrawn)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return;
    CCellID owner;
    if (cell->IsMergeOwner())
        owner = {row, col};
    else if (cell->IsMergedIntoOther())
        owner = cell->GetMergeOwner();
    if (!owner.IsValid()) {
        cell->SetCoords(row, col);
        cell->Draw(dc, row, col, rect, false);
        return;
    }
    // An owner paints its whole block once, however many of its cells show.
    if (std::find(ownersDrawn.begin(), ownersDrawn.end(), owner) != ownersDrawn.end())
        return;
    ownersDrawn.push_back(owner);
    CGridCellBase* ownerCell = GetCell(owner.row, owner.col);
    Rect block;
    if (!ownerCell || !GetCellRangeRect(ownerCell->GetMergeRange(), &block))
        return;
    // Draw gets the block one pixel short on the right and bottom.
    --block.right;
    --block.bottom;
    ownerCell->SetCoords(owner.row, owner.col);
    ownerCell->Draw(dc, owner.row, owner.col, block, true);
}

// Painting order: background, then grid lines, then non-fixed cells. The header grounds follow,
// and after them the fixed columns and the fixed rows. The fixed corner goes last, so it lies on
// top of everything.
void GridData::OnDraw(Painter& dc, const Rect& clip)
{
    if (!allowDraw_ || clip.IsEmpty())
        return;
    EraseBkgnd(dc, clip);
    const long long fixedH = GetFixedRowHeight();
    const long long fixedW = GetFixedColumnWidth();
    Rect visibleRect;
    const CELLRANGE visible = GetVisibleNonFixedCellRange(&visibleRect);
    const int minRow = visible.minRow, minCol = visible.minCol;
    const int maxRow = visible.maxRow, maxCol = visible.maxCol;

    // Grid lines on the last pixel of each visible non-fixed column and row.
    if (gridLines_ == GVL_BOTH || gridLines_ == GVL_VERT) {
        // Columns of width 0 are skipped and so add no line. With fixedW 40 and widths 60, 0 and
        // 50, lines fall at x 99 and 149.
        long long x = fixedW;
        for (int c = minCol; c <= maxCol; ++c) {
            const int w = GetColumnWidth(c);
            if (w <= 0)
                continue;
            x += w;
            dc.FillRect({Sat(x - 1), Sat(fixedH), Sat(x), visibleRect.bottom}, GridLineColor);
        }
    }
    if (gridLines_ == GVL_BOTH || gridLines_ == GVL_HORZ) {
        long long y = fixedH;
        for (int r = minRow; r <= maxRow; ++r) {
            const int h = GetRowHeight(r);
            if (h <= 0)
                continue;
            y += h;
            dc.FillRect({Sat(fixedW), Sat(y - 1), visibleRect.right, Sat(y)}, GridLineColor);
        }
    }

    // One list for all four passes, so a block is drawn by at most one pass.
    std::vector<CCellID> ownersDrawn;
    // Cells of rows r0..r1 and columns c0..c1 from (x0, y0); shrink 2 leaves a cell's own
    // grid-line pixels alone, shrink 1 fills them (fixed cells draw their own frame).
    auto pass = [&](int r0, int r1, long long y0, int c0, int c1, long long x0, int shrink) {
        long long top = y0;
        for (int r = r0; r <= r1; ++r) {
            const int h = GetRowHeight(r);
            if (h <= 0)
                continue;
            const long long rowTop = top;
            top += h;
            // Later rows only lie lower, so the loop ends. A row above the clip still moves top
            // on.
            if (rowTop > clip.bottom)
                break;
            if (rowTop + h - shrink < clip.top)
                continue;
            long long left = x0;
            for (int c = c0; c <= c1; ++c) {
                const int w = GetColumnWidth(c);
                if (w <= 0)
                    continue;
                const long long colLeft = left;
                left += w;
                if (colLeft > clip.right)
                    break;
                if (colLeft + w - shrink < clip.left)
                    continue;
                // A column at 40 of width 60 gets right edge 98 with shrink 2 and 99 with shrink
                // 1.
                DrawVisitedCell(dc, r, c, {Sat(colLeft), Sat(rowTop), Sat(colLeft + w - shrink), Sat(rowTop + h - shrink)},
                                ownersDrawn);
            }
        }
    };
    pass(minRow, maxRow, fixedH, minCol, maxCol, fixedW, 2);
    // A block scrolled partly out reaches into the headers; they get their ground back
    // before the fixed cells, which draw without erasing, go on top.
    const int w = Sat(fixedW), h = Sat(fixedH);
    auto fill = [&](const Rect& r, ColorRef color) {
        if (!r.IsEmpty())
            dc.FillRect(r, color);
    };
    // The fixed rows get their ground over the full visible width, then the fixed columns over the
    // full visible height, and last the corner in its own colour.
    fill({0, 0, visibleRect.right, h}, GetDefaultCell(true, false)->GetBackColor());
    fill({0, h, w, visibleRect.bottom}, GetDefaultCell(false, true)->GetBackColor());
    fill({0, 0, w, h}, GetDefaultCell(true, true)->GetBackColor());
    // The fixed columns start at x 0 but follow the scrolled rows. The fixed rows likewise start
    // at y 0 and follow the scrolled columns.
    pass(minRow, maxRow, fixedH, 0, fixedCols_ - 1, 0, 1);
    pass(0, fixedRows_ - 1, 0, minCol, maxCol, fixedW, 1);
    pass(0, fixedRows_ - 1, 0, 0, fixedCols_ - 1, 0, 1);
}

} // namespace korva
