/*
 * Exposes a PlainTextBox to assistive tools through Qt's text and editable-text interfaces,
 * answering offsets, boundaries, rectangles and attributes from the box's public methods. Install
 * registers a factory once, and Qt then builds a PlainTextBoxAccessible for any object whose class
 * name matches and which casts to PlainTextBox. A tool's edits go through the box's setSelection
 * and insertText, so they become undo steps, and then the caret is put back. The box calls
 * AccessibleTextChanged and AccessibleCaretMoved to send Qt's insert, remove, update, cursor and
 * selection events. TellCaret remembers the last caret and anchor it reported, so positions that
 * have not changed send nothing.
 */
#include "shell/ui/widgets/plaintextboxaccessible.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <QScrollBar>
#include <QTextBoundaryFinder>

#include "shell/ui/widgets/plaintextbox.h"

namespace korva {

namespace {

// The class name is compared before the cast. Any other object gets null, which leaves it to other
// factories or Qt's defaults.
QAccessibleInterface* MakeTextBoxAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("korva::PlainTextBox"))
        if (auto* box = qobject_cast<PlainTextBox*>(object))
            return new PlainTextBoxAccessible(box);
    return nullptr;
}

// An empty view counts as all space.
bool AllSpace(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The paragraph (between line ends) through offset.
std::pair<int, int> ParagraphAround(const QString& text, int offset)
{
    // The backward search starts at offset - 1, so a '\n' at offset belongs to the paragraph it
    // ends. For "ab\ncd", offset 2 gives {0,2} ("ab" without its line end) and offset 3 gives
    // {3,5}.
    const int start = offset > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1 : 0;
    int end = int(text.indexOf(QLatin1Char('\n'), offset));
    if (end < 0)
        end = int(text.size());
    return {start, end};
}

// The word through offset by Unicode's word boundaries within its paragraph; on
// spaces, the word before them, as Qt's box reads; empty in a paragraph without one.
std::pair<int, int> WordAround(const QString& text, int offset)
{
    const auto [from, to] = ParagraphAround(text, offset);
    const QStringView paragraph = QStringView(text).mid(from, to - from);
    const int size = int(paragraph.size());
    // An empty paragraph has no word: it gets an empty range at the offset.
    if (size == 0)
        return {offset, offset};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, paragraph);
    // toPreviousBoundary gives -1 where there is no boundary; this clamps it to the paragraph's
    // start.
    const auto previous = [&](int position) {
        finder.setPosition(position);
        return std::max(0, int(finder.toPreviousBoundary()));
    };
    const int at = offset - from;
    int start = size;
    int end = size;
    finder.setPosition(at);
    // At the paragraph's end no character follows, so the range is the segment that ends there.
    if (at == size) {
        start = previous(size);
    } else {
        // Otherwise the segment starts at the offset if it lies on a boundary, or else at the
        // boundary before it. The segment ends at the next boundary, at least one character on, so
        // it is never empty.
        start = finder.isAtBoundary() ? at : previous(at);
        finder.setPosition(at);
        end = std::max(at + 1, int(finder.toNextBoundary()));
    }
    // Any non-space character makes the segment a word, punctuation included.
    if (!AllSpace(paragraph.mid(start, end - start)))
        return {from + start, from + end};
    // Spaces at the paragraph's start have no word before them.
    if (start == 0)
        return {offset, offset};
    // Falls back to the segment before the spaces. In "ab  cd" at offset 3, the segment is 2..4 ("
    // "), previous(2) is 0, and the result is "ab" at {0,2}.
    const int before = previous(start);
    if (AllSpace(paragraph.mid(before, start - before)))
        return {offset, offset};
    return {from + before, from + start};
}

// The interface the tools were given for the box, made now if none was.
PlainTextBoxAccessible* ShownTextBox(PlainTextBox* box)
{
    // The cast gives null for any interface that is not of this class.
    return dynamic_cast<PlainTextBoxAccessible*>(QAccessible::queryAccessibleInterface(box));
}

} // namespace

// The told values start at the box's present caret and anchor, so a first TellCaret sends nothing
// for a caret that has not moved.
PlainTextBoxAccessible::PlainTextBoxAccessible(PlainTextBox* box)
    : QAccessibleWidget(box, QAccessible::EditableText),
      toldCursor_(box->cursorPosition()),
      toldAnchor_(box->anchorPosition())
{
}

void PlainTextBoxAccessible::Install()
{
    // A function-local static is initialised once, so repeated calls register the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(MakeTextBoxAccessible);
        return true;
    }();
    (void)installed;
}

PlainTextBox* PlainTextBoxAccessible::Box() const
{
    // The factory builds this class only for objects that qobject_cast to PlainTextBox, which
    // makes the static_cast hold.
    return static_cast<PlainTextBox*>(widget());
}

void* PlainTextBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State PlainTextBoxAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

QString PlainTextBoxAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return Box()->toPlainText();
    return QAccessibleWidget::text(type);
}

// ---- text ----

void PlainTextBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const PlainTextBox* box = Box();
    // Only index 0 exists. A collapsed selection reports none, with both offsets 0.
    if (selectionIndex != 0 || box->cursorPosition() == box->anchorPosition())
        return;
    *startOffset = std::min(box->cursorPosition(), box->anchorPosition());
    *endOffset = std::max(box->cursorPosition(), box->anchorPosition());
}

int PlainTextBoxAccessible::selectionCount() const
{
    return Box()->cursorPosition() != Box()->anchorPosition() ? 1 : 0;
}

// The box has one selection: a new one takes the place of the old.
void PlainTextBoxAccessible::addSelection(int startOffset, int endOffset)
{
    Box()->setSelection(startOffset, endOffset);
}

void PlainTextBoxAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        Box()->setSelection(Box()->cursorPosition(), Box()->cursorPosition());
}

void PlainTextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        Box()->setSelection(startOffset, endOffset);
}

int PlainTextBoxAccessible::cursorPosition() const
{
    return Box()->cursorPosition();
}

void PlainTextBoxAccessible::setCursorPosition(int position)
{
    Box()->setSelection(position, position);
}

QString PlainTextBoxAccessible::text(int startOffset, int endOffset) const
{
    const QString& all = Box()->toPlainText();
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    // The end is clamped to at least the start, so a reversed or out-of-range request gives an
    // empty string instead of a negative length.
    endOffset = std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int PlainTextBoxAccessible::characterCount() const
{
    return int(Box()->toPlainText().size());
}

void PlainTextBoxAccessible::LineBounds(int line, int* startOffset, int* endOffset) const
{
    const PlainTextBox* box = Box();
    const QString& all = box->toPlainText();
    *startOffset = box->lineStart(line);
    if (line + 1 >= box->lineCount()) {
        *endOffset = int(all.size());
    } else {
        const int next = box->lineStart(line + 1);
        *endOffset = next > 0 && all.at(next - 1) == QLatin1Char('\n') ? next - 1 : next;
    }
}

// Lines are those shown, as the box wraps them; every other boundary is Qt's, over
// the text.
QString PlainTextBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const
{
    // Offsets are clamped to 0..characterCount before they reach the box or the helpers.
    offset = std::clamp(offset, 0, characterCount());
    switch (boundaryType) {
    case QAccessible::LineBoundary:
        LineBounds(Box()->lineOf(offset), startOffset, endOffset);
        break;
    case QAccessible::WordBoundary:
        std::tie(*startOffset, *endOffset) = WordAround(Box()->toPlainText(), offset);
        break;
    case QAccessible::ParagraphBoundary:
        std::tie(*startOffset, *endOffset) = ParagraphAround(Box()->toPlainText(), offset);
        break;
    case QAccessible::CharBoundary:
        // At the text's end there is no character, so an empty range is reported there.
        if (offset == characterCount()) {
            *startOffset = *endOffset = offset;
            break;
        }
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    default:
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    return text(*startOffset, *endOffset);
}

QString PlainTextBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                 int* startOffset, int* endOffset) const
{
    // Steps back one position at a time from just before the present unit's start, until a unit
    // ends at or before that start; for words, empty ranges are skipped. In "ab cd" at offset 4
    // the present word is 3..5, and position 2 yields "ab" at {0,2}.
    if (boundaryType == QAccessible::WordBoundary || boundaryType == QAccessible::ParagraphBoundary) {
        // The nearest that ends before the one through the offset starts; a word is
        // never empty, a paragraph may be.
        const bool words = boundaryType == QAccessible::WordBoundary;
        int start = 0, end = 0;
        textAtOffset(offset, boundaryType, &start, &end);
        for (int p = start - 1; p >= 0; --p) {
            textAtOffset(p, boundaryType, startOffset, endOffset);
            if (*endOffset <= start && (!words || *startOffset < *endOffset))
                return text(*startOffset, *endOffset);
        }
        *startOffset = *endOffset = 0;
        return QString();
    }
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    // For lines this is the visual line before the one through the offset; there is none before
    // the first.
    const int line = Box()->lineOf(std::clamp(offset, 0, characterCount()));
    if (line == 0) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    LineBounds(line - 1, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString PlainTextBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const
{
    if (boundaryType == QAccessible::WordBoundary || boundaryType == QAccessible::ParagraphBoundary) {
        // The nearest that starts after the one through the offset ends.
        const bool words = boundaryType == QAccessible::WordBoundary;
        int start = 0, end = 0;
        textAtOffset(offset, boundaryType, &start, &end);
        // Paragraphs search from end + 1, which skips the '\n' that textAtOffset counts with the
        // present paragraph. In "ab\n\ncd" from offset 0, position 3 gives the empty paragraph
        // {3,3}.
        for (int p = words ? end : end + 1; p <= characterCount(); ++p) {
            textAtOffset(p, boundaryType, startOffset, endOffset);
            if (*startOffset >= end && (!words || *startOffset < *endOffset))
                return text(*startOffset, *endOffset);
        }
        *startOffset = *endOffset = characterCount();
        return QString();
    }
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    const int line = Box()->lineOf(std::clamp(offset, 0, characterCount()));
    if (line + 1 >= Box()->lineCount()) {
        *startOffset = *endOffset = characterCount();
        return QString();
    }
    LineBounds(line + 1, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QRect PlainTextBoxAccessible::characterRect(int offset) const
{
    const PlainTextBox* box = Box();
    // The box gives viewport coordinates; tools get screen coordinates.
    const QRect shown = box->characterRect(offset);
    return QRect(box->viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

int PlainTextBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    const PlainTextBox* box = Box();
    const QPoint at = box->viewport()->mapFromGlobal(point);
    // A point outside the viewport gives -1.
    if (!box->viewport()->rect().contains(at))
        return -1;
    return box->positionAtPoint(at);
}

void PlainTextBoxAccessible::scrollToSubstring(int startIndex, int)
{
    PlainTextBox* box = Box();
    QScrollBar* bar = box->verticalScrollBar();
    // The scroll bar's value is taken as the top line and its page step as the number of lines
    // shown. The view scrolls only when the line is outside them, and endIndex is not used.
    const int line = box->lineOf(std::clamp(startIndex, 0, characterCount()));
    if (line < bar->value())
        bar->setValue(line);
    else if (line >= bar->value() + bar->pageStep())
        bar->setValue(line - bar->pageStep() + 1);
}

// One font for the whole text.
QString PlainTextBoxAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // The whole text is reported as one run in the widget's font.
    const QFont font = Box()->font();
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-weight:%3;font-style:%4;")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
        .arg(font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

// ---- editing ----

// Through the box's own editing, one undo step; the caret and selection stay on the
// text they were on, as a tool's edit elsewhere leaves them in Qt's box.
void PlainTextBoxAccessible::Edit(int startOffset, int endOffset, const QString& text)
{
    PlainTextBox* box = Box();
    const int size = characterCount();
    // The range is clamped and ordered. An empty range with empty text changes nothing and makes
    // no undo step.
    int start = std::clamp(startOffset, 0, size);
    int end = std::clamp(endOffset, 0, size);
    if (start > end)
        std::swap(start, end);
    if (start == end && text.isEmpty())
        return;
    const int delta = int(text.size()) - (end - start);
    // Positions before the range stay, positions after it shift by delta, and positions inside
    // move to the end of the new text. Replacing 2..5 with "xy" (delta -1) maps 7 to 6, 3 to 4 and
    // 1 to 1.
    const auto kept = [&](int p) { return p < start ? p : p >= end ? p + delta : start + int(text.size()); };
    const int cursor = kept(box->cursorPosition());
    const int anchor = kept(box->anchorPosition());
    // Caret and anchor were mapped beforehand because the edit moves the box's own positions.
    // Selecting the range and inserting makes one replacement, and then the mapped selection is
    // restored.
    box->setSelection(start, end);
    box->insertText(text);
    box->setSelection(anchor, cursor);
}

void PlainTextBoxAccessible::deleteText(int startOffset, int endOffset)
{
    Edit(startOffset, endOffset, QString());
}

void PlainTextBoxAccessible::insertText(int offset, const QString& text)
{
    Edit(offset, offset, text);
}

void PlainTextBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    Edit(startOffset, endOffset, text);
}

// ---- events ----

void PlainTextBoxAccessible::TellCaret(bool textChanged)
{
    PlainTextBox* box = Box();
    const int cursor = box->cursorPosition();
    const int anchor = box->anchorPosition();
    // After a text change the caret is reported even at the same offset, because the text around
    // it differs.
    if (textChanged || cursor != toldCursor_) {
        QAccessibleTextCursorEvent moved(box, cursor);
        QAccessible::updateAccessibility(&moved);
    }
    const int from = std::min(cursor, anchor);
    const int to = std::max(cursor, anchor);
    const int toldFrom = std::min(toldCursor_, toldAnchor_);
    const int toldTo = std::max(toldCursor_, toldAnchor_);
    // A selection event needs a changed range (or changed text) and a non-empty old or new range.
    // An empty selection that moves to another empty place sends none.
    if ((from != toldFrom || to != toldTo || textChanged) && (from != to || toldFrom != toldTo)) {
        QAccessibleTextSelectionEvent selected(box, from, to);
        selected.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&selected);
    }
    toldCursor_ = cursor;
    toldAnchor_ = anchor;
}

void AccessibleTextChanged(PlainTextBox* box, int position, const QString& removed, const QString& inserted)
{
    // Returns before ShownTextBox, which would build an interface while no tool listens.
    if (!QAccessible::isActive() || (removed.isEmpty() && inserted.isEmpty()))
        return;
    PlainTextBoxAccessible* shown = ShownTextBox(box);
    if (!shown)
        return;
    const int cursor = box->cursorPosition();
    // The event kind follows which side is empty: an insert, a removal, or a replacement.
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(box, position, inserted);
        event.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(box, position, removed);
        event.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(box, position, removed, inserted);
        event.setCursorPosition(cursor);
        QAccessible::updateAccessibility(&event);
    }
    // Then the caret and selection, forced by the text change.
    shown->TellCaret(true);
}

void AccessibleCaretMoved(PlainTextBox* box)
{
    if (!QAccessible::isActive())
        return;
    if (PlainTextBoxAccessible* shown = ShownTextBox(box))
        shown->TellCaret(false);
}

} // namespace korva
