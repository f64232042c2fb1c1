#include <vector>

#include <QApplication>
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

} // namespace
