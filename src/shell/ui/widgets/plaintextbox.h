#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QHash>
#include <QString>

class QMenu;
class QTextLayout;

namespace korva {

// A multi-line plain-text box that wraps at word boundaries (anywhere within a word
// longer than a line) and lays out only the lines it shows. Qt's own text box lays a
// paragraph out whole at every change, which on a long run with no break takes
// minutes; this one finds its line starts in one cheap pass from the characters'
// advances and draws each shown line by itself, so a megabyte of text loads and takes
// a key in milliseconds.
class PlainTextBox : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText NOTIFY textChanged USER true)
public:
    explicit PlainTextBox(QWidget* parent = nullptr);
    ~PlainTextBox() override;

    // The text, a no-break space read as a space, as Qt's text boxes give it.
    QString toPlainText() const;
    // Replaces the text; the cursor goes to its start, the view to its top, and the
    // undo history is cleared.
    void setPlainText(const QString& text);

    int cursorPosition() const { return cursor_; }
    int anchorPosition() const { return anchor_; }
    // Selects from anchor to position (both clamped), the cursor at position, shown.
    void setSelection(int anchor, int position);
    QString selectedText() const;

    // Typing as the keys would: the selection replaced by the text; a line end of any
    // kind starts a line.
    void insertText(const QString& text);
    void undo();
    void redo();
    bool isUndoAvailable() const { return !undo_.empty(); }
    bool isRedoAvailable() const { return !redo_.empty(); }
    void selectAll();
    void copy() const;
    void cut();
    void paste();

    // Visual lines at the present width.
    int lineCount() const;
    // The visual line a text position shows on (a position at a wrap, on the later line).
    int lineOf(int position) const;
    // The first position of a visual line.
    int lineStart(int line) const;
    // Where the character at a position shows, and the position shown at a point, in
    // the viewport's coordinates.
    QRect characterRect(int position) const;
    // The caret's rectangle at a position, in the viewport's coordinates.
    QRect cursorRect(int position) const;
    int positionAtPoint(const QPoint& viewportPoint) const;

signals:
    void textChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Edit {
        int position = 0;
        QString removed;
        QString inserted;
        int cursorBefore = 0;
        int anchorBefore = 0;
        int caretUndone = -1; // where its undo leaves the cursor, if not after what came back
        int caretRedone = -1; // where doing it again leaves the cursor, if not after the stretch
        bool takesTyping = false; // characters typed where its text ends join it
        bool deletion = false;    // Backspace and Delete next to it join it
        std::int64_t insertedUpTo = 0; // the characters put in by edits when it was last made
    };
    // How an edit meets the undo step before it.
    enum class Step {
        Own,      // a step that nothing joins
        Typed,    // joins the step before where it goes on from its text
        Inserted, // a step of its own (a paste, a drop, an input method's text) that typing joins
        Deleted,  // Backspace or Delete: joins the removal before where it meets it
        Restore,  // an undo or a redo: no step
    };

    // Layout.
    void ResetFont();
    int WrapWidth() const;
    void EnsureWrapped() const;
    void WrapAll() const;
    // Start of the line after the one starting at `start`, within a paragraph ending
    // at `end`; `end` when the rest fits. `stoppedAt` gets the first character that did
    // not fit (`end` when none): the line's end depends on nothing past the one after it.
    int NextLineStart(int start, int end, int* stoppedAt = nullptr) const;
    bool BreakBefore(int position) const;
    qreal Advance(char32_t c) const;
    qreal TabAdvance(qreal x) const;
    int LineEnd(int line) const; // last position of the line's text (before a line end)
    // A line of plain characters only is measured by their advances; any other is laid
    // out by Qt, kept until the text, the width or the font changes.
    bool LineIsPlain(int line) const;
    const QTextLayout* LineLayout(int line) const;
    qreal XOf(int line, int position) const;
    int PositionAt(int line, qreal x) const;
    int PositionAt(const QPoint& viewportPoint) const;
    int VisibleLines() const;
    void UpdateScrollBar();
    void ShowCursor();

    // Editing.
    void Replace(int position, int length, const QString& text, Step step);
    void Rewrap(int position, int removedLength, int insertedLength, int firstLineBefore);
    void MoveTo(int position, bool keepAnchor);
    void DeleteSelection();
    // Backspace or Delete: the selection, or from the cursor to `to`.
    void DeleteKey(int to);
    void StartDrag();
    void ExtendTo(int position, qreal x); // the selection grown by the mouse
    void ExtendByWords(int position, qreal x);
    // Where a double click's word starts and ends, as Qt's text boxes find them;
    // `found` is cleared where they find none (the paragraph's start or end).
    int WordStart(int position, bool* found) const;
    int WordEnd(int position, bool* found) const;
    int ParagraphStart(int position) const;
    int NextParagraph(int position) const; // after its line end, or the text's end
    // Backspace goes back by a code point (a surrogate pair whole); the other moves go
    // by graphemes, found in a short window around the position.
    int PreviousCharacter(int position) const;
    int GraphemeBoundary(int position, bool forward) const;
    bool ParagraphIsRightToLeft(int position) const;
    int NextGrapheme(int position) const;
    // Where the grapheme through a position starts, found within a line from `start`.
    int GraphemeStartAt(int position, int start) const;
    // Where the grapheme that starts a line there ends, within the paragraph's `end`.
    int GraphemeEndFrom(int start, int end) const;
    // The position, or the start of the surrogate pair it would split.
    int Whole(int position) const;
    int PreviousGrapheme(int position) const;
    int PreviousWord(int position) const;
    int NextWord(int position) const;
    bool HasSelection() const { return cursor_ != anchor_; }
    void CopyToSelectionClipboard() const;
    void RestartBlink();
    bool IsStandardEditKey(QKeyEvent* event) const;
    static QString TypedText(const QKeyEvent* event);
    static bool IsTyped(const QKeyEvent* event);
    static QString AsBoxText(QString text);

    QString text_;
    int noBreakSpaces_ = 0; // in text_
    int cursor_ = 0;
    int anchor_ = 0;
    qreal goalX_ = -1; // kept over up and down moves
    QString preedit_;

    mutable std::vector<int> starts_{0};
    mutable bool wrapped_ = false;
    mutable int wrappedWidth_ = -1;

    QFont drawFont_;
    qreal lineHeight_ = 1;
    qreal ascent_ = 0;
    qreal tabStop_ = 80;
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> layouts_; // by line start
    mutable std::vector<float> advances_; // BMP characters; negative until measured
    mutable QHash<char32_t, qreal> wideAdvances_;

    std::vector<Edit> undo_;
    std::vector<Edit> redo_;
    std::int64_t insertedSoFar_ = 0; // characters put in by edits (not by undo or redo)

    QBasicTimer blink_;
    bool caretOn_ = true;
    bool selecting_ = false;
    // What a drag with the button held selects by: after a double click words, after
    // a triple click paragraphs, from the stretch first chosen.
    enum class SelectBy { Character, Word, Paragraph } selectBy_ = SelectBy::Character;
    int unitFrom_ = 0;
    int unitTo_ = 0;
    bool dragPending_ = false; // pressed on the selection, not yet dragged
    QPoint dragFrom_;
    bool dragging_ = false; // this box's selection is being dragged
    bool droppedHere_ = false;
    QBasicTimer tripleClick_; // runs for a double click's time after one
    QPoint tripleClickAt_;
};

} // namespace korva
