#include "shell/ui/panewindow.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>

#include "shell/ui/widgets/plaintextbox.h"

namespace korva {

PaneWindow::PaneWindow(QWidget* parent) : QWidget(parent) {}

LRESULT PaneWindow::windowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

void PaneWindow::ApplyLedType(int) {}

namespace {

// Keeps focus events from every control while a reload runs.
class FocusEventHold : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        return type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::FocusAboutToChange;
    }
};

// The end of a line edit's selection the cursor is not at (the cursor without one).
int AnchorOf(const QLineEdit& line)
{
    if (!line.hasSelectedText())
        return line.cursorPosition();
    return line.cursorPosition() == line.selectionStart() ? line.selectionEnd() : line.selectionStart();
}

} // namespace

struct PaneWindow::TypingKeeper::Held {
    QPointer<QWidget> focus;
    QString text;
    int cursor = 0;
    int anchor = 0;
    Typed typed = Typed::Dropped;
    bool modified = false;
    int scrollX = 0;
    int scrollY = 0;
    FocusEventHold hold;
};

void PaneWindow::FinishTyping()
{
    const QPointer<QWidget> focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(focus, &out);
    if (focus && QApplication::focusWidget() == focus) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(focus, &in);
    }
}

PaneWindow::TypingKeeper::TypingKeeper(QWidget& pane, Typed typed)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !pane.isAncestorOf(focus))
        return;
    held_ = std::make_unique<Held>();
    Held& h = *held_;
    h.focus = focus;
    h.typed = typed;
    // Another object shows its own values: nothing of the typing is kept.
    const bool same = typed != Typed::Dropped;
    auto* line = same ? qobject_cast<QLineEdit*>(focus) : nullptr;
    auto* plain = same ? qobject_cast<QPlainTextEdit*>(focus) : nullptr;
    auto* box = same ? qobject_cast<PlainTextBox*>(focus) : nullptr;
    if (line) {
        h.text = line->text();
        h.cursor = line->cursorPosition();
        h.anchor = AnchorOf(*line);
        h.modified = line->isModified();
    } else if (plain) {
        h.text = plain->toPlainText();
        const QTextCursor cursor = plain->textCursor();
        h.cursor = cursor.position();
        h.anchor = cursor.anchor();
        h.scrollX = plain->horizontalScrollBar()->value();
        h.scrollY = plain->verticalScrollBar()->value();
    } else if (box) {
        h.text = box->toPlainText();
        h.cursor = box->cursorPosition();
        h.anchor = box->anchorPosition();
        h.scrollY = box->verticalScrollBar()->value();
    }
    qApp->installEventFilter(&h.hold);
}

PaneWindow::TypingKeeper::~TypingKeeper()
{
    if (!held_)
        return;
    Held& h = *held_;
    QWidget* focus = h.focus;
    if (focus && focus->isEnabled() && focus->isVisible()) {
        if (QApplication::focusWidget() != focus)
            focus->setFocus(Qt::OtherFocusReason);
        // Put back what was typed; the edit's own handlers have taken it already.
        // Refused, the edit shows the value the reload wrote: a line with the cursor at
        // its end, as the reload left it, a text with the cursor where it was.
        const bool keeps = h.typed == Typed::Kept;
        const bool places = h.typed == Typed::Refused;
        auto* line = keeps ? qobject_cast<QLineEdit*>(focus) : nullptr;
        auto* plain = keeps || places ? qobject_cast<QPlainTextEdit*>(focus) : nullptr;
        auto* box = keeps || places ? qobject_cast<PlainTextBox*>(focus) : nullptr;
        if (line) {
            const QSignalBlocker quiet(line);
            if (line->text() != h.text)
                line->setText(h.text);
            if (line->cursorPosition() != h.cursor || AnchorOf(*line) != h.anchor)
                line->setSelection(h.anchor, h.cursor - h.anchor);
            line->setModified(h.modified);
        } else if (plain) {
            const QSignalBlocker quiet(plain);
            if (keeps && plain->toPlainText() != h.text)
                plain->setPlainText(h.text);
            QTextCursor cursor = plain->textCursor();
            const int end = int(plain->document()->characterCount()) - 1;
            const int at = places ? std::min(h.cursor, end) : h.cursor;
            const int anchor = places ? at : h.anchor;
            if (cursor.position() != at || cursor.anchor() != anchor) {
                cursor.setPosition(anchor);
                cursor.setPosition(at, QTextCursor::KeepAnchor);
                plain->setTextCursor(cursor);
            }
            plain->horizontalScrollBar()->setValue(h.scrollX);
            plain->verticalScrollBar()->setValue(h.scrollY);
        } else if (box) {
            const QSignalBlocker quiet(box);
            if (keeps && box->toPlainText() != h.text)
                box->setPlainText(h.text);
            const int at = places ? std::min(h.cursor, int(box->toPlainText().size())) : h.cursor;
            box->setSelection(places ? at : h.anchor, at);
            box->verticalScrollBar()->setValue(h.scrollY);
        }
    }
    qApp->removeEventFilter(&h.hold);
    // The focus could not stay (its control went away or was left disabled): both
    // controls learn of the move now.
    if (QApplication::focusWidget() != focus) {
        if (focus) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(focus, &out);
        }
        if (QWidget* now = QApplication::focusWidget()) {
            QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(now, &in);
        }
    }
}

namespace {

// A control's own place (as the pane made it) and the place the last fit gave it.
const char* const kDesignRect = "korvaDesignRect";
const char* const kFittedRect = "korvaFittedRect";

struct FitItem {
    QWidget* widget = nullptr;
    QRect design;
    bool group = false;
    int container = -1; // index of the innermost group holding it, -1 the pane
    int grow = 0;       // own widening: a text's, or a group's for its content
    int localShift = 0; // moved right within its container
    int shift = 0;      // moved right on the pane
};

// How much wider a control must be to show its whole text.
int TextGrowth(const QWidget* w, const QRect& design)
{
    bool hasText = false;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        hasText = !label->wordWrap() && !label->text().isEmpty();
    else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        hasText = !static_cast<const QAbstractButton*>(w)->text().isEmpty();
    if (!hasText || w->sizeHint().width() <= design.width())
        return 0;
    // A widened label keeps a little room before the control that follows it.
    return w->sizeHint().width() - design.width() + 4;
}

bool SameRow(const QRect& a, const QRect& b)
{
    return a.top() < b.top() + b.height() && b.top() < a.top() + a.height();
}

// Whether a stands left of b: its right edge at most at b's left edge (a dialog's
// rounded units leave neighbours a pixel or two apart, or touching).
bool LeftOf(const QRect& a, const QRect& b)
{
    return a.x() + a.width() <= b.x() + 2;
}

} // namespace

void PaneWindow::FitLabelsToTexts()
{
    std::vector<FitItem> items;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        FitItem item;
        item.widget = w;
        // A control that the pane itself moved since the last fit keeps its new place.
        const QVariant fitted = w->property(kFittedRect);
        const QVariant design = w->property(kDesignRect);
        item.design = design.isValid() && fitted.toRect() == w->geometry() ? design.toRect() : w->geometry();
        item.group = qobject_cast<QGroupBox*>(w) != nullptr;
        items.push_back(item);
    }
    const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };

    // The innermost group around each control.
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t g = 0; g < items.size(); ++g) {
            if (g == i || !items[g].group || !items[g].design.contains(items[i].design))
                continue;
            const int c = items[i].container;
            if (c < 0 || area(items[g].design) < area(items[std::size_t(c)].design))
                items[i].container = int(g);
        }
    for (FitItem& item : items)
        if (!item.group)
            item.grow = TextGrowth(item.widget, item.design);

    // Groups from the innermost out: in each, every control moves right by the
    // growth of what stands left of it in its row, and controls that stood in one
    // column stay in one column; the group grows by as much as its content now
    // reaches past where it reached before.
    std::vector<int> containers;
    for (std::size_t g = 0; g < items.size(); ++g)
        if (items[g].group)
            containers.push_back(int(g));
    std::sort(containers.begin(), containers.end(),
              [&](int a, int b) { return area(items[std::size_t(a)].design) < area(items[std::size_t(b)].design); });
    containers.push_back(-1); // the pane itself, last
    for (int c : containers) {
        // Shifts only rise, and a row leads only rightwards: a few rounds settle.
        for (bool moved = true; moved;) {
            moved = false;
            for (FitItem& item : items) {
                if (item.container != c)
                    continue;
                int shift = item.localShift;
                for (const FitItem& other : items) {
                    if (&other == &item || other.container != c)
                        continue;
                    if (SameRow(other.design, item.design) && LeftOf(other.design, item.design))
                        shift = std::max(shift, other.localShift + other.grow);
                    else if (other.design.x() == item.design.x())
                        shift = std::max(shift, other.localShift);
                }
                moved = moved || shift != item.localShift;
                item.localShift = shift;
            }
        }
        int reached = INT_MIN;
        int reaches = INT_MIN;
        for (FitItem& item : items) {
            if (item.container != c)
                continue;
            const int right = item.design.x() + item.design.width();
            reached = std::max(reached, right);
            reaches = std::max(reaches, right + item.localShift + item.grow);
        }
        if (c >= 0 && reached != INT_MIN)
            items[std::size_t(c)].grow = std::max(0, reaches - reached);
    }

    // Shifts add up from the pane inwards: outer groups first.
    for (auto c = containers.rbegin(); c != containers.rend(); ++c)
        for (FitItem& item : items)
            if (item.container == *c)
                item.shift = item.localShift + (*c >= 0 ? items[std::size_t(*c)].shift : 0);

    for (const FitItem& item : items) {
        const QRect placed(item.design.x() + item.shift, item.design.y(), item.design.width() + item.grow,
                           item.design.height());
        item.widget->setProperty(kDesignRect, item.design);
        item.widget->setProperty(kFittedRect, placed);
        if (item.widget->geometry() != placed)
            item.widget->setGeometry(placed);
    }
}

} // namespace korva
