/*
 * Implements the ordinary cell's lookups and in-place editing. Each getter returns the cell's own
 * value unless that value is still unset, and then asks the default cell that the grid picks for
 * this cell's fixed bits. Without a grid it falls back to zero or empty. Edit opens a window
 * through the grid, and OnEndEdit clears the cell's edit state.
 */
#include "content/table/gridcell.h"

#include "content/table/griddata.h"
#include "content/table/griddefaultcell.h"

namespace korva {

CGridCell::~CGridCell() = default;

void CGridCell::SetFont(const LOGFONT* font)
{
    // A null pointer drops the cell's own font, so the cell inherits again. Otherwise the cell
    // keeps its own copy.
    if (!font)
        font_.reset();
    else
        font_ = std::make_unique<LOGFONT>(*font);
}

unsigned CGridCell::GetFormat() const
{
    if (format_ != unsigned(-1))
        return format_;
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFormat() : 0;
}

const LOGFONT* CGridCell::GetFont() const
{
    if (font_)
        return font_.get();
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFont() : nullptr;
}

Font CGridCell::GetFontObject() const
{
    // An own font is converted from the stored logical font each time it is asked for.
    if (font_)
        return FontFromLogFont(*font_);
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFontObject() : Font{};
}

int CGridCell::GetMargin() const
{
    if (margin_ != -1)
        return margin_;
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetMargin() : 0;
}

void CGridCell::Reset()
{
    CGridCellBase::Reset();
    // Every field returns to its unset marker. grid_ is kept, so the cell can still resolve
    // defaults.
    text_.clear();
    data_ = 0;
    image_ = -1;
    format_ = unsigned(-1);
    textColor_ = CLR_DEFAULT;
    backColor_ = CLR_DEFAULT;
    font_.reset();
    margin_ = -1;
    editing_ = false;
    editWindow_ = nullptr;
}

bool CGridCell::Edit(int row, int col, const Rect& rect, QPoint, int id, EditStart start)
{
    // A second Edit while a window is open only passes the starting character on to that window.
    if (editing_) {
        if (editWindow_)
            editWindow_->SendChar(start.code);
        return true;
    }
    if (!grid_)
        return false;
    const unsigned format = GetFormat();
    // Right alignment wins over centre, and anything else edits left-aligned.
    const unsigned style = (format & dt::Right) ? dt::Right : (format & dt::Center) ? dt::Center : dt::Left;
    editWindow_ = grid_->CreateInPlaceEdit(rect, style, id, row, col, text_, start);
    // editing_ is set only when a window came back. The call still reports true when none did.
    editing_ = editWindow_ != nullptr;
    return true;
}

void CGridCell::EndEdit()
{
    // editing_ and editWindow_ stay set here. Only OnEndEdit clears them.
    if (editWindow_)
        editWindow_->EndEdit();
}

void CGridCell::OnEndEdit()
{
    editing_ = false;
    editWindow_ = nullptr;
}

} // namespace korva
