// The text panes' box read as an assistive tool reads it, beside Qt's own text box
// given the same text, keys and requests: role, name, state, text, caret, selection,
// lines, and the events told at each change.
#include <functional>
#include <set>
#include <tuple>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include "shell/ui/widgets/plaintextbox.h"

using namespace korva;

namespace {

struct ToldEvent {
    QObject* object = nullptr;
    QAccessible::Event type{};
    int position = -1; // the change's, the caret's, or the selection's start
    int end = -1;      // the selection's end
    QString removed;
    QString inserted;
};

std::vector<ToldEvent>& ToldEvents()
{
    static std::vector<ToldEvent> told;
    return told;
}

// Installed as the accessibility update handler; it flattens each text event into a ToldEvent by
// casting to the subclass its type names, so the cast is only done after the type has been
// checked.
void RecordToldEvent(QAccessibleEvent* event)
{
    // Fields that an event kind does not carry keep their defaults: -1 for the places and empty
    // texts.
    ToldEvent e{event->object(), event->type()};
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* insert = static_cast<QAccessibleTextInsertEvent*>(event);
        e.position = insert->changePosition();
        e.inserted = insert->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* remove = static_cast<QAccessibleTextRemoveEvent*>(event);
        e.position = remove->changePosition();
        e.removed = remove->textRemoved();
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        e.position = update->changePosition();
        e.removed = update->textRemoved();
        e.inserted = update->textInserted();
        break;
    }
    // A caret move stores the caret in position, leaving end at -1.
    case QAccessible::TextCaretMoved:
        e.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::TextSelectionChanged: {
        const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
        e.position = selection->selectionStart();
        e.end = selection->selectionEnd();
        break;
    }
    // Any other kind, such as focus or state changes, is dropped before the push, so the list
    // holds only the five text kinds.
    default:
        return;
    }
    ToldEvents().push_back(e);
}

// What a tool knows of a text box at one moment.
struct ToolReading {
    QString text;
    int cursor = -1;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool operator==(const ToolReading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ToolReading& r)
{
    return out << '"' << r.text.toStdString() << "\" caret " << r.cursor << " selection " << r.selectionStart << '-'
               << r.selectionEnd;
}

// Reads the whole text as text(0, characterCount()), the caret, and only the first selection; with
// nothing selected the start and end stay 0, so an expected reading with no selection can leave
// them out.
ToolReading ReadAsTool(QAccessibleInterface* shown)
{
    QAccessibleTextInterface* text = shown->textInterface();
    ToolReading r;
    r.text = text->text(0, text->characterCount());
    r.cursor = text->cursorPosition();
    if (text->selectionCount() > 0)
        text->selection(0, &r.selectionStart, &r.selectionEnd);
    return r;
}

// A label with its buddy box, and the same for Qt's box, side by side; the tools are
// on while it lives.
struct TwoBoxes {
    // Keeps the handler that was there before so the destructor can put it back; accessibility is
    // made active so the widgets report their changes to the handler as they would with a tool
    // attached.
    TwoBoxes()
    {
        previous = QAccessible::installUpdateHandler(RecordToldEvent);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        auto* layout = new QVBoxLayout(&window);
        // The ampersand marks a mnemonic, so the name a tool reads from the buddy label is "Text:"
        // without it.
        auto* boxLabel = new QLabel(QStringLiteral("&Text:"));
        auto* qtLabel = new QLabel(QStringLiteral("&Text:"));
        box = new PlainTextBox;
        qt = new QPlainTextEdit;
        boxLabel->setBuddy(box);
        qtLabel->setBuddy(qt);
        // Each pointer is cast to QWidget* so the braced list has one element type for the loop.
        for (QWidget* w : {static_cast<QWidget*>(boxLabel), static_cast<QWidget*>(box), static_cast<QWidget*>(qtLabel),
                           static_cast<QWidget*>(qt)})
            layout->addWidget(w);
        window.resize(500, 400);
        // Showing, activating and then processing events gives the widgets their geometry and lets
        // them take focus before anything is read.
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    // Undoes the constructor in reverse order, and empties the shared list so the next test starts
    // with no events.
    ~TwoBoxes()
    {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(previous);
        ToldEvents().clear();
    }
    QAccessible::UpdateHandler previous = nullptr;
    // The window owns the layout, labels and both boxes as children; box and qt only point at
    // them.
    QWidget window;
    PlainTextBox* box = nullptr;
    QPlainTextEdit* qt = nullptr;
};

bool IsTextChange(QAccessible::Event type)
{
    return type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated;
}

// The kinds of what was told about one object: text changed, caret, selection.
std::set<int> ToldKinds(const std::vector<ToldEvent>& told, const QObject* object)
{
    // The three text-change kinds fold into TextUpdated, so a box that reports an edit as an
    // insertion and one that reports it as an update count as telling the same kind.
    std::set<int> kinds;
    for (const ToldEvent& e : told)
        if (e.object == object)
            kinds.insert(IsTextChange(e.type) ? int(QAccessible::TextUpdated) : int(e.type));
    return kinds;
}

TEST(PlainTextBoxAccessible, ReadsAndIsToldAsQtsBox)
{
    TwoBoxes boxes;
    // The same interfaces are used for every step, so each reading and request below goes through
    // what a tool would hold.
    QAccessibleInterface* boxShown = QAccessible::queryAccessibleInterface(boxes.box);
    QAccessibleInterface* qtShown = QAccessible::queryAccessibleInterface(boxes.qt);
    ASSERT_NE(boxShown, nullptr);
    ASSERT_NE(qtShown, nullptr);
    ASSERT_NE(boxShown->textInterface(), nullptr);
    ASSERT_NE(boxShown->editableTextInterface(), nullptr);
    EXPECT_EQ(boxShown->role(), qtShown->role());
    EXPECT_EQ(boxShown->role(), QAccessible::EditableText);
    EXPECT_EQ(boxShown->text(QAccessible::Name), QStringLiteral("Text:"));
    EXPECT_EQ(boxShown->text(QAccessible::Name), qtShown->text(QAccessible::Name));

    using Act = std::function<void(QWidget*, QAccessibleInterface*)>;
    // An Act from keys clicks each key in order on the widget and ignores the interface.
    const auto keys = [](std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses) -> Act {
        return [presses](QWidget* w, QAccessibleInterface*) {
            for (const auto& [key, modifiers] : presses)
                QTest::keyClick(w, key, modifiers);
        };
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return keys({{k, m}}); };
    // qobject_cast yields null unless w is a PlainTextBox, so any other widget is treated as Qt's
    // box.
    const auto setText = [](const QString& text) -> Act {
        return [text](QWidget* w, QAccessibleInterface*) {
            if (auto* box = qobject_cast<PlainTextBox*>(w))
                box->setPlainText(text);
            else
                static_cast<QPlainTextEdit*>(w)->setPlainText(text);
        };
    };
    // An Act from tool ignores the widget and sends the same request to whichever interface it is
    // given.
    const auto tool = [](std::function<void(QAccessibleInterface*)> ask) -> Act {
        return [ask](QWidget*, QAccessibleInterface* shown) { ask(shown); };
    };
    const auto text = [](QAccessibleInterface* s) { return s->textInterface(); };
    const auto edit = [](QAccessibleInterface* s) { return s->editableTextInterface(); };
    // The text has a line break, an empty paragraph and Chinese with full-width punctuation, so
    // carets and line ends cross paragraph breaks.
    const QString start = QStringLiteral("ab cd\nef\n\n中文，标点。");

    struct Step {
        const char* name;
        Act act;
        ToolReading expected;
        bool qtToo = true; // Qt's box reads the same after it (it is given the step all the same)
    };
    // The steps run in order, and each starts from the state the one before left. For example,
    // Right puts the caret at 1, Shift+Right twice selects 1 to 3 with the caret at 3, and typing
    // y replaces "b " to give "ay" + start.mid(3) with the caret at 2. Likewise, replacing 0 to 2
    // by "ZZZ" with the caret at 5 moves it to 6.
    const Step steps[] = {
        {"text set", setText(start), {start, 0}},
        {"a letter typed", key(Qt::Key_X), {"x" + start, 1}},
        {"Backspace", key(Qt::Key_Backspace), {start, 0}},
        {"Right", key(Qt::Key_Right), {start, 1}},
        {"Shift+Right twice", keys({{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}}),
         {start, 3, 1, 3}},
        {"typed over the selection", key(Qt::Key_Y), {"ay" + start.mid(3), 2}},
        // As in Qt's box, the caret after what came back, nothing selected.
        {"Ctrl+Z", key(Qt::Key_Z, Qt::ControlModifier), {start, 3}},
        {"End", key(Qt::Key_End), {start, 5}},
        {"Ctrl+A", key(Qt::Key_A, Qt::ControlModifier), {start, int(start.size()), 0, int(start.size())}},
        {"Ctrl+Home", key(Qt::Key_Home, Qt::ControlModifier), {start, 0}},
        {"Return", key(Qt::Key_Return), {"\n" + start, 1}},
        {"Delete of the line end", keys({{Qt::Key_Left, {}}, {Qt::Key_Delete, {}}}), {start, 0}},
        {"the tool puts the caret", tool([&](auto* s) { text(s)->setCursorPosition(3); }), {start, 3}},
        {"the tool selects", tool([&](auto* s) { text(s)->setSelection(0, 1, 4); }), {start, 4, 1, 4}},
        {"the tool adds a selection", tool([&](auto* s) { text(s)->addSelection(2, 5); }), {start, 5, 2, 5}},
        {"the tool removes it", tool([&](auto* s) { text(s)->removeSelection(0); }), {start, 5}},
        {"the tool inserts before the caret", tool([&](auto* s) { edit(s)->insertText(0, QStringLiteral("Q")); }),
         {"Q" + start, 6}},
        {"the tool deletes", tool([&](auto* s) { edit(s)->deleteText(0, 1); }), {start, 5}},
        {"the tool replaces", tool([&](auto* s) { edit(s)->replaceText(0, 2, QStringLiteral("ZZZ")); }),
         {"ZZZ" + start.mid(2), 6}},
        // Qt's box takes a tool's replacement back in two steps.
        {"Ctrl+Z takes the tool's replacement back whole", key(Qt::Key_Z, Qt::ControlModifier), {start, 2}, false},
        {"text set again", setText(QStringLiteral("xyz")), {QStringLiteral("xyz"), 0}},
        {"the tool types at the caret after Chinese",
         tool([&](auto* s) {
             text(s)->setCursorPosition(3);
             // The inserted text is six UTF-16 units: e, a combining accent and two surrogate
             // pairs, so the caret ends at 3 + 6 = 9.
             edit(s)->insertText(3, QStringLiteral("e\u0301👍🏽"));
         }),
         {QStringLiteral("xyze\u0301👍🏽"), 9}},
    };

    // Each step goes to the box first and then to Qt's box; the kinds the box told are kept in
    // boxKinds so that Qt's box can be checked against them.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        std::set<int> boxKinds;
        for (QWidget* w : {static_cast<QWidget*>(boxes.box), static_cast<QWidget*>(boxes.qt)}) {
            const bool isBox = w == boxes.box;
            SCOPED_TRACE(isBox ? "the box" : "Qt's box");
            QAccessibleInterface* shown = isBox ? boxShown : qtShown;
            // Focus changes and pending events settle before the before-reading, and the list is
            // cleared after it, so only events caused by the act are replayed.
            w->setFocus();
            QApplication::processEvents();
            const ToolReading before = ReadAsTool(shown);
            ToldEvents().clear();
            step.act(w, shown);
            QApplication::processEvents();
            const ToolReading after = ReadAsTool(shown);
            // With qtToo false only Qt's box skips the reading check; its Value and told kinds are
            // still checked.
            if (isBox || step.qtToo) {
                EXPECT_EQ(after, step.expected);
            }
            EXPECT_EQ(shown->text(QAccessible::Value), after.text);

            // Every change of the box is told, each text change with its true place and
            // texts; Qt's box tells the same kinds of change (its texts are placeholders).
            const std::set<int> kinds = ToldKinds(ToldEvents(), w);
            // The box's events are replayed in the order told, starting from the before-reading;
            // the text, caret and selection they yield must equal the after-reading.
            if (isBox) {
                boxKinds = kinds;
                QString replayed = before.text;
                int caret = before.cursor;
                std::pair<int, int> selection{before.selectionStart, before.selectionEnd};
                for (const ToldEvent& e : ToldEvents()) {
                    if (e.object != w)
                        continue;
                    if (IsTextChange(e.type)) {
                        // The assertion stops the step before replace could reach past the
                        // replayed text.
                        ASSERT_LE(e.position + e.removed.size(), replayed.size());
                        EXPECT_EQ(replayed.mid(e.position, e.removed.size()), e.removed);
                        // Typing x at the start is told as TextInserted at 0 with nothing removed
                        // and "x" inserted, giving "x" + start.
                        replayed.replace(e.position, e.removed.size(), e.inserted);
                    } else if (e.type == QAccessible::TextCaretMoved) {
                        caret = e.position;
                    } else {
                        // A selection event whose start equals its end means nothing is selected,
                        // which ReadAsTool reads as 0-0.
                        selection = {e.position, e.end};
                        if (e.position == e.end)
                            selection = {0, 0};
                    }
                }
                EXPECT_EQ(replayed, after.text);
                EXPECT_EQ(caret, after.cursor);
                EXPECT_EQ(selection, std::make_pair(after.selectionStart, after.selectionEnd));
                // A step that changed the text must have told at least one text change.
                if (after.text != before.text) {
                    EXPECT_TRUE(kinds.count(int(QAccessible::TextUpdated)));
                }
            } else {
                // The kinds Qt's box told must be among those the box told; the box may tell more.
                // Kinds are printed in hex.
                for (int kind : kinds)
                    EXPECT_TRUE(boxKinds.count(kind)) << "Qt's box told " << std::hex << kind;
            }
        }
    }

    // A tool's state flags, each box focused in turn.
    for (QWidget* w : {static_cast<QWidget*>(boxes.box), static_cast<QWidget*>(boxes.qt)}) {
        w->setFocus();
        QApplication::processEvents();
        // The interface is queried again after focusing, so the state reflects the focus just
        // given.
        const QAccessible::State s = QAccessible::queryAccessibleInterface(w)->state();
        SCOPED_TRACE(w == boxes.box ? "the box" : "Qt's box");
        EXPECT_TRUE(s.editable && s.multiLine && s.selectableText && s.focusable && s.focused && !s.readOnly);
    }

    // Lines, paragraphs, words and characters as Qt's box gives them, at every offset
    // of a text of Latin, Chinese with full-width punctuation, combining marks, emoji
    // and Arabic. Where Qt's box is poorer the box reads otherwise: a character is a
    // whole grapheme (Qt's splits a surrogate pair and a mark from its letter), a
    // Chinese word is a character, and at a paragraph's end the word is the one before.
    const QString mixed = QStringLiteral("Ab cd, e\u0301f.\n中文，标点。\n\n👍🏽 🇫🇷 مرحبا بك\nend");
    // Both boxes get the text directly, outside the steps, and their events are not checked.
    boxes.box->setPlainText(mixed);
    boxes.qt->setPlainText(mixed);
    // Where Qt's answer is replaced: for offsets from through to, the expected span becomes start
    // to end.
    struct Otherwise {
        QAccessible::TextBoundaryType type;
        int from, to; // offsets
        int start, end;
    };
    // In mixed, e and its accent are offsets 7-8, the thumb with its skin tone 20-23 and the flag
    // 25-28, so a character there spans the whole cluster. Offset 11 is the break after "." and 18
    // the break after 。, so the word there is the one before, at 10-11 and 17-18. Each Chinese
    // character from 12 to 17 is its own word.
    const Otherwise otherwise[] = {
        {QAccessible::CharBoundary, 7, 8, 7, 9},     {QAccessible::CharBoundary, 20, 23, 20, 24},
        {QAccessible::CharBoundary, 25, 28, 25, 29}, {QAccessible::WordBoundary, 11, 11, 10, 11},
        {QAccessible::WordBoundary, 12, 12, 12, 13}, {QAccessible::WordBoundary, 13, 13, 13, 14},
        {QAccessible::WordBoundary, 14, 14, 14, 15}, {QAccessible::WordBoundary, 15, 15, 15, 16},
        {QAccessible::WordBoundary, 16, 16, 16, 17}, {QAccessible::WordBoundary, 17, 17, 17, 18},
        {QAccessible::WordBoundary, 18, 18, 17, 18},
    };
    for (QAccessible::TextBoundaryType type : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                               QAccessible::LineBoundary, QAccessible::ParagraphBoundary,
                                               QAccessible::NoBoundary}) {
        // The offset runs up to and including the text's size, so the place after the last
        // character is asked too.
        for (int offset = 0; offset <= int(mixed.size()); ++offset) {
            int boxStart = -1, boxEnd = -1, qtStart = -1, qtEnd = -1;
            const QString a = boxShown->textInterface()->textAtOffset(offset, type, &boxStart, &boxEnd);
            QString b = qtShown->textInterface()->textAtOffset(offset, type, &qtStart, &qtEnd);
            for (const Otherwise& o : otherwise)
                if (o.type == type && offset >= o.from && offset <= o.to) {
                    qtStart = o.start;
                    qtEnd = o.end;
                    // The expected text is cut from mixed at the expected span, not taken from
                    // Qt's answer.
                    b = mixed.mid(o.start, o.end - o.start);
                }
            EXPECT_EQ(std::make_tuple(a.toStdString(), boxStart, boxEnd), std::make_tuple(b.toStdString(), qtStart, qtEnd))
                << "boundary " << int(type) << " at " << offset;
        }
    }
    // The word and paragraph before and after, where Qt's box repeats the one at the
    // offset.
    struct Near {
        bool after;
        QAccessible::TextBoundaryType type;
        int offset;
        int start, end;
    };
    // For example, the word before offset 3 is "Ab" at 0-2 and the one after offset 0 is "cd" at
    // 3-5. Before offset 0 and after offset 40 there is none, giving empty spans. The paragraph
    // after 12 is the empty one at 19-19, and the one after that spans 20-38.
    const Near near[] = {
        {false, QAccessible::WordBoundary, 3, 0, 2},       {true, QAccessible::WordBoundary, 0, 3, 5},
        {true, QAccessible::WordBoundary, 4, 5, 6},        {false, QAccessible::WordBoundary, 0, 0, 0},
        {true, QAccessible::WordBoundary, 40, 42, 42},     {false, QAccessible::ParagraphBoundary, 12, 0, 11},
        {true, QAccessible::ParagraphBoundary, 12, 19, 19}, {true, QAccessible::ParagraphBoundary, 19, 20, 38},
    };
    for (const Near& n : near) {
        int start = -1, end = -1;
        QAccessibleTextInterface* t = boxShown->textInterface();
        const QString got = n.after ? t->textAfterOffset(n.offset, n.type, &start, &end)
                                    : t->textBeforeOffset(n.offset, n.type, &start, &end);
        EXPECT_EQ(std::make_tuple(got.toStdString(), start, end),
                  std::make_tuple(mixed.mid(n.start, n.end - n.start).toStdString(), n.start, n.end))
            << (n.after ? "after " : "before ") << int(n.type) << " at " << n.offset;
    }
}

// Lines are those the box shows; before the first and after the last there is none.
// Each character's box on the screen leads back to it.
TEST(PlainTextBoxAccessible, LinesAndPlacesAreThoseShown)
{
    TwoBoxes boxes;
    PlainTextBox& box = *boxes.box;
    // At a fixed width of 120, the long run of "MM" pairs wraps into several shown lines, followed
    // by a second paragraph, "last".
    box.setPlainText(QStringLiteral("MM MM MM MM MM MM MM MM MM MM MM MM MM MM MM MM MM MM MM MM\nlast"));
    box.setFixedWidth(120);
    QApplication::processEvents();
    // Without wrapping the line checks would cover only the two paragraphs.
    ASSERT_GT(box.lineCount(), 3);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&box)->textInterface();
    const QString all = box.toPlainText();
    int start = -1, end = -1;
    for (int line = 0; line < box.lineCount(); ++line) {
        SCOPED_TRACE(line);
        const int from = box.lineStart(line);
        // A line ends where the next one starts, and the last ends at the text's end.
        const int to = line + 1 < box.lineCount() ? box.lineStart(line + 1) : int(all.size());
        // The line a tool reads leaves out the paragraph break at its end.
        const QString shown = all.mid(from, to - from).remove(QLatin1Char('\n'));
        EXPECT_EQ(text->textAtOffset(from, QAccessible::LineBoundary, &start, &end), shown);
        EXPECT_EQ(start, from);
        if (line > 0) {
            // Going after the previous line's start must land on this line, and going before this
            // line's start must give the previous line.
            EXPECT_EQ(text->textAfterOffset(box.lineStart(line - 1), QAccessible::LineBoundary, &start, &end), shown);
            EXPECT_EQ(text->textBeforeOffset(from, QAccessible::LineBoundary, &start, &end),
                      text->textAtOffset(box.lineStart(line - 1), QAccessible::LineBoundary, &start, &end));
        }
    }
    // Offset 1 is inside the first line, so there is no line before it; at the text's end there is
    // no line after.
    EXPECT_EQ(text->textBeforeOffset(1, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(text->textAfterOffset(int(all.size()), QAccessible::LineBoundary, &start, &end), QString());

    // The viewport's rectangle in global coordinates, the same coordinates characterRect and
    // offsetAtPoint use.
    const QRect onScreen(box.viewport()->mapToGlobal(QPoint(0, 0)), box.viewport()->size());
    for (int i = 0; i < int(all.size()); ++i) {
        const QRect r = text->characterRect(i);
        // A paragraph break is skipped because it has no drawn glyph to check.
        if (all.at(i) == QLatin1Char('\n'))
            continue;
        SCOPED_TRACE(i);
        EXPECT_TRUE(onScreen.contains(r.topLeft()));
        EXPECT_GT(r.width(), 1);
        // The point is a quarter of the way into the character and at its vertical middle, away
        // from its edge with the next one, and it must map back to i.
        EXPECT_EQ(text->offsetAtPoint(QPoint(r.x() + r.width() / 4, r.center().y())), i);
    }
    // A point beyond the viewport's bottom-right corner falls on no character and gives -1.
    EXPECT_EQ(text->offsetAtPoint(onScreen.bottomRight() + QPoint(5, 5)), -1);
}

} // namespace
