#pragma once

#include <QWidget>

#include "poster/selectiondrag.h"

namespace korva {

// The selection frame over the selected box: a blue outline drawn by XOR, and the
// mouse handles by which the box is moved and resized.
class SelectionShape : public QWidget {
    Q_OBJECT
public:
    explicit SelectionShape(QWidget* parent = nullptr);

    static Qt::CursorShape CursorFor(SelectionDrag::Zone zone);

signals:
    void pressed(int x, int y, bool leftButton);
    void moved(int x, int y);
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace korva
