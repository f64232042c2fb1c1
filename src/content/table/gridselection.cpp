// Focus cell, selection, editing and the clipboard text of the grid.
#include <algorithm>

#include "content/table/griddata.h"
#include "content/table/tablebody.h"
#include "platform/textcodec.h"

namespace korva {

namespace {

// Holds back all but the first message box while a cut or paste runs.
class QuietMessages {
public:
    QuietMessages(int& depth, bool& shown) : depth_(depth), shown_(shown)
    {
        // Only the outermost scope clears the shown flag, so nested cut or paste scopes share one
        // shown state.
        if (depth_++ == 0)
            shown_ = false;
    }
    // The shown flag is left as it is, and only the depth is unwound.
    ~QuietMessages() { --depth_; }

private:
    // These are references into the grid's own fields, so the guard must not outlive the grid.
    int& depth_;
    bool& shown_;
};

} // namespace

CCellID GridData::SetFocusCell(int row, int col)
{
    CCellID cell{row, col};
    const CCellID prev = focusCell_;
    // The comparison uses the raw request, before any clamping.
    if (cell == prev)
        return prev;
    // Indices inside the fixed area move to the first non-fixed one. For example, with fixedRows_
    // 1, row 0 becomes 1. A -1 stays, meaning no focus.
    if (cell.row != -1 && cell.row < fixedRows_)
        cell.row = fixedRows_;
    if (cell.col != -1 && cell.col < fixedCols_)
        cell.col = fixedCols_;
    focusCell_ = cell;

    // When the focus is tracked, the header cells of the focus column and row are redrawn, but
    // only for the axis that changed.
    auto redrawHeaders = [&](CCellID at, CCellID other) {
        if (!trackFocusCell_)
            return;
        if (at.col != other.col) {
            for (int r = 0; r < fixedRows_; ++r)
                RedrawCell(r, at.col);
        }
        if (at.row != other.row) {
            for (int c = 0; c < fixedCols_; ++c)
                RedrawCell(at.row, c);
        }
    };
    // The old cell loses its focused flag before the new cell gains it. The previous cell is
    // returned.
    if (IsValid(prev)) {
        if (CGridCellBase* c = GetCell(prev.row, prev.col))
            SetItemState(prev.row, prev.col, c->GetState() & ~GVIS_FOCUSED);
        RedrawCell(prev.row, prev.col);
        redrawHeaders(prev, cell);
    }
    if (IsValid(cell)) {
        if (CGridCellBase* c = GetCell(cell.row, cell.col))
            SetItemState(cell.row, cell.col, c->GetState() | GVIS_FOCUSED);
        RedrawCell(cell.row, cell.col);
        redrawHeaders(cell, prev);
    }
    return prev;
}

void GridData::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint,
                                bool selectCells)
{
    (void)forceRepaint; // every redraw goes through the window's next paint
    if (!enableSelection_)
        return;
    // As with the focus cell, fixed indices are bumped to the first non-fixed one, and -1 passes
    // through.
    if (minRow >= 0 && minRow < fixedRows_)
        minRow = fixedRows_;
    if (maxRow >= 0 && maxRow < fixedRows_)
        maxRow = fixedRows_;
    if (minCol >= 0 && minCol < fixedCols_)
        minCol = fixedCols_;
    if (maxCol >= 0 && maxCol < fixedCols_)
        maxCol = fixedCols_;
    const CELLRANGE range{minRow, minCol, maxRow, maxCol};
    // The visible range is taken once, and only cells inside it are redrawn.
    const CELLRANGE visible = HasWindow() ? GetVisibleNonFixedCellRange() : CELLRANGE{};
    auto redraw = [&](int r, int c) {
        if (visible.InRange(r, c))
            RedrawCell(r, c);
    };

    if (selectCells) {
        // The loop iterates a copy because missing cells are erased from selection_ during it.
        // Cells inside the new range are not redrawn here, since the range loop below redraws
        // them.
        const auto old = selection_;
        for (const auto& [key, id] : old) {
            CGridCellBase* cell = GetCell(id.row, id.col);
            if (!cell) {
                selection_.erase(key);
                continue;
            }
            SetItemState(id.row, id.col, cell->GetState() & ~GVIS_SELECTED);
            if (!range.InRange(id.row, id.col))
                redraw(id.row, id.col);
        }
        const bool singleRow = singleRowSelection_ && listMode_;
        // The kept selection in prevSelection_ is added back, except in single-row list mode or
        // when the range has any -1.
        if (!singleRow && minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0) {
            for (const auto& [key, id] : prevSelection_) {
                if (CGridCellBase* cell = GetCell(id.row, id.col)) {
                    SetItemState(id.row, id.col, cell->GetState() | GVIS_SELECTED);
                    redraw(id.row, id.col);
                }
            }
        }
    }

    // The range must be valid and inside the grid. Only cells whose state differs are flipped.
    // With selectCells false, the range is deselected.
    if (range.IsValid() && maxRow < rows_ && maxCol < cols_) {
        for (int r = minRow; r <= maxRow; ++r) {
            for (int c = minCol; c <= maxCol; ++c) {
                CGridCellBase* cell = GetCell(r, c);
                if (!cell || cell->IsSelected() == selectCells)
                    continue;
                SetItemState(r, c, selectCells ? cell->GetState() | GVIS_SELECTED : cell->GetState() & ~GVIS_SELECTED);
                redraw(r, c);
            }
        }
    }
}

void GridData::SelectAllCells()
{
    // This selects every non-fixed cell.
    if (enableSelection_)
        SetSelectedRange(fixedRows_, fixedCols_, rows_ - 1, cols_ - 1, false, true);
}

void GridData::SelectColumns(CCellID current, bool forceRedraw, bool selectCells)
{
    if (!enableSelection_ || current.col < fixedCols_ || current.col >= cols_)
        return;
    // The selection spans full-height columns from the anchor selectionStartCell_ to current, or
    // just current in single-column mode.
    if (singleColSelection_)
        SetSelectedRange(fixedRows_, current.col, rows_ - 1, current.col, forceRedraw, selectCells);
    else
        SetSelectedRange(fixedRows_, std::min(selectionStartCell_.col, current.col), rows_ - 1,
                         std::max(selectionStartCell_.col, current.col), forceRedraw, selectCells);
}

void GridData::SelectRows(CCellID current, bool forceRedraw, bool selectCells)
{
    if (!enableSelection_ || current.row < fixedRows_ || current.row >= rows_)
        return;
    // Single-row selection applies only together with list mode.
    if (singleRowSelection_ && listMode_)
        SetSelectedRange(current.row, fixedCols_, current.row, cols_ - 1, forceRedraw, selectCells);
    else
        SetSelectedRange(std::min(selectionStartCell_.row, current.row), fixedCols_,
                         std::max(selectionStartCell_.row, current.row), cols_ - 1, forceRedraw, selectCells);
}

void GridData::SelectCells(CCellID current, bool forceRedraw, bool selectCells)
{
    if (!enableSelection_ || !IsValid(current) || current.row < fixedRows_ || current.col < fixedCols_)
        return;
    // The selection is the rectangle between the anchor and current.
    SetSelectedRange(std::min(selectionStartCell_.row, current.row), std::min(selectionStartCell_.col, current.col),
                     std::max(selectionStartCell_.row, current.row), std::max(selectionStartCell_.col, current.col),
                     forceRedraw, selectCells);
}

void GridData::OnSelecting(CCellID current)
{
    if (!enableSelection_)
        return;
    // Any other mouse mode selects nothing.
    switch (mouseMode_) {
    case MOUSE_SELECT_ALL: SelectAllCells(); break;
    case MOUSE_SELECT_COL: SelectColumns(current, false); break;
    case MOUSE_SELECT_ROW: SelectRows(current, false); break;
    case MOUSE_SELECT_CELLS: SelectCells(current, false); break;
    default: break;
    }
}

void GridData::ResetSelectedRange()
{
    prevSelection_.clear();
    // The -1 range deselects every current cell, and then the focus is removed.
    SetSelectedRange(-1, -1, -1, -1, false, true);
    SetFocusCell(-1, -1);
}

bool GridData::IsCellSelected(int row, int col) const
{
    // This returns false whenever selection is off, even if the cell's flag is set.
    if (!enableSelection_)
        return false;
    const CGridCellBase* cell = GetCell(row, col);
    return cell && cell->IsSelected();
}

// ---- editing ---------------------------------------------------------------------------

bool GridData::IsCellEditable(int row, int col) const
{
    // A cell is editable only when the grid is editable and the cell is not read-only.
    return editable_ && !(GetItemState(row, col) & GVIS_READONLY);
}

void GridData::OnEditCell(int row, int col, QPoint point, EditStart start)
{
    HideTitleTip();
    if (!IsValid(row, col) || !IsCellEditable(row, col))
        return;
    // The rectangle depends on the scroll, so the cell is scrolled into view first and its
    // rectangle is taken afterwards.
    EnsureVisible(row, col);
    Rect rect;
    if (!IsCellVisible(row, col) || !GetCellRect(row, col, &rect))
        return;
    // A negative reply from the parent vetoes the edit.
    if (NotifyParent(row, col, LVN_BEGINLABELEDIT) < 0)
        return;
    if (CGridCellBase* cell = GetCell(row, col))
        cell->Edit(row, col, rect, point, kInPlaceEditId, start);
}

void GridData::EndEditing()
{
    // Only the editor of the focus cell is ended.
    if (CGridCellBase* cell = GetCell(focusCell_.row, focusCell_.col))
        cell->EndEdit();
}

void GridData::OnEndEditCell(int row, int col, const QString& text)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return;
    const QString old = cell->GetText();
    // The new text is set before validation, so the validators and the parent see it. On rejection
    // the old text is restored. SetModified runs on both paths.
    if (text != old) {
        cell->SetText(text);
        SetModified(row, col);
        if (ValidateEdit(row, col, text) && NotifyParent(row, col, LVN_ENDLABELEDIT) >= 0) {
            SetModified(row, col);
            RedrawCell(row, col);
        } else {
            cell->SetText(old);
            SetModified(row, col);
        }
    }
    // This runs even when the text is unchanged.
    cell->OnEndEdit();
}

QString GridData::CellTextProblem(const QString& text)
{
    // An empty result means the text is acceptable. The table-wide check runs first.
    const QString problem = TableTextProblem(text);
    if (!problem.isEmpty())
        return problem;
    // Judged as written, between its record's marks.
    if (!IsWholeCellValue(ToGbk(text)))
        return TableMarkProblemText();
    return QString();
}

bool GridData::ValidateEdit(int row, int col, const QString& text)
{
    CGridCellBase* cell = GetCell(row, col);
    // The cell's own validator rejects silently. Only a problem from CellTextProblem is shown to
    // the user.
    if (cell && !cell->ValidateEdit(text))
        return false;
    const QString problem = CellTextProblem(text);
    if (problem.isEmpty())
        return true;
    ShowMessage(problem);
    return false;
}

bool GridData::ApplyCellText(int row, int col, const QString& text)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell || !IsCellEditable(row, col))
        return false;
    // This takes the same path as a user edit: a begin veto, then validation, then the end veto.
    // Unchanged text returns true without the end notice.
    if (NotifyParent(row, col, LVN_BEGINLABELEDIT) < 0)
        return false;
    const QString old = cell->GetText();
    if (text == old)
        return true;
    cell->SetText(text);
    // On any failure the old text is restored, and SetModified runs only on success.
    if (!ValidateEdit(row, col, text) || NotifyParent(row, col, LVN_ENDLABELEDIT) < 0) {
        cell->SetText(old);
        return false;
    }
    SetModified(row, col);
    RedrawCell(row, col);
    return true;
}

// ---- clipboard text -----------------------------------------------------------------

std::optional<QString> GridData::CopySelectionText() const
{
    const CELLRANGE range = GetSelectedCellRange();
    // There is no text when the selection is invalid or reaches past the grid.
    if (!range.IsValid() || range.maxRow >= rows_ || range.maxCol >= cols_)
        return std::nullopt;
    // Hidden rows and columns give no field and no separator.
    QString text;
    bool firstRow = true;
    for (int r = range.minRow; r <= range.maxRow; ++r) {
        if (GetRowHeight(r) <= 0)
            continue;
        if (!firstRow)
            text += QLatin1Char('\n');
        firstRow = false;
        bool firstCol = true;
        for (int c = range.minCol; c <= range.maxCol; ++c) {
            if (GetColumnWidth(c) <= 0)
                continue;
            if (!firstCol)
                text += QLatin1Char('\t');
            firstCol = false;
            const CGridCellBase* cell = GetCell(r, c);
            // Unselected cells inside the bounding range give empty fields, so the columns stay
            // aligned. For example, a 2x2 range with only the diagonal selected gives "a\t\n\tb".
            if (cell && cell->IsSelected())
                text += cell->GetText();
        }
    }
    return text;
}

void GridData::CutSelection()
{
    if (!editable_)
        return;
    QuietMessages quiet(quietMessages_, messageShown_);
    // The selection is copied because applying text may change it. Each cell goes through
    // ApplyCellText, so read-only cells, validation and vetoes still apply.
    const auto cells = selection_;
    for (const auto& [key, id] : cells)
        ApplyCellText(id.row, id.col, QString());
}

CCellID GridData::PasteTarget()
{
    // The target is the selection's top-left cell, then the focus cell, then the top-left visible
    // cell, and otherwise an invalid id.
    const CELLRANGE range = GetSelectedCellRange();
    if (range.IsValid() && IsValid(range.minRow, range.minCol))
        return {range.minRow, range.minCol};
    if (IsValid(focusCell_))
        return focusCell_;
    const CCellID topLeft = GetTopLeftNonFixedCell();
    return IsValid(topLeft) ? topLeft : CCellID();
}

bool GridData::PasteText(CCellID cell, const QString& text, bool selectPasted)
{
    if (!IsValid(cell) || !editable_ || (GetItemState(cell.row, cell.col) & GVIS_READONLY))
        return false;
    QuietMessages quiet(quietMessages_, messageShown_);
    // Lines split on '\n', and the fields within a line split on a tab or a comma.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end closes the last line; it starts no empty one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    int maxRow = cell.row;
    int maxCol = cell.col;
    int row = cell.row;
    for (const QString& line : lines) {
        // Zero-height rows and zero-width columns are skipped, so the data lands on shown cells.
        // Cells outside the grid are dropped.
        while (row < rows_ && GetRowHeight(row) == 0)
            ++row;
        int col = cell.col;
        qsizetype start = 0;
        for (;;) {
            qsizetype end = start;
            while (end < line.size() && line[end] != QLatin1Char('\t') && line[end] != QLatin1Char(','))
                ++end;
            while (col < cols_ && GetColumnWidth(col) == 0)
                ++col;
            if (IsValid(row, col)) {
                // Fields are trimmed, which also removes a trailing '\r'. For example, "a,b\nc"
                // pasted at (2,3) fills (2,3), (2,4) and (3,3).
                ApplyCellText(row, col, line.mid(start, end - start).trimmed());
                if (CGridCellBase* target = GetCell(row, col))
                    SetItemState(row, col, target->GetState() & ~GVIS_SELECTED);
                maxRow = std::max(maxRow, row);
                maxCol = std::max(maxCol, col);
            }
            ++col;
            if (end >= line.size())
                break;
            start = end + 1;
        }
        ++row;
    }
    // The pasted block is selected from the start cell to the farthest cell written. The result is
    // true even if some cells were rejected.
    if (selectPasted) {
        SetSelectedRange(cell.row, cell.col, maxRow, maxCol, true, true);
    } else {
        ResetSelectedRange();
        Refresh();
    }
    return true;
}

} // namespace korva
