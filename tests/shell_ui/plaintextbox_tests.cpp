#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "shell/ui/widgets/plaintextbox.h"

using namespace korva;

namespace {

std::vector<int> Starts(const PlainTextBox& box)
{
    std::vector<int> starts;
    for (int i = 0; i < box.lineCount(); ++i)
        starts.push_back(box.lineStart(i));
    return starts;
}

QStringList Lines(const PlainTextBox& box)
{
    const QString text = box.toPlainText();
    QStringList lines;
    const std::vector<int> starts = Starts(box);
    for (size_t i = 0; i < starts.size(); ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(text.size());
        lines.append(text.mid(starts[i], end - starts[i]));
    }
    return lines;
}

// A box whose text area is `columns` widths of "M" wide.
struct Box {
    explicit Box(int columns = 10)
    {
        QFont font = box.font();
        font.setKerning(false);
        em = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
        const int frame = 2 * box.frameWidth() + box.verticalScrollBar()->sizeHint().width();
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box.resize(int(columns * em) + 8 + frame + 1, 200);
        box.show();
        QApplication::processEvents();
    }
    qreal Width(const QString& s) const
    {
        QFont font = box.font();
        font.setKerning(false);
        return QFontMetricsF(font).horizontalAdvance(s);
    }
    PlainTextBox box;
    qreal em = 0;
};

TEST(PlainTextBox, WrapsAtWordsAndCutsOnlyWhatHasNoBreak)
{
    struct Case {
        const char* name;
        QString text;
        QStringList lines; // empty: only the rules below are checked
    };
    const Case cases[] = {
        {"short words stay whole", QStringLiteral("MM MM MM MM MM"), {"MM MM MM MM ", "MM"}},
        {"a word longer than a line is cut", QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMM"),
         {"MMMMMMMMMM", "MMMMMMMMMM", "MMM"}},
        {"a long word after a short one starts its own line", QStringLiteral("MM MMMMMMMMMMMM"),
         {"MM ", "MMMMMMMMMM", "MM"}},
        {"spaces at a line's end hang", QStringLiteral("MMMMMMMMM      M"), {"MMMMMMMMM      ", "M"}},
        {"line ends and empty paragraphs", QStringLiteral("MM\n\nMM\n"), {"MM\n", "\n", "MM\n", ""}},
        {"closing punctuation never starts a line", QStringLiteral("中中中中中中中中中中中中中中中中中中。"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box b;
        b.box.setPlainText(c.text);
        const QStringList lines = Lines(b.box);
        EXPECT_EQ(lines.join(QString()), c.text);
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(lines, c.lines);
        }
        for (const QString& line : lines) {
            // Every line fits but for the spaces it ends with, and none starts with a
            // closing mark.
            EXPECT_LE(b.Width(QString(line).remove(QLatin1Char('\n')).trimmed()), 10 * b.em + 1) << line.toStdString();
            if (!line.isEmpty()) {
                EXPECT_NE(line.front(), QChar(0x3002));
            }
        }
    }
}

// An edit lays out again only near the change: what it leaves must be what a box given
// the edited text whole shows.
TEST(PlainTextBox, AnEditLeavesTheLinesOfTheWholeTextLaidOutAgain)
{
    const QString run(500, QLatin1Char('M'));
    const QString words = QStringLiteral("MM MMM M MMMM MM M MMMMM MM MMM MMMMMMMMMMMM M MM ").repeated(6);
    struct Case {
        const char* name;
        QString text;
        int position;
        int removed;
        QString inserted;
    };
    const Case cases[] = {
        {"a key at the end of a run", run, 500, 0, QStringLiteral("x")},
        {"a key at the start of a run", run, 0, 0, QStringLiteral("M")},
        {"a space splits a run", run, 253, 0, QStringLiteral(" ")},
        {"a line end splits a run", run, 37, 0, QStringLiteral("\n")},
        {"a removed space joins two words", words, 2, 1, QString()},
        {"a word grows past the line", words, 5, 0, QStringLiteral("MMMMMMM")},
        {"a word made short moves up a line", QStringLiteral("MMMMMMM MMMM MM"), 8, 2, QString()},
        {"a paragraph joined to the one before", QStringLiteral("MMMM MM\nMMMMMMMM MMMMM\nMM"), 7, 1, QString()},
        {"text with line ends pasted", words, 40, 10, QStringLiteral("M\n\nMM MMMMMMMMMMMMMMMMM\nM")},
        {"everything removed", words, 0, int(words.size()), QString()},
        // "i " and the run broke before the wide closing mark, which the run could not
        // take: without the mark the first line takes them all.
        {"a wide mark removed joins the line two above", QStringLiteral("i MMMMMMMMM。i"), 11, 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box edited;
        edited.box.setPlainText(c.text);
        edited.box.lineCount(); // laid out before the edit, as a shown box is
        edited.box.setSelection(c.position, c.position + c.removed);
        edited.box.insertText(c.inserted);
        Box fresh;
        fresh.box.setPlainText(QString(c.text).replace(c.position, c.removed, c.inserted));
        EXPECT_EQ(edited.box.toPlainText(), fresh.box.toPlainText());
        EXPECT_EQ(Starts(edited.box), Starts(fresh.box));
        EXPECT_EQ(edited.box.cursorPosition(), c.position + int(c.inserted.size()));
    }
}

// Random edits of random words, spaces, marks, emoji and line ends at many widths:
// after each the lines laid out again near the change are those of the text laid out
// whole.
TEST(PlainTextBox, RandomEditsKeepTheLinesOfTheWholeText)
{
    const QString pieces[] = {QStringLiteral("M"), QStringLiteral("i"), QStringLiteral(" "), QStringLiteral("  "),
                              QStringLiteral("MMMMMMM"), QStringLiteral("ii"), QStringLiteral("\n"),
                              QStringLiteral("中"), QStringLiteral("。"), QStringLiteral("（"), QStringLiteral("-"),
                              QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMM"), QStringLiteral("i M ii MMM "),
                              QStringLiteral("\t"),
                              QStringLiteral("\u3000"), QStringLiteral("\U0001F600"), QStringLiteral("e\u0301"),
                              QStringLiteral("a-b"), QStringLiteral(")"), QStringLiteral("“"),
                              QStringLiteral("i "), QStringLiteral("MMMMMMMMM。")};
    // Runs cut where a wide closing mark cannot start a line, after short lines.
    const QString dense[] = {QStringLiteral("i "), QStringLiteral("i"), QStringLiteral("M"), QStringLiteral("MMM"),
                             QStringLiteral("。"), QStringLiteral("中"), QStringLiteral(" ")};
    for (int width = 30; width < 400; width += 11) {
        SCOPED_TRACE(width);
        Box edited;
        Box fresh;
        edited.box.resize(width, 200);
        fresh.box.resize(width, 200);
        std::mt19937 rng{unsigned(width)};
        const auto pick = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
        const bool plain = width % 2 == 0;
        const auto piece = [&] {
            return plain ? pieces[pick(int(std::size(pieces)))] : dense[pick(int(std::size(dense)))];
        };
        QString text;
        for (int i = 0; i < 40; ++i)
            text += piece();
        edited.box.setPlainText(text);
        for (int step = 0; step < 200; ++step) {
            edited.box.lineCount(); // laid out, as a shown box is
            const int size = int(text.size());
            // Places between the halves of a surrogate pair are not the box's.
            const auto whole = [&](int p) {
                return p > 0 && p < size && text.at(p).isLowSurrogate() && text.at(p - 1).isHighSurrogate() ? p - 1 : p;
            };
            const int position = whole(pick(size + 1));
            const int removed = pick(3) == 0 ? whole(position + pick(std::min(12, size - position) + 1)) - position : 0;
            QString inserted;
            for (int n = pick(3); n > 0; --n)
                inserted += piece();
            edited.box.setSelection(position, position + removed);
            edited.box.insertText(inserted);
            text.replace(position, removed, inserted);
            fresh.box.setPlainText(text);
            ASSERT_EQ(edited.box.toPlainText(), text);
            ASSERT_EQ(Starts(edited.box), Starts(fresh.box)) << "step " << step;
        }
    }
}

// Lines narrower than one grapheme, which then stands on a line alone, edited at random
// near such graphemes: marks piled on a letter, emoji sequences, Thai clusters, wide
// ideographs. The lines laid out again near each change are those of the text laid out
// whole.
TEST(PlainTextBox, RandomEditsNextToGraphemesWiderThanTheLine)
{
    const QString pieces[] = {QStringLiteral("e\u0301\u0302\u0303\u0304"), QStringLiteral("\u0301"),
                              QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
                              QStringLiteral("\U0001F44D\U0001F3FD"), QStringLiteral("\U0001F1EB\U0001F1F7"),
                              QStringLiteral("\u0E19\u0E49\u0E33"), QStringLiteral("\u0E17\u0E35\u0E48"),
                              QStringLiteral("中"), QStringLiteral("W"), QStringLiteral("i"), QStringLiteral(" "),
                              QStringLiteral("\u200D"), QStringLiteral("\n")};
    for (int lineWidth = 24; lineWidth <= 45; ++lineWidth) {
        SCOPED_TRACE(lineWidth);
        Box edited;
        Box fresh;
        const int frame = 2 * edited.box.frameWidth() + edited.box.verticalScrollBar()->sizeHint().width();
        edited.box.resize(lineWidth + 8 + frame, 200);
        fresh.box.resize(lineWidth + 8 + frame, 200);
        std::mt19937 rng{unsigned(lineWidth)};
        const auto pick = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
        QString text;
        for (int i = 0; i < 30; ++i)
            text += pieces[pick(int(std::size(pieces)))];
        edited.box.setPlainText(text);
        for (int step = 0; step < 120; ++step) {
            edited.box.lineCount();
            const int size = int(text.size());
            const auto whole = [&](int p) {
                return p > 0 && p < size && text.at(p).isLowSurrogate() && text.at(p - 1).isHighSurrogate() ? p - 1 : p;
            };
            const int position = whole(pick(size + 1));
            const int removed = pick(3) == 0 ? whole(position + pick(std::min(6, size - position) + 1)) - position : 0;
            const QString inserted = pick(4) == 0 ? QString() : pieces[pick(int(std::size(pieces)))];
            edited.box.setSelection(position, position + removed);
            edited.box.insertText(inserted);
            text.replace(position, removed, inserted);
            fresh.box.setPlainText(text);
            ASSERT_EQ(edited.box.toPlainText(), text);
            ASSERT_EQ(Starts(edited.box), Starts(fresh.box)) << "step " << step;
        }
    }
}

bool SplitsPair(const QString& text, int position)
{
    return position > 0 && position < text.size() && text.at(position - 1).isHighSurrogate() &&
           text.at(position).isLowSurrogate();
}

// A line is cut between graphemes: never before a mark, a joined part of an emoji or the
// vowels and tones of a Thai letter, nor inside a character outside the basic plane (Qt
// finds grapheme boundaries there in a Thai run); a click at a line's start and a key
// typed there leave every character whole, and so do moves through the text.
TEST(PlainTextBox, LinesAreCutBetweenGraphemes)
{
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"marks", QStringLiteral("e\u0301\u0323\u0915\u093F\u0915\u0940a\u20DD").repeated(30)},
        {"emoji", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7"
                                 "\u2764\uFE0F").repeated(20)},
        {"Thai", QStringLiteral("\u0E19\u0E49\u0E33\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48\u0E2A\u0E27\u0E31\u0E2A\u0E14"
                                "\u0E35").repeated(20)},
        {"Thai with emoji", QStringLiteral("\u0E20\u0E32\u0E29\u0E32\U0001F600\u0E44\u0E17\u0E22\U0001F44D").repeated(30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, c.text);
        for (int width = 150; width <= 450; width += 7) {
            SCOPED_TRACE(width);
            PlainTextBox box;
            box.resize(width, 200);
            box.show();
            box.setPlainText(c.text);
            for (const int start : Starts(box)) {
                EXPECT_FALSE(SplitsPair(c.text, start)) << start;
                if (start == 0 || SplitsPair(c.text, start))
                    continue;
                graphemes.setPosition(start);
                EXPECT_TRUE(graphemes.isAtBoundary()) << start;
                EXPECT_FALSE(c.text.at(start).isMark() || c.text.at(start) == QChar(0x200D)) << start;
            }
        }
        // Typed at each line's start, as clicked there.
        PlainTextBox box;
        box.resize(200, 400);
        box.show();
        box.setPlainText(c.text);
        const std::vector<int> starts = Starts(box);
        for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
            box.verticalScrollBar()->setValue(box.lineOf(*it));
            QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.cursorRect(*it).center() + QPoint(1, 0));
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);
        }
        const QString typed = box.toPlainText();
        EXPECT_EQ(typed.size(), c.text.size() + qsizetype(starts.size()));
        for (int i = 0; i < typed.size(); ++i) {
            const bool pairs = typed.at(i).isHighSurrogate() ? i + 1 < typed.size() && typed.at(i + 1).isLowSurrogate()
                                                           : !typed.at(i).isLowSurrogate() || typed.at(i - 1).isHighSurrogate();
            ASSERT_TRUE(pairs) << "a lone half at " << i;
        }
        // Right through the text stops only between whole characters.
        box.setPlainText(c.text);
        for (int n = 0; n < c.text.size() && box.cursorPosition() < c.text.size(); ++n) {
            QTest::keyClick(&box, Qt::Key_Right);
            ASSERT_FALSE(SplitsPair(c.text, box.cursorPosition())) << box.cursorPosition();
        }
    }
}

TEST(PlainTextBox, KeysEditAsInATextBoxAndUndoGoesBackByTypingRuns)
{
    Box b;
    QString text(1 << 20, QLatin1Char('a')); // as long as an area's text may be
    b.box.setPlainText(text);
    bool changed = false;
    QObject::connect(&b.box, &PlainTextBox::textChanged, [&] { changed = true; });
    b.box.setFocus();
    QTest::keyClick(&b.box, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(b.box.cursorPosition(), text.size());
    QTest::keyClicks(&b.box, QStringLiteral("xyz"));
    QTest::keyClick(&b.box, Qt::Key_Backspace);
    QTest::keyClick(&b.box, Qt::Key_Return);
    EXPECT_TRUE(changed);
    EXPECT_EQ(b.box.toPlainText(), text + QStringLiteral("xy\n"));
    EXPECT_EQ(b.box.lineOf(b.box.cursorPosition()), b.box.lineCount() - 1);
    // The view follows the cursor to the end.
    EXPECT_EQ(b.box.verticalScrollBar()->value(), b.box.verticalScrollBar()->maximum());

    b.box.undo(); // the line end
    EXPECT_EQ(b.box.toPlainText(), text + QStringLiteral("xy"));
    b.box.undo(); // the backspace
    b.box.undo(); // the three typed keys, one step
    EXPECT_EQ(b.box.toPlainText(), text);
    b.box.redo();
    EXPECT_EQ(b.box.toPlainText(), text + QStringLiteral("xyz"));

    // A selection is replaced by what is typed; Home and Shift+End select a line.
    b.box.setPlainText(QStringLiteral("one two\nthree"));
    QTest::keyClick(&b.box, Qt::Key_Down);
    QTest::keyClick(&b.box, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(&b.box, QStringLiteral("3"));
    EXPECT_EQ(b.box.toPlainText(), QStringLiteral("one two\n3"));
    QTest::keyClick(&b.box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&b.box, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(b.box.selectedText(), QStringLiteral("one "));
    QTest::keyClick(&b.box, Qt::Key_Delete);
    EXPECT_EQ(b.box.toPlainText(), QStringLiteral("two\n3"));
    // A key the box does not take goes on to its parent.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&b.box, &escape);
    EXPECT_FALSE(escape.isAccepted());
}

// Tab goes on to the next control, as in the panes; the text keeps no tab.
TEST(PlainTextBox, TabLeavesTheBox)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new PlainTextBox;
    auto* next = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(next);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    box->setPlainText(QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ab"));
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(box->hasFocus());
}

// Alt and a letter goes to the window's shortcuts first (a menu, a button's letter),
// as with Qt's box; only what no shortcut takes is typed.
TEST(PlainTextBox, AnAltLetterGoesToTheShortcutsFirst)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new PlainTextBox;
    layout->addWidget(box);
    int triggered = 0;
    auto* file = new QAction(&window);
    file->setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_F));
    window.addAction(file);
    QObject::connect(file, &QAction::triggered, [&] { ++triggered; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    box->setPlainText(QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("qab"));
}

TEST(PlainTextBox, AClickPutsTheCursorUnderTheMouse)
{
    Box b;
    b.box.setPlainText(QStringLiteral("MMMM\nMM MM"));
    const QPoint second(4 + int(b.em * 1.2), 4 + int(QFontMetricsF(b.box.font()).height() * 1.5));
    QTest::mouseClick(b.box.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(b.box.cursorPosition(), 6);
    QTest::mouseClick(b.box.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 2));
    EXPECT_EQ(b.box.selectedText(), QStringLiteral("MMMM\nM"));
    QTest::mouseDClick(b.box.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(b.box.selectedText(), QStringLiteral("MM"));
}


// What the operator does, given to the box and to Qt's own text box alike.
struct SideAct {
    enum Kind { Key, Type, Click, DoubleClick, TripleClick, Paste, Commit, SetText, Undo, Redo, Drop } kind;
    int key = 0; // a key; for a click the grapheme clicked before
    Qt::KeyboardModifiers modifiers = {};
    QString text;
};

SideAct SideKey(int key, Qt::KeyboardModifiers modifiers = {}) { return {SideAct::Key, key, modifiers, {}}; }
SideAct SideTyped(const char* text) { return {SideAct::Type, 0, {}, QString::fromUtf8(text)}; }
SideAct SideClick(SideAct::Kind kind, int grapheme) { return {kind, grapheme, {}, {}}; }

// One of the two boxes, seen through what the test compares.
struct SidePeer {
    QAbstractScrollArea* widget;
    std::function<QString()> text;
    std::function<int()> cursor;
    std::function<int()> anchor;
    std::function<void(int)> place;
    std::function<void(const QString&)> setText;
};

// Where a click puts the cursor at `position`: beside the caret shown there.
QPoint SidePointOf(const SidePeer& peer, int position)
{
    peer.place(position);
    const QRect caret = peer.widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return caret.center() - peer.widget->viewport()->pos() + QPoint(1, 0);
}

void SideDo(const SidePeer& peer, const SideAct& act)
{
    QWidget* w = peer.widget;
    QWidget* view = peer.widget->viewport();
    const auto boundary = [&](int n) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, peer.text());
        for (int i = 0; i < n && finder.toNextBoundary() >= 0;)
            ++i;
        return int(std::max<qsizetype>(0, finder.position()));
    };
    switch (act.kind) {
    case SideAct::Key:
        QTest::keyClick(w, Qt::Key(act.key), act.modifiers);
        break;
    case SideAct::Type:
        for (const QChar c : act.text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        break;
    case SideAct::Click:
        QTest::mouseClick(view, Qt::LeftButton, {}, SidePointOf(peer, boundary(act.key)));
        break;
    case SideAct::DoubleClick:
    case SideAct::TripleClick: {
        const QPoint at = SidePointOf(peer, boundary(act.key));
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        if (act.kind == SideAct::TripleClick)
            QTest::mouseClick(view, Qt::LeftButton, {}, at);
        break;
    }
    case SideAct::Paste:
        QApplication::clipboard()->setText(act.text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        break;
    case SideAct::Commit: {
        QInputMethodEvent commit;
        commit.setCommitString(act.text);
        QApplication::sendEvent(w, &commit);
        break;
    }
    case SideAct::SetText:
        peer.setText(act.text);
        break;
    case SideAct::Drop: { // text from another program
        const QPointF at = SidePointOf(peer, boundary(act.key));
        QMimeData data;
        data.setText(act.text);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view, &drop);
        break;
    }
    case SideAct::Undo:
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        break;
    case SideAct::Redo:
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    }
}

// The box does what Qt's own text box does, key by key and click by click, on texts of
// every kind it shows: Latin, Chinese with full-width marks, combining marks, emoji
// sequences, Hangul jamo, Arabic, a long unbroken run. After each act the text, the
// cursor and the selection are the same; undo and redo then go through the same steps.
TEST(PlainTextBox, DoesWhatQtsTextBoxDoes)
{
    const QString texts[] = {
        QStringLiteral("one two, three.  four-five_six 7.5 x"),
        QStringLiteral("中文，标点。全角（括号）abc中"),
        QStringLiteral("xe\u0301yz o\u0308\u0323k"),
        QStringLiteral("a\u2764\uFE0Fb\U0001F44D\U0001F3FDc\U0001F468\u200D\U0001F469\u200D\U0001F467d"
                       "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EAe"),
        QStringLiteral("\u1100\u1161\u11A8 \u1112\u1161\u11AB"),
        QStringLiteral("مرحبا بالعالم"),
        QString(3000, QLatin1Char('a')),
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    using A = SideAct;
    const int right = Qt::Key_Right;
    const int left = Qt::Key_Left;
    const std::vector<std::vector<SideAct>> sequences = {
        {SideKey(right), SideKey(right), SideKey(right), SideKey(right, shift), SideKey(right, shift),
         SideTyped("Q"), SideKey(left), SideKey(left, shift)},
        {SideKey(Qt::Key_End, ctrl), SideKey(left), SideKey(left), SideKey(Qt::Key_Backspace),
         SideKey(Qt::Key_Backspace), SideKey(Qt::Key_Delete), SideKey(Qt::Key_Backspace), SideKey(Qt::Key_Backspace)},
        {SideKey(Qt::Key_Delete), SideKey(Qt::Key_Delete), SideKey(Qt::Key_Delete), SideKey(right),
         SideKey(Qt::Key_X, ctrl)},
        {SideKey(right, ctrl), SideKey(right, ctrl), SideKey(right, ctrl), SideKey(right, ctrl | shift),
         SideKey(Qt::Key_X, ctrl), SideKey(Qt::Key_End, ctrl), SideKey(left, ctrl), SideKey(left, ctrl | shift),
         SideKey(Qt::Key_Delete)},
        {SideClick(A::Click, 2), SideTyped("ab"), {A::Paste, 0, {}, QStringLiteral("P P")}, SideTyped("cd"),
         {A::Commit, 0, {}, QStringLiteral("輸入")}, SideTyped("e")},
        {SideClick(A::Click, 3), SideClick(A::DoubleClick, 1), SideKey(right, shift), SideKey(Qt::Key_C, ctrl),
         SideClick(A::TripleClick, 4), SideKey(Qt::Key_V, ctrl)},
        {SideTyped("x"), {A::SetText, 0, {}, QStringLiteral("new\U0001F600")}, SideTyped("y")},
        {SideClick(A::Click, 1), SideTyped("ab"), {A::Drop, 4, {}, QStringLiteral("dropped\r\nhere")}, SideTyped("c")},
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        for (size_t n = 0; n < sequences.size(); ++n) {
            SCOPED_TRACE(n);
            PlainTextBox box;
            QPlainTextEdit qt;
            for (QAbstractScrollArea* w : std::initializer_list<QAbstractScrollArea*>{&box, &qt}) {
                w->resize(400, 200);
                w->show();
            }
            qt.setFont(box.font());
            box.setPlainText(text);
            qt.setPlainText(text);
            const SidePeer peers[2] = {
                {&box, [&] { return box.toPlainText(); }, [&] { return box.cursorPosition(); },
                 [&] { return box.anchorPosition(); }, [&](int p) { box.setSelection(p, p); },
                 [&](const QString& t) { box.setPlainText(t); }},
                {&qt, [&] { return qt.toPlainText(); }, [&] { return qt.textCursor().position(); },
                 [&] { return qt.textCursor().anchor(); },
                 [&](int p) {
                     QTextCursor c = qt.textCursor();
                     c.setPosition(p);
                     qt.setTextCursor(c);
                 },
                 [&](const QString& t) { qt.setPlainText(t); }},
            };
            std::vector<SideAct> acts = sequences[n];
            for (int i = 0; i < 5; ++i)
                acts.push_back({SideAct::Undo, 0, {}, {}});
            acts.push_back({SideAct::Redo, 0, {}, {}});
            acts.push_back({SideAct::Redo, 0, {}, {}});
            for (size_t a = 0; a < acts.size(); ++a) {
                for (const SidePeer& peer : peers)
                    SideDo(peer, acts[a]);
                const std::string where = "act " + std::to_string(a) + ": " + std::to_string(box.cursorPosition()) +
                                          "/" + std::to_string(box.anchorPosition()) + " and Qt's " +
                                          std::to_string(qt.textCursor().position()) + "/" +
                                          std::to_string(qt.textCursor().anchor());
                ASSERT_EQ(box.toPlainText().toStdString(), qt.toPlainText().toStdString()) << where;
                ASSERT_EQ(box.cursorPosition(), qt.textCursor().position()) << where;
                ASSERT_EQ(box.anchorPosition(), qt.textCursor().anchor()) << where;
            }
        }
    }
}


// ---- the box beside Qt's at random ----

// Texts in the scripts the panes are given, each with line ends, marks or clusters of
// its own; those the box wraps as Qt's box does are also given narrow widths.
struct PeerText {
    QString text;
    bool wrapsAsQt;
};

const PeerText kPeerTexts[] = {
    {QStringLiteral("one two, three.  four-five_six 7.5 x\nSecond line: (a) [b] {c} \"q\" it's\n\nlast"), true},
    {QStringLiteral("中文，标点。全角（括号）abc中\n第二行：“引号”、顿号；结束！"), false},
    {QStringLiteral("xe\u0301yz o\u0308\u0323k n\u0303o\u0300\nA\u030A"), true},
    {QStringLiteral("a\u2764\uFE0Fb\U0001F44D\U0001F3FDc\U0001F468\u200D\U0001F469\u200D\U0001F467d"
                    "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EAe 1\uFE0F\u20E3 \U0001F600\n\U00020BB7\U0001F44B"),
     false},
    {QStringLiteral("\u1100\u1161\u11A8 \u1112\u1161\u11AB 한국어 문장입니다."), false},
    {QStringLiteral("مرحبا بالعالم\nسطرٌ ثانٍ"), false},
    {QStringLiteral("שלום עולם, מה שלומך"), false},
    {QStringLiteral("สวัสดีครับ ภาษาไทย\nน้ำ ที่นี่"), false},
    {QStringLiteral("हिन्दी में पाठ क्षत्रिय"), false},
    {QStringLiteral("Привет, мир! Ελληνικά κείμενα"), true},
    {QStringLiteral("ひらがな カタカナ 漢字。ｶﾞｷﾞ"), false},
    {QString(600, QLatin1Char('a')), true},
    {QString(), true},
};

// What one key types: a character of any kind, a cluster a compose key gives whole,
// and what a control key gives.
const QString kPeerTyped[] = {
    QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("5"), QStringLiteral(" "), QStringLiteral("."),
    QStringLiteral("-"), QStringLiteral("中"), QStringLiteral("。"), QStringLiteral("，"), QStringLiteral("ก"),
    QStringLiteral("\u0E35"), QStringLiteral("ع"), QStringLiteral("ש"), QStringLiteral("\u0301"),
    QStringLiteral("\u00A0"), QStringLiteral("\u200C"), QStringLiteral("\u200D"), QStringLiteral("\u200F"),
    QStringLiteral("\uE000"), QStringLiteral("\uFEFF"), QStringLiteral("\u3000"),
    QStringLiteral("\U0001F600"), QStringLiteral("\U00020BB7"), QStringLiteral("\U0001F3FD"),
    QStringLiteral("\x01"), QStringLiteral("\x7F"), QStringLiteral("\x1B"), QStringLiteral("\uFFFF"),
    QStringLiteral("e\u0301"), QStringLiteral("ab"), QStringLiteral("\u0915\u094D"),
};

// What the clipboard, a drop or an input method gives.
const QString kPeerPieces[] = {
    QStringLiteral("P P"), QStringLiteral("line\r\nbreak"), QStringLiteral("a\rb"), QStringLiteral("\u00A0nb\u00A0"),
    QStringLiteral("中文。"), QStringLiteral("\U0001F600x"), QStringLiteral("tab\there"),
    QStringLiteral("e\u0301"), QStringLiteral("輸入"), QStringLiteral("\n"), QStringLiteral("ภาษา"),
    QStringLiteral("word "),
};

// Keys, each with the modifiers it is pressed with.
const std::pair<int, Qt::KeyboardModifiers> kPeerKeys[] = {
    {Qt::Key_Left, {}}, {Qt::Key_Right, {}}, {Qt::Key_Up, {}}, {Qt::Key_Down, {}},
    {Qt::Key_Home, {}}, {Qt::Key_End, {}},
    {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ShiftModifier},
    {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier},
    {Qt::Key_Left, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier},
    {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},
    {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Backspace, {}}, {Qt::Key_Delete, {}}, {Qt::Key_Backspace, Qt::ControlModifier},
    {Qt::Key_Delete, Qt::ControlModifier}, {Qt::Key_Backspace, Qt::ShiftModifier},
    {Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier},
    {Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_Y, Qt::ControlModifier},
    {Qt::Key_Escape, {}}, {Qt::Key_Q, Qt::AltModifier}, {Qt::Key_B, Qt::ControlModifier},
    {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier}, {Qt::Key_Left, Qt::AltModifier},
};

struct PeerAct {
    enum Kind { Key, Type, Click, ShiftClick, DoubleClick, TripleClick, Select, DoubleClickDrag, ClickPastLine,
                Paste, Drop, Preedit, Commit, Undo, Redo };
    PeerAct(Kind kind, int key = 0, Qt::KeyboardModifiers modifiers = {}, QString text = {})
        : kind(kind), key(key), modifiers(modifiers), text(std::move(text))
    {
    }
    Kind kind;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    int at = 0, to = 0; // graphemes; an input method's replacement
};

// Where the nth character (a grapheme) ends, or the text's end.
int PeerBoundary(const QString& text, int n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        at = int(next);
    }
    return at;
}

std::string PeerShown(const QString& text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() >= 0x20 && c.unicode() < 0x7F ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return shown.toStdString();
}

std::string PeerDescribe(const PeerAct& a)
{
    static const char* names[] = {"key", "type", "click", "shift-click", "double-click", "triple-click", "select",
                                  "double-click-drag", "click past line", "paste", "drop", "preedit", "commit",
                                  "undo", "redo"};
    std::string s = names[a.kind];
    if (a.kind == PeerAct::Key || a.kind == PeerAct::Type)
        s += " " + QKeySequence(int(a.modifiers) | (a.kind == PeerAct::Key ? a.key : 0)).toString().toStdString();
    if (!a.text.isEmpty())
        s += " \"" + PeerShown(a.text) + "\"";
    s += " " + std::to_string(a.at) + "," + std::to_string(a.to);
    return s;
}

// One box, as the acts reach it.
struct PeerSide {
    QAbstractScrollArea* widget;
    std::function<QString()> text;
    std::function<int()> cursor;
    std::function<int()> anchor;
    std::function<std::pair<bool, bool>()> undoRedo;
    std::function<QRect(int)> caretAt; // in the viewport
};

void PeerMouse(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, view->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(view, &e);
}

void PeerDo(const PeerSide& side, const PeerAct& act)
{
    QAbstractScrollArea* w = side.widget;
    QWidget* view = w->viewport();
    const auto point = [&](int grapheme) {
        const QRect caret = side.caretAt(PeerBoundary(side.text(), grapheme));
        return QPoint(caret.left() + 1, caret.center().y());
    };
    const Qt::MouseButtons none = Qt::NoButton;
    const Qt::MouseButtons left = Qt::LeftButton;
    switch (act.kind) {
    case PeerAct::Key:
        QTest::keyClick(w, Qt::Key(act.key), act.modifiers);
        break;
    case PeerAct::Type: {
        const QChar c = act.text.at(0);
        const bool letter = act.text.size() == 1 && c.unicode() < 0x80 && c.isLetterOrNumber();
        const int key = letter ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(key), act.text, act.modifiers);
        break;
    }
    case PeerAct::Click:
    case PeerAct::ShiftClick: {
        const Qt::KeyboardModifiers m = act.kind == PeerAct::ShiftClick ? Qt::ShiftModifier : Qt::NoModifier;
        const QPoint at = point(act.at);
        PeerMouse(view, QEvent::MouseButtonPress, at, left, m);
        PeerMouse(view, QEvent::MouseButtonRelease, at, none, m);
        break;
    }
    case PeerAct::DoubleClick:
    case PeerAct::TripleClick:
    case PeerAct::DoubleClickDrag: {
        const QPoint at = point(act.at);
        PeerMouse(view, QEvent::MouseButtonPress, at, left);
        PeerMouse(view, QEvent::MouseButtonRelease, at, none);
        PeerMouse(view, QEvent::MouseButtonPress, at, left);
        PeerMouse(view, QEvent::MouseButtonDblClick, at, left);
        if (act.kind == PeerAct::DoubleClickDrag) {
            // On the way, at the character halfway: each box's lines are as high as its
            // fonts make them, so a point halfway between two lines may be on either.
            const QPoint to = point(act.to);
            PeerMouse(view, QEvent::MouseMove, point((act.at + act.to) / 2), left);
            PeerMouse(view, QEvent::MouseMove, to, left);
            PeerMouse(view, QEvent::MouseButtonRelease, to, none);
            break;
        }
        PeerMouse(view, QEvent::MouseButtonRelease, at, none);
        if (act.kind == PeerAct::TripleClick) {
            PeerMouse(view, QEvent::MouseButtonPress, at, left);
            PeerMouse(view, QEvent::MouseButtonRelease, at, none);
        }
        break;
    }
    case PeerAct::Select: {
        const QPoint from = point(act.at);
        const QPoint to = point(act.to);
        PeerMouse(view, QEvent::MouseButtonPress, from, left);
        PeerMouse(view, QEvent::MouseMove, from + QPoint(QApplication::startDragDistance() + 1, 0), left);
        PeerMouse(view, QEvent::MouseMove, to, left);
        PeerMouse(view, QEvent::MouseButtonRelease, to, none);
        break;
    }
    case PeerAct::ClickPastLine: {
        // Past the end of the line a character shows on.
        const QPoint at(view->width() - 3, point(act.at).y());
        PeerMouse(view, QEvent::MouseButtonPress, at, left);
        PeerMouse(view, QEvent::MouseButtonRelease, at, none);
        break;
    }
    case PeerAct::Paste:
        QApplication::clipboard()->setText(act.text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        break;
    case PeerAct::Drop: { // text from another program
        const QPointF at = point(act.at);
        QMimeData data;
        data.setText(act.text);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view, &drop);
        break;
    }
    case PeerAct::Preedit: {
        QInputMethodEvent e(act.text, {});
        QApplication::sendEvent(w, &e);
        break;
    }
    case PeerAct::Commit: {
        QInputMethodEvent e;
        e.setCommitString(act.text, act.at, act.to);
        QApplication::sendEvent(w, &e);
        break;
    }
    case PeerAct::Undo:
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
        break;
    case PeerAct::Redo:
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    }
}

bool PeerHasThai(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0E00 && c.unicode() < 0x0E80; });
}

bool PeerHasAstral(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// Characters whose advances, added up, are the width Qt's box lays them out in (no
// marks, joiners, shaped or right-to-left letters, nothing outside the basic plane).
bool PeerIsPlain(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Script script = c.script();
        return c.isPrint() && !c.isMark() && !c.isSurrogate() && c.unicode() != 0xA0 &&
               (script == QChar::Script_Latin || script == QChar::Script_Common || script == QChar::Script_Han ||
                script == QChar::Script_Cyrillic || script == QChar::Script_Greek || script == QChar::Script_Hiragana ||
                script == QChar::Script_Katakana);
    });
}

// Seeded acts, made from the seed alone: with Thai, nothing outside the basic plane, and
// the other way round; where lines wrap, only characters whose advances add up.
std::vector<PeerAct> PeerActs(std::mt19937& rng, bool thai, bool wraps)
{
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const auto fits = [&](const QString& t) {
        return (thai ? !PeerHasAstral(t) : !PeerHasThai(t)) && !t.contains(QChar(QChar::LineSeparator)) &&
               !t.contains(QChar(QChar::ParagraphSeparator)) && (!wraps || PeerIsPlain(QString(t).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'))));
    };
    const auto typed = [&] {
        QString t;
        do {
            // Now and then any code point at all.
            if (pick(6) == 0) {
                const char32_t c = pick(3) == 0 ? char32_t(0x10000 + pick(0x100000)) : char32_t(pick(0x10000));
                t = QString::fromUcs4(&c, 1);
            } else {
                t = kPeerTyped[pick(int(std::size(kPeerTyped)))];
            }
        } while (t.isEmpty() || !fits(t) || (wraps && !t.at(0).isPrint()));
        return t;
    };
    const auto piece = [&] {
        QString t;
        do
            t = kPeerPieces[pick(int(std::size(kPeerPieces)))];
        while (!fits(t));
        return t;
    };
    std::vector<PeerAct> acts;
    const int count = 30;
    while (int(acts.size()) < count) {
        PeerAct a{PeerAct::Undo};
        const int roll = pick(100);
        if (roll < 30) {
            const auto& [key, modifiers] = kPeerKeys[pick(int(std::size(kPeerKeys)))];
            a = {PeerAct::Key, key, modifiers};
        } else if (roll < 52) {
            static const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::NoModifier, Qt::NoModifier,
                                                         Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier,
                                                         Qt::ControlModifier | Qt::AltModifier, Qt::MetaModifier,
                                                         Qt::GroupSwitchModifier};
            a = {PeerAct::Type, 0, mods[pick(int(std::size(mods)))], typed()};
        } else if (roll < 70) {
            static const PeerAct::Kind clicks[] = {PeerAct::Click, PeerAct::Click, PeerAct::ShiftClick,
                                                   PeerAct::DoubleClick, PeerAct::TripleClick, PeerAct::Select,
                                                   PeerAct::DoubleClickDrag, PeerAct::ClickPastLine};
            a = {clicks[pick(int(std::size(clicks)))]};
            a.at = pick(40);
            a.to = pick(40);
        } else if (roll < 76) {
            a = {PeerAct::Paste, 0, {}, piece()};
        } else if (roll < 80) {
            a = {PeerAct::Drop, 0, {}, piece()};
            a.at = pick(40);
        } else if (roll < 90) {
            // An input method: what it composes, then what it gives, now and then in
            // place of the characters beside the cursor.
            for (int n = pick(3); n > 0; --n)
                acts.push_back({PeerAct::Preedit, 0, {}, QString(QStringLiteral("にほんご")).left(1 + pick(4))});
            a = {PeerAct::Commit, 0, {}, pick(5) == 0 ? QString() : piece()};
            if (pick(2) == 0) {
                a.at = pick(9) - 4;
                a.to = pick(5);
            }
        } else if (roll < 96) {
            a = {PeerAct::Undo};
        } else {
            a = {PeerAct::Redo};
        }
        acts.push_back(a);
    }
    return acts;
}

// Clicks that follow each other are told apart soon while it lives.
struct PeerQuickClicks {
    PeerQuickClicks() { QApplication::setDoubleClickInterval(1); }
    ~PeerQuickClicks() { QApplication::setDoubleClickInterval(interval); }
    // After a double or triple click a click comes once it no longer adds to it: each
    // box's timer has run out, however slowly the boxes went.
    static void ApartIfClickedTwice(const PeerAct& last, const PeerAct& next)
    {
        const auto twice = [](PeerAct::Kind k) {
            return k == PeerAct::DoubleClick || k == PeerAct::TripleClick || k == PeerAct::DoubleClickDrag;
        };
        if (twice(last.kind) && next.kind >= PeerAct::Click && next.kind <= PeerAct::ClickPastLine)
            QTest::qWait(20);
    }
    const int interval = QApplication::doubleClickInterval();
};

struct PeerBoxes {
    explicit PeerBoxes(int width)
    {
        for (QAbstractScrollArea* w : std::initializer_list<QAbstractScrollArea*>{&box, &qt}) {
            w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            w->resize(width, 130);
            w->show();
        }
        // The box draws without kerning: a glyph stands where its advance puts the
        // caret. Qt's box is given the same font so.
        QFont font = box.font();
        font.setKerning(false);
        qt.setFont(font);
        qt.setTabChangesFocus(true);
    }
    PlainTextBox box;
    QPlainTextEdit qt;
    const PeerSide sides[2] = {
        {&box, [this] { return box.toPlainText(); }, [this] { return box.cursorPosition(); },
         [this] { return box.anchorPosition(); },
         [this] { return std::make_pair(box.isUndoAvailable(), box.isRedoAvailable()); },
         [this](int p) { return box.cursorRect(p); }},
        {&qt, [this] { return qt.toPlainText(); }, [this] { return qt.textCursor().position(); },
         [this] { return qt.textCursor().anchor(); },
         [this] { return std::make_pair(qt.document()->isUndoAvailable(), qt.document()->isRedoAvailable()); },
         [this](int p) {
             QTextCursor c(qt.document());
             c.setPosition(p);
             return qt.cursorRect(c);
         }},
    };
};

// Qt's box, taking back a paste or a drop at the very start of the text, puts the
// cursor at the end of the first line (of the text, where it has one line); the box
// puts it where the text was taken out, as it does for every other place.
bool PeerUndoneAtStart(const PeerBoxes& boxes)
{
    const QString text = boxes.qt.toPlainText();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const int firstLineEnd = lineEnd < 0 ? int(text.size()) : int(lineEnd) + 1;
    const QTextCursor qt = boxes.qt.textCursor();
    return boxes.box.toPlainText() == text && boxes.box.cursorPosition() == 0 && boxes.box.anchorPosition() == 0 &&
           qt.position() == firstLineEnd && qt.anchor() == firstLineEnd;
}

// Where a mouse act points in each box, or nothing where it does not.
std::vector<QPoint> PeerPointsOf(const PeerSide& side, const PeerAct& act)
{
    const auto caret = [&](int n) { return side.caretAt(PeerBoundary(side.text(), n)); };
    switch (act.kind) {
    case PeerAct::Click: case PeerAct::ShiftClick: case PeerAct::DoubleClick: case PeerAct::TripleClick:
    case PeerAct::ClickPastLine: case PeerAct::Drop:
        return {caret(act.at).center()};
    case PeerAct::Select: case PeerAct::DoubleClickDrag:
        return {caret(act.at).center(), caret(act.to).center()};
    default:
        return {};
    }
}

// A mouse act at a character scrolled out of either box is not given: one cannot
// point there.
bool PeerPointsShown(const PeerBoxes& boxes, const PeerAct& act)
{
    for (const PeerSide& side : boxes.sides)
        for (const QPoint& p : PeerPointsOf(side, act))
            if (!side.widget->viewport()->rect().contains(p))
                return false;
    return true;
}

// A press on the selection that moves starts a drag, which the offscreen platform ends
// at once, leaving the rest of the gesture to Qt's box as if nothing was dragged (the
// real-window test drags the selection of both): such a gesture is not given.
bool PeerDragsSelection(const PeerBoxes& boxes, const PeerAct& act)
{
    if (act.kind != PeerAct::Select)
        return false;
    const int at = PeerBoundary(boxes.box.toPlainText(), act.at);
    const QTextCursor qt = boxes.qt.textCursor();
    return qt.hasSelection() && at >= qt.selectionStart() && at <= qt.selectionEnd();
}

bool PeerHasRightToLeft(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
}

// Where words end is decided alike for letters of scripts that need no dictionary, and
// punctuation and spaces.
bool PeerWordsAlike(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 0x0E00 && u < 0x0E80) || c.direction() == QChar::DirR || c.direction() == QChar::DirAL ||
               c.category() == QChar::Other_Format || c.isMark() || c.isSurrogate() || u == 0xA0 ||
               c.category() == QChar::Other_PrivateUse;
    });
}

bool PeerWordAct(const PeerAct& act)
{
    if (act.kind == PeerAct::DoubleClick || act.kind == PeerAct::DoubleClickDrag || act.kind == PeerAct::ShiftClick)
        return true;
    if (act.kind != PeerAct::Key || !(act.modifiers & Qt::ControlModifier))
        return false;
    return act.key == Qt::Key_Left || act.key == Qt::Key_Right || act.key == Qt::Key_Backspace ||
           act.key == Qt::Key_Delete;
}

// Acts after which the cursor may stand elsewhere than in Qt's box, on purpose (the
// text and the undo steps are still the same):
// - Words: the box ends a word where letters meet punctuation or spaces; Qt's box uses
//   Unicode's word boundaries, with a dictionary for Thai and format characters, marks
//   and no-break spaces held within a word. Word moves, double clicks and what they
//   select differ where a paragraph holds such characters, right-to-left letters or
//   characters outside the basic plane.
// - Right-to-left lines: the box lays each line out by itself in its paragraph's
//   direction; Qt's box lays out the paragraph whole, with a line's trailing spaces past
//   its left edge. A place found from a point or carried up and down lands a
//   character apart where right-to-left letters are in the text.
bool PeerPlaceMayDiffer(const PeerBoxes& boxes, const PeerAct& act)
{
    const QString text = boxes.box.toPlainText();
    // Qt's box reads its no-break spaces out as spaces; its words still hold them.
    if (PeerWordAct(act) && (!PeerWordsAlike(text) || !PeerWordsAlike(boxes.qt.document()->toRawText())))
        return true;
    const bool vertical = act.kind == PeerAct::Key && (act.key == Qt::Key_Up || act.key == Qt::Key_Down);
    const bool pointed = act.kind >= PeerAct::Click && act.kind <= PeerAct::Drop;
    return (vertical || pointed) && PeerHasRightToLeft(text);
}

// A word deleted where the boxes end words apart (PeerWordsAlike): the text would differ
// as the places do. Not given.
bool PeerDeletesWordsDecidedApart(const PeerBoxes& boxes, const PeerAct& act)
{
    const bool deletes = act.kind == PeerAct::Key && (act.modifiers & Qt::ControlModifier) &&
                         (act.key == Qt::Key_Backspace || act.key == Qt::Key_Delete);
    return deletes && !boxes.qt.textCursor().hasSelection() &&
           (!PeerWordsAlike(boxes.box.toPlainText()) || !PeerWordsAlike(boxes.qt.document()->toRawText()));
}

bool PeerUndoOrRedo(const PeerAct& act)
{
    // A letter typed with Ctrl is its key too.
    const bool typedZOrY = act.kind == PeerAct::Type && act.text.size() == 1 &&
                           QStringLiteral("zZyY").contains(act.text.at(0));
    return act.kind == PeerAct::Undo || act.kind == PeerAct::Redo ||
           ((typedZOrY || (act.kind == PeerAct::Key && (act.key == Qt::Key_Z || act.key == Qt::Key_Y))) &&
            (act.modifiers & Qt::ControlModifier));
}

// Backspace right after Delete, or Delete right after Backspace: the box joins the two
// into one undo step where they meet; Qt's box joins them only where their characters
// were put in one after the other (a character typed before a word and Delete then
// Backspace make two steps). Not given.
bool PeerBackspaceAfterDelete(const PeerAct& last, const PeerAct& act)
{
    const auto key = [](const PeerAct& a, int k) { return a.kind == PeerAct::Key && a.key == k; };
    return (key(last, Qt::Key_Delete) && key(act, Qt::Key_Backspace)) ||
           (key(last, Qt::Key_Backspace) && key(act, Qt::Key_Delete));
}

// An input method's text that breaks the line while it composes: Qt's box keeps what was
// composed in the first line's layout, and counts places on that line with it (End,
// Up and clicks land past the line's text) until the line is laid out again. The
// composing is ended first, as input methods mostly do, and then the text given.
bool PeerBreaksComposedLine(const PeerAct& last, const PeerAct& act)
{
    return act.kind == PeerAct::Commit && last.kind == PeerAct::Preedit &&
           (act.text.contains(QLatin1Char('\n')) || act.text.contains(QLatin1Char('\r')));
}

// Return on an empty line: Qt's box first sets the line's paragraph format back to
// plain, its own undo step that changes nothing, then breaks the line; the box keeps
// one step. Qt's box is given the break alone there.
bool PeerBreaksEmptyLine(const PeerBoxes& boxes, const PeerAct& act)
{
    if (act.kind != PeerAct::Key || (act.key != Qt::Key_Return && act.key != Qt::Key_Enter))
        return false;
    const QTextCursor cursor = boxes.qt.textCursor();
    return !cursor.hasSelection() && cursor.block().text().isEmpty();
}

void PeerBreakEmptyLine(QPlainTextEdit& qt)
{
    QTextCursor cursor = qt.textCursor();
    cursor.insertBlock();
    qt.setTextCursor(cursor);
}

// An input method's replacement that would take half of a character outside the basic
// plane: the box takes the character whole; Qt's box leaves the other half, no
// character, in the text. Not given.
bool PeerSplitsCharacter(const PeerBoxes& boxes, const PeerAct& act)
{
    if (act.kind != PeerAct::Commit || (act.at == 0 && act.to == 0))
        return false;
    const QTextCursor cursor = boxes.qt.textCursor();
    QString rest = boxes.qt.toPlainText();
    rest.remove(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
    int from = cursor.selectionStart() + act.at;
    if (from < 0 || from > rest.size())
        from = cursor.selectionStart(); // as Qt's box takes a place outside the text
    const auto splits = [&](int i) {
        return i > 0 && i < rest.size() && rest.at(i).isLowSurrogate() && rest.at(i - 1).isHighSurrogate();
    };
    return splits(from) || splits(from + act.to);
}

// The seeds the suite runs; KORVA_TEXTBOX_SEEDS="first-last" runs others.
std::pair<unsigned, unsigned> PeerSeeds()
{
    const QStringList range = qEnvironmentVariable("KORVA_TEXTBOX_SEEDS").split(QLatin1Char('-'));
    if (range.size() == 2)
        return {range[0].toUInt(), range[1].toUInt()};
    return {1, 40};
}

// Keys, typing of any character, pastes, drops, input methods, clicks, drags, undo and
// redo at random, given to the box and to Qt's box alike, over texts in many scripts at
// widths that wrap them or not: after every act the text, the cursor, the selection and
// what undo and redo can do are the same; then every step is undone and done again,
// compared at each. A failure names its seed and the acts that led to it;
// KORVA_TEXTBOX_SEEDS="first-last" runs other seeds.
// Differences kept on purpose, each told where it is handled:
// - Thai is not given with characters outside the basic plane (PeerActs): Qt's box
//   splits surrogate pairs there; the box keeps such a character whole.
// - Shift+Return and line separators are not given (PeerActs): the box makes them the
//   paragraph they are in the area's text.
// - Word ends and places found across right-to-left lines may differ
//   (PeerPlaceMayDiffer); the text and the undo steps are compared all the same, but
//   for words deleted where their ends differ (PeerDeletesWordsDecidedApart).
// - Return on an empty line, where Qt's box makes an undo step that changes nothing
//   (PeerBreaksEmptyLine); an input method's text that breaks the line while it
//   composes, after which Qt's box counts what was composed in the first line's places
//   (PeerBreaksComposedLine).
// - Undo of a paste or a drop at the text's start (PeerUndoneAtStart), Backspace right
//   after Delete or Delete right after Backspace (PeerBackspaceAfterDelete), an input
//   method's replacement that would take half of a character (PeerSplitsCharacter).
// - Page keys are not given: Qt's box measures a page in pixels of the lines it has laid
//   out, a line or two more or fewer than it shows, and from the text's end up to twice
//   that; the box moves by the lines it shows.
// - Lines of shaped text (marks, joined and right-to-left letters, emoji sequences) are
//   cut by the advances of their characters, so that a megabyte lays out at once; Qt's
//   box shapes the paragraph whole. Such texts are given room (600 pixels); where lines
//   wrap only characters whose advances add up are typed (PeerIsPlain). Qt's box is
//   given the font without kerning, as the box draws.
// Not given for want of a desktop: a press that would drag the selection (the
// real-window test drags it) and a point at a character scrolled out of view.
// Still apart in about one seed in a hundred past the suite's, not yet handled: Qt's box
// joins Backspace and Delete into one undo step only where their characters were put in
// one after the other, also across an undo, the box where they meet and no text came in
// between; which end of a word a drag after a double click takes over wrapped lines; a
// keycap after a no-break space, which Qt's box deletes in part; Down across shaped
// Devanagari.
TEST(PlainTextBox, RandomActsDoWhatQtsTextBoxDoes)
{
    const auto [first, last] = PeerSeeds();
    int differed = 0;
    const PeerQuickClicks quick;
    for (unsigned seed = first; seed <= last; ++seed) {
        std::mt19937 rng{seed};
        const PeerText& given = kPeerTexts[rng() % std::size(kPeerTexts)];
        const QString& text = given.text;
        static const int widths[] = {400, 400, 160, 90};
        const int width = given.wrapsAsQt ? widths[rng() % std::size(widths)] : 600;
        std::vector<PeerAct> acts = PeerActs(rng, PeerHasThai(text), width != 600);
        PeerBoxes boxes(width);
        QApplication::clipboard()->clear();
        boxes.box.setPlainText(text);
        boxes.qt.setPlainText(text);
        std::string replay;
        const auto same = [&](const std::string& what, bool placeKept) {
            const PeerSide& ours = boxes.sides[0];
            const PeerSide& qts = boxes.sides[1];
            if (placeKept && ours.text() == qts.text() && ours.undoRedo() == qts.undoRedo()) {
                // Qt's box goes on from where the box is.
                QTextCursor cursor(boxes.qt.document());
                cursor.setPosition(ours.anchor());
                cursor.setPosition(ours.cursor(), QTextCursor::KeepAnchor);
                boxes.qt.setTextCursor(cursor);
            }
            if (ours.text() == qts.text() && ours.cursor() == qts.cursor() && ours.anchor() == qts.anchor() &&
                ours.undoRedo() == qts.undoRedo())
                return true;
            ADD_FAILURE() << "seed " << seed << " (width " << width << "), after " << what << "\n"
                          << "box:  \"" << PeerShown(ours.text()) << "\" " << ours.cursor() << "/" << ours.anchor()
                          << " undo " << ours.undoRedo().first << " redo " << ours.undoRedo().second << "\n"
                          << "Qt's: \"" << PeerShown(qts.text()) << "\" " << qts.cursor() << "/" << qts.anchor()
                          << " undo " << qts.undoRedo().first << " redo " << qts.undoRedo().second << "\n"
                          << "Qt's raw: \"" << PeerShown(boxes.qt.document()->toRawText()) << "\"\n"
                          << "acts from \"" << PeerShown(text) << "\":\n" << replay;
            ++differed;
            return false;
        };
        PeerAct last{PeerAct::Undo};
        PeerAct lastClick{PeerAct::Undo}; // keys between leave a double click's timers running
        const auto step = [&](const PeerAct& act, const std::string& what) {
            if (PeerDragsSelection(boxes, act) || !PeerPointsShown(boxes, act) || PeerBackspaceAfterDelete(last, act) ||
                PeerSplitsCharacter(boxes, act) || PeerDeletesWordsDecidedApart(boxes, act))
                return true;
            PeerQuickClicks::ApartIfClickedTwice(lastClick, act);
            const bool breaksComposedLine = PeerBreaksComposedLine(last, act);
            last = act;
            if (act.kind >= PeerAct::Click && act.kind <= PeerAct::ClickPastLine)
                lastClick = act;
            const bool placeKept = PeerPlaceMayDiffer(boxes, act);
            const bool breaksEmptyLine = PeerBreaksEmptyLine(boxes, act);
            if (breaksComposedLine)
                for (const PeerSide& side : boxes.sides)
                    PeerDo(side, PeerAct(PeerAct::Preedit));
            PeerDo(boxes.sides[0], act);
            if (breaksEmptyLine)
                PeerBreakEmptyLine(boxes.qt);
            else
                PeerDo(boxes.sides[1], act);
            if (PeerUndoOrRedo(act) && PeerUndoneAtStart(boxes))
                boxes.qt.setTextCursor(QTextCursor(boxes.qt.document()));
            const PeerSide& qts = boxes.sides[1];
            replay += "  " + PeerDescribe(act) + " -> \"" + PeerShown(qts.text()) + "\" " + std::to_string(qts.cursor()) +
                      "/" + std::to_string(qts.anchor()) + "\n";
            return same(what, placeKept);
        };
        bool ok = true;
        for (size_t i = 0; i < acts.size() && ok; ++i)
            ok = step(acts[i], "act " + std::to_string(i));
        for (int undo = 0; ok && undo < 40 && boxes.qt.document()->isUndoAvailable(); ++undo)
            ok = step({PeerAct::Undo}, "undo " + std::to_string(undo));
        for (int redo = 0; ok && redo < 40 && boxes.qt.document()->isRedoAvailable(); ++redo)
            ok = step({PeerAct::Redo}, "redo " + std::to_string(redo));
    }
    if (differed > 0)
        std::fprintf(stderr, "%d of %u seeds differ\n", differed, last - first + 1);
}

// The box beside Qt's on the steps where they were found apart: each case's acts given
// to both, the text, the cursor, the selection and undo compared after each.
TEST(PlainTextBox, StepsOnceApartFromQtsBoxNowAlike)
{
    const auto key = [](int k, Qt::KeyboardModifiers m = {}) { return PeerAct(PeerAct::Key, k, m); };
    const auto typed = [](const char* t, Qt::KeyboardModifiers m = {}) {
        return PeerAct(PeerAct::Type, 0, m, QString::fromUtf8(t));
    };
    const auto mouse = [](PeerAct::Kind kind, int at, int to = 0) {
        PeerAct a(kind);
        a.at = at;
        a.to = to;
        return a;
    };
    const auto commit = [](const char* t, int start = 0, int length = 0) {
        PeerAct a(PeerAct::Commit, 0, {}, QString::fromUtf8(t));
        a.at = start;
        a.to = length;
        return a;
    };
    const PeerAct undo(PeerAct::Undo);
    const PeerAct redo(PeerAct::Redo);
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    struct Case {
        const char* name;
        QString text;
        std::vector<PeerAct> acts;
    };
    const Case cases[] = {
        {"typed over a selection, one undo step", QStringLiteral("one two three"),
         {key(Qt::Key_Right, Qt::ControlModifier), key(Qt::Key_Right, Qt::ControlModifier | shift), typed("n"),
          typed("e"), typed("w"), undo, redo, undo}},
        {"typed over Chinese, one undo step", QStringLiteral("多行文本"),
         {key(Qt::Key_End), key(Qt::Key_Left, shift), key(Qt::Key_Left, shift), typed("x"), typed("y"), undo}},
        {"characters outside the basic plane, joiners, marks and private ones typed",
         QStringLiteral("ab"),
         {typed("\U0001F600"), typed("\U00020BB7"), typed("\u200C"), typed("\u200D"), typed("\u200F"),
          typed("\uE000"), typed("\u200C", Qt::ControlModifier | shift), typed("x", Qt::AltModifier), undo}},
        {"a no-break space typed reads as a space", QStringLiteral("a"), {typed("\u00A0"), typed("b")}},
        {"an input method replaces around the selection", QStringLiteral("hello world"),
         {key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right, shift),
          key(Qt::Key_Right, shift), commit("XY", -1, 2), undo, redo}},
        {"an input method's text replaces the selection", QStringLiteral("hello world"),
         {key(Qt::Key_End), key(Qt::Key_Left, Qt::ControlModifier | shift), commit("XY"), typed("z"), undo}},
        {"Up on the first line and Down on the last stay", QStringLiteral("abc\ndef"),
         {key(Qt::Key_Right), key(Qt::Key_Up), key(Qt::Key_Down), key(Qt::Key_Right), key(Qt::Key_Down),
          key(Qt::Key_Up, shift), key(Qt::Key_Down, shift)}},
        {"a triple click takes the line end", QStringLiteral("abc\ndef ghi\njkl"),
         {mouse(PeerAct::TripleClick, 5), mouse(PeerAct::TripleClick, 13)}},
        {"a double click then a drag goes by words", QStringLiteral("one two three four five"),
         {mouse(PeerAct::DoubleClickDrag, 5, 16), mouse(PeerAct::DoubleClickDrag, 16, 1)}},
        {"a double click picks the punctuation before spaces", QStringLiteral("one two, three.  four"),
         {mouse(PeerAct::DoubleClick, 7), mouse(PeerAct::DoubleClick, 8), mouse(PeerAct::DoubleClick, 16)}},
        {"typing joins a paste done again", QStringLiteral("hello"),
         {key(Qt::Key_End), PeerAct(PeerAct::Paste, 0, {}, QStringLiteral("PQ")), undo, redo, typed("c"), undo}},
        {"Ctrl+Right and Ctrl+Delete at a paragraph's end stop at the next one's start",
         QStringLiteral("ab\n  cd\n ef"),
         {key(Qt::Key_End), key(Qt::Key_Right, Qt::ControlModifier), key(Qt::Key_Right, Qt::ControlModifier),
          key(Qt::Key_End), key(Qt::Key_Right, Qt::ControlModifier | shift), key(Qt::Key_Up),
          key(Qt::Key_Delete, Qt::ControlModifier), key(Qt::Key_Delete, Qt::ControlModifier), undo, redo}},
        {"an input method's text over a selection made backwards and what follows, undone",
         QStringLiteral("hello world"),
         {key(Qt::Key_End), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left), key(Qt::Key_Left, shift),
          key(Qt::Key_Left, shift), key(Qt::Key_Left, shift), commit("XY", 0, 2), undo, redo, undo,
          key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Left, shift),
          key(Qt::Key_Left, shift), commit("Z", -1, 3), undo, redo, undo, key(Qt::Key_End),
          key(Qt::Key_Left, shift), commit("Q", 5, 2), undo}},
    };
    const PeerQuickClicks quick;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerBoxes boxes(400);
        boxes.box.setPlainText(c.text);
        boxes.qt.setPlainText(c.text);
        for (size_t i = 0; i < c.acts.size(); ++i) {
            if (i > 0)
                PeerQuickClicks::ApartIfClickedTwice(c.acts[i - 1], c.acts[i]);
            for (const PeerSide& side : boxes.sides)
                PeerDo(side, c.acts[i]);
            const PeerSide& ours = boxes.sides[0];
            const PeerSide& qts = boxes.sides[1];
            if (ours.text() != qts.text() || ours.cursor() != qts.cursor() || ours.anchor() != qts.anchor() ||
                ours.undoRedo() != qts.undoRedo()) {
                ADD_FAILURE() << "act " << i << ": box \"" << PeerShown(ours.text()) << "\" " << ours.cursor() << "/"
                              << ours.anchor() << ", Qt's \"" << PeerShown(qts.text()) << "\" " << qts.cursor() << "/"
                              << qts.anchor();
                break;
            }
        }
    }
}

// Right-to-left and shaped text is drawn where the caret stands at its ends: the caret
// at the logical start of an Arabic or Hebrew line is at the ink's right edge, at its
// end at the left edge.
TEST(PlainTextBox, RightToLeftTextIsDrawnWhereItsCaretIs)
{
    for (const QString& text : {QStringLiteral("مرحبا بالعالم"), QStringLiteral("שלום עולם")}) {
        SCOPED_TRACE(text.toStdString());
        Box b(30);
        b.box.setPlainText(text);
        b.box.setFocus();
        const QImage shot = b.box.viewport()->grab().toImage();
        const QColor base = b.box.palette().color(QPalette::Base);
        int left = shot.width();
        int right = -1;
        for (int y = 0; y < int(QFontMetricsF(b.box.font()).height()) + 4; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < qGray(base.rgb()) - 96) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left);
        const auto caretX = [&](int position) {
            b.box.setSelection(position, position);
            const QRect caret = static_cast<QWidget&>(b.box).inputMethodQuery(Qt::ImCursorRectangle).toRect();
            return caret.x() - b.box.viewport()->x();
        };
        EXPECT_NEAR(caretX(0), right, 3);
        EXPECT_NEAR(caretX(int(text.size())), left, 3);
    }
}


} // namespace
