/*
 * Paints a button from pictures set through SetBitmaps. A hover flag, kept by the enter and leave
 * events, picks the hover or the normal picture. The pressed picture is layered over that one
 * while the button is held. A disabled button shows only the style's greyed form of the normal
 * picture.
 */
#include "shell/ui/widgets/controlbutton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace korva {

CControlButton::CControlButton(QWidget* parent) : QAbstractButton(parent)
{
    setMouseTracking(true);
}

void CControlButton::SetBitmaps(const QPixmap& hover, const QPixmap& normal, const QPixmap& pressed,
                                const QPixmap& spare)
{
    normal_ = normal;
    pressed_ = pressed;
    spare_ = spare;
    hoverBitmap_ = hover;
    update();
}

QSize CControlButton::sizeHint() const
{
    // Without a normal picture the button asks for 24 by 24; otherwise it asks for that picture's
    // size.
    return normal_.isNull() ? QSize(24, 24) : normal_.size();
}

void CControlButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Pictures are drawn unscaled from their top-left corner, cut to the button's size.
    const QRect area(QPoint(0, 0), size());
    // The hover and pressed pictures are ignored while the button is disabled.
    if (!isEnabled()) {
        // Greyed as the style greys a disabled icon: a button that cannot be pressed
        // must not look like one that can.
        QStyleOption option;
        option.initFrom(this);
        const QPixmap grey = style()->generatedIconPixmap(QIcon::Disabled, normal_, &option);
        if (!grey.isNull())
            p.drawPixmap(area, grey, QRect(QPoint(0, 0), area.size()));
        return;
    }
    const QPixmap& shown = ShownBitmap();
    if (!shown.isNull())
        p.drawPixmap(area, shown, QRect(QPoint(0, 0), area.size()));
    if (isDown() && !pressed_.isNull())
        p.drawPixmap(area, pressed_, QRect(QPoint(0, 0), area.size()));
}

void CControlButton::enterEvent(QEnterEvent* event)
{
    // The repaint lets ShownBitmap's new choice appear at once; leaveEvent does the same in
    // reverse.
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CControlButton::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace korva
