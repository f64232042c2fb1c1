#include "effects/ui/combotreectrl.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "effects/ui/treecombobox.h"

namespace korva {

CComboTreeCtrl::CComboTreeCtrl(CTreeComboBox* owner)
    : QTreeWidget(owner), OwnerCombo(owner), OwnerWindow(owner)
{
    // A pop-up window owned by the combo box; a click outside closes it without
    // reaching the widget under the pointer, so a click on the combo box closes
    // the drop-down rather than opening it again.
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CComboTreeCtrl::HideForOwner()
{
    ownerHiding_ = true;
    hide();
    ownerHiding_ = false;
}

void CComboTreeCtrl::ShowForOwner()
{
    closePosted_ = false;
    show();
    raise();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

void CComboTreeCtrl::PostClose()
{
    if (closePosted_ || !OwnerCombo)
        return;
    closePosted_ = true;
    CTreeComboBox* owner = OwnerCombo;
    // Posted, as the close request is handled later in the message loop.
    QMetaObject::invokeMethod(
        owner,
        [this, owner] {
            closePosted_ = false;
            sendMessage(owner, UM_CLOSEDROPDOWN);
        },
        Qt::QueuedConnection);
}

void CComboTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item)
        setCurrentItem(item);
    else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    QTreeWidget::mouseMoveEvent(event);
}

bool CComboTreeCtrl::event(QEvent* event)
{
    // While the drop-down is open every press reaches it first, also one elsewhere;
    // the scroll area would leave such a press to its viewport, and nothing closes.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!rect().contains(press->position().toPoint())) {
            close();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void CComboTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QTreeWidgetItem* item = currentItem();
        PickedText = item ? item->text(0) : QString();
        // A group is no effect: releasing on it picks nothing.
        if (item && item->childCount() == 0)
            sendMessage(OwnerWindow, UM_PICKITEM, 0, toLParam(&PickedText));
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CComboTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        PostClose();
        event->accept();
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void CComboTreeCtrl::focusOutEvent(QFocusEvent* event)
{
    // Another window took the focus while the drop-down is open.
    if (isVisible() && event->reason() == Qt::ActiveWindowFocusReason)
        PostClose();
    QTreeWidget::focusOutEvent(event);
}

void CComboTreeCtrl::hideEvent(QHideEvent* event)
{
    // Closed by the window system (a click elsewhere): the picker closes it properly.
    if (!ownerHiding_)
        PostClose();
    QTreeWidget::hideEvent(event);
}

} // namespace korva
