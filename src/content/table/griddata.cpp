/*
 * Keeps the grid's table: a row-major store of owned cells, parallel vectors of row heights and
 * column widths, four default cells chosen by a cell's fixed-row and fixed-column bits, a map of
 * selected cells, the merge list, the focus cell and the sort column. Structure changes end
 * editing and clear the cells' merge fields. They then create or destroy cells while keeping
 * rows_, cols_ and the size vectors in step, adjust and reapply the merges, move the focus and
 * reset the scroll bars. Cell state goes through SetItemState so selection_ follows the selected
 * bit.
 */
#include "content/table/griddata.h"

#include <algorithm>

#include "content/table/gridcell.h"
#include "platform/dialogs.h"

namespace korva {

GridData::GridData() : GridData(SystemColors()) {}

GridData::GridData(const SystemColors& colors) : colors_(colors), gridBkColor_(colors.shadow)
{
    // Every default cell points back at this grid and starts with the window text colour. Only the
    // plain default takes the window background; the three fixed defaults take the 3-D face
    // colour.
    for (CGridDefaultCell* def : {&cellDefault_, &cellFixedColDef_, &cellFixedRowDef_, &cellFixedRowColDef_}) {
        def->SetGrid(this);
        def->SetTextColor(colors_.windowText);
        def->SetBackColor(def == &cellDefault_ ? colors_.window : colors_.face3D);
    }
}

GridData::~GridData()
{
    // The cells go without the bookkeeping of DeleteAllItems: nothing is told.
    rowData_.clear();
}

LRESULT GridData::NotifyParent(int row, int col, int code)
{
    // Without an owner nothing is sent, and the result is zero.
    if (!owner_)
        return 0;
    GRIDNOTIFY notify;
    notify.hdr = {this, ctrlId_, code};
    notify.row = row;
    notify.col = col;
    return owner_->OnGridNotify(notify);
}

void GridData::OnSysColorChange(const SystemColors& colors)
{
    for (CGridDefaultCell* def : {&cellDefault_, &cellFixedColDef_, &cellFixedRowDef_, &cellFixedRowColDef_}) {
        // Only colours still equal to the old system colour follow the change, so colours set by
        // the user survive. colours_ is replaced only after these comparisons, which need its old
        // values.
        if (def->GetTextColor() == colors_.windowText)
            def->SetTextColor(colors.windowText);
        if (def->GetBackColor() == colors_.window)
            def->SetBackColor(colors.window);
    }
    if (gridBkColor_ == colors_.shadow)
        gridBkColor_ = colors.shadow;
    colors_ = colors;
    Refresh();
}

void GridData::ShowMessage(const QString& text)
{
    // While messages are quieted only the first one is shown. Later ones are dropped as long as
    // messageShown_ stays set.
    if (quietMessages_ > 0) {
        if (messageShown_)
            return;
        messageShown_ = true;
    }
    if (dialogs_)
        dialogs_->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
}

// ---- structure --------------------------------------------------------------------
// Structure changes end an open edit first: the edit names its cell by row and column.

bool GridData::SetRowCount(int rows)
{
    // Negative counts and sizes that CellsFit rejects fail. An unchanged count succeeds with
    // nothing done.
    if (rows < 0 || !CellsFit(rows, cols_))
        return false;
    if (rows == rows_)
        return true;
    EndEditing();
    ForgetTopLeft();
    // The fixed rows and the focus cell are pulled inside the new count before any cell goes.
    if (rows < fixedRows_)
        fixedRows_ = rows;
    if (focusCell_.row >= rows)
        SetFocusCell(-1, -1);
    if (rows < rows_) {
        ClearAllMergeFields();
        // Cells are destroyed while their coordinates are still valid, since DestroyCell looks
        // them up. Only then are the rows cut off.
        for (int r = rows; r < rows_; ++r) {
            for (int c = 0; c < cols_; ++c)
                DestroyCell(r, c);
        }
        rowData_.resize(std::size_t(rows));
        // rows_ takes the new count before merges beyond it are dropped and the rest are applied
        // again.
        rows_ = rows;
        DropMergesBeyond();
        ApplyAllMergeFields();
    }
    // New rows take the plain default cell's height.
    rowHeights_.resize(std::size_t(rows), cellDefault_.GetHeight());
    while (rows_ < rows) {
        // rows_ still names the row being built, so CreateCell gets the right index and sets the
        // fixed-row bits from it.
        Row row(static_cast<std::size_t>(cols_));
        for (int c = 0; c < cols_; ++c)
            row[std::size_t(c)] = CreateCell(rows_, c);
        rowData_.push_back(std::move(row));
        ++rows_;
    }
    SetModified(-1, -1);
    ResetScrollBars();
    Refresh();
    return true;
}

bool GridData::SetColumnCount(int cols)
{
    if (cols < 0 || !CellsFit(rows_, cols))
        return false;
    if (cols == cols_)
        return true;
    EndEditing();
    ForgetTopLeft();
    if (cols < fixedCols_)
        fixedCols_ = cols;
    if (focusCell_.col >= cols)
        SetFocusCell(-1, -1);
    if (cols < cols_) {
        ClearAllMergeFields();
        for (int r = 0; r < rows_; ++r) {
            for (int c = cols; c < cols_; ++c)
                DestroyCell(r, c);
            rowData_[std::size_t(r)].resize(std::size_t(cols));
        }
        cols_ = cols;
        DropMergesBeyond();
        ApplyAllMergeFields();
    }
    // New columns take the fixed-column default cell's width.
    colWidths_.resize(std::size_t(cols), cellFixedColDef_.GetWidth());
    if (cols > cols_) {
        for (int r = 0; r < rows_; ++r) {
            Row& row = rowData_[std::size_t(r)];
            row.reserve(std::size_t(cols));
            // The loop starts at the old cols_, which is raised only after every row has its new
            // cells.
            for (int c = cols_; c < cols; ++c)
                row.push_back(CreateCell(r, c));
        }
        cols_ = cols;
    }
    SetModified(-1, -1);
    ResetScrollBars();
    Refresh();
    return true;
}

bool GridData::SetFixedRowCount(int fixedRows)
{
    if (fixedRows < 0)
        return false;
    if (fixedRows == fixedRows_)
        return true;
    EndEditing();
    ResetSelectedRange();
    ForgetTopLeft();
    // Growing the fixed area past the row count adds rows first. If that fails, fixedRows_ is left
    // unchanged.
    if (rows_ < fixedRows && !SetRowCount(fixedRows))
        return false;
    // A focus cell inside the new fixed area is cleared.
    if (focusCell_.row < fixedRows)
        SetFocusCell(-1, -1);
    if (fixedRows > fixedRows_) {
        // Rows joining the fixed area become fixed rows and drop their own colours, so the fixed
        // default cells colour them. For example, with 1 fixed row of 2, asking for 4 makes rows 2
        // and 3 through SetRowCount as plain rows, and this loop then marks rows 1 to 3.
        for (int r = fixedRows_; r < fixedRows; ++r) {
            for (int c = 0; c < cols_; ++c) {
                CGridCellBase* cell = GetCell(r, c);
                cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDROW);
                cell->SetTextColor(CLR_DEFAULT);
                cell->SetBackColor(CLR_DEFAULT);
            }
        }
    } else {
        for (int r = fixedRows; r < fixedRows_; ++r) {
            for (int c = 0; c < cols_; ++c) {
                CGridCellBase* cell = GetCell(r, c);
                // Cells still in a fixed column stay fixed and keep their colours; they lose only
                // the fixed-row bit.
                if (c < fixedCols_) {
                    cell->SetState(cell->GetState() & ~GVIS_FIXEDROW);
                } else {
                    cell->SetState(cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDROW));
                    cell->SetTextColor(CLR_DEFAULT);
                    cell->SetBackColor(CLR_DEFAULT);
                }
            }
        }
    }
    fixedRows_ = fixedRows;
    ResetScrollBars();
    Refresh();
    return true;
}

bool GridData::SetFixedColumnCount(int fixedCols)
{
    if (fixedCols < 0)
        return false;
    if (fixedCols == fixedCols_)
        return true;
    EndEditing();
    ResetSelectedRange();
    ForgetTopLeft();
    if (cols_ < fixedCols && !SetColumnCount(fixedCols))
        return false;
    if (focusCell_.col < fixedCols)
        SetFocusCell(-1, -1);
    if (fixedCols > fixedCols_) {
        for (int r = 0; r < rows_; ++r) {
            for (int c = fixedCols_; c < fixedCols; ++c) {
                CGridCellBase* cell = GetCell(r, c);
                cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDCOL);
                cell->SetTextColor(CLR_DEFAULT);
                cell->SetBackColor(CLR_DEFAULT);
            }
        }
    } else {
        for (int r = 0; r < rows_; ++r) {
            for (int c = fixedCols; c < fixedCols_; ++c) {
                CGridCellBase* cell = GetCell(r, c);
                // Mirrors the row case: cells still in a fixed row keep GVIS_FIXED and their
                // colours.
                if (r < fixedRows_) {
                    cell->SetState(cell->GetState() & ~GVIS_FIXEDCOL);
                } else {
                    cell->SetState(cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDCOL));
                    cell->SetTextColor(CLR_DEFAULT);
                    cell->SetBackColor(CLR_DEFAULT);
                }
            }
        }
    }
    fixedCols_ = fixedCols;
    ResetScrollBars();
    Refresh();
    return true;
}

int GridData::InsertRow(int row)
{
    // An explicit position must lie among the existing non-fixed rows. A negative value appends.
    if (row >= 0 && (row < fixedRows_ || row >= rows_))
        return -1;
    // The fit is checked for the grid as it will be, with at least one column, since an empty grid
    // gets one.
    if (!CellsFit(static_cast<long long>(rows_) + 1, std::max(cols_, 1)))
        return -1;
    EndEditing();
    ForgetTopLeft();
    ResetSelectedRange();
    if (cols_ < 1 && !SetColumnCount(1))
        return -1;
    if (row < 0)
        row = rows_;
    ClearAllMergeFields();
    // Inserted rows take the fixed-row default cell's height.
    rowHeights_.insert(rowHeights_.begin() + row, cellFixedRowDef_.GetHeight());
    Row cells(static_cast<std::size_t>(cols_));
    for (int c = 0; c < cols_; ++c)
        cells[std::size_t(c)] = CreateCell(row, c);
    rowData_.insert(rowData_.begin() + row, std::move(cells));
    ++rows_;
    AdjustMergesForInsert(Axis::Rows, row);
    ApplyAllMergeFields();
    GetCell(row, 0)->SetText(QString());
    SetModified(row, 0);
    // A focus cell below the new row moves down with its cell. One on the insertion index stays
    // put and now names the new row.
    if (focusCell_.row != -1 && row < focusCell_.row)
        ++focusCell_.row;
    ResetScrollBars();
    SetModified(-1, -1);
    return row;
}

int GridData::InsertColumn(unsigned format, int col)
{
    // col may equal cols_ here to append at the end. A negative col appends too.
    if (col >= 0 && (col < fixedCols_ || col > cols_))
        return -1;
    if (!CellsFit(std::max(rows_, 1), static_cast<long long>(cols_) + 1))
        return -1;
    EndEditing();
    ForgetTopLeft();
    ResetSelectedRange();
    if (rows_ < 1 && !SetRowCount(1))
        return -1;
    if (col < 0)
        col = cols_;
    ClearAllMergeFields();
    // A zero placeholder keeps colWidths_ aligned with the cells until the width is measured
    // below.
    colWidths_.insert(colWidths_.begin() + col, 0);
    for (int r = 0; r < rows_; ++r) {
        Row& cells = rowData_[std::size_t(r)];
        cells.insert(cells.begin() + col, CreateCell(r, col));
    }
    ++cols_;
    AdjustMergesForInsert(Axis::Columns, col);
    ApplyAllMergeFields();
    GetCell(0, col)->SetText(QString());
    SetModified(0, col);
    for (int r = 0; r < rows_; ++r)
        GetCell(r, col)->SetFormat(format);
    // A narrow column, as wide as an empty text; the caller widens it.
    const int width = GetCell(0, col)->GetTextExtent(QString(), &measure_).width();
    // If the empty text measures 0 wide with margin 3, the width is 4 × 3 = 12, the margins alone.
    colWidths_[std::size_t(col)] = std::clamp(width, 0, kMaxGridSize);
    if (focusCell_.col != -1 && col < focusCell_.col)
        ++focusCell_.col;
    ResetScrollBars();
    SetModified(-1, -1);
    return col;
}

bool GridData::DeleteRow(int row)
{
    if (row < 0 || row >= rows_)
        return false;
    EndEditing();
    ResetSelectedRange();
    ClearAllMergeFields();
    for (int c = 0; c < cols_; ++c)
        DestroyCell(row, c);
    rowData_.erase(rowData_.begin() + row);
    rowHeights_.erase(rowHeights_.begin() + row);
    --rows_;
    // A deleted fixed row shrinks the fixed area by one.
    if (row < fixedRows_)
        --fixedRows_;
    AdjustMergesForDelete(Axis::Rows, row);
    ApplyAllMergeFields();
    // The focus is cleared when its row goes, and moves up one when it lay below.
    if (focusCell_.row == row)
        focusCell_ = {};
    else if (focusCell_.row > row)
        --focusCell_.row;
    ForgetTopLeft();
    ResetScrollBars();
    SetModified(-1, -1);
    return true;
}

bool GridData::DeleteColumn(int col)
{
    if (col < 0 || col >= cols_)
        return false;
    EndEditing();
    ResetSelectedRange();
    ClearAllMergeFields();
    for (int r = 0; r < rows_; ++r) {
        DestroyCell(r, col);
        Row& cells = rowData_[std::size_t(r)];
        cells.erase(cells.begin() + col);
    }
    colWidths_.erase(colWidths_.begin() + col);
    --cols_;
    if (col < fixedCols_)
        --fixedCols_;
    AdjustMergesForDelete(Axis::Columns, col);
    ApplyAllMergeFields();
    if (focusCell_.col == col)
        focusCell_ = {};
    else if (focusCell_.col > col)
        --focusCell_.col;
    ForgetTopLeft();
    ResetScrollBars();
    SetModified(-1, -1);
    return true;
}

void GridData::DeleteAllItems()
{
    EndEditing();
    ResetSelectedRange();
    colWidths_.clear();
    rowHeights_.clear();
    // Cells are destroyed before rowData_ is cleared, so each selected one leaves selection_
    // first.
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c)
            DestroyCell(r, c);
    }
    rowData_.clear();
    // The merge list is dropped as a whole, since every cell is gone.
    merges_.clear();
    focusCell_ = {};
    rows_ = cols_ = fixedRows_ = fixedCols_ = 0;
    ForgetTopLeft();
    ResetScrollBars();
    SetModified(-1, -1);
}

std::unique_ptr<CGridCellBase> GridData::CreateCell(int row, int col)
{
    auto cell = std::make_unique<CGridCell>();
    // The grid link and the fixed bits are set before GetDefaultCell, which needs both to pick the
    // default cell.
    cell->SetGrid(this);
    cell->SetCoords(row, col);
    if (col < fixedCols_)
        cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDCOL);
    if (row < fixedRows_)
        cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDROW);
    if (const CGridDefaultCell* def = cell->GetDefaultCell())
        cell->SetFormat(def->GetFormat());
    return cell;
}

void GridData::DestroyCell(int row, int col)
{
    // Through SetItemState, so that a selected cell leaves the selection.
    SetItemState(row, col, 0);
    // The slot is left null. The callers erase or overwrite it.
    if (IsValid(row, col))
        rowData_[std::size_t(row)][std::size_t(col)].reset();
}

CGridCellBase* GridData::GetCell(int row, int col) const
{
    // Coordinates that IsValid rejects give null.
    if (!IsValid(row, col))
        return nullptr;
    return rowData_[std::size_t(row)][std::size_t(col)].get();
}

bool GridData::SetCell(int row, int col, std::unique_ptr<CGridCellBase> cell)
{
    if (!IsValid(row, col) || !cell)
        return false;
    // Any open edit ends before the slot changes. The old cell is destroyed when the new one is
    // moved in.
    EndEditing();
    cell->SetCoords(row, col);
    rowData_[std::size_t(row)][std::size_t(col)] = std::move(cell);
    return true;
}

// ---- default cells, font ------------------------------------------------------------

CGridDefaultCell* GridData::GetDefaultCell(bool fixedRow, bool fixedCol) const
{
    // Both fixed bits pick the corner default, one bit its own fixed default, and neither the
    // plain default.
    if (fixedRow && fixedCol)
        return &cellFixedRowColDef_;
    if (fixedRow)
        return &cellFixedRowDef_;
    if (fixedCol)
        return &cellFixedColDef_;
    return &cellDefault_;
}

void GridData::SetFont(const LOGFONT& font)
{
    // Every default cell gets a copy. Cells with their own font keep it.
    for (CGridDefaultCell* def : {&cellDefault_, &cellFixedColDef_, &cellFixedRowDef_, &cellFixedRowColDef_})
        def->SetFont(&font);
    Refresh();
}

// ---- sizes ----------------------------------------------------------------------------

int GridData::GetRowHeight(int row) const
{
    // Out-of-range indices give -1.
    return row >= 0 && row < rows_ ? rowHeights_[std::size_t(row)] : -1;
}

int GridData::GetColumnWidth(int col) const
{
    return col >= 0 && col < cols_ ? colWidths_[std::size_t(col)] : -1;
}

bool GridData::SetRowHeight(int row, int height)
{
    // Heights must run from 0 to kMaxGridSize.
    if (row < 0 || row >= rows_ || height < 0 || height > kMaxGridSize)
        return false;
    rowHeights_[std::size_t(row)] = height;
    ResetScrollBars();
    return true;
}

bool GridData::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= cols_ || width < 0 || width > kMaxGridSize)
        return false;
    colWidths_[std::size_t(col)] = width;
    ResetScrollBars();
    return true;
}

long long GridData::GetFixedRowHeight() const
{
    // Summed in long long, since the total of many int heights can pass the int range.
    long long sum = 0;
    for (int r = 0; r < fixedRows_; ++r)
        sum += rowHeights_[std::size_t(r)];
    return sum;
}

long long GridData::GetFixedColumnWidth() const
{
    long long sum = 0;
    for (int c = 0; c < fixedCols_; ++c)
        sum += colWidths_[std::size_t(c)];
    return sum;
}

long long GridData::GetVirtualHeight() const
{
    long long sum = 0;
    for (int h : rowHeights_)
        sum += h;
    return sum;
}

long long GridData::GetVirtualWidth() const
{
    long long sum = 0;
    for (int w : colWidths_)
        sum += w;
    return sum;
}

bool GridData::AutoSizeColumn(int col, int style)
{
    // A column of width 0 is not sized, and the call fails.
    if (col < 0 || col >= cols_ || colWidths_[std::size_t(col)] == 0)
        return false;
    if (style == 0)
        style = autoSizeStyle_;
    // Bit 1 takes in the fixed rows and bit 2 runs to the last row. For example, with 1 fixed row
    // of 10: style 1 measures row 0, style 2 rows 1 to 9, and style 3 all ten. With neither bit
    // the range is empty and the width becomes 0.
    const int first = (style & 1) ? 0 : fixedRows_;
    const int last = (style & 2) ? rows_ - 1 : fixedRows_ - 1;
    int width = 0;
    for (int r = first; r <= last; ++r) {
        if (CGridCellBase* cell = GetCell(r, col))
            width = std::max(width, cell->GetCellExtent(&measure_).width());
    }
    colWidths_[std::size_t(col)] = std::clamp(width, 0, kMaxGridSize);
    ResetScrollBars();
    return true;
}

bool GridData::AutoSizeRow(int row)
{
    if (row < 0 || row >= rows_ || rowHeights_[std::size_t(row)] == 0)
        return false;
    int height = 0;
    // Every column counts, fixed ones included.
    for (int c = 0; c < cols_; ++c) {
        if (CGridCellBase* cell = GetCell(row, c))
            height = std::max(height, cell->GetCellExtent(&measure_).height());
    }
    rowHeights_[std::size_t(row)] = std::clamp(height, 0, kMaxGridSize);
    ResetScrollBars();
    return true;
}

// ---- items ------------------------------------------------------------------------------

bool GridData::SetItem(const GRIDITEM& item)
{
    CGridCellBase* cell = GetCell(item.row, item.col);
    if (!cell)
        return false;
    // The cell is marked modified before any field changes. This also ends the sort when this is
    // the sorted column.
    SetModified(item.row, item.col);
    if (item.mask & GVIF_TEXT)
        cell->SetText(item.text);
    if (item.mask & GVIF_PARAM)
        cell->SetData(item.data);
    if (item.mask & GVIF_IMAGE)
        cell->SetImage(item.image);
    // State goes through SetItemState so selection_ follows the selected bit.
    if (item.mask & GVIF_STATE)
        SetItemState(item.row, item.col, item.state);
    if (item.mask & GVIF_FORMAT)
        cell->SetFormat(item.format);
    if (item.mask & GVIF_BKCLR)
        cell->SetBackColor(item.backColor);
    if (item.mask & GVIF_FGCLR)
        cell->SetTextColor(item.textColor);
    if (item.mask & GVIF_FONT) {
        LOGFONT font = item.font;
        font.SetFaceName(font.lfFaceName);
        cell->SetFont(&font);
    }
    if (item.mask & GVIF_MARGIN)
        cell->SetMargin(item.margin);
    return true;
}

bool GridData::GetItem(GRIDITEM& item) const
{
    const CGridCellBase* cell = GetCell(item.row, item.col);
    if (!cell)
        return false;
    if (item.mask & GVIF_TEXT)
        item.text = cell->GetText();
    if (item.mask & GVIF_PARAM)
        item.data = cell->GetData();
    if (item.mask & GVIF_IMAGE)
        item.image = cell->GetImage();
    if (item.mask & GVIF_STATE)
        item.state = cell->GetState();
    // Format, font and margin come back resolved through the default cell. The colours come back
    // as stored, CLR_DEFAULT included.
    if (item.mask & GVIF_FORMAT)
        item.format = cell->GetFormat();
    if (item.mask & GVIF_BKCLR)
        item.backColor = cell->GetBackColor();
    if (item.mask & GVIF_FGCLR)
        item.textColor = cell->GetTextColor();
    if (item.mask & GVIF_FONT) {
        // With no font on the cell or its default cell, the item's font is left as it was.
        if (const LOGFONT* font = cell->GetFont())
            item.font = *font;
    }
    if (item.mask & GVIF_MARGIN)
        item.margin = cell->GetMargin();
    return true;
}

bool GridData::SetItemText(int row, int col, const QString& text)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetText(text);
    SetModified(row, col);
    return true;
}

QString GridData::GetItemText(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetText() : QString();
}

bool GridData::SetItemState(int row, int col, unsigned state)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    // selection_ changes only when the selected bit flips.
    const bool selected = cell->IsSelected();
    if (selected && !(state & GVIS_SELECTED))
        selection_.erase(SelectionKey(row, col));
    else if (!selected && (state & GVIS_SELECTED))
        selection_[SelectionKey(row, col)] = {row, col};
    cell->SetState(state);
    return true;
}

unsigned GridData::GetItemState(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetState() : 0;
}

CELLRANGE GridData::GetSelectedCellRange() const
{
    // The range starts inverted so any selected cell narrows it; with nothing selected the
    // minimums stay above the maximums. For example, cells (2,3) and (5,1) give rows 2 to 5 and
    // columns 1 to 3.
    CELLRANGE range{rows_, cols_, -1, -1};
    for (const auto& [key, cell] : selection_) {
        range.minRow = std::min(range.minRow, cell.row);
        range.minCol = std::min(range.minCol, cell.col);
        range.maxRow = std::max(range.maxRow, cell.row);
        range.maxCol = std::max(range.maxCol, cell.col);
    }
    return range;
}

void GridData::SetModified(int row, int col)
{
    // A change to every column, or to the sorted column, ends the sort. When fixed rows exist, the
    // first row's cell of that column is repainted.
    if (col < 0 || col == sortColumn_) {
        if (sortColumn_ >= 0 && fixedRows_ > 0)
            InvalidateCellRect(0, sortColumn_);
        sortColumn_ = -1;
    }
    if (row >= 0 && col >= 0) {
        if (CGridCellBase* cell = GetCell(row, col))
            cell->SetState(cell->GetState() | GVIS_MODIFIED);
    }
}

void GridData::Refresh()
{
    // Nothing repaints without a window or while drawing is off.
    if (HasWindow() && allowDraw_)
        Invalidate();
}

} // namespace korva
