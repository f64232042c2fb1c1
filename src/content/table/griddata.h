#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QPoint>
#include <QString>

#include "content/table/griddefaultcell.h"
#include "content/table/gridtypes.h"
#include "platform/painter.h"

class QIODevice;

namespace korva {

class Dialogs;
struct TableBody;

// The colours the grid takes from the system.
struct GridSystemColors {
    ColorRef windowText = RGBColor(0, 0, 0);
    ColorRef window = RGBColor(255, 255, 255);
    ColorRef face3D = RGBColor(240, 240, 240);
    ColorRef shadow = RGBColor(160, 160, 160);
    ColorRef highlight = RGBColor(0, 120, 215);
    ColorRef highlightText = RGBColor(255, 255, 255);
    ColorRef highlight3D = RGBColor(255, 255, 255); // the bright edge of raised frames
    ColorRef light3D = RGBColor(227, 227, 227);
    ColorRef darkShadow3D = RGBColor(105, 105, 105);
    bool operator==(const GridSystemColors&) const = default;
};

// The grid control without its window: cells, fixed rows and columns, sizes, the
// selection and focus cell, merged blocks, the table body, the geometry of a client
// area with its scroll positions, and the drawing of that area into a painter. The
// widget (CGridCtrl) derives from it and serves the hooks below: invalidation, scroll
// bars, the in-place edit and the title tip. Everything else is testable here.
class GridData {
public:
    using SystemColors = GridSystemColors;

    enum MouseMode {
        MOUSE_NOTHING = 0,
        MOUSE_SELECT_ALL = 1,
        MOUSE_SELECT_COL = 2,
        MOUSE_SELECT_ROW = 3,
        MOUSE_SELECT_CELLS = 4,
        MOUSE_OVER_ROW_DIVIDE = 6,
        MOUSE_SIZING_ROW = 7,
        MOUSE_OVER_COL_DIVIDE = 8,
        MOUSE_SIZING_COL = 9,
        MOUSE_PREPARE_EDIT = 10,
        MOUSE_PREPARE_DRAG = 11,
        MOUSE_DRAGGING = 12,
    };

    // Control id the in-place edit reports with.
    static constexpr int kInPlaceEditId = 8;

    GridData();
    explicit GridData(const SystemColors& colors);
    virtual ~GridData();
    GridData(const GridData&) = delete;
    GridData& operator=(const GridData&) = delete;

    // ---- owner, dialogs, colours -------------------------------------------------
    void SetOwner(GridOwner* owner) { owner_ = owner; }
    GridOwner* Owner() const { return owner_; }
    void SetDlgCtrlID(int id) { ctrlId_ = id; }
    int GetDlgCtrlID() const { return ctrlId_; }
    // Message boxes of Save, Load and refused edits; none: nothing is shown.
    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    Dialogs* GetDialogs() const { return dialogs_; }
    // Sends a notification to the owner and returns its answer (0 without one).
    LRESULT NotifyParent(int row, int col, int code);

    ColorRef GridLineColor = RGBColor(192, 192, 192);
    ColorRef GetGridBkColor() const { return gridBkColor_; }
    void SetGridBkColor(ColorRef color) { gridBkColor_ = color; }
    const SystemColors& Colors() const { return colors_; }
    // A change of the system colours: defaults that still hold the old colours follow.
    void OnSysColorChange(const SystemColors& colors);
    ColorRef GetTitleTipTextClr() const { return titleTipTextClr_; }
    ColorRef GetTitleTipBackClr() const { return titleTipBackClr_; }
    void SetTitleTipTextClr(ColorRef c) { titleTipTextClr_ = c; }
    void SetTitleTipBackClr(ColorRef c) { titleTipBackClr_ = c; }

    // ---- behaviour -----------------------------------------------------------------
    int GetGridLines() const { return gridLines_; }
    void SetGridLines(int mode) { gridLines_ = mode; }
    bool IsEditable() const { return editable_; }
    void SetEditable(bool on) { editable_ = on; }
    bool GetListMode() const { return listMode_; }
    void SetListMode(bool on) { listMode_ = on; }
    bool GetSingleRowSelection() const { return singleRowSelection_; }
    void SetSingleRowSelection(bool on) { singleRowSelection_ = on; }
    bool GetSingleColSelection() const { return singleColSelection_; }
    void SetSingleColSelection(bool on) { singleColSelection_ = on; }
    bool IsRedrawAllowed() const { return allowDraw_; }
    void SetRedraw(bool allow) { allowDraw_ = allow; }
    bool IsSelectable() const { return enableSelection_; }
    void EnableSelection(bool on) { enableSelection_ = on; }
    bool GetFixedRowSelection() const { return fixedRowSelection_; }
    void SetFixedRowSelection(bool on) { fixedRowSelection_ = on; }
    bool GetFixedColumnSelection() const { return fixedColSelection_; }
    void SetFixedColumnSelection(bool on) { fixedColSelection_ = on; }
    bool GetHandleTabKey() const { return handleTabKey_; }
    void SetHandleTabKey(bool on) { handleTabKey_ = on; }
    bool GetTitleTips() const { return titleTips_; }
    void EnableTitleTips(bool on) { titleTips_ = on; }
    bool GetHiddenColUnhide() const { return hiddenColUnhide_; }
    void SetHiddenColUnhide(bool on) { hiddenColUnhide_ = on; }
    bool GetHiddenRowUnhide() const { return hiddenRowUnhide_; }
    void SetHiddenRowUnhide(bool on) { hiddenRowUnhide_ = on; }
    bool GetAllowColHide() const { return allowColHide_; }
    void SetAllowColHide(bool on) { allowColHide_ = on; }
    bool GetAllowRowHide() const { return allowRowHide_; }
    void SetAllowRowHide(bool on) { allowRowHide_ = on; }
    bool GetColumnResize() const { return allowColumnResize_; }
    void SetColumnResize(bool on) { allowColumnResize_ = on; }
    bool GetRowResize() const { return allowRowResize_; }
    void SetRowResize(bool on) { allowRowResize_ = on; }
    bool GetTrackFocusCell() const { return trackFocusCell_; }
    void SetTrackFocusCell(bool on) { trackFocusCell_ = on; }
    bool GetFrameFocusCell() const { return frameFocus_; }
    void SetFrameFocusCell(bool on) { frameFocus_ = on; }
    int GetAutoSizeStyle() const { return autoSizeStyle_; }
    void SetAutoSizeStyle(int style) { autoSizeStyle_ = style; }
    int GetMouseWheelLines() const { return wheelLines_; }
    void SetMouseWheelLines(int lines) { wheelLines_ = lines; }
    int GetResizeCaptureRange() const { return resizeCaptureRange_; }

    // ---- structure -----------------------------------------------------------------
    int GetRowCount() const { return rows_; }
    int GetColumnCount() const { return cols_; }
    int GetFixedRowCount() const { return fixedRows_; }
    int GetFixedColumnCount() const { return fixedCols_; }
    bool SetRowCount(int rows);
    bool SetColumnCount(int cols);
    bool SetFixedRowCount(int fixedRows);
    bool SetFixedColumnCount(int fixedCols);
    // Inserts before row (-1 appends); the new index or -1.
    int InsertRow(int row = -1);
    // Inserts before col (-1 or the column count appends); the new index or -1.
    int InsertColumn(unsigned format, int col = -1);
    bool DeleteRow(int row);
    bool DeleteColumn(int col);
    void DeleteAllItems();
    virtual std::unique_ptr<CGridCellBase> CreateCell(int row, int col);
    virtual void DestroyCell(int row, int col);
    CGridCellBase* GetCell(int row, int col) const;
    bool SetCell(int row, int col, std::unique_ptr<CGridCellBase> cell);
    bool IsValid(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
    bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }

    // ---- default cells and font ------------------------------------------------------
    CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;
    // The grid's font: given to all four default cells, which measure themselves in it.
    void SetFont(const LOGFONT& font);
    const LOGFONT& GetFont() const { return *cellDefault_.GetFont(); }

    // ---- sizes -----------------------------------------------------------------------
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    // Refused for an index out of range or a size below 0 or above kMaxGridSize.
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    long long GetFixedRowHeight() const;
    long long GetFixedColumnWidth() const;
    long long GetVirtualHeight() const;
    long long GetVirtualWidth() const;
    bool AutoSizeColumn(int col, int style = 0);
    bool AutoSizeRow(int row);

    // ---- items -----------------------------------------------------------------------
    bool SetItem(const GRIDITEM& item);
    bool GetItem(GRIDITEM& item) const;
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    bool SetItemState(int row, int col, unsigned state);
    unsigned GetItemState(int row, int col) const;
    CELLRANGE GetSelectedCellRange() const;
    void SetModified(int row, int col);
    void Refresh();
    int GetSortColumn() const { return sortColumn_; }

    // ---- merged blocks ---------------------------------------------------------------
    const std::vector<MERGERANGE>& MergeRanges() const { return merges_; }
    // Makes one block of the range; blocks it overlaps are split first. Refused for a
    // range outside the grid, inverted, or of one cell.
    bool MergeCells(int minRow, int minCol, int maxRow, int maxCol);
    void MergeSelectedCells();
    // Splits every block that the range touches. Refused for a range outside the grid
    // or inverted.
    bool SplitCells(int minRow, int minCol, int maxRow, int maxCol);
    CCellID GetMergeOwnerOf(int row, int col) const;
    long long GetMergedWidth(int row, int col) const;
    long long GetMergedHeight(int row, int col) const;

    // ---- table body ------------------------------------------------------------------
    // Appends the body to the file at path (the title line is already there).
    bool Save(const QString& path);
    // Writes the body to a device; false (and the message) when it cannot.
    bool Save(QIODevice& device, const QString& fileName = QString());
    // The body as it would be written.
    std::optional<QByteArray> SaveBytes() const;
    // Rebuilds the grid from a table file, skipping its title line.
    bool Load(const QString& path);
    bool LoadBytes(const QByteArray& file, const QString& fileName = QString());
    // Applies a body that was read already; false when it lies beyond the limits.
    bool LoadBody(const TableBody& body);

    // ---- focus and selection ---------------------------------------------------------
    CCellID GetFocusCell() const { return focusCell_; }
    CCellID SetFocusCell(int row, int col);
    CCellID SetFocusCell(CCellID cell) { return SetFocusCell(cell.row, cell.col); }
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint = false,
                          bool selectCells = true);
    void SetSelectedRange(const CELLRANGE& r, bool forceRepaint = false, bool selectCells = true)
    {
        SetSelectedRange(r.minRow, r.minCol, r.maxRow, r.maxCol, forceRepaint, selectCells);
    }
    void SelectAllCells();
    void SelectColumns(CCellID current, bool forceRedraw = false, bool selectCells = true);
    void SelectRows(CCellID current, bool forceRedraw = false, bool selectCells = true);
    void SelectCells(CCellID current, bool forceRedraw = false, bool selectCells = true);
    void OnSelecting(CCellID current);
    void ResetSelectedRange();
    bool IsCellSelected(int row, int col) const;
    std::size_t SelectedCount() const { return selection_.size(); }
    CCellID GetSelectionStartCell() const { return selectionStartCell_; }
    void SetSelectionStartCell(CCellID cell) { selectionStartCell_ = cell; }
    // Ctrl-selection: the cells to keep while the new rectangle grows.
    void ClearPrevSelection() { prevSelection_.clear(); }
    void KeepSelectionAsPrev() { prevSelection_ = selection_; }
    int GetMouseMode() const { return mouseMode_; }
    void SetMouseMode(int mode) { mouseMode_ = mode; }

    // ---- editing ---------------------------------------------------------------------
    bool IsCellEditable(int row, int col) const;
    virtual void OnEditCell(int row, int col, QPoint point, EditStart start);
    virtual void EndEditing();
    virtual void OnEndEditCell(int row, int col, const QString& text);
    // Refuses, with a message, a text that a table file cannot hold.
    virtual bool ValidateEdit(int row, int col, const QString& text);
    // What an edit would do; false when the text was not taken.
    bool ApplyCellText(int row, int col, const QString& text);
    // Why a text cannot stand in a cell of a table file; empty when it can.
    static QString CellTextProblem(const QString& text);

    // ---- clipboard text --------------------------------------------------------------
    // The selection as tab- and line-separated text; none without a valid selection.
    std::optional<QString> CopySelectionText() const;
    void CutSelection();
    bool PasteText(CCellID cell, const QString& text, bool selectPasted);
    // The cell a paste goes to: the selection's corner, the focus cell or the top-left.
    CCellID PasteTarget();

    // ---- geometry and scrolling ------------------------------------------------------
    // The client area (the viewport); a grid without one has no window.
    void SetClientSize(int width, int height);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    // Thickness the scroll bars take from the client area when shown.
    void SetScrollBarExtent(int extent) { scrollBarExtent_ = extent; }
    bool HorzScrollBarShown() const { return hBarShown_; }
    bool VertScrollBarShown() const { return vBarShown_; }
    // The largest scroll positions (0 without a bar) and the page sizes.
    int ScrollMax(bool vertical) const { return vertical ? vMaxPos_ : hMaxPos_; }
    int ScrollPage(bool vertical) const { return vertical ? vPage_ : hPage_; }
    int GetScrollPos32(bool vertical) const { return vertical ? vPos_ : hPos_; }
    void SetScrollPos32(bool vertical, int pos);

    bool GetCellOrigin(int row, int col, QPoint* point);
    bool GetCellRect(int row, int col, Rect* rect);
    bool GetCellRangeRect(const CELLRANGE& range, Rect* rect);
    CCellID GetCellFromPt(QPoint point);
    CCellID GetTopLeftNonFixedCell(bool forceRecalculation = false);
    CELLRANGE GetVisibleNonFixedCellRange(Rect* rect = nullptr);
    bool IsCellVisible(int row, int col);
    virtual void ResetScrollBars();
    void EnsureVisible(int row, int col);
    void OnHScroll(int code, int trackPos = 0);
    void OnVScroll(int code, int trackPos = 0);
    bool IsOverColumnDivider(QPoint point);
    bool IsOverRowDivider(QPoint point);

    // ---- drawing ---------------------------------------------------------------------
    // Paints the client area (clip in client pixels) into dc.
    void OnDraw(Painter& dc, const Rect& clip);
    void EraseBkgnd(Painter& dc, const Rect& clip);
    bool InvalidateCellRect(int row, int col);
    bool RedrawCell(int row, int col) { return InvalidateCellRect(row, col); }
    // A painter without pixels for measuring text.
    Painter& MeasuringPainter() { return measure_; }

protected:
    // Hooks the window serves; here they do nothing.
    virtual bool HasWindow() const { return clientValid_; }
    // Repaint rect (client pixels), or everything when null.
    virtual void OnInvalidate(const Rect* rect) { (void)rect; }
    // Scroll-bar visibility, ranges or positions changed.
    virtual void OnScrollBarsChanged() {}
    virtual void HideTitleTip() {}
    virtual GridEditWindow* CreateInPlaceEdit(const Rect& rect, unsigned format, int id, int row, int col,
                                              const QString& text, EditStart start)
    {
        (void)rect, (void)format, (void)id, (void)row, (void)col, (void)text, (void)start;
        return nullptr;
    }
    void Invalidate() { OnInvalidate(nullptr); }
    void InvalidateRect(const Rect& rect) { OnInvalidate(&rect); }
    void ShowMessage(const QString& text);
    // Draws one cell visited by OnDraw: an owner or a covered cell's owner over its block.
    void DrawVisitedCell(Painter& dc, int row, int col, Rect rect, std::vector<CCellID>& ownersDrawn);

    friend class CGridCell; // its Edit opens the window's in-place edit

private:
    using Row = std::vector<std::unique_ptr<CGridCellBase>>;
    static std::uint32_t SelectionKey(int row, int col)
    {
        return std::uint32_t(row & 0xFFFF) | (std::uint32_t(col & 0xFFFF) << 16);
    }
    bool CellsFit(long long rows, long long cols) const
    {
        return rows <= kMaxGridRows && cols <= kMaxGridColumns && rows * cols <= kMaxGridCells;
    }
    void ForgetTopLeft() { topLeft_.row = -1; }
    // Merge bookkeeping around structure changes.
    void ClearMergeFields(const CELLRANGE& range);
    void ApplyMergeFields(const MERGERANGE& range);
    void ClearAllMergeFields();
    void ApplyAllMergeFields();
    enum class Axis { Rows, Columns };
    void AdjustMergesForInsert(Axis axis, int index);
    void AdjustMergesForDelete(Axis axis, int index);
    void DropMergesBeyond();
    void ScrollBy(bool vertical, int code, int trackPos);
    void ApplyLoadedCell(int row, int col, const struct TableCellRecord& record);

    GridOwner* owner_ = nullptr;
    int ctrlId_ = 0;
    Dialogs* dialogs_ = nullptr;
    SystemColors colors_;
    ColorRef gridBkColor_;
    ColorRef titleTipTextClr_ = CLR_DEFAULT;
    ColorRef titleTipBackClr_ = CLR_DEFAULT;

    int gridLines_ = GVL_BOTH;
    bool editable_ = true;
    bool listMode_ = false;
    bool singleRowSelection_ = false;
    bool singleColSelection_ = false;
    bool allowDraw_ = true;
    bool enableSelection_ = true;
    bool fixedRowSelection_ = true;
    bool fixedColSelection_ = true;
    bool handleTabKey_ = true;
    bool titleTips_ = true;
    bool hiddenColUnhide_ = true;
    bool hiddenRowUnhide_ = true;
    bool allowColHide_ = true;
    bool allowRowHide_ = true;
    bool trackFocusCell_ = true;
    bool frameFocus_ = true;
    int autoSizeStyle_ = 3;
    int wheelLines_ = 3;
    int resizeCaptureRange_ = 3;
    bool allowColumnResize_ = true;
    bool allowRowResize_ = true;

    int rows_ = 0;
    int cols_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    std::vector<int> rowHeights_;
    std::vector<int> colWidths_;
    std::vector<Row> rowData_;

    // Declared before the default cells: they measure with it.
    Bitmap measureBitmap_;
    Painter measure_{measureBitmap_};
    mutable CGridDefaultCell cellDefault_;
    mutable CGridDefaultCell cellFixedColDef_;
    mutable CGridDefaultCell cellFixedRowDef_;
    mutable CGridDefaultCell cellFixedRowColDef_;

    int mouseMode_ = MOUSE_NOTHING;
    CCellID focusCell_;
    CCellID selectionStartCell_;
    CCellID topLeft_;
    std::unordered_map<std::uint32_t, CCellID> selection_;
    std::unordered_map<std::uint32_t, CCellID> prevSelection_;
    std::vector<MERGERANGE> merges_;
    int sortColumn_ = -1;

    bool clientValid_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int scrollBarExtent_ = 17;
    bool hBarShown_ = false;
    bool vBarShown_ = false;
    int hMaxPos_ = 0;
    int vMaxPos_ = 0;
    int hPage_ = 0;
    int vPage_ = 0;
    int hPos_ = 0;
    int vPos_ = 0;
    // Several message boxes for one cut or paste would bury the operator.
    int quietMessages_ = 0;
    bool messageShown_ = false;
};

} // namespace korva
