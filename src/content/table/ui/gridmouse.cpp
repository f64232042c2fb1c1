// Mouse handling of the grid: selecting, sizing rows and columns in the headers,
// starting edits, the title tip and automatic scrolling while selecting.
#include <QCursor>
#include <QMouseEvent>
#include <QTimerEvent>

#include "content/table/ui/gridctrl.h"
#include "content/table/ui/titletip.h"

namespace korva {

namespace {

// Interval of the auto-scroll timer, about 40 ticks a second.
constexpr int kAutoScrollMs = 25;

} // namespace

QPoint CGridCtrl::RelativeTo(CCellID cell, QPoint point)
{
    // If the origin cannot be found, the point is returned unchanged.
    QPoint origin;
    if (!GetCellOrigin(cell.row, cell.col, &origin))
        return point;
    return point - origin;
}

bool CGridCtrl::InTextRect(CCellID cell, QPoint point)
{
    Rect rect;
    CGridCellBase* c = GetCell(cell.row, cell.col);
    if (!c || !GetCellRect(cell.row, cell.col, &rect) || !c->GetTextRect(rect))
        return false;
    // All four edges are inclusive. The method gives false when there is no cell, no cell
    // rectangle or no text rectangle.
    return point.x() >= rect.left && point.x() <= rect.right && point.y() >= rect.top && point.y() <= rect.bottom;
}

void CGridCtrl::SetBand(int pos)
{
    band_ = pos;
    // The whole viewport repaints because paintEvent draws the band over buffer_. A value of -1
    // removes it.
    viewport()->update();
}

void CGridCtrl::UpdateCursor()
{
    // The cursor shape follows the mouse mode, and it is set only when it changes.
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (GetMouseMode()) {
    case MOUSE_OVER_ROW_DIVIDE:
    case MOUSE_SIZING_ROW: shape = Qt::SizeVerCursor; break;
    case MOUSE_OVER_COL_DIVIDE:
    case MOUSE_SIZING_COL: shape = Qt::SizeHorCursor; break;
    default: break;
    }
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint(), event->modifiers());
    else if (event->button() == Qt::RightButton)
        rightButtonDown_ = true;
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(event->position().toPoint());
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
}

void CGridCtrl::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    HideTitleTip();
}

void CGridCtrl::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units. A negative line count scrolls a page per notch. Otherwise
    // lines*delta/120 line steps are taken: 3 lines and a delta of 240 give 6 SB_LINEUP steps. A
    // delta of 30 gives 90/120 = 0, so nothing moves.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    const int lines = GetMouseWheelLines();
    if (lines < 0) {
        for (int i = 0; i < std::abs(delta / 120); ++i)
            OnVScroll(delta > 0 ? SB_PAGEUP : SB_PAGEDOWN);
    } else {
        const int steps = lines * delta / 120;
        for (int i = 0; i < std::abs(steps); ++i)
            OnVScroll(steps > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    event->accept();
}

void CGridCtrl::OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers)
{
    setFocus(Qt::MouseFocusReason);
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    leftClickDownPoint_ = point;
    leftButtonDown_ = true;
    leftClickDownCell_ = GetCellFromPt(point);
    // A press that misses every cell only records the button and point, and the mouse mode stays
    // as it was.
    if (!IsValid(leftClickDownCell_))
        return;
    // The anchor is the clicked cell unless Shift is held. With Shift, an existing anchor is kept,
    // or the focus cell is used if there is none.
    if (!shift)
        SetSelectionStartCell(leftClickDownCell_);
    else if (!IsValid(GetSelectionStartCell()))
        SetSelectionStartCell(GetFocusCell());
    EndEditing();
    if (CGridCellBase* cell = GetCell(leftClickDownCell_.row, leftClickDownCell_.col))
        cell->OnClickDown(RelativeTo(leftClickDownCell_, point));

    // A press on the focus cell's text, without Ctrl and in an editable cell, only prepares an
    // edit. OnLButtonUp opens it, unless a move first turns the mode to MOUSE_PREPARE_DRAG.
    if (leftClickDownCell_ == GetFocusCell() && !ctrl && InTextRect(leftClickDownCell_, point)
        && IsCellEditable(leftClickDownCell_.row, leftClickDownCell_.col)) {
        SetMouseMode(MOUSE_PREPARE_EDIT);
        return;
    }
    if (IsCellSelected(leftClickDownCell_.row, leftClickDownCell_.col) && ctrl) {
        SetFocusCell(leftClickDownCell_);
        if (GetListMode())
            SelectRows(leftClickDownCell_, true, false);
        else
            SelectCells(leftClickDownCell_, true, false);
        return;
    }
    // Drag and drop stays off, so a selected cell is clicked like any other.
    if (GetMouseMode() != MOUSE_OVER_COL_DIVIDE && GetMouseMode() != MOUSE_OVER_ROW_DIVIDE) {
        if (leftClickDownCell_.row >= GetFixedRowCount() && leftClickDownCell_.col >= GetFixedColumnCount())
            SetFocusCell(leftClickDownCell_);
        else
            SetFocusCell(-1, -1);
    }
    // OnMouseMove normally sets the divider modes. This check covers a press that no move
    // preceded.
    if (GetMouseMode() == MOUSE_NOTHING) {
        if (GetColumnResize() && IsOverColumnDivider(point))
            SetMouseMode(MOUSE_OVER_COL_DIVIDE);
        else if (GetRowResize() && IsOverRowDivider(point))
            SetMouseMode(MOUSE_OVER_ROW_DIVIDE);
        UpdateCursor();
    }

    // The next steps decide which column's right edge is grabbed. A press within range of the
    // cell's left edge belongs to the previous column. A last column narrower than range, pressed
    // near the visible right edge, is taken itself. For example, with range 3 and the cell origin
    // at x=100, a press at 101 sizes the column before it.
    const int range = GetResizeCaptureRange();
    if (GetMouseMode() == MOUSE_OVER_COL_DIVIDE) {
        SetMouseMode(MOUSE_SIZING_COL);
        Rect visible;
        GetVisibleNonFixedCellRange(&visible);
        const int last = GetColumnCount() - 1;
        const bool tinyLast = GetColumnWidth(last) < range && point.x() >= visible.right - range;
        if (tinyLast)
            leftClickDownCell_.col = last;
        QPoint start;
        GetCellOrigin(leftClickDownCell_.row, leftClickDownCell_.col, &start);
        if (point.x() - start.x() < range && leftClickDownCell_.col > 0 && !tinyLast)
            --leftClickDownCell_.col;
        if (!GetHiddenColUnhide()) {
            while (leftClickDownCell_.col > 0 && GetColumnWidth(leftClickDownCell_.col) == 0)
                --leftClickDownCell_.col;
        }
        GetCellOrigin(leftClickDownCell_.row, leftClickDownCell_.col, &start);
        // The band may not go left of the column's start plus one pixel.
        bandMin_ = start.x() + 1;
        SetBand(std::max(point.x(), bandMin_));
    } else if (GetMouseMode() == MOUSE_OVER_ROW_DIVIDE) {
        SetMouseMode(MOUSE_SIZING_ROW);
        Rect visible;
        GetVisibleNonFixedCellRange(&visible);
        const int last = GetRowCount() - 1;
        const bool tinyLast = GetRowHeight(last) < range && point.y() >= visible.bottom - range;
        if (tinyLast)
            leftClickDownCell_.row = last;
        QPoint start;
        GetCellOrigin(leftClickDownCell_.row, leftClickDownCell_.col, &start);
        if (point.y() - start.y() < range && leftClickDownCell_.row > 0 && !tinyLast)
            --leftClickDownCell_.row;
        if (!GetHiddenRowUnhide()) {
            while (leftClickDownCell_.row > 0 && GetRowHeight(leftClickDownCell_.row) == 0)
                --leftClickDownCell_.row;
        }
        GetCellOrigin(leftClickDownCell_.row, leftClickDownCell_.col, &start);
        bandMin_ = start.y() + 1;
        SetBand(std::max(point.y(), bandMin_));
    } else {
        // When Ctrl is held, the current selection is kept as the previous one, so the new
        // selection adds to it. Clicks on fixed rows, fixed columns and ordinary cells all start
        // the auto-scroll timer.
        NotifyParent(leftClickDownCell_.row, leftClickDownCell_.col, LVN_ITEMCHANGING);
        ClearPrevSelection();
        if (ctrl)
            KeepSelectionAsPrev();
        if (leftClickDownCell_.row < GetFixedRowCount()) {
            OnFixedRowClick(leftClickDownCell_);
        } else if (leftClickDownCell_.col < GetFixedColumnCount()) {
            OnFixedColumnClick(leftClickDownCell_);
        } else {
            SetMouseMode(GetListMode() ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS);
            OnSelecting(leftClickDownCell_);
        }
        autoScroll_.start(kAutoScrollMs, this);
    }
    lastMousePoint_ = point;
}

void CGridCtrl::OnFixedRowClick(CCellID cell)
{
    // Fixed-row clicks select whole columns, or everything from the fixed corner. With that option
    // off, the mode stays MOUSE_NOTHING.
    if (!GetFixedRowSelection())
        return;
    SetMouseMode(cell.col < GetFixedColumnCount() ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL);
    OnSelecting(cell);
}

void CGridCtrl::OnFixedColumnClick(CCellID cell)
{
    if (!GetFixedColumnSelection())
        return;
    SetMouseMode(cell.row < GetFixedRowCount() ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW);
    OnSelecting(cell);
}

void CGridCtrl::OnMouseMove(QPoint point)
{
    const bool inside = viewport()->rect().contains(point);
    // While the button is held during an operation, the move drives that operation; otherwise it
    // is a hover.
    if (leftButtonDown_ && GetMouseMode() != MOUSE_NOTHING) {
        if (!IsValid(leftClickDownCell_)) {
            lastMousePoint_ = point;
            return;
        }
        switch (GetMouseMode()) {
        case MOUSE_SELECT_ALL: break;
        case MOUSE_SELECT_COL:
        case MOUSE_SELECT_ROW:
        case MOUSE_SELECT_CELLS: {
            // Points outside the viewport are left to OnAutoScroll. In cell mode the focus does
            // not follow into fixed cells.
            if (!inside)
                break;
            const CCellID cell = GetCellFromPt(point);
            if (!IsValid(cell) || cell == GetFocusCell())
                break;
            OnSelecting(cell);
            if (GetMouseMode() != MOUSE_SELECT_CELLS
                || (cell.row >= GetFixedRowCount() && cell.col >= GetFixedColumnCount()))
                SetFocusCell(cell);
            break;
        }
        case MOUSE_SIZING_ROW:
            // std::max keeps the upper bound of the clamp at or above bandMin_ when bandMin_ lies
            // past the viewport's edge.
            SetBand(std::clamp(point.y(), bandMin_, std::max(bandMin_, viewport()->height() - 1)));
            break;
        case MOUSE_SIZING_COL:
            SetBand(std::clamp(point.x(), bandMin_, std::max(bandMin_, viewport()->width() - 1)));
            break;
        case MOUSE_PREPARE_EDIT:
        case MOUSE_PREPARE_DRAG:
            // The move cancels the edit; with drag and drop off no drag starts.
            SetMouseMode(MOUSE_PREPARE_DRAG);
            break;
        default: break;
        }
        lastMousePoint_ = point;
        return;
    }
    if (!inside)
        return;
    // The hover mode is recomputed on every move, and the cursor changes only when the mode does.
    const int before = GetMouseMode();
    if (GetColumnResize() && IsOverColumnDivider(point))
        SetMouseMode(MOUSE_OVER_COL_DIVIDE);
    else if (GetRowResize() && IsOverRowDivider(point))
        SetMouseMode(MOUSE_OVER_ROW_DIVIDE);
    else
        SetMouseMode(MOUSE_NOTHING);
    if (GetMouseMode() != before)
        UpdateCursor();
    if (GetMouseMode() == MOUSE_NOTHING) {
        const CCellID cell = GetCellFromPt(point);
        // A shown tip is hidden once the pointer leaves its hover rectangle.
        if (titleTip_ && titleTip_->IsShown()) {
            const Rect& hover = titleTip_->HoverRect();
            if (point.x() < hover.left || point.x() > hover.right || point.y() < hover.top || point.y() > hover.bottom)
                titleTip_->Hide();
        }
        if (CGridCellBase* c = GetCell(cell.row, cell.col)) {
            c->OnMouseOver();
            if (GetTitleTips() && !rightButtonDown_)
                ShowTitleTip(cell);
        }
    } else {
        HideTitleTip();
    }
    lastMousePoint_ = point;
}

void CGridCtrl::ShowTitleTip(CCellID cell)
{
    CGridCellBase* c = GetCell(cell.row, cell.col);
    // No tip appears for a cell that is being edited or has empty tip text. The cell's font is
    // used, or the grid font if the cell has none.
    if (!c || c->IsEditing() || c->GetTipText().isEmpty())
        return;
    Rect rect;
    if (!GetCellRect(cell.row, cell.col, &rect))
        return;
    Rect textRect = rect;
    if (!c->GetTipTextRect(textRect))
        return;
    const LOGFONT* font = c->GetFont();
    titleTip_->Show(textRect, c->GetTipText(), 0, rect, font ? *font : GetFont(), GetTitleTipTextClr(),
                    GetTitleTipBackClr());
}

void CGridCtrl::OnLButtonUp(QPoint point)
{
    leftButtonDown_ = false;
    // The timer stops here, and timerEvent also stops it if the release is missed.
    autoScroll_.stop();
    const CCellID focus = GetFocusCell();
    const QPoint relative = RelativeTo(focus, point);
    switch (GetMouseMode()) {
    // The press on the focus cell's text saw no move, so the edit opens at the click point.
    case MOUSE_PREPARE_EDIT:
        SetMouseMode(MOUSE_NOTHING);
        OnEditCell(focus.row, focus.col, relative, EditStart::Mouse());
        break;
    case MOUSE_PREPARE_DRAG:
        if (CGridCellBase* cell = GetCell(focus.row, focus.col))
            cell->OnClick(relative);
        NotifyParent(leftClickDownCell_.row, leftClickDownCell_.col, NM_CLICK);
        // ResetSelectedRange runs between the changing and changed notifications.
        NotifyParent(leftClickDownCell_.row, leftClickDownCell_.col, LVN_ITEMCHANGING);
        ResetSelectedRange();
        NotifyParent(GetFocusCell().row, GetFocusCell().col, LVN_ITEMCHANGED);
        break;
    case MOUSE_SIZING_COL: {
        SetBand(-1);
        // A release at the press point or at (0,0) leaves the size unchanged.
        if (point != leftClickDownPoint_ && point != QPoint(0, 0)) {
            const int x = std::clamp(point.x(), bandMin_, std::max(bandMin_, viewport()->width() - 1));
            const CCellID owner = GetMergeOwnerOf(leftClickDownCell_.row, leftClickDownCell_.col);
            QPoint start;
            if (GetCellOrigin(owner.row, owner.col, &start)) {
                // The width is measured from the merge owner's origin, and only the owner's column
                // takes the difference. For example, columns of 50 and 40 merged into 90, dragged
                // to 120, give 120+50-90 = 80, and 80+40 = 120. The sum is done in long long and
                // clamped to -1 through kMaxGridSize. The width is at least 1 unless hiding is
                // allowed.
                const long long width = std::max(x - start.x(), GetAllowColHide() ? 0 : 1);
                SetColumnWidth(owner.col, int(std::clamp<long long>(
                                              width + GetColumnWidth(owner.col) - GetMergedWidth(owner.row, owner.col),
                                              -1, kMaxGridSize)));
                ResetScrollBars();
                Refresh();
            }
        }
        break;
    }
    case MOUSE_SIZING_ROW: {
        SetBand(-1);
        if (point != leftClickDownPoint_ && point != QPoint(0, 0)) {
            const int y = std::clamp(point.y(), bandMin_, std::max(bandMin_, viewport()->height() - 1));
            const CCellID owner = GetMergeOwnerOf(leftClickDownCell_.row, leftClickDownCell_.col);
            QPoint start;
            if (GetCellOrigin(owner.row, owner.col, &start)) {
                const long long height = std::max(y - start.y(), GetAllowRowHide() ? 0 : 1);
                SetRowHeight(owner.row, int(std::clamp<long long>(
                                            height + GetRowHeight(owner.row) - GetMergedHeight(owner.row, owner.col),
                                            -1, kMaxGridSize)));
                ResetScrollBars();
                Refresh();
            }
        }
        break;
    }
    default:
        // An ordinary click sends the changed notification, calls the cell's OnClick, then sends
        // NM_CLICK.
        NotifyParent(focus.row, focus.col, LVN_ITEMCHANGED);
        if (CGridCellBase* cell = GetCell(focus.row, focus.col))
            cell->OnClick(relative);
        NotifyParent(leftClickDownCell_.row, leftClickDownCell_.col, NM_CLICK);
        break;
    }
    // The mode resets after every case, and clicked() is posted whenever the press landed on a
    // cell.
    SetMouseMode(MOUSE_NOTHING);
    UpdateCursor();
    if (IsValid(leftClickDownCell_))
        PostClicked();
}

void CGridCtrl::OnLButtonDblClk(QPoint point)
{
    const int range = GetResizeCaptureRange();
    if (GetMouseMode() == MOUSE_OVER_COL_DIVIDE) {
        const CCellID cell = GetCellFromPt(point);
        QPoint start;
        if (GetCellOrigin(cell.row, cell.col, &start)) {
            // Double-clicking a divider auto-sizes the column to its left, skipping columns of
            // width 0. Rows work the same way.
            int col = point.x() - start.x() < range ? cell.col - 1 : cell.col;
            while (col > 0 && GetColumnWidth(col) == 0)
                --col;
            AutoSizeColumn(col, GetAutoSizeStyle());
            Refresh();
        }
    } else if (GetMouseMode() == MOUSE_OVER_ROW_DIVIDE) {
        const CCellID cell = GetCellFromPt(point);
        QPoint start;
        if (GetCellOrigin(cell.row, cell.col, &start)) {
            int row = point.y() - start.y() < range ? cell.row - 1 : cell.row;
            while (row > 0 && GetRowHeight(row) == 0)
                --row;
            AutoSizeRow(row);
            Refresh();
        }
    } else if (GetMouseMode() == MOUSE_NOTHING) {
        const CCellID cell = GetCellFromPt(point);
        // In list mode the cell under the pointer is tested; otherwise the press cell must be
        // valid. An edit opens only on the text of a non-fixed cell, while OnDblClick and
        // NM_DBLCLK go to any cell.
        const CCellID tested = GetListMode() ? cell : leftClickDownCell_;
        if (IsValid(cell) && cell.row >= GetFixedRowCount() && cell.col >= GetFixedColumnCount() && IsValid(tested)
            && InTextRect(cell, point))
            OnEditCell(cell.row, cell.col, RelativeTo(cell, point), EditStart::Mouse());
        if (CGridCellBase* c = GetCell(cell.row, cell.col)) {
            c->OnDblClick(RelativeTo(cell, point));
            NotifyParent(cell.row, cell.col, NM_DBLCLK);
        }
    }
}

void CGridCtrl::OnRButtonUp(QPoint point)
{
    rightButtonDown_ = false;
    const CCellID cell = GetCellFromPt(point);
    EndEditing();
    // A right release off every cell sends NM_RCLICK for (-1,-1).
    if (!IsValid(cell)) {
        NotifyParent(-1, -1, NM_RCLICK);
        return;
    }
    SetFocusCell(-1, -1);
    // The focus is pulled into the non-fixed area. With one fixed row, a right click on (0,3)
    // focuses (1,3).
    SetFocusCell(std::max(cell.row, GetFixedRowCount()), std::max(cell.col, GetFixedColumnCount()));
    if (CGridCellBase* c = GetCell(cell.row, cell.col))
        c->OnRClick(RelativeTo(cell, point));
    NotifyParent(cell.row, cell.col, NM_RCLICK);
}

void CGridCtrl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // The timer stops itself once the button is no longer down.
    if (!leftButtonDown_) {
        autoScroll_.stop();
        return;
    }
    OnAutoScroll();
}

// A pointer below the viewport, or above the fixed rows, moves the focus one row as the arrow keys
// do and then extends the selection to the cell at that edge. Columns work the same way. Because
// the mouse mode is a selection mode, OnKeyDown skips its own selection step and only moves the
// focus and scrolls.
void CGridCtrl::OnAutoScroll()
{
    const QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
    const int right = viewport()->width();
    const int bottom = viewport()->height();
    const int fixedW = int(std::min<long long>(GetFixedColumnWidth(), right));
    const int fixedH = int(std::min<long long>(GetFixedRowHeight(), bottom));
    // The probes are clamped so they stay inside the viewport along the other axis.
    const int x = std::clamp(pt.x(), 0, std::max(right - 1, 0));
    const int y = std::clamp(pt.y(), 0, std::max(bottom - 1, 0));
    if (pt.y() > bottom) {
        OnKeyDown(VK_DOWN, Qt::NoModifier);
        OnSelecting(GetCellFromPt({x, bottom}));
    } else if (pt.y() < fixedH) {
        OnKeyDown(VK_UP, Qt::NoModifier);
        OnSelecting(GetCellFromPt({x, fixedH + 1}));
    }
    if (pt.x() > right) {
        OnKeyDown(VK_RIGHT, Qt::NoModifier);
        OnSelecting(GetCellFromPt({right, y}));
    } else if (pt.x() < fixedW) {
        OnKeyDown(VK_LEFT, Qt::NoModifier);
        OnSelecting(GetCellFromPt({fixedW + 1, y}));
    }
}

} // namespace korva
