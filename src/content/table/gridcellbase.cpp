/*
 * Implements the shared cell behaviour: copying, resetting, drawing and measuring. Draw resolves
 * colours from the cell and its default cell, then paints the background, a focus frame and the
 * raised or sunken edge of fixed cells with the small fill helpers. It then draws the text in an
 * inset rectangle and puts back the painter's font, text colour and background mode. GetTextExtent
 * measures with the given painter or the grid's measuring painter and adds the margins.
 */
#include "content/table/gridcellbase.h"

#include <algorithm>

#include "content/table/griddata.h"
#include "content/table/griddefaultcell.h"

namespace korva {

namespace {

// A one-pixel line from (x0, y0) up to, but not including, (x1, y1); horizontal or
// vertical only, as the frames need.
void CellLine(Painter& dc, int x0, int y0, int x1, int y1, ColorRef color)
{
    if (y0 == y1) {
        // Reversed ends shift the fill by one, so the start pixel is drawn and the end pixel is
        // not. For example, x0=10 and x1=3 fills x from 4 through 10.
        if (x1 < x0)
            dc.FillRect({x1 + 1, y0, x0 + 1, y0 + 1}, color);
        else
            dc.FillRect({x0, y0, x1, y0 + 1}, color);
    } else if (y1 < y0) {
        dc.FillRect({x0, y1 + 1, x0 + 1, y0 + 1}, color);
    } else {
        dc.FillRect({x0, y0, x0 + 1, y1}, color);
    }
}

// The border of rect, one pixel wide, inside it.
void FrameRect(Painter& dc, const Rect& r, ColorRef color)
{
    // An empty rectangle draws nothing.
    if (r.IsEmpty())
        return;
    dc.FillRect({r.left, r.top, r.right, r.top + 1}, color);
    dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, color);
    dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, color);
    dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, color);
}

// The sunken inner edge: dark at the top and left, light at the bottom and right.
void SunkenInnerEdge(Painter& dc, const Rect& r, ColorRef dark, ColorRef light)
{
    if (r.IsEmpty())
        return;
    dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, light);
    dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, light);
    // The dark strips stop one pixel short, so the top-right and bottom-left corners stay light.
    dc.FillRect({r.left, r.top, r.right - 1, r.top + 1}, dark);
    dc.FillRect({r.left, r.top, r.left + 1, r.bottom - 1}, dark);
}

// Takes in the column at rect.right and the row at rect.bottom, which lie outside the rectangle,
// so fills reach those pixels too.
Rect Grown(Rect r)
{
    ++r.right;
    ++r.bottom;
    return r;
}

} // namespace

Font FontFromLogFont(const LOGFONT& lf)
{
    Font f;
    f.face = lf.lfFaceName;
    f.height = lf.lfHeight;
    f.width = lf.lfWidth;
    f.weight = lf.lfWeight;
    f.italic = lf.lfItalic != 0;
    f.underline = lf.lfUnderline != 0;
    return f;
}

const CGridDefaultCell* CGridCellBase::GetDefaultCell() const
{
    const GridData* grid = GetGrid();
    // Without a grid there is no default cell, so every inherited value falls back to its zero or
    // empty form.
    return grid ? grid->GetDefaultCell(IsFixedRow(), IsFixedColumn()) : nullptr;
}

void CGridCellBase::CopyFrom(const CGridCellBase& cell)
{
    if (&cell == this)
        return;
    SetGrid(cell.GetGrid());
    SetText(cell.GetText());
    SetImage(cell.GetImage());
    SetData(cell.GetData());
    SetState(cell.GetState());
    // Format and margin are copied as the source resolves them, so the copy owns them even where
    // the source inherited them. The colours are copied as stored, CLR_DEFAULT included.
    SetFormat(cell.GetFormat());
    SetTextColor(cell.GetTextColor());
    SetBackColor(cell.GetBackColor());
    // A source that inherits its font passes null here, so the copy inherits too rather than
    // fixing the default font.
    SetFont(cell.IsDefaultFont() ? nullptr : cell.GetFont());
    SetMargin(cell.GetMargin());
    // SetMergeOwner also derives the merged-into-other flag from the owner row. The range and the
    // hidden flag go straight into the fields.
    SetMergeOwner(cell.GetMergeOwner().row, cell.GetMergeOwner().col);
    mergeRange_ = cell.GetMergeRange();
    hidden_ = !cell.IsShown();
}

void CGridCellBase::Reset()
{
    ClearMerge();
    state_ = 0;
}

bool CGridCellBase::Draw(Painter& dc, int row, int col, Rect rect, bool erase)
{
    // A covered cell of a block: its owner draws the block.
    if (hidden_ && !IsMergeOwner())
        return true;
    GridData* grid = GetGrid();
    // A missing grid, a missing default cell, or an empty or inverted rectangle draws nothing and
    // reports the cell unhandled.
    if (!grid || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    const CGridDefaultCell* def = GetDefaultCell();
    if (!def)
        return false;

    // These are restored before the final return. The early returns above happen before anything
    // on the painter changes.
    const Font savedFont = dc.CurrentFont();
    const ColorRef savedText = dc.TextColor();
    const BkMode savedMode = dc.GetBkMode();
    dc.SetBkMode(BkMode::Transparent);

    const GridData::SystemColors& sys = grid->Colors();
    ColorRef textClr = GetTextColor() == CLR_DEFAULT ? def->GetTextColor() : GetTextColor();
    ColorRef backClr = def->GetBackColor();
    // An own background colour forces the fill even when the caller asked not to erase.
    if (GetBackColor() != CLR_DEFAULT) {
        backClr = GetBackColor();
        erase = true;
    }
    const bool lines = grid->GetGridLines() != GVL_NONE;
    const unsigned state = GetState();

    if (state & (GVIS_FOCUSED | GVIS_DROPHILITED)) {
        // A focused or drop-highlighted cell that is also selected takes the system highlight
        // colours and is always filled.
        if (state & GVIS_SELECTED) {
            backClr = sys.highlight;
            textClr = sys.highlightText;
            erase = true;
        }
        // Worked example with {0,0,100,20}. Growing gives {0,0,101,21}. With grid lines the frame
        // is drawn on {0,0,100,20`, and without them on the grown rectangle. Both paths end with
        // the text in {0,1,99,19}.
        rect = Grown(rect);
        if (erase)
            dc.FillRect(rect, backClr);
        if (lines) {
            --rect.right;
            --rect.bottom;
        }
        if (grid->GetFrameFocusCell())
            FrameRect(dc, rect, textClr);
        dc.SetTextColor(textClr);
        if (!lines) {
            --rect.right;
            --rect.bottom;
        }
        ++rect.top;
        --rect.right;
        --rect.bottom;
    } else if (state & GVIS_SELECTED) {
        // Selected without focus: the highlight fill is drawn whatever erase says.
        dc.FillRect(Grown(rect), sys.highlight);
        textClr = sys.highlightText;
        dc.SetTextColor(textClr);
    } else {
        if (erase)
            dc.FillRect(Grown(rect), backClr);
        dc.SetTextColor(textClr);
    }

    if ((state & GVIS_FIXED) && lines) {
        const CCellID focus = grid->GetFocusCell();
        // A fixed cell in the focus cell's row or column looks pressed while focus tracking is on
        // and the focus cell is valid.
        if (grid->GetTrackFocusCell() && grid->IsValid(focus) && (focus.row == row || focus.col == col)) {
            SunkenInnerEdge(dc, Grown(rect), sys.darkShadow3D, sys.light3D);
        } else {
            // The raised edge puts highlight along the top and left, and dark shadow on rect.right
            // and rect.bottom just outside the cell. The top and bottom run from right to left, so
            // the corner pixel at rect.right is drawn.
            CellLine(dc, rect.right, rect.top, rect.left, rect.top, sys.highlight3D);
            CellLine(dc, rect.left, rect.top, rect.left, rect.bottom, sys.highlight3D);
            CellLine(dc, rect.right, rect.top, rect.right, rect.bottom, sys.darkShadow3D);
            CellLine(dc, rect.right, rect.bottom, rect.left, rect.bottom, sys.darkShadow3D);
        }
        // The text then moves one pixel in from every side, clear of the edge.
        ++rect.left;
        ++rect.top;
        --rect.right;
        --rect.bottom;
    }

    dc.SelectFont(GetFontObject());
    // DrawText gets a copy, so any change it makes to the rectangle stays local.
    Rect textRect = rect;
    dc.DrawText(GetText(), textRect, GetFormat());

    dc.SelectFont(savedFont);
    dc.SetTextColor(savedText);
    dc.SetBkMode(savedMode);
    return true;
}

bool CGridCellBase::GetTextRect(Rect&)
{
    // Cells carry no images here, so the text has the whole rectangle.
    return true;
}

QSize CGridCellBase::GetTextExtent(const QString& text, Painter* dc)
{
    GridData* grid = GetGrid();
    const CGridDefaultCell* def = GetDefaultCell();
    // With neither a painter nor a grid nothing can measure. The default cell's size stands in, or
    // an empty size when there is no default cell.
    if (!dc && !grid)
        return def ? QSize(def->GetWidth(), def->GetHeight()) : QSize();
    Painter& p = dc ? *dc : grid->MeasuringPainter();
    const Font saved = p.CurrentFont();
    p.SelectFont(GetFontObject());
    const unsigned format = GetFormat();
    QSize size;
    // Wrapped text: the widest line plus one pixel sets the width. A CalcRect pass at that width
    // then finds the height of the wrapped text.
    if ((format & dt::WordBreak) && !(format & dt::SingleLine)) {
        long long widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max<long long>(widest, p.GetTextExtent(line).width());
        // Saturate keeps a very wide line inside Rect's coordinate range.
        Rect r{0, 0, Rect::Saturate(widest + 1), 0};
        p.DrawText(text, r, format | dt::CalcRect);
        size = QSize(r.Width(), r.Height());
    } else {
        size = p.GetTextExtent(text);
    }
    p.SelectFont(saved);
    const int margin = GetMargin();
    // No overhang: the platform's fonts draw within their advances.
    size.rwidth() += 4 * margin;
    size.rheight() += 2 * margin;
    return size;
}

QSize CGridCellBase::GetCellExtent(Painter* dc)
{
    return GetTextExtent(GetText(), dc);
}

} // namespace korva
