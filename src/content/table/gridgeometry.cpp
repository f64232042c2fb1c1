// Geometry of the client area: cell origins and rectangles, hit-testing, the visible
// range, scroll bars and scrolling. Sums of sizes run in 64 bits.
#include <algorithm>

#include "content/table/griddata.h"

namespace korva {

// Negative sizes become 0. The resize also recomputes both scroll bars, which clears the cached
// top-left cell, so call it after every client resize.
void GridData::SetClientSize(int width, int height)
{
    clientValid_ = true;
    clientWidth_ = std::max(width, 0);
    clientHeight_ = std::max(height, 0);
    ResetScrollBars();
}

void GridData::SetScrollPos32(bool vertical, int pos)
{
    // The position is clamped to 0..max for that bar. For example, with vMaxPos_ 300, a request of
    // 500 gives 300 and a request of -5 gives 0.
    const int max = vertical ? vMaxPos_ : hMaxPos_;
    pos = std::clamp(pos, 0, max);
    (vertical ? vPos_ : hPos_) = pos;
    // The cached top-left cell depends on the position, so it is recomputed on next use.
    ForgetTopLeft();
    OnScrollBarsChanged();
}

void GridData::ResetScrollBars()
{
    // The cache is cleared before the early returns, so it is stale-free even when the bars are
    // left untouched.
    ForgetTopLeft();
    if (!allowDraw_ || !HasWindow())
        return;
    long long width = clientWidth_;
    long long height = clientHeight_;
    if (width <= 0 || height <= 0)
        return;
    // The client size excludes the bars already shown, so their extent is added back to judge the
    // full area afresh.
    if (vBarShown_)
        width += scrollBarExtent_;
    if (hBarShown_)
        height += scrollBarExtent_;
    const long long fixedW = GetFixedColumnWidth();
    const long long fixedH = GetFixedRowHeight();
    long long visibleW = width - fixedW;
    long long visibleH = height - fixedH;
    // When the fixed rows or columns fill the whole area, nothing can scroll, so both bars are
    // removed and the positions are reset to 0.
    if (visibleW <= 0 || visibleH <= 0) {
        hBarShown_ = vBarShown_ = false;
        hMaxPos_ = vMaxPos_ = hPage_ = vPage_ = 0;
        hPos_ = vPos_ = 0;
        OnScrollBarsChanged();
        return;
    }
    const long long virtualW = GetVirtualWidth() - fixedW;
    const long long virtualH = GetVirtualHeight() - fixedH;
    // The order matters here. A vertical bar narrows the width, which may then need a horizontal
    // bar that shortens the height. For example, visibleW 450 against virtualW 440 is fine, but a
    // 16-wide vertical bar makes it 434, so a horizontal bar appears too.
    if (visibleH < virtualH)
        visibleW -= scrollBarExtent_;
    if (visibleW < virtualW)
        visibleH -= scrollBarExtent_;
    vBarShown_ = visibleH < virtualH;
    hBarShown_ = visibleW < virtualW;
    // A bar's positions run from 0 to its range less its page.
    auto clampInt = [](long long v) { return int(std::clamp<long long>(v, 0, 0x7FFFFFFF)); };
    hPage_ = hBarShown_ ? clampInt(visibleW) : 0;
    vPage_ = vBarShown_ ? clampInt(visibleH) : 0;
    // The maximum position is the content beyond one page. For example, virtualW 440 less visibleW
    // 434 gives hMaxPos_ 6.
    hMaxPos_ = hBarShown_ ? clampInt(virtualW - std::max<long long>(visibleW, 0)) : 0;
    vMaxPos_ = vBarShown_ ? clampInt(virtualH - std::max<long long>(visibleH, 0)) : 0;
    // Existing positions are pulled back inside the new range, so content that shrank never leaves
    // the view scrolled past its end.
    hPos_ = std::clamp(hPos_, 0, hMaxPos_);
    vPos_ = std::clamp(vPos_, 0, vMaxPos_);
    OnScrollBarsChanged();
}

// A result with -1 in either field marks the cache as stale. The walk sums sizes from the first
// non-fixed index until the sum reaches the scroll position, and it stops at the last row or
// column.
CCellID GridData::GetTopLeftNonFixedCell(bool forceRecalculation)
{
    if (topLeft_.row != -1 && topLeft_.col != -1 && !forceRecalculation)
        return topLeft_;
    int col = fixedCols_;
    long long right = 0;
    // This picks the first column whose left edge is at or past hPos_, so a column that is partly
    // scrolled off is skipped. For example, with widths of 100 and hPos_ 150, the result is
    // fixedCols_+2, whose left edge is at 200.
    while (right < hPos_ && col < cols_ - 1)
        right += GetColumnWidth(col++);
    int row = fixedRows_;
    long long bottom = 0;
    while (bottom < vPos_ && row < rows_ - 1)
        bottom += GetRowHeight(row++);
    topLeft_ = {row, col};
    return topLeft_;
}

CELLRANGE GridData::GetVisibleNonFixedCellRange(Rect* rect)
{
    const CCellID topLeft = GetTopLeftNonFixedCell();
    long long bottom = GetFixedRowHeight();
    int row = topLeft.row;
    // The row that crosses the bottom edge still counts as visible. If the rows run out first, row
    // ends at rows_ and is then capped to the last row.
    for (; row < rows_; ++row) {
        bottom += GetRowHeight(row);
        if (bottom >= clientHeight_) {
            bottom = clientHeight_;
            break;
        }
    }
    const int maxRow = std::min(row, rows_ - 1);
    long long right = GetFixedColumnWidth();
    int col = topLeft.col;
    for (; col < cols_; ++col) {
        right += GetColumnWidth(col);
        if (right >= clientWidth_) {
            right = clientWidth_;
            break;
        }
    }
    const int maxCol = std::min(col, cols_ - 1);
    // Right and bottom are the client size when the content overflows it, or the end of the
    // content when it falls short.
    if (rect)
        *rect = {0, 0, int(std::min<long long>(right, clientWidth_)), int(std::min<long long>(bottom, clientHeight_))};
    return {topLeft.row, topLeft.col, maxRow, maxCol};
}

bool GridData::GetCellOrigin(int row, int col, QPoint* point)
{
    if (!IsValid(row, col))
        return false;
    const CCellID topLeft = GetTopLeftNonFixedCell();
    long long x = 0;
    // Fixed cells are measured from 0. Scrolled cells are measured from the fixed edge relative to
    // the top-left cell, and they get negative offsets when they lie before it. For example, with
    // fixedW 50, topLeft.col 5, col 3 and widths of 80, x is 50-160 = -110.
    if (col < fixedCols_) {
        for (int c = 0; c < col; ++c)
            x += GetColumnWidth(c);
    } else {
        x = GetFixedColumnWidth();
        if (col >= topLeft.col) {
            for (int c = topLeft.col; c < col; ++c)
                x += GetColumnWidth(c);
        } else {
            for (int c = col; c < topLeft.col; ++c)
                x -= GetColumnWidth(c);
        }
    }
    long long y = 0;
    if (row < fixedRows_) {
        for (int r = 0; r < row; ++r)
            y += GetRowHeight(r);
    } else {
        y = GetFixedRowHeight();
        if (row >= topLeft.row) {
            for (int r = topLeft.row; r < row; ++r)
                y += GetRowHeight(r);
        } else {
            for (int r = row; r < topLeft.row; ++r)
                y -= GetRowHeight(r);
        }
    }
    if (point)
        *point = QPoint(Rect::Saturate(x), Rect::Saturate(y));
    return true;
}

bool GridData::GetCellRect(int row, int col, Rect* rect)
{
    if (!IsValid(row, col))
        return false;
    const CGridCellBase* cell = GetCell(row, col);
    // A merge owner reports the rectangle of its whole block.
    if (cell && cell->IsMergeOwner())
        return GetCellRangeRect(cell->GetMergeRange(), rect);
    QPoint origin;
    if (!GetCellOrigin(row, col, &origin))
        return false;
    // The right and bottom edges are inclusive. For example, origin x 50 with width 80 gives right
    // 129.
    if (rect) {
        *rect = {origin.x(), origin.y(), Rect::Saturate(static_cast<long long>(origin.x()) + GetColumnWidth(col) - 1),
                 Rect::Saturate(static_cast<long long>(origin.y()) + GetRowHeight(row) - 1)};
    }
    return true;
}

bool GridData::GetCellRangeRect(const CELLRANGE& range, Rect* rect)
{
    QPoint minOrigin, maxOrigin;
    // The result spans from the min corner's origin to the inclusive far edge of the max corner,
    // and it fails if either corner is not a valid cell.
    if (!GetCellOrigin(range.minRow, range.minCol, &minOrigin) || !GetCellOrigin(range.maxRow, range.maxCol, &maxOrigin))
        return false;
    if (rect) {
        *rect = {minOrigin.x(), minOrigin.y(),
                 Rect::Saturate(static_cast<long long>(maxOrigin.x()) + GetColumnWidth(range.maxCol) - 1),
                 Rect::Saturate(static_cast<long long>(maxOrigin.y()) + GetRowHeight(range.maxRow) - 1)};
    }
    return true;
}

CCellID GridData::GetCellFromPt(QPoint point)
{
    CCellID cell;
    const CCellID topLeft = GetTopLeftNonFixedCell();
    const long long fixedW = GetFixedColumnWidth();
    const long long fixedH = GetFixedRowHeight();
    // A negative coordinate gives -1. Inside the fixed band the result is the first fixed column
    // whose right edge passes x. Beyond that, the search runs from the top-left column, and a
    // point past the last column gives -1.
    if (point.x() < 0) {
        cell.col = -1;
    } else if (point.x() < fixedW) {
        long long x = 0;
        int col = 0;
        for (; col < fixedCols_; ++col) {
            x += GetColumnWidth(col);
            if (x > point.x())
                break;
        }
        cell.col = col;
    } else {
        long long x = fixedW;
        int col = topLeft.col;
        for (; col < cols_; ++col) {
            x += GetColumnWidth(col);
            if (x > point.x())
                break;
        }
        cell.col = col >= cols_ ? -1 : col;
    }
    if (point.y() < 0) {
        cell.row = -1;
    } else if (point.y() < fixedH) {
        long long y = 0;
        int row = 0;
        for (; row < fixedRows_; ++row) {
            y += GetRowHeight(row);
            if (y > point.y())
                break;
        }
        cell.row = row;
    } else {
        long long y = fixedH;
        int row = topLeft.row;
        for (; row < rows_; ++row) {
            y += GetRowHeight(row);
            if (y > point.y())
                break;
        }
        cell.row = row >= rows_ ? -1 : row;
    }
    // A point on a cell hidden inside a merged block resolves to the block's owner.
    if (const CGridCellBase* c = GetCell(cell.row, cell.col); c && c->IsMergedIntoOther())
        return c->GetMergeOwner();
    return cell;
}

bool GridData::IsCellVisible(int row, int col)
{
    if (!HasWindow() || !IsValid(row, col))
        return false;
    const CCellID topLeft = GetTopLeftNonFixedCell();
    // Non-fixed cells before the top-left cell are scrolled off.
    if ((row >= fixedRows_ && row < topLeft.row) || (col >= fixedCols_ && col < topLeft.col))
        return false;
    // The left and top edges, summed only as far as the client reaches.
    long long x = col < fixedCols_ ? 0 : GetFixedColumnWidth();
    // The sums stop once they pass the client edge, so far cells are not summed to the end. A cell
    // counts as visible when its top-left corner lies inside the client.
    for (int c = col < fixedCols_ ? 0 : topLeft.col; c < col && x < clientWidth_; ++c)
        x += GetColumnWidth(c);
    long long y = row < fixedRows_ ? 0 : GetFixedRowHeight();
    for (int r = row < fixedRows_ ? 0 : topLeft.row; r < row && y < clientHeight_; ++r)
        y += GetRowHeight(r);
    return x < clientWidth_ && y < clientHeight_;
}

bool GridData::InvalidateCellRect(int row, int col)
{
    if (!HasWindow() || !allowDraw_ || !IsValid(row, col) || !IsCellVisible(row, col))
        return false;
    Rect rect;
    if (!GetCellRect(row, col, &rect))
        return false;
    // The cell and its own grid lines.
    rect.right = Rect::Saturate(static_cast<long long>(rect.right) + 1);
    rect.bottom = Rect::Saturate(static_cast<long long>(rect.bottom) + 1);
    InvalidateRect(rect);
    return true;
}

void GridData::EnsureVisible(int row, int col)
{
    if (!allowDraw_ || !IsValid(row, col))
        return;
    const CELLRANGE visible = GetVisibleNonFixedCellRange();
    // This issues one line scroll per column between the visible end and the target. Zero-width
    // columns are skipped because a line scroll steps over them too.
    for (int c = visible.maxCol + 1; c <= col; ++c) {
        if (GetColumnWidth(c) > 0)
            OnHScroll(SB_LINERIGHT);
    }
    // Scrolling left stops at the first non-fixed column.
    for (int c = visible.minCol - 1; c >= col && c >= fixedCols_; --c) {
        if (GetColumnWidth(c) > 0)
            OnHScroll(SB_LINELEFT);
    }
    for (int r = visible.maxRow + 1; r <= row; ++r) {
        if (GetRowHeight(r) > 0)
            OnVScroll(SB_LINEDOWN);
    }
    for (int r = visible.minRow - 1; r >= row && r >= fixedRows_; --r) {
        if (GetRowHeight(r) > 0)
            OnVScroll(SB_LINEUP);
    }
    // A cell wider or taller than what is left: on until it shows, or nothing moves.
    const long long fixedW = GetFixedColumnWidth();
    const long long fixedH = GetFixedRowHeight();
    Rect rect;
    // Checking that the position moved stops the loop at the end of the range. The check on the
    // left edge stops it once the cell starts at the fixed edge, where scrolling further would
    // hide its start.
    while (GetCellRect(row, col, &rect) && rect.right > clientWidth_ && rect.left > fixedW) {
        const int before = hPos_;
        OnHScroll(SB_LINERIGHT);
        if (hPos_ == before)
            break;
    }
    while (GetCellRect(row, col, &rect) && rect.bottom > clientHeight_ && rect.top > fixedH) {
        const int before = vPos_;
        OnVScroll(SB_LINEDOWN);
        if (vPos_ == before)
            break;
    }
}

void GridData::OnHScroll(int code, int trackPos)
{
    ScrollBy(false, code, trackPos);
}

void GridData::OnVScroll(int code, int trackPos)
{
    ScrollBy(true, code, trackPos);
}

void GridData::ScrollBy(bool vertical, int code, int trackPos)
{
    // The editor and the tip are closed first, so neither is left at a stale position after the
    // scroll.
    EndEditing();
    HideTitleTip();
    // Codes outside 0..SB_BOTTOM are ignored.
    if (code < 0 || code > SB_BOTTOM)
        return;
    const int pos = GetScrollPos32(vertical);
    const int max = ScrollMax(vertical);
    const CCellID topLeft = GetTopLeftNonFixedCell();
    const int fixedCount = vertical ? fixedRows_ : fixedCols_;
    const int count = vertical ? rows_ : cols_;
    const int leading = vertical ? topLeft.row : topLeft.col;
    auto size = [&](int i) { return vertical ? GetRowHeight(i) : GetColumnWidth(i); };
    const long long fixedSize = vertical ? GetFixedRowHeight() : GetFixedColumnWidth();
    const long long client = vertical ? clientHeight_ : clientWidth_;
    // What scrolls: everything right of the fixed columns, or below the fixed rows.
    const Rect scrolled = vertical ? Rect{0, int(std::min<long long>(fixedSize, client)), clientWidth_, clientHeight_}
                                   : Rect{int(std::min<long long>(fixedSize, client)), 0, clientWidth_, clientHeight_};
    // The position is clamped in 64 bits before the int cast, so page arithmetic cannot wrap.
    auto setPos = [&](long long p) { SetScrollPos32(vertical, int(std::clamp<long long>(p, 0, max))); };

    switch (code) {
    case SB_LINEUP:
        // This steps back by the nearest non-empty item before the top-left item, and only when
        // that item is past the first scrollable one. For example, pos 200 with a preceding height
        // of 20 gives 180.
        if (pos > 0 && leading > fixedCount) {
            int i = leading - 1;
            while (i > fixedCount && size(i) <= 0)
                --i;
            setPos(std::max<long long>(0, static_cast<long long>(pos) - size(i)));
            InvalidateRect(scrolled);
        }
        break;
    case SB_LINEDOWN:
        if (pos < max) {
            // This advances by the size of the top-left item, skipping empty ones. For example,
            // pos 180 with a row height of 25 gives 205, clamped to max, and the view repaints
            // only if the position moved.
            int i = leading;
            while (i < count - 1 && size(i) <= 0)
                ++i;
            setPos(static_cast<long long>(pos) + std::max(size(i), 0));
            if (GetScrollPos32(vertical) != pos)
                InvalidateRect(scrolled);
        }
        break;
    case SB_PAGEUP:
        if (pos > 0) {
            // A page is the scrolled part of the client. For example, client 400 with fixed 30
            // moves by 370.
            setPos(pos - (client - fixedSize));
            InvalidateRect(scrolled);
        }
        break;
    case SB_PAGEDOWN:
        if (pos < max) {
            setPos(std::min<long long>(max, pos + (client - fixedSize)));
            InvalidateRect(scrolled);
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        setPos(trackPos);
        // setPos cleared the cache, so the top-left cell is recomputed. The view repaints only
        // when a different cell now leads.
        if (!(GetTopLeftNonFixedCell() == topLeft))
            InvalidateRect(scrolled);
        break;
    case SB_TOP:
        if (pos > 0) {
            setPos(0);
            Invalidate();
        }
        break;
    case SB_BOTTOM:
        if (pos < max) {
            setPos(max);
            Invalidate();
        }
        break;
    default: break;
    }
}

bool GridData::IsOverColumnDivider(QPoint point)
{
    // Dividers are only caught inside the fixed header rows.
    if (point.y() >= GetFixedRowHeight())
        return false;
    const CCellID cell = GetCellFromPt(point);
    QPoint start;
    if (!IsValid(cell) || !GetCellOrigin(cell.row, cell.col, &start))
        return false;
    // Near the cell's left edge, the point is on the divider with the previous column. Near the
    // right edge of the cell or its merged block, it is on its own divider. For example, start 100
    // with capture 3 catches x 102, and width 80 catches x 177..180.
    if (point.x() - start.x() < resizeCaptureRange_ && cell.col != 0)
        return true;
    const long long right = start.x() + GetMergedWidth(cell.row, cell.col);
    return right - point.x() <= resizeCaptureRange_;
}

bool GridData::IsOverRowDivider(QPoint point)
{
    // This mirrors the column test, and it catches dividers only inside the fixed columns.
    if (point.x() >= GetFixedColumnWidth())
        return false;
    const CCellID cell = GetCellFromPt(point);
    QPoint start;
    if (!IsValid(cell) || !GetCellOrigin(cell.row, cell.col, &start))
        return false;
    if (point.y() - start.y() < resizeCaptureRange_ && cell.row != 0)
        return true;
    const long long bottom = start.y() + GetMergedHeight(cell.row, cell.col);
    return bottom - point.y() <= resizeCaptureRange_;
}

} // namespace korva
