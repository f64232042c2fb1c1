/*
 * Shows a cell's whole text in a framed, frameless tip window over the grid when the text is wider
 * than its cell. Show measures the text in the cell's font, draws it with a one-pixel frame into
 * an owned picture, and places the window; paintEvent only copies that picture. Hide forgets the
 * text and hover rectangle, so the next Show draws again.
 */
#include "content/table/ui/titletip.h"

#include <QPainter>

namespace korva {

namespace {

constexpr int kMargin = 2;

ColorRef TipFromQColor(const QColor& c)
{
    return RGBColor(c.red(), c.green(), c.blue());
}

} // namespace

CTitleTip::CTitleTip(QWidget* grid)
    : QWidget(grid, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput), grid_(grid)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void CTitleTip::Show(const Rect& textRect, const QString& text, int offset, const Rect& hoverRect, const LOGFONT& font,
                     ColorRef textColor, ColorRef backColor)
{
    if (text.isEmpty() || textRect.IsEmpty()) {
        Hide();
        return;
    }
    // Same text over the same hover rectangle is already on screen, so nothing is redrawn.
    if (isVisible() && text == text_ && hoverRect == hover_)
        return;
    // The text in the cell's own font, as the grid draws it.
    Bitmap none;
    Painter measure(none);
    const Font f = FontFromLogFont(font);
    measure.SelectFont(f);
    const QSize extent = measure.GetTextExtent(text);
    // Offset counts against the cell: extent 40 plus offset 4 fits a 44-pixel cell, so the tip
    // hides.
    if (extent.width() + offset <= textRect.Width()) {
        Hide();
        return;
    }
    if (textColor == CLR_DEFAULT)
        textColor = TipFromQColor(palette().color(QPalette::ToolTipText));
    if (backColor == CLR_DEFAULT)
        backColor = TipFromQColor(palette().color(QPalette::ToolTipBase));
    // Margin on each side plus a frame pixel on each side: extent 40 gives 46.
    const int width = extent.width() + 2 * kMargin + 2;
    const int height = std::max(textRect.Height(), extent.height()) + 2;
    picture_ = Bitmap(width, height, backColor);
    Painter dc(picture_);
    dc.SelectFont(f);
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(textColor);
    Rect inner{1 + kMargin, 1, width - 1 - kMargin, height - 1};
    dc.DrawText(text, inner, dt::Left | dt::VCenter | dt::SingleLine | dt::NoPrefix);
    // A thin frame in the text colour.
    dc.FillRect({0, 0, width, 1}, textColor);
    dc.FillRect({0, height - 1, width, height}, textColor);
    dc.FillRect({0, 0, 1, height}, textColor);
    dc.FillRect({width - 1, 0, width, height}, textColor);

    text_ = text;
    hover_ = hoverRect;
    // The frame sits one pixel above and left of textRect, mapped to screen coordinates because
    // the tip is its own window.
    setGeometry(QRect(grid_->mapToGlobal(QPoint(textRect.left - 1, textRect.top - 1)), QSize(width, height)));
    show();
    raise();
    update();
}

void CTitleTip::Hide()
{
    if (isVisible())
        hide();
    // Clearing these keeps a later Show from taking the early return.
    text_.clear();
    hover_ = {};
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!picture_.IsNull())
        p.drawImage(0, 0, picture_.Image());
}

} // namespace korva
