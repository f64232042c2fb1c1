#pragma once

#include <QString>
#include <QTreeWidget>

#include "platform/messages.h"

namespace korva {

class CTreeComboBox;

// The drop-down of an effect picker: a pop-up tree of effect names. Hovering
// selects, releasing the mouse on a leaf picks it; Enter, Esc or leaving the
// drop-down asks the picker to close it.
class CComboTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CComboTreeCtrl(CTreeComboBox* owner);

    CTreeComboBox* OwnerCombo = nullptr;
    QString PickedText;                  // the selected item's text at the last release
    MessageTarget* OwnerWindow = nullptr; // the combo box, which takes the picks

    // Hides the drop-down for the picker itself, without asking it to close.
    void HideForOwner();
    void ShowForOwner();

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PostClose();

    bool ownerHiding_ = false;
    bool closePosted_ = false;
};

} // namespace korva
