#pragma once

#include <QSlider>

#include "platform/messages.h"

namespace korva {

// The brightness slider the view pops up: a band below the track shows the level
// in a shade of red with the number and an OK area; a left click on the OK area
// reports the choice to the view, a right click hides the slider.
class CMySliderCtrl : public QSlider {
    Q_OBJECT
public:
    // notify: the canvas view, which gets UM_BRIGHTNESS.
    explicit CMySliderCtrl(MessageTarget* notify = nullptr, QWidget* parent = nullptr);

    void SetNotify(MessageTarget* notify) { notify_ = notify; }
    // Red of the band for a position: 255 - (18 * position mod 256).
    static int BandRed(int position);
    // The OK area: the last 40 pixels of the width, rows 35 to 50.
    bool InOkArea(QPoint clientPos) const;
    // The word drawn on the OK area, in the language shown.
    static QString OkText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    MessageTarget* notify_;
};

} // namespace korva
