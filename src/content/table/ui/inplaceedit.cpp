/*
 * Implements the edit box that the grid lays over a cell while it is edited. The constructor sets
 * the font, alignment, text and starting selection from how editing began, and typed text widens
 * the box. Enter, Escape, Tab, the navigation keys and the loss of focus all lead into Finish.
 * Finish runs once: it cuts the link to the grid, reports the final text and ending key through
 * OnEndInPlaceEdit, and schedules its own deletion. After that grid_ is null, so later events
 * reach no grid.
 */
#include "content/table/ui/inplaceedit.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include "content/table/ui/gridctrl.h"

namespace korva {

// Parented to the grid's viewport, so rect is in viewport pixels. Arrow and page keys end the edit
// only when editing did not start from the mouse.
CInPlaceEdit::CInPlaceEdit(CGridCtrl* grid, const QRect& rect, unsigned style, int id, int row, int col,
                           const QString& text, EditStart start)
    : QLineEdit(grid->viewport()), grid_(grid), id_(id), row_(row), col_(col), initial_(text),
      exitOnArrows_(start.kind != EditStart::Kind::Mouse)
{
    setFrame(true);
    setFont(FontFromLogFont(grid->GetFont()).ToQFont());
    Qt::Alignment align = Qt::AlignLeft;
    // Right wins when both Right and Center bits are set; with neither bit set the text is
    // left-aligned.
    if (style & dt::Right)
        align = Qt::AlignRight;
    else if (style & dt::Center)
        align = Qt::AlignHCenter;
    setAlignment(align | Qt::AlignVCenter);
    setGeometry(rect);
    setText(text);
    connect(this, &QLineEdit::textEdited, this, [this] { Widen(); });
    show();
    setFocus(Qt::OtherFocusReason);

    switch (start.kind) {
    case EditStart::Kind::Mouse:
        // A mouse start puts the cursor after the last character with nothing selected, so typing
        // extends the existing text.
        end(false);
        break;
    case EditStart::Kind::Key:
        // A key that moved here from the last cell: the text is there to be replaced.
        selectAll();
        break;
    case EditStart::Kind::Character:
        // Enter and Backspace keep the text: Enter only opens the box with the cursor at the end,
        // and Backspace removes the last character. Space and Tab select everything without
        // typing. Any other code replaces the whole text with that one character.
        if (start.code == VK_RETURN) {
            end(false);
        } else if (start.code == VK_BACK) {
            end(false);
            backspace();
        } else if (start.code == VK_SPACE || start.code == VK_TAB) {
            selectAll();
        } else {
            selectAll();
            SendChar(start.code);
        }
        break;
    }
    // setText does not emit textEdited, so the starting text is measured here.
    Widen();
}

CInPlaceEdit::~CInPlaceEdit() = default;

// Feeds one character code as if it were typed. VK_BACK deletes before the cursor and codes below
// 0x20 are dropped. Any other code is inserted as one UCS-4 code point, replacing any selection.
void CInPlaceEdit::SendChar(int ch)
{
    if (ch == VK_BACK) {
        backspace();
    } else if (ch >= 0x20) {
        const char32_t c = char32_t(ch);
        insert(QString::fromUcs4(&c, 1));
    }
    Widen();
}

void CInPlaceEdit::Widen()
{
    // Grows to the right as the text grows, up to the grid's right edge.
    if (!grid_)
        return;
    // Text width plus two average characters plus 6 pixels of margin: for example, 100-pixel text
    // with 7-pixel characters asks for 120.
    const int needed = fontMetrics().horizontalAdvance(text()) + fontMetrics().averageCharWidth() * 2 + 6;
    // Room from the box's left edge to the viewport's right edge: a box at x 300 in a 400-wide
    // viewport gets at most 100.
    const int room = grid_->viewport()->width() - x();
    const int width = std::min(needed, room);
    // The box only grows: deleting text never shrinks it below its current width, including the
    // starting rect.
    if (width > this->width())
        resize(width, height());
}

// Tab and Backtab are caught here because the base widget uses them for focus changes before
// keyPressEvent runs. Backtab is reported as Tab with Shift added, so the grid sees one key plus a
// direction.
bool CInPlaceEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            Qt::KeyboardModifiers modifiers = key->modifiers();
            if (key->key() == Qt::Key_Backtab)
                modifiers |= Qt::ShiftModifier;
            Finish(VK_TAB, modifiers);
            return true;
        }
    }
    return QLineEdit::event(event);
}

// Escape restores the starting text before finishing, so the grid receives the text unchanged.
// Navigation keys end the edit when editing started from the keyboard or Ctrl is held; otherwise
// they fall through and move the cursor within the text.
void CInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        setText(initial_);
        Finish(VK_ESCAPE, event->modifiers());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Finish(VK_RETURN, event->modifiers());
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (exitOnArrows_ || ctrl) {
            // The grid's VirtualKeyOf translates the Qt key, so the grid can treat it like its own
            // navigation key.
            Finish(CGridCtrl::VirtualKeyOf(event->key()), event->modifiers());
            return;
        }
        break;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    // The base handling runs first, before the box is hidden and scheduled for deletion. Key 0
    // tells the grid the edit ended by a focus loss, not a key.
    QLineEdit::focusOutEvent(event);
    // The line edit's own menu takes the focus for a moment; that ends nothing.
    if (event->reason() != Qt::PopupFocusReason)
        Finish(0, Qt::NoModifier);
}

void CInPlaceEdit::Finish(int key, Qt::KeyboardModifiers modifiers)
{
    // Hiding the focused box and moving the focus raise a focus-out that calls back here; ending_
    // makes that second call return at once.
    if (ending_)
        return;
    ending_ = true;
    CGridCtrl* grid = grid_;
    // grid_ is cleared before any step that could re-enter, so nothing after this point reaches
    // the grid a second time.
    grid_ = nullptr;
    // Read before the box is hidden, so the grid receives exactly what was in the box.
    const QString text = this->text();
    // A key hands the keyboard back to the grid; a lost focus stays where it went.
    if (grid && key != 0 && hasFocus())
        grid->setFocus(Qt::OtherFocusReason);
    hide();
    if (grid)
        grid->OnEndInPlaceEdit(this, row_, col_, text, key, modifiers);
    // deleteLater instead of delete, because Finish runs from inside this widget's own event
    // handlers.
    deleteLater();
}

} // namespace korva
