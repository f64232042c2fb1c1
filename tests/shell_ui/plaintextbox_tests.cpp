#include <functional>
#include <random>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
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
            const int position = pick(size + 1);
            const int removed = pick(3) == 0 ? pick(std::min(12, size - position) + 1) : 0;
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
