#pragma once

#include <QRect>

namespace korva {

// The mouse on the selection shape: which cursor a point shows, and how a drag that
// starts there moves or resizes the shape. The cursor is kept inside the panel, and a
// dragged edge inside the opposite one, as if the pointer were confined there.
class SelectionDrag {
public:
    enum class Zone { SizeNWSE, SizeWE, SizeNESW, SizeNS, SizeAll };
    // Edge band of the shape, in pixels.
    static constexpr int Band = 5;

    // DragMode bits: 1 move; 2 left, 4 right, 8 top, 16 bottom edge.
    enum Mode { None = 0, Move = 1, Left = 2, Right = 4, Top = 8, Bottom = 16 };

    // The cursor at (x, y) inside a shape of width w and height h.
    static Zone ZoneAt(int x, int y, int w, int h);

    // A left-button press at (x, y) of the shape (shape coordinates) on a panel of
    // panelSize: takes the drag mode from the cursor there and the cursor limits.
    void Press(int x, int y, const QRect& shape, const QSize& panelSize);
    // A move to (x, y) of the shape at its current bounds: the new bounds. With no
    // drag under way the bounds stay.
    QRect MoveTo(int x, int y, const QRect& shape) const;
    void Release() { mode_ = None; }

    int DragMode() const { return mode_; }
    // The cursor limits on the panel (right and bottom edges outside).
    QRect Limits() const { return limits_; }

private:
    int mode_ = None;
    int gx_ = 0;
    int gy_ = 0;
    QRect atPress_;
    QRect limits_;
};

} // namespace korva
