/*
 * Places and shows the view's brightness slider. The slider is made lazily on the first showing
 * and is then reused; Placement works out its rectangle from the cursor's x and the view's width.
 */
#include "link/ui/brightnessslider.h"

#include <algorithm>

#include <QCursor>
#include <QWidget>

#include "shell/ui/widgets/mysliderctrl.h"

namespace korva {

ViewBrightnessSlider::ViewBrightnessSlider(QWidget* view, MessageTarget* notify) : view_(view), notify_(notify) {}

ViewBrightnessSlider::~ViewBrightnessSlider() = default;

QRect ViewBrightnessSlider::Placement(int x, int viewWidth)
{
    constexpr int width = 200;
    // Worked example with a view 800 wide: x = 700 gives left 670, cut to 600 so the 200-wide
    // slider ends at the edge; x = 10 gives -20, raised to 0. In a view narrower than 200 the max
    // runs last, so left stays 0 and the slider overhangs on the right.
    int left = x - 30;
    left = std::min(left, viewWidth - width);
    left = std::max(left, 0);
    return QRect(left, 0, width, 55);
}

void ViewBrightnessSlider::ShowAtCursor()
{
    // Without a view the slider goes to x = 0.
    const int x = view_ ? view_->mapFromGlobal(QCursor::pos()).x() : 0;
    ShowAt(x);
}

void ViewBrightnessSlider::ShowAt(int x)
{
    // The QPointer turns null if the view deletes the slider, and a new one is then made here.
    if (!slider_) {
        slider_ = new CMySliderCtrl(notify_, view_);
        slider_->setObjectName(QStringLiteral("100"));
        slider_->setTickPosition(QSlider::TicksAbove);
        slider_->setAutoFillBackground(false);
    }
    slider_->setGeometry(Placement(x, view_ ? view_->width() : 0));
    // Every showing resets the range to 0-9 and the level to 0, so Position reads 0 until the user
    // moves the slider.
    slider_->setRange(0, 9);
    slider_->setValue(0);
    slider_->show();
    slider_->raise();
    slider_->setFocus();
}

void ViewBrightnessSlider::Hide()
{
    if (slider_)
        slider_->hide();
}

int ViewBrightnessSlider::Position() const
{
    return slider_ ? slider_->value() : 0;
}

} // namespace korva
