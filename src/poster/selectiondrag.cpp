/*
 * Turns mouse positions on the selection shape into a cursor zone and a drag. Press takes the drag
 * mode from the zone under the press point and sets the pointer limits on the panel. MoveTo then
 * gives new bounds for each pointer position, and Release ends the drag. MoveTo must be passed the
 * bounds it returned last time, because it works from the current left and top as well as from the
 * bounds saved at the press.
 */
#include "poster/selectiondrag.h"

#include <algorithm>

namespace korva {

SelectionDrag::Zone SelectionDrag::ZoneAt(int x, int y, int w, int h)
{
    // Top wins over bottom, and left wins over right, so a shape narrower than two bands still
    // gives one zone: with w = 8, x = 3 counts as the left edge.
    const bool top = y < Band;
    const bool bottom = !top && y > h - Band;
    if (x < Band)
        return top ? Zone::SizeNWSE : bottom ? Zone::SizeNESW : Zone::SizeWE;
    if (x > w - Band)
        return top ? Zone::SizeNESW : bottom ? Zone::SizeNWSE : Zone::SizeWE;
    return (top || bottom) ? Zone::SizeNS : Zone::SizeAll;
}

void SelectionDrag::Press(int x, int y, const QRect& shape, const QSize& panelSize)
{
    gx_ = x;
    gy_ = y;
    atPress_ = shape;
    // Edges as the pointer clip keeps them: right and bottom lie outside.
    int left = 0;
    int top = 0;
    int right = panelSize.width();
    int bottom = panelSize.height();
    const int shapeRight = shape.left() + shape.width();
    const int shapeBottom = shape.top() + shape.height();
    switch (ZoneAt(x, y, shape.width(), shape.height())) {
    case Zone::SizeWE:
        if (x < Band) {
            mode_ = Left;
            right = shapeRight;
        } else {
            mode_ = Right;
            left = shape.left();
        }
        break;
    case Zone::SizeNWSE:
        if (x < Band) {
            mode_ = Left | Top;
            bottom = shapeBottom;
            right = shapeRight;
        } else {
            mode_ = Right | Bottom;
            left = shape.left();
            top = shape.top();
        }
        break;
    case Zone::SizeNS:
        if (y < Band) {
            mode_ = Top;
            bottom = shapeBottom;
        } else {
            mode_ = Bottom;
            top = shape.top();
        }
        break;
    case Zone::SizeNESW:
        if (x < Band) {
            mode_ = Left | Bottom;
            top = shape.top();
            right = shapeRight;
        } else {
            mode_ = Right | Top;
            left = shape.left();
            bottom = shapeBottom;
        }
        break;
    case Zone::SizeAll: mode_ = Move; break;
    }
    // QRect(QPoint, QPoint) includes both corners, hence the minus one: a 100 by 132 panel gives
    // limits from (0,0) to (99,131).
    limits_ = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect SelectionDrag::MoveTo(int x, int y, const QRect& shape) const
{
    if (mode_ == None)
        return shape;
    // The pointer stays inside the limits.
    const int px = std::clamp(shape.left() + x, limits_.left(), std::max(limits_.left(), limits_.right()));
    const int py = std::clamp(shape.top() + y, limits_.top(), std::max(limits_.top(), limits_.bottom()));
    x = px - shape.left();
    y = py - shape.top();
    int left = shape.left();
    int top = shape.top();
    int width = shape.width();
    int height = shape.height();
    const int L0 = atPress_.left();
    const int T0 = atPress_.top();
    const int W0 = atPress_.width();
    const int H0 = atPress_.height();
    if (mode_ == Move) {
        left += x - gx_;
        top += y - gy_;
    }
    if (mode_ & Left) {
        // The grab offset stays under the pointer while the right edge stays where it was at the
        // press. With L0 = 10, W0 = 50, gx_ = 2 and the pointer at panel x 5, x becomes -5, left
        // 3, width 57, and the right edge stays at 60.
        left += x - gx_;
        width = W0 + L0 - left;
    }
    if (mode_ & Right)
        width = x + W0 - gx_;
    if (mode_ & Top) {
        top += y - gy_;
        height = H0 + T0 - top;
    }
    if (mode_ & Bottom)
        height = y + H0 - gy_;
    return QRect(left, top, width, height);
}

} // namespace korva
