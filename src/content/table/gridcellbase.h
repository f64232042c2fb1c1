#pragma once

#include <QSize>
#include <QString>

#include "content/table/gridtypes.h"
#include "platform/font.h"
#include "platform/painter.h"

namespace korva {

class CGridDefaultCell;
class GridData;

// The abstract cell of the grid: state bits and the merge fields; the rest of a cell
// (text, format, colours, font) belongs to the concrete cells.
class CGridCellBase {
public:
    CGridCellBase() = default;
    virtual ~CGridCellBase() = default;
    CGridCellBase(const CGridCellBase&) = delete;
    CGridCellBase& operator=(const CGridCellBase&) = delete;

    virtual void SetText(const QString& text) = 0;
    virtual void SetImage(int image) = 0;
    virtual void SetData(std::intptr_t data) = 0;
    virtual void SetState(unsigned state) { state_ = state; }
    virtual void SetFormat(unsigned format) = 0;
    virtual void SetTextColor(ColorRef color) = 0;
    virtual void SetBackColor(ColorRef color) = 0;
    virtual void SetFont(const LOGFONT* font) = 0;
    virtual void SetMargin(int margin) = 0;
    virtual void SetGrid(GridData* grid) = 0;
    virtual void SetCoords(int, int) {}

    virtual QString GetText() const = 0;
    virtual QString GetTipText() const { return GetText(); }
    virtual int GetImage() const = 0;
    virtual std::intptr_t GetData() const = 0;
    virtual unsigned GetState() const { return state_; }
    virtual unsigned GetFormat() const = 0;
    virtual ColorRef GetTextColor() const = 0;
    virtual ColorRef GetBackColor() const = 0;
    virtual const LOGFONT* GetFont() const = 0;
    // The font the cell draws with.
    virtual Font GetFontObject() const = 0;
    virtual GridData* GetGrid() const = 0;
    virtual GridEditWindow* GetEditWindow() const = 0;
    virtual int GetMargin() const = 0;
    // The grid's default cell for this cell's fixed-row and fixed-column bits.
    virtual const CGridDefaultCell* GetDefaultCell() const;
    virtual bool IsDefaultFont() const = 0;
    virtual bool IsEditing() const = 0;

    bool IsFocused() const { return state_ & GVIS_FOCUSED; }
    bool IsFixed() const { return state_ & GVIS_FIXED; }
    bool IsFixedColumn() const { return state_ & GVIS_FIXEDCOL; }
    bool IsFixedRow() const { return state_ & GVIS_FIXEDROW; }
    bool IsSelected() const { return state_ & GVIS_SELECTED; }
    bool IsReadOnly() const { return state_ & GVIS_READONLY; }
    bool IsModified() const { return state_ & GVIS_MODIFIED; }
    bool IsDropHighlighted() const { return state_ & GVIS_DROPHILITED; }

    virtual void CopyFrom(const CGridCellBase& cell);
    virtual void Reset();

    // Draws the cell into rect (right and bottom outside it). True when handled.
    virtual bool Draw(Painter& dc, int row, int col, Rect rect, bool erase);
    virtual bool GetTextRect(Rect& rect);
    virtual bool GetTipTextRect(Rect& rect) { return GetTextRect(rect); }
    // Width and height the text needs, margins included. Without a painter the grid's
    // measuring painter serves.
    virtual QSize GetTextExtent(const QString& text, Painter* dc = nullptr);
    virtual QSize GetCellExtent(Painter* dc = nullptr);

    virtual bool Edit(int, int, const Rect&, QPoint, int, EditStart) { return false; }
    virtual bool ValidateEdit(const QString&) { return true; }
    virtual void EndEdit() {}
    virtual void OnEndEdit() {}

    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseLeave() {}
    virtual void OnClick(QPoint) {}
    virtual void OnClickDown(QPoint) {}
    virtual void OnRClick(QPoint) {}
    virtual void OnDblClick(QPoint) {}

    // Merge fields.
    bool IsShown() const { return !hidden_; }
    const CELLRANGE& GetMergeRange() const { return mergeRange_; }
    bool IsMergedIntoOther() const { return mergedIntoOther_; }
    CCellID GetMergeOwner() const { return mergeOwner_; }
    void SetMergeOwner(int row, int col)
    {
        mergeOwner_ = {row, col};
        mergedIntoOther_ = row != -1;
    }
    // An owner's range covers more than one cell.
    bool IsMergeOwner() const { return mergeRange_.Count() > 1; }
    void SetMergeRange(const CELLRANGE& range) { mergeRange_ = range; }
    void SetHidden(bool hidden) { hidden_ = hidden; }
    void ClearMerge()
    {
        mergeRange_ = {};
        mergedIntoOther_ = false;
        mergeOwner_ = {};
        hidden_ = false;
    }

protected:
    unsigned state_ = 0;
    CELLRANGE mergeRange_;
    bool mergedIntoOther_ = false;
    CCellID mergeOwner_;
    bool hidden_ = false;
};

// The font a logical font stands for in the platform's painter.
Font FontFromLogFont(const LOGFONT& lf);

} // namespace korva
