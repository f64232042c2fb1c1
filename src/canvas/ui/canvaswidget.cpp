/*
 * Hosts a CKORVAView in a scrolling window. It paints the view's surface, the players' preview
 * frames and the caret at the view's scroll offset. It turns Qt mouse, key and focus events into
 * message-style calls to the view. The scroll position lives in the view's ScrollX and ScrollY,
 * which are written by scrollContentsBy and read by painting and by the preview repaint callback.
 * The constructor registers the widget as the view's Canvas and hooks preview repaints, and the
 * destructor undoes both.
 */
#include "canvas/ui/canvaswidget.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include "effects/previewframestore.h"

namespace korva {

// WA_OpaquePaintEvent holds because paintEvent covers every pixel with the backdrop, the surface,
// black or the mid colour, so Qt need not clear the viewport first.
CanvasWidget::CanvasWidget(CKORVAView* view, QWidget* parent) : QAbstractScrollArea(parent), view_(view)
{
    setFocusPolicy(Qt::StrongFocus);
    // With tracking on, moves without a pressed button also reach the view, so the cursor shape
    // can follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::StyledPanel);
    if (view_) {
        view_->Canvas = this;
        // Preview frames arrive from the player threads as queued repaints.
        view_->Preview().ConnectCanvas(viewport(), [this](const QRect& where) {
            // A null rect repaints the whole viewport. Otherwise the rect is in content
            // coordinates and is shifted by the scroll, so a frame at (100,40) with ScrollX 30 and
            // ScrollY 0 repaints (70,40).
            if (where.isNull() || !view_)
                viewport()->update();
            else
                viewport()->update(where.translated(-view_->ScrollX, -view_->ScrollY));
        });
    }
}

CanvasWidget::~CanvasWidget()
{
    if (view_)
        view_->Preview().DisconnectCanvas();
    // Clears the view's pointer only if it still names this widget, so a canvas registered later
    // stays in place.
    if (view_ && view_->Canvas == this)
        view_->Canvas = nullptr;
}

void CanvasWidget::Invalidate()
{
    // Ranges go first because the content size may have changed, and repaint draws at once, unlike
    // update.
    UpdateScrollBars();
    viewport()->repaint();
}

int CanvasWidget::TrackPopupMenu(const std::vector<std::pair<int, QString>>& items, QPoint offset)
{
    QMenu menu(this);
    // Each item's id rides on its action as data.
    for (const auto& [id, text] : items)
        menu.addAction(text)->setData(id);
    const QAction* chosen = menu.exec(QCursor::pos() + offset);
    // A dismissed menu gives 0, so an item whose id is 0 cannot be told apart from a cancel.
    return chosen ? chosen->data().toInt() : 0;
}

void CanvasWidget::RelabelMainMenu()
{
    if (RelabelMenu)
        RelabelMenu();
}

void CanvasWidget::SetWindowTitle(const QString& title)
{
    if (QWidget* top = window(); top && top != this)
        top->setWindowTitle(title);
}

QSize CanvasWidget::ContentSize() const
{
    if (!view_)
        return {};
    // Uses the drawn surface's size when there is one, and the LED screen's size until then.
    if (!view_->Surface.IsNull())
        return {view_->Surface.Width(), view_->Surface.Height()};
    return {view_->LedParameters.LedWidth, view_->LedParameters.LedHeight};
}

void CanvasWidget::UpdateScrollBars()
{
    const QSize content = ContentSize();
    const QSize shown = viewport()->size();
    // The range is the content minus the viewport, never below 0. A 512 wide content in a 400 wide
    // viewport scrolls 0..112 with page 400; in a 600 wide viewport it scrolls 0..0.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - shown.width()));
    horizontalScrollBar()->setPageStep(shown.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - shown.height()));
    verticalScrollBar()->setPageStep(shown.height());
}

void CanvasWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The view redraws its surface for the new window size.
    constexpr UINT kWindowSized = 0x0005;
    if (view_)
        sendMessage(view_, kWindowSized, 0, 0);
    UpdateScrollBars();
}

// The deltas are ignored: the absolute bar values are stored. The whole viewport is redrawn
// because content is painted at the negated scroll origin rather than moved by Qt.
void CanvasWidget::scrollContentsBy(int, int)
{
    if (view_) {
        view_->ScrollX = horizontalScrollBar()->value();
        view_->ScrollY = verticalScrollBar()->value();
        view_->CanvasScrolled();
    }
    viewport()->update();
}

void CanvasWidget::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (!view_) {
        p.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
        return;
    }
    const QPoint origin(-view_->ScrollX, -view_->ScrollY);
    // The screen below is opaque and drawn whole: the backdrop only around it.
    const QRegion backdrop = QRegion(viewport()->rect()) - QRect(origin, ContentSize());
    for (const QRect& r : backdrop)
        p.fillRect(r, palette().color(QPalette::Mid));
    const bool previewing = view_->PreviewRunning;
    if (!view_->Surface.IsNull()) {
        // While previewing, the design is drawn with the frames, only where none lies.
        if (!previewing)
            p.drawImage(origin, view_->Surface.Image());
    } else {
        // Until the view draws its programs: the screen, black, at its size.
        p.fillRect(QRect(origin, ContentSize()), Qt::black);
    }
    if (previewing) {
        // The players' latest frames over the design drawing.
        p.save();
        p.translate(origin);
        // Frames are painted in content coordinates; the design image is passed, or null when
        // nothing has been drawn yet.
        view_->Preview().Frames().Paint(p, view_->Surface.IsNull() ? nullptr : &view_->Surface.Image());
        p.restore();
    }
    // CaretShownAt is used as given, without the scroll origin applied to the surface.
    if (view_->CaretShown && !view_->CaretBitmap.IsNull()) {
        // A caret inverts what lies under it.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.drawImage(view_->CaretShownAt, view_->CaretBitmap.Image());
    }
}

// The pointer shape the view asked for at the last move.
void CanvasWidget::ApplyCursor()
{
    if (!view_)
        return;
    // Any cursor value not listed below leaves the arrow.
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (view_->Cursor) {
    case CKORVAView::CanvasCursor::Arrow: shape = Qt::ArrowCursor; break;
    case CKORVAView::CanvasCursor::SizeWE: shape = Qt::SizeHorCursor; break;
    case CKORVAView::CanvasCursor::SizeNS: shape = Qt::SizeVerCursor; break;
    case CKORVAView::CanvasCursor::SizeNWSE: shape = Qt::SizeFDiagCursor; break;
    case CKORVAView::CanvasCursor::SizeNESW: shape = Qt::SizeBDiagCursor; break;
    case CKORVAView::CanvasCursor::SizeAll: shape = Qt::SizeAllCursor; break;
    }
    // Set only on change, because this runs on every mouse move.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

WPARAM CanvasWidget::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= CKORVAView::MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= CKORVAView::MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= CKORVAView::MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= CKORVAView::MK_CONTROL;
    return flags;
}

void CanvasWidget::SendMouse(UINT message, const QMouseEvent* event)
{
    if (!view_)
        return;
    // The position is in viewport coordinates, with no scroll offset added.
    sendMessage(view_, message, MouseFlags(event->buttons(), event->modifiers()),
                CKORVAView::PointToLParam(event->position().toPoint()));
}

void CanvasWidget::mousePressEvent(QMouseEvent* event)
{
    // Taking focus first lets a click give the canvas keyboard input. Only left and right presses
    // are forwarded.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        SendMouse(CKORVAView::WM_LBUTTONDOWN, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(CKORVAView::WM_RBUTTONDOWN, event);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SendMouse(CKORVAView::WM_LBUTTONUP, event);
    else if (event->button() == Qt::RightButton)
        SendMouse(CKORVAView::WM_RBUTTONUP, event);
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers a press before the double-click, so the view sees a button down and then the
    // double-click.
    if (event->button() == Qt::LeftButton)
        SendMouse(CKORVAView::WM_LBUTTONDBLCLK, event);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    SendMouse(CKORVAView::WM_MOUSEMOVE, event);
    // Applied after the view handled the move, because the view sets Cursor while handling it.
    ApplyCursor();
}

void CanvasWidget::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (view_)
        sendMessage(view_, CKORVAView::WM_MOUSELEAVE, 0, 0);
}

int CanvasWidget::VirtualKeyOf(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the letters and digits share their codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

void CanvasWidget::keyPressEvent(QKeyEvent* event)
{
    const int vk = VirtualKeyOf(event->key());
    // Keys without a code, or no view, fall back to the scroll area's own key handling.
    if (vk == 0 || !view_) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    sendMessage(view_, CKORVAView::WM_KEYDOWN, WPARAM(vk), 0);
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event)
{
    const int vk = VirtualKeyOf(event->key());
    if (vk == 0 || !view_) {
        QAbstractScrollArea::keyReleaseEvent(event);
        return;
    }
    sendMessage(view_, CKORVAView::WM_KEYUP, WPARAM(vk), 0);
}

void CanvasWidget::focusInEvent(QFocusEvent* event)
{
    // The base class handles focus first, then the view is told.
    QAbstractScrollArea::focusInEvent(event);
    if (view_)
        view_->OnSetFocus();
}

void CanvasWidget::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (view_)
        view_->OnKillFocus();
}

} // namespace korva
