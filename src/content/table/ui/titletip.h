#pragma once

#include <QWidget>

#include "content/table/gridcellbase.h"

namespace korva {

// The tip that shows a cell's whole text over the cell when it does not fit. It lies
// above the grid as a window of its own, so it may reach past the grid's edges, and
// takes no mouse input; the grid hides it when the pointer leaves the hover rectangle.
class CTitleTip : public QWidget {
    Q_OBJECT
public:
    explicit CTitleTip(QWidget* grid);

    // Rectangles in the grid viewport's pixels. Colours CLR_DEFAULT take the
    // platform's tip colours. Nothing shows when the text fits textRect.
    void Show(const Rect& textRect, const QString& text, int offset, const Rect& hoverRect, const LOGFONT& font,
              ColorRef textColor, ColorRef backColor);
    void Hide();
    bool IsShown() const { return isVisible(); }
    const Rect& HoverRect() const { return hover_; }
    const QString& Text() const { return text_; }
    const Bitmap& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* grid_;
    Rect hover_;
    QString text_;
    Bitmap picture_;
};

} // namespace korva
