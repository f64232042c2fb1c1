#include "content/table/griddefaultcell.h"

namespace korva {

CGridDefaultCell::CGridDefaultCell()
{
    format_ = dt::Left | dt::VCenter | dt::SingleLine | dt::NoPrefix | dt::EndEllipsis;
    textColor_ = CLR_DEFAULT;
    backColor_ = CLR_DEFAULT;
    const LOGFONT font = MessageFont();
    SetFont(&font);
}

LOGFONT CGridDefaultCell::MessageFont()
{
    // 宋体 of 12 pixels stands for the system's message font.
    LOGFONT lf;
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfCharSet = 134;
    lf.SetFaceName(QStringLiteral("宋体"));
    return lf;
}

void CGridDefaultCell::SetFont(const LOGFONT* font)
{
    if (!font)
        return;
    fontObject_ = FontFromLogFont(*font);
    CGridCell::SetFont(font);
    // Measured in the font: a space for the margin, fourteen characters for the width.
    Bitmap none;
    Painter dc(none);
    dc.SelectFont(fontObject_);
    const QSize space = dc.GetTextExtent(u" ");
    const QSize sample = dc.GetTextExtent(u" XXXXXXXXXXXX ");
    if (sample.height() <= 0) {
        margin_ = 3;
        width_ = 40;
        height_ = 16;
        return;
    }
    margin_ = space.width();
    width_ = sample.width();
    height_ = sample.height() * 3 / 2;
}

Font CGridDefaultCell::GetFontObject() const
{
    return fontObject_;
}

} // namespace korva
