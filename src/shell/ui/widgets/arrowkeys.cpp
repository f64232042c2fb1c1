/*
 * Installs a key filter on a numeric edit that turns unmodified Up and Down key presses into
 * clicks on its step buttons. StepWithArrowKeys makes the filter a child of the edit, so it lives
 * as long as the edit. The filter claims the key on ShortcutOverride, then clicks on the KeyPress
 * that follows.
 */
#include "shell/ui/widgets/arrowkeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace korva {

namespace {

class ArrowKeys : public QObject {
public:
    ArrowKeys(QWidget& edit, QAbstractButton& up, QAbstractButton& down) : QObject(&edit), up_(&up), down_(&down) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier other than the keypad one leaves the key to the edit.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        QAbstractButton* button = nullptr;
        if (key->key() == Qt::Key_Up)
            button = up_.data();
        else if (key->key() == Qt::Key_Down)
            button = down_.data();
        // A deleted button reads as null through QPointer, so the key passes on to the edit.
        if (!button)
            return false;
        // The override only claims the key, so no shortcut takes it first.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // A disabled button still swallows the key, so the edit never sees it.
        if (button->isEnabled())
            button->click();
        return true;
    }

private:
    QPointer<QAbstractButton> up_;
    QPointer<QAbstractButton> down_;
};

} // namespace

void StepWithArrowKeys(QWidget& edit, QAbstractButton& up, QAbstractButton& down)
{
    edit.installEventFilter(new ArrowKeys(edit, up, down));
}

} // namespace korva
