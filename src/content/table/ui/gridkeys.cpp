// Keyboard handling of the grid: moving the focus cell, extending the selection,
// the edit keys, and typing that starts an edit.
#include <QKeyEvent>

#include "content/table/ui/gridctrl.h"
#include "content/table/ui/inplaceedit.h"

namespace korva {

// Qt key codes are mapped to VK_ codes. Backtab maps to VK_TAB, and keyPressEvent adds Shift for
// it. Qt::Key_A to Key_Z equal 'A' to 'Z', which are the values OnKeyDown compares for its Ctrl
// shortcuts. Unmapped keys give 0, which OnKeyDown rejects.
int CGridCtrl::VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_F2: return VK_F2;
    default: break;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // the letters share their codes
    return 0;
}

bool CGridCtrl::focusNextPrevChild(bool next)
{
    // Tab moves between cells, not out of the grid.
    if (GetHandleTabKey())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CGridCtrl::keyPressEvent(QKeyEvent* event)
{
    // Escape belongs to the window the grid sits in (a dialog closes on it).
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Backtab arrives as its own key, and adding Shift sends it down OnKeyDown's leftward Tab
    // path.
    if (event->key() == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    // A key that OnKeyDown does not handle falls through and may start an edit as a typed
    // character.
    if (OnKeyDown(VirtualKeyOf(event->key()), modifiers)) {
        event->accept();
        return;
    }
    // What the key types, as the characters that start an edit.
    int ch = 0;
    // These keys are chosen by their code because their text is not printable.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ch = VK_RETURN;
    else if (event->key() == Qt::Key_Backspace)
        ch = VK_BACK;
    else if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        ch = VK_TAB;
    const QString text = event->text();
    // toUcs4 yields a surrogate pair as one character.
    if (ch == 0 && !text.isEmpty() && text[0].isPrint()) {
        const QList<uint> chars = text.toUcs4();
        OnChar(int(chars.front()), modifiers);
        // Further characters of one input (an input method's) go to the edit it opened.
        for (qsizetype i = 1; i < chars.size() && edit_; ++i)
            edit_->SendChar(int(chars[i]));
        event->accept();
        return;
    }
    if (ch != 0) {
        OnChar(ch, modifiers);
        event->accept();
        return;
    }
    event->ignore();
}

void CGridCtrl::OnChar(int ch, Qt::KeyboardModifiers modifiers)
{
    // No edit starts for Ctrl chords, while a mouse operation (selecting, sizing) is in progress,
    // for Escape, or for Tab when the grid uses Tab to move.
    if ((modifiers & Qt::ControlModifier) || GetMouseMode() != MOUSE_NOTHING || ch == VK_ESCAPE
        || (ch == VK_TAB && GetHandleTabKey()))
        return;
    const CCellID focus = GetFocusCell();
    // The edit opens on the focus cell and starts with the typed character.
    OnEditCell(focus.row, focus.col, QPoint(-1, -1), EditStart::Character(ch));
}

bool CGridCtrl::OnKeyDown(int vk, Qt::KeyboardModifiers modifiers)
{
    const CCellID focus = GetFocusCell();
    // With no focus cell or an unmapped key it returns false, so keyPressEvent may still treat the
    // key as typed text.
    if (!IsValid(focus) || vk == 0)
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // The clipboard shortcuts are checked before movement: Ctrl+Insert copies and Shift+Insert
    // pastes.
    if (ctrl) {
        switch (vk) {
        case 'A': OnEditSelectAll(); return true;
        case 'X': OnEditCut(); return true;
        case 'C':
        case VK_INSERT: OnEditCopy(); return true;
        case 'V': OnEditPaste(); return true;
        default: break;
        }
    }
    if (shift && vk == VK_INSERT) {
        OnEditPaste();
        return true;
    }
    // Tab is left unhandled when Ctrl is held or the grid does not take Tab, so the caller can
    // pass it on.
    if (vk == VK_TAB && (ctrl || !GetHandleTabKey()))
        return false;

    const int rows = GetRowCount();
    const int cols = GetColumnCount();
    const int fixedRows = GetFixedRowCount();
    const int fixedCols = GetFixedColumnCount();
    CCellID next = focus;
    bool lineChange = false;
    int scrollBar = -1; // 0 horizontal, 1 vertical: the direction of the line scroll
    int scrollCode = 0;

    // Rows of height 0 are skipped, and -1 means there is none. The upward search stops at
    // fixedRows, so the focus never enters the fixed rows.
    auto nextRowDown = [&](int from) {
        for (int r = from + 1; r < rows; ++r) {
            if (GetRowHeight(r) > 0)
                return r;
        }
        return -1;
    };
    auto nextRowUp = [&](int from) {
        for (int r = from - 1; r >= fixedRows; --r) {
            if (GetRowHeight(r) > 0)
                return r;
        }
        return -1;
    };

    switch (vk) {
    case VK_DELETE:
        // Delete clears the selection through CutSelection.
        CutSelection();
        return true;
    case VK_DOWN:
        if (const int r = nextRowDown(next.row); r >= 0)
            next.row = r;
        scrollBar = 1;
        scrollCode = SB_LINEDOWN;
        break;
    case VK_UP:
        if (const int r = nextRowUp(next.row); r >= 0)
            next.row = r;
        scrollBar = 1;
        scrollCode = SB_LINEUP;
        break;
    case VK_RIGHT:
    case VK_TAB:
        // Right, and Tab without Shift, move to the next column wider than 0. At the last column,
        // Tab wraps to the first non-fixed column of the next shown row, while Right stays put.
        // For example, with 5 columns, 1 fixed and focus (3,4), Tab gives (4,1) and sets
        // lineChange.
        if (vk == VK_RIGHT || !shift) {
            int c = next.col + 1;
            while (c < cols && GetColumnWidth(c) <= 0)
                ++c;
            if (c < cols) {
                next.col = c;
            } else if (vk == VK_TAB) {
                if (const int r = nextRowDown(next.row); r >= 0) {
                    next = {r, fixedCols};
                    lineChange = true;
                }
            }
            scrollBar = 0;
            scrollCode = SB_LINERIGHT;
            break;
        }
        [[fallthrough]];
    // Shift+Tab arrives here and wraps from the first non-fixed column to the last column of the
    // previous shown row.
    case VK_LEFT: {
        int c = next.col - 1;
        while (c >= fixedCols && GetColumnWidth(c) <= 0)
            --c;
        if (c >= fixedCols) {
            next.col = c;
        } else if (vk == VK_TAB) {
            if (const int r = nextRowUp(next.row); r >= 0) {
                next = {r, cols - 1};
                lineChange = true;
            }
        }
        scrollBar = 0;
        scrollCode = SB_LINELEFT;
        break;
    }
    case VK_NEXT: {
        // After a page scroll, the focus moves down by as many rows as the top row moved. If the
        // top stayed put, it jumps to the last row. For example, a top of 10 moving to 30 takes
        // focus 15 to 35, capped at rows-1.
        const CCellID before = GetTopLeftNonFixedCell();
        OnVScroll(SB_PAGEDOWN);
        const CCellID after = GetTopLeftNonFixedCell();
        const int moved = after.row - before.row;
        next.row = moved > 0 ? std::min(next.row + moved, rows - 1) : rows - 1;
        scrollBar = 1;
        scrollCode = SB_LINEDOWN;
        break;
    }
    case VK_PRIOR: {
        const CCellID before = GetTopLeftNonFixedCell();
        OnVScroll(SB_PAGEUP);
        const CCellID after = GetTopLeftNonFixedCell();
        const int moved = before.row - after.row;
        next.row = moved > 0 ? std::max(next.row - moved, fixedRows) : fixedRows;
        scrollBar = 1;
        scrollCode = SB_LINEUP;
        break;
    }
    case VK_HOME:
        // Home picks the first non-fixed column that is wider than 0. Ctrl also picks the first
        // such row and scrolls to the top. End does the same from the far side.
        OnHScroll(SB_LEFT);
        next.col = fixedCols;
        while (next.col < cols - 1 && GetColumnWidth(next.col) <= 0)
            ++next.col;
        if (ctrl) {
            OnVScroll(SB_TOP);
            next.row = fixedRows;
            while (next.row < rows - 1 && GetRowHeight(next.row) <= 0)
                ++next.row;
        }
        break;
    case VK_END:
        OnHScroll(SB_RIGHT);
        next.col = cols - 1;
        while (next.col > fixedCols + 1 && GetColumnWidth(next.col) <= 0)
            --next.col;
        if (ctrl) {
            OnVScroll(SB_BOTTOM);
            next.row = rows - 1;
            while (next.row > fixedRows + 1 && GetRowHeight(next.row) <= 0)
                --next.row;
        }
        break;
    case VK_F2:
        OnEditCell(focus.row, focus.col, QPoint(-1, -1), EditStart::Mouse());
        return true;
    default:
        return false;
    }

    // If the focus did not move, the key still counts as handled.
    if (next == focus)
        return true;
    // The selection changes only when no mouse operation is running. The mode is set for a moment
    // so OnSelecting selects rows or cells. Without Shift, or for Tab, the anchor moves to next
    // and the selection collapses; with Shift, the old anchor stays and the selection grows.
    if (GetMouseMode() == MOUSE_NOTHING) {
        ClearPrevSelection();
        SetMouseMode(GetListMode() ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS);
        if (!shift || vk == VK_TAB)
            SetSelectionStartCell(next);
        NotifyParent(next.row, next.col, LVN_ITEMCHANGING);
        OnSelecting(next);
        NotifyParent(next.row, next.col, LVN_ITEMCHANGED);
        SetMouseMode(MOUSE_NOTHING);
    }
    SetFocusCell(next);
    // A new cell out of view first gets a line scroll in the move's direction. After a row wrap,
    // the horizontal bar goes to its start when moving forward and to its end when moving back.
    if (!IsCellVisible(next.row, next.col)) {
        if (lineChange) {
            const bool forward = !shift;
            OnVScroll(forward ? SB_LINEDOWN : SB_LINEUP);
            SetScrollPos32(false, forward ? 0 : ScrollMax(false));
        } else if (scrollBar == 0) {
            OnHScroll(scrollCode);
        } else if (scrollBar == 1) {
            OnVScroll(scrollCode);
        }
        EnsureVisible(next.row, next.col);
        Refresh();
    }
    EnsureVisible(next.row, next.col);
    return true;
}

} // namespace korva
