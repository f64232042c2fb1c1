#pragma once

#include <QAccessibleWidget>

namespace korva {

class PlainTextBox;

// What an assistive tool reads of a PlainTextBox, as it reads Qt's own text box: an
// editable multi-line text with its caret and selection, named by its buddy label,
// edited through the box so that each edit is a step of its undo.
class PlainTextBoxAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit PlainTextBoxAccessible(PlainTextBox* box);

    // Makes every PlainTextBox answer with this interface; once is enough.
    static void Install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

    // Tells the tools of the caret and the selection where they differ from what was
    // last told; after a change of the text the caret always.
    void TellCaret(bool textChanged);

private:
    PlainTextBox* Box() const;
    void Edit(int startOffset, int endOffset, const QString& text);
    // The visual line through offset, without its line end.
    void LineBounds(int line, int* startOffset, int* endOffset) const;

    int toldCursor_ = 0;
    int toldAnchor_ = 0;
};

// Called by the box where its text changed (removed replaced by inserted at position,
// the cursor already placed) and where its caret or selection may have moved. Each
// costs nothing while no assistive tool listens.
void AccessibleTextChanged(PlainTextBox* box, int position, const QString& removed, const QString& inserted);
void AccessibleCaretMoved(PlainTextBox* box);

} // namespace korva
