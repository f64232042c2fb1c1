/*
 * Draws a horizontal slider with a red band below the track showing the value and an OK word. It
 * turns mouse use into actions: a left release over the OK area sends UM_BRIGHTNESS to the notify
 * target, and a right press hides the slider.
 */
#include "shell/ui/widgets/mysliderctrl.h"

#include <QMouseEvent>
#include <QPainter>

#include "shell/ui/widgets/resourcetext.h"

namespace korva {

CMySliderCtrl::CMySliderCtrl(MessageTarget* notify, QWidget* parent) : QSlider(Qt::Horizontal, parent), notify_(notify)
{
    // Tracking delivers mouse moves even without a button held, so the cursor can change over the
    // OK area.
    setMouseTracking(true);
}

int CMySliderCtrl::BandRed(int position)
{
    // The double modulo keeps negative positions within 0..255. Example: position 10 gives 180, so
    // red is 75; position -1 gives 238, so red is 17.
    const int wrapped = ((18 * position) % 256 + 256) % 256;
    return 255 - wrapped;
}

bool CMySliderCtrl::InOkArea(QPoint p) const
{
    return p.x() >= width() - 40 && p.y() >= 35 && p.y() <= 50;
}

QString CMySliderCtrl::OkText()
{
    // The About box's OK has a slot of the same word.
    return ShownResourceText(QStringLiteral("确定"), 585);
}

void CMySliderCtrl::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QPainter p(this);
    const QColor band(BandRed(value()), 0, 0);
    // The band is 50 high, so it covers rows 35 to 84, with the OK area's rows at its top.
    p.fillRect(QRect(0, 35, width(), 50), band);
    p.setPen(QColor(0, 255, 255)); // GDI 16776960
    const int baseline = 37 + p.fontMetrics().ascent();
    p.drawText((width() - 10) / 2, baseline, QString::number(value()));
    p.drawText(width() - 35, baseline, OkText());
}

void CMySliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(InOkArea(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QSlider::mouseMoveEvent(event);
}

void CMySliderCtrl::mousePressEvent(QMouseEvent* event)
{
    // The right press is accepted and not passed on, so it never moves the slider.
    if (event->button() == Qt::RightButton) {
        hide();
        event->accept();
        return;
    }
    QSlider::mousePressEvent(event);
}

void CMySliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // Once a right click has hidden the slider, a later release no longer reports. The message
    // goes out after the slider's own release handling.
    const bool ok = event->button() == Qt::LeftButton && isVisible() && InOkArea(event->position().toPoint());
    QSlider::mouseReleaseEvent(event);
    if (ok)
        sendMessage(notify_, UM_BRIGHTNESS, 0, 0);
}

void CMySliderCtrl::focusOutEvent(QFocusEvent*)
{
    // Swallowed: losing the focus must not end a slider drag or repaint the track.
}

} // namespace korva
