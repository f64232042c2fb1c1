#pragma once

#include <QPointer>
#include <QRect>

#include "link/clockbrightness.h"

class QWidget;

namespace korva {

class CMySliderCtrl;

// The view's brightness slider: a CMySliderCtrl (control id 100) made on the view
// window the first time it is needed, placed at the cursor, kept hidden between uses
// with its last level. Its confirmation goes to `notify` as UM_BRIGHTNESS.
class ViewBrightnessSlider : public BrightnessSlider {
public:
    ViewBrightnessSlider(QWidget* view, MessageTarget* notify);
    ~ViewBrightnessSlider() override;

    void ShowAtCursor() override;
    // Shows it with its left edge 30 pixels before x (view coordinates).
    void ShowAt(int x);
    void Hide() override;
    int Position() const override;

    CMySliderCtrl* Slider() const { return slider_; }
    // The slider's place for a cursor at x: from (x - 30, 0) to (x + 170, 55), moved
    // back inside the view when the cursor is near or past its edges.
    static QRect Placement(int x, int viewWidth);

private:
    QWidget* view_;
    MessageTarget* notify_;
    QPointer<CMySliderCtrl> slider_;
};

} // namespace korva
