#pragma once

#include <functional>

#include <QAbstractScrollArea>

#include "canvas/korvaview.h"

namespace korva {

// The view's window: shows the view's surface, forwards mouse, keyboard and focus
// to the view, draws the caret while the view has the focus, and serves the
// view's requests for a repaint, a popup menu and a relabelled menu bar.
class CanvasWidget : public QAbstractScrollArea, public CKORVAView::CanvasHost {
    Q_OBJECT
public:
    explicit CanvasWidget(CKORVAView* view, QWidget* parent = nullptr);
    ~CanvasWidget() override;

    CKORVAView* View() const { return view_; }
    // The main frame's relabelling of its menu bar.
    std::function<void()> RelabelMenu;

    void Invalidate() override;
    int TrackPopupMenu(const std::vector<std::pair<int, QString>>& items, QPoint offset) override;
    void RelabelMainMenu() override;
    // The title of the window the canvas lies in (the main frame).
    void SetWindowTitle(const QString& title) override;

    // The virtual-key code of a Qt key; 0 for keys without one.
    static int VirtualKeyOf(int qtKey);
    // The MK_ flags of the buttons and modifiers of an input event.
    static WPARAM MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void ApplyCursor();
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QSize ContentSize() const;
    void UpdateScrollBars();
    void SendMouse(UINT message, const QMouseEvent* event);

    CKORVAView* view_;
};

} // namespace korva
