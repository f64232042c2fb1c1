/*
 * The selection frame widget paints its outline and passes each press, move and release on as a
 * signal in its own coordinates. The window forwards these to the editor's drag handling.
 */
#include "poster/ui/selectionshape.h"

#include <QMouseEvent>
#include <QPainter>

namespace korva {

SelectionShape::SelectionShape(QWidget* parent) : QWidget(parent)
{
    // Tracking sends moves with no button held, so the cursor can follow the zone while hovering.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
}

Qt::CursorShape SelectionShape::CursorFor(SelectionDrag::Zone zone)
{
    switch (zone) {
    case SelectionDrag::Zone::SizeNWSE: return Qt::SizeFDiagCursor;
    case SelectionDrag::Zone::SizeWE: return Qt::SizeHorCursor;
    case SelectionDrag::Zone::SizeNESW: return Qt::SizeBDiagCursor;
    case SelectionDrag::Zone::SizeNS: return Qt::SizeVerCursor;
    case SelectionDrag::Zone::SizeAll: return Qt::SizeAllCursor;
    }
    // Reached only for a value outside the enum.
    return Qt::ArrowCursor;
}

void SelectionShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // XOR keeps the frame visible on every background colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(QColor(0, 0, 255), 1));
    p.setBrush(Qt::NoBrush);
    // The one-pixel pen covers the right and bottom pixels only when the rectangle is shrunk by
    // one.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SelectionShape::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Every button emits; the flag lets the receiver tell the left button apart.
    emit pressed(at.x(), at.y(), event->button() == Qt::LeftButton);
    event->accept();
}

void SelectionShape::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit moved(at.x(), at.y());
    event->accept();
}

void SelectionShape::mouseReleaseEvent(QMouseEvent* event)
{
    emit released();
    event->accept();
}

} // namespace korva
