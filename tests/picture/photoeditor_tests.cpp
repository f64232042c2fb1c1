#include <csignal>
#include <tuple>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/nonregularfiles.h"

#include "content/picture/editordocument.h"
#include "content/picture/rtfreader.h"
#include "platform/costbudget.h"
#include "content/picture/ui/photocaption.h"
#include "content/picture/ui/phototext.h"
#include "platform/dialogs.h"
#include "platform/quitsignals.h"
#include "platform/textcodec.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/readfailure.h"
#include "texts/uitexttable.h"
#include "support/scripteddialogs.h"

using namespace korva;

namespace {

// The pane's side: every message, and what the item file held when it came.
struct Owner : MessageTarget {
    QString path;
    std::vector<std::pair<UINT, LPARAM>> got;
    std::vector<QByteArray> file;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        EXPECT_EQ(wParam, 0u);
        got.push_back({message, lParam});
        QFile f(path);
        file.push_back(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        return 0;
    }
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> out;
        for (const auto& g : got)
            out.push_back(g.first);
        return out;
    }
};

CRtfDoc Read(const QByteArray& bytes)
{
    CRtfReader reader;
    EXPECT_TRUE(reader.ParseBytes(bytes));
    return reader.Doc;
}

QString TextOf(const CRtfDoc& doc)
{
    QString out;
    for (std::size_t p = 0; p < doc.Paragraphs.size(); ++p) {
        if (p)
            out += QLatin1Char('\n');
        for (const CRtfText& r : doc.Paragraphs[p].Runs)
            out += FromGbk(r.Text);
    }
    return out;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PhotoEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTexts().SetBuiltinTexts();
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(dir.isValid());
        owner.path = dir.filePath(QStringLiteral("字幕1.rtf"));
    }

    template <typename Editor>
    void Open(Editor& e, const QString& mode = QString(), ColorRef back = 0)
    {
        e.FilePath = owner.path;
        e.Owner = &owner;
        e.Mode = mode;
        e.BackColor = back;
        e.AreaWidth = 96;
        e.show();
    }

    QTemporaryDir dir;
    Owner owner;
    ScriptedDialogs dialogs;
};

// A new caption writes its empty document before it says UM_CAPTIONINIT; typing
// writes the file before each UM_CAPTIONCHANGED, so the owner reads the text so far;
// closing writes the document.
TEST_F(PhotoEditor, NewCaptionWritesBeforeEachMessage)
{
    CPhotoCaption editor(&dialogs);
    Open(editor);
    ASSERT_EQ(owner.Messages(), std::vector<UINT>{UM_CAPTIONINIT});
    EXPECT_TRUE(TextOf(Read(owner.file[0])).isEmpty());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("字幕编辑器"));
    // New items start on black.
    EXPECT_EQ(editor.BackColourList()->currentText(), QStringLiteral("空(黑色)"));
    EXPECT_EQ(editor.TextControl()->palette().color(QPalette::Base), QColor(Qt::black));

    QTest::keyClicks(editor.TextControl(), QStringLiteral("ab"));
    ASSERT_EQ(owner.Messages(), (std::vector<UINT>{UM_CAPTIONINIT, UM_CAPTIONCHANGED, UM_CAPTIONCHANGED}));
    EXPECT_EQ(TextOf(Read(owner.file[1])), QStringLiteral("a"));
    const CRtfDoc doc = Read(owner.file[2]);
    EXPECT_EQ(TextOf(doc), QStringLiteral("ab"));
    // Typed text: size 16, red, 宋体.
    const CRtfText& b = doc.Paragraphs[0].Runs[1];
    EXPECT_EQ(b.Size, 16);
    EXPECT_EQ(b.TextColor, 255);
    EXPECT_EQ(FromGbk(b.Face), QStringLiteral("宋体"));

    editor.TextControl()->textCursor().insertText(QStringLiteral("中"));
    QFile::remove(owner.path);
    editor.reject();
    EXPECT_EQ(TextOf(Read(FileBytes(owner.path))), QStringLiteral("ab中"));
    EXPECT_FALSE(editor.isVisible());
}

// "C:\" is no file: nothing is written at the start, on typing or on closing.
TEST_F(PhotoEditor, NoFileWritesNothing)
{
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        CPhotoCaption editor(&dialogs);
        Open(editor);
        editor.FilePath = QStringLiteral("C:\\");
        QTest::keyClicks(editor.TextControl(), QStringLiteral("x"));
        editor.reject();
    }
    {
        CPhotoText editor(&dialogs);
        editor.FilePath = QStringLiteral("C:\\");
        editor.Owner = &owner;
        editor.show();
        QTest::keyClicks(editor.TextControl(), QStringLiteral("y"));
        editor.reject();
    }
    QDir::setCurrent(cwd);
    // Only the first editor's start wrote (to its real path); the text editor sent
    // its UM_TEXTINIT without writing, and typing sent nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("字幕1.rtf")});
    EXPECT_EQ(owner.Messages(), (std::vector<UINT>{UM_CAPTIONINIT, UM_TEXTINIT}));
}

// An existing item opens with its text, its stored background selected and shown,
// and writes nothing before the operator changes something.
TEST_F(PhotoEditor, ModifyOpensTheItemWithItsBackground)
{
    {
        CPhotoCaption first(&dialogs);
        Open(first);
        first.TextControl()->textCursor().insertText(QStringLiteral("绿底"));
    }
    const QByteArray stored = FileBytes(owner.path);
    owner.got.clear();
    CPhotoCaption editor(&dialogs);
    Open(editor, QStringLiteral("Modify"), 65280);
    EXPECT_TRUE(owner.got.empty());
    EXPECT_TRUE(editor.Mode.isEmpty());
    EXPECT_EQ(editor.TextControl()->toPlainText(), QStringLiteral("绿底"));
    EXPECT_EQ(editor.BackColourList()->ItemColour(editor.BackColourList()->currentIndex()), 65280);
    EXPECT_EQ(editor.TextControl()->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(FileBytes(owner.path), stored);

    // Choosing a background says so with the colour.
    CColorSelectComboBox* back = editor.BackColourList();
    for (int i = 0; i < back->count(); ++i)
        if (back->ItemColour(i) == 65535)
            back->activated(i);
    EXPECT_EQ(owner.got.back(), (std::pair<UINT, LPARAM>{UM_CAPTIONBKCOLOR, 65535}));
}

// With nothing selected, bold goes to the word at the caret and to what is typed next.
TEST_F(PhotoEditor, BoldWithoutSelectionTakesTheWordAndWhatFollows)
{
    CPhotoCaption editor(&dialogs);
    Open(editor);
    QTest::keyClicks(editor.TextControl(), QStringLiteral("ab cd"));
    QTextCursor c = editor.TextControl()->textCursor();
    c.setPosition(1);
    editor.TextControl()->setTextCursor(c);
    editor.Button(1004)->click();
    QTest::keyClicks(editor.TextControl(), QStringLiteral("x"));
    const CRtfDoc doc = Read(FileBytes(owner.path));
    ASSERT_EQ(TextOf(doc), QStringLiteral("axb cd"));
    std::string bold;
    for (const CRtfText& r : doc.Paragraphs[0].Runs)
        bold += r.Bold ? 'B' : '-';
    EXPECT_EQ(bold, "BBB---");
    EXPECT_EQ(owner.got.back().first, UM_CAPTIONCHANGED);
}

// Opening: a text file takes the colour, size and face shown in the lists; an
// extension in capitals is not opened; the editors' own RTF is read back.
TEST_F(PhotoEditor, OpenFiles)
{
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    const QString upper = dir.filePath(QStringLiteral("b.TXT"));
    for (const QString& p : {txt, upper}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ToGbk(QStringLiteral("文\tx\r\nyz")));
    }
    CPhotoCaption editor(&dialogs);
    Open(editor);
    CColorSelectComboBox* colours = editor.TextColourList();
    for (int i = 0; i < colours->count(); ++i)
        if (colours->ItemColour(i) == 65535)
            colours->setCurrentIndex(i);
    editor.SizeList()->setCurrentText(QStringLiteral("20"));
    const int other = editor.FontList()->currentIndex() == 0 ? 1 : 0;
    const QString face = editor.FontList()->itemText(other);
    editor.FontList()->setCurrentIndex(other);
    const std::size_t before = owner.got.size();
    dialogs.fileAnswers = {upper, txt};
    editor.OpenFile();
    EXPECT_EQ(owner.got.size(), before);
    editor.OpenFile();
    ASSERT_EQ(owner.got.size(), before + 1); // written and reported once
    EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("ZQRTF1.rtf"));
    const CRtfDoc doc = Read(FileBytes(owner.path));
    EXPECT_EQ(TextOf(doc), QStringLiteral("文　　　　x\nyz"));
    const CRtfText& y = doc.Paragraphs[1].Runs[0];
    EXPECT_EQ(y.TextColor, 65535);
    EXPECT_EQ(y.Size, 21); // \fs32
    EXPECT_EQ(FromGbk(y.Face), face);

    // That file, saved as .rtf, opens again as it was.
    const QString rtf = dir.filePath(QStringLiteral("c.rtf"));
    QFile::copy(owner.path, rtf);
    editor.TextControl()->clear();
    dialogs.fileAnswers = {rtf};
    editor.OpenFile();
    EXPECT_EQ(Read(FileBytes(owner.path)), doc);
}

// A pipe, a socket, a folder or a device chosen as a rich-text or text file is refused
// at once, named (a pipe held the window in its open for good): the text stays.
TEST_F(PhotoEditor, AFileThatIsNoRegularFileIsRefusedAtOnce)
{
    CPhotoCaption editor(&dialogs);
    Open(editor);
    QTest::keyClicks(editor.TextControl(), QStringLiteral("old"));
    for (const char* name : {"file.rtf", "file.txt"}) {
        const test::SpecialFiles special(QString::fromLatin1(name));
        for (const auto& entry : special.Entries()) {
            SCOPED_TRACE(testing::Message() << name << ", " << entry.what);
            dialogs.shown.clear();
            dialogs.fileAnswers = {entry.path};
            editor.OpenFile();
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, OpenFailedText(entry.path));
            EXPECT_EQ(editor.TextControl()->toPlainText(), QStringLiteral("old"));
        }
        EXPECT_EQ(special.Released(), 0);
    }
}

// A Word document without a word processor to read it: the message, an empty text.
TEST_F(PhotoEditor, WordWithoutConverterSaysSo)
{
    const QString doc = dir.filePath(QStringLiteral("w.doc"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a word document");
    f.close();
    CPhotoCaption editor(&dialogs);
    editor.ReadWordDocument = [](const QString&) { return std::optional<RtfWriter::Document>(); };
    Open(editor);
    QTest::keyClicks(editor.TextControl(), QStringLiteral("old"));
    dialogs.fileAnswers = {doc};
    editor.OpenFile();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("CreateDispatch  failed."));
    EXPECT_TRUE(editor.TextControl()->toPlainText().isEmpty());
    EXPECT_TRUE(TextOf(Read(FileBytes(owner.path))).isEmpty());
}

// RTF of another program goes to the word processor; what it gives is written and
// reported once.
TEST_F(PhotoEditor, ForeignRtfThroughTheWordProcessor)
{
    const QString rtf = dir.filePath(QStringLiteral("foreign.rtf"));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard hello\\par}");
    f.close();
    CPhotoText editor(&dialogs);
    QStringList asked;
    editor.ReadWordDocument = [&asked](const QString& path) {
        asked << path;
        RtfWriter::Document doc;
        doc.paragraphs.resize(2);
        doc.paragraphs[0].runs.push_back({QStringLiteral("hello"), {QStringLiteral("Arial"), 240, 65280}});
        doc.paragraphs[1].align = 2;
        doc.paragraphs[1].runs.push_back({QStringLiteral("世界"), {QStringLiteral("宋体"), 304, 255, true}});
        return std::optional<RtfWriter::Document>(doc);
    };
    Open(editor);
    QTest::keyClicks(editor.TextControl(), QStringLiteral("old"));
    const std::size_t before = owner.got.size();
    dialogs.fileAnswers = {rtf};
    editor.OpenFile();
    EXPECT_EQ(asked, QStringList{rtf});
    ASSERT_EQ(owner.got.size(), before + 1);
    const CRtfDoc doc = Read(owner.file.back());
    EXPECT_EQ(TextOf(doc), QStringLiteral("hello\n世界"));
    EXPECT_EQ(doc.Paragraphs[0].Runs[0].TextColor, 65280);
    EXPECT_EQ(doc.Paragraphs[1].Align, 2);
    EXPECT_EQ(doc.Paragraphs[1].Runs[0].Size, 20); // \fs30
    EXPECT_TRUE(doc.Paragraphs[1].Runs[0].Bold);
}

// Save proposes the first free ZQRTF%d.rtf in the documents folder; a file that
// cannot be made is reported.
TEST_F(PhotoEditor, SaveProposesAFreeNameAndReportsFailure)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir(docs).removeRecursively();
    CPhotoCaption editor(&dialogs);
    Open(editor);
    QTest::keyClicks(editor.TextControl(), QStringLiteral("s"));
    dialogs.fileAnswers = {QDir(docs).filePath(QStringLiteral("ZQRTF1.rtf")),
                           dir.filePath(QStringLiteral("no/such/folder/x.rtf"))};
    editor.SaveFile();
    editor.SaveFile();
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[0].folder, docs);
    EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("ZQRTF1.rtf"));
    EXPECT_EQ(dialogs.fileRequests[1].fileName, QStringLiteral("ZQRTF2.rtf"));
    EXPECT_EQ(TextOf(Read(FileBytes(QDir(docs).filePath(QStringLiteral("ZQRTF1.rtf"))))), QStringLiteral("s"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("x.rtf")));
    QDir(docs).removeRecursively();
}

// A quit signal (log-out) that comes as the text is saved to a file ends the program
// only once the save's failure has been told: its box runs while the program does.
TEST_F(PhotoEditor, ASaveThatFailsAsTheProgramIsAskedToEndIsToldFirst)
{
    struct Boxes : ScriptedDialogs {
        int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
        {
            // A box's loop, where the signal is taken.
            QCoreApplication::processEvents();
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&loop] { loop.exit(1); });
            running.push_back(loop.exec() == 1);
            return ScriptedDialogs::MessageBox(text, caption, buttons, icon);
        }
        std::vector<bool> running;
    } boxes;
    CPhotoText editor(&boxes);
    Open(editor);
    QTest::keyClicks(editor.TextControl(), QStringLiteral("s"));
    boxes.fileAnswers = {dir.filePath(QStringLiteral("no/such/folder/x.rtf"))};
    {
        QuitSignals quit;
        ASSERT_EQ(::raise(SIGTERM), 0);
        editor.SaveFile();
        EXPECT_EQ(boxes.running, std::vector<bool>{true});
        EXPECT_TRUE(QuitAsked());
    }
    // The exit the signal asked is taken back for the tests after.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A right click in the text opens the menu; its items act on the text.
TEST_F(PhotoEditor, ContextMenuOnRightClickInTheText)
{
    CPhotoText editor(&dialogs);
    Open(editor);
    QTest::keyClicks(editor.TextControl(), QStringLiteral("menu"));
    QWidget* viewport = editor.TextControl()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    ASSERT_TRUE(editor.ContextMenu()->isVisible());
    QStringList texts;
    QAction* clear = nullptr;
    QAction* undo = nullptr;
    for (QAction* a : editor.ContextMenu()->actions()) {
        texts << a->text();
        if (a->data().toInt() == 1995)
            clear = a;
        if (a->data().toInt() == 1998)
            undo = a;
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("撤  销"), QStringLiteral("恢  复"), QString(),
                                  QStringLiteral("剪　切"), QStringLiteral("复  制"), QStringLiteral("粘  贴"),
                                  QStringLiteral("全  选"), QStringLiteral("清  除")}));
    editor.ContextMenu()->hide();
    ASSERT_TRUE(clear && undo);
    clear->trigger();
    EXPECT_TRUE(editor.TextControl()->toPlainText().isEmpty());
    EXPECT_TRUE(TextOf(Read(FileBytes(owner.path))).isEmpty());
    undo->trigger();
    EXPECT_EQ(TextOf(Read(FileBytes(owner.path))), QStringLiteral("menu"));
    EXPECT_EQ(owner.got.back().first, UM_TEXTCHANGED);
}

// The text editor: top alignment for a new item and the stored one for an existing
// item; "1.00" is 40 twentieths of a line; paragraph alignment; vertical alignment
// sent by its list; text wraps at the area's width.
TEST_F(PhotoEditor, TextEditorParagraphsAndWrap)
{
    CPhotoText editor(&dialogs);
    Open(editor);
    EXPECT_EQ(owner.Messages(), std::vector<UINT>{UM_TEXTINIT});
    EXPECT_EQ(editor.VAlignList()->currentText(), QStringLiteral("靠上"));
    EXPECT_EQ(editor.LineSpacingList()->count(), 30);
    EXPECT_EQ(editor.LineSpacingList()->currentText(), QStringLiteral("0.00"));
    EXPECT_EQ(editor.LineSpacingList()->itemText(29), QStringLiteral("7.25"));

    QTest::keyClicks(editor.TextControl(), QStringLiteral("wrap wrap wrap wrap wrap wrap wrap wrap"));
    editor.LineSpacingList()->activated(4);
    editor.Button(1008)->click();
    editor.VAlignList()->activated(1);
    EXPECT_EQ(owner.got.back(), (std::pair<UINT, LPARAM>{UM_TEXTVALIGN, 2}));
    const QByteArray bytes = FileBytes(owner.path);
    EXPECT_TRUE(bytes.contains("\\qc\\sl480\\slmult1")) << bytes.toStdString();
    const CRtfDoc doc = Read(bytes);
    EXPECT_EQ(doc.Paragraphs[0].LineSpacing, "1.00");
    EXPECT_EQ(doc.Paragraphs[0].Align, 1);

    const QTextLayout* layout = editor.TextControl()->document()->begin().layout();
    ASSERT_GT(layout->lineCount(), 1);
    for (int i = 0; i < layout->lineCount(); ++i)
        EXPECT_LE(layout->lineAt(i).naturalTextWidth(), 96.0);

    CPhotoText existing(&dialogs);
    existing.VAlign = 3;
    Open(existing, QStringLiteral("Modify"));
    EXPECT_EQ(existing.VAlignList()->currentText(), QStringLiteral("靠下"));
    EXPECT_EQ(existing.TextControl()->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

} // namespace

namespace {

// An RTF file of empty paragraphs, and a text file of empty lines, as many as the
// rich-text budget and some more, opened in both editors: the editor takes the
// budget's paragraphs with a message, the window has the document before its layout
// has reached the end (the layout goes on between events), and the layout then
// finishes with the document unchanged.
TEST_F(PhotoEditor, OpensAFileOfEmptyParagraphsWithinTheBudget)
{
    const QString rtf = dir.filePath(QStringLiteral("pars.rtf"));
    const QString txt = dir.filePath(QStringLiteral("lines.txt"));
    {
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                "\\viewkind4\\uc1\\pard\\cf1\\f0\\fs24 a" +
                QByteArray("\\par ").repeated(CostBudget::RichTextUnits + 16) + "}");
        QFile t(txt);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("a" + QByteArray("\r\n").repeated(CostBudget::RichTextUnits + 16));
    }
    for (auto [caption, file] : {std::pair{true, rtf}, {false, rtf}, {true, txt}, {false, txt}}) {
        SCOPED_TRACE(caption);
        SCOPED_TRACE(file.toStdString());
        std::unique_ptr<PhotoEditorDialog> editor;
        if (caption)
            editor = std::make_unique<CPhotoCaption>(&dialogs);
        else
            editor = std::make_unique<CPhotoText>(&dialogs);
        Open(*editor);
        dialogs.shown.clear();
        dialogs.fileAnswers = {file};
        editor->OpenFile();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(dialogs.shown[0].text.contains(file == rtf ? QStringLiteral("字符和段落") : QStringLiteral("字符和行")))
            << dialogs.shown[0].text.toStdString();

        QTextDocument& doc = *editor->TextControl()->document();
        // The first paragraph holds "a", one unit more.
        EXPECT_EQ(doc.blockCount(), CostBudget::RichTextUnits - 1);
        EXPECT_EQ(doc.firstBlock().text(), QStringLiteral("a"));
        EXPECT_EQ(doc.lastBlock().layout()->lineCount(), 0);
        for (int i = 0; i < 100000 && doc.lastBlock().layout()->lineCount() == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(doc.lastBlock().layout()->lineCount(), 1);
        EXPECT_EQ(doc.blockCount(), CostBudget::RichTextUnits - 1);
        const CRtfDoc written = Read(FileBytes(owner.path));
        EXPECT_EQ(std::int64_t(written.Paragraphs.size()), CostBudget::RichTextUnits - 1);
    }
}

// A small file of very large characters would make a document taller than the
// editor's layout can take: the editor keeps the paragraphs that fit and says so; the
// same for a text file in the largest size of the list.
TEST_F(PhotoEditor, StopsATooTallDocument)
{
    const QString rtf = dir.filePath(QStringLiteral("tall.rtf"));
    const QString txt = dir.filePath(QStringLiteral("tall.txt"));
    {
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                "\\viewkind4\\uc1\\pard\\cf1\\f0\\fs2000 " +
                QByteArray("W\\par\r\n").repeated(10000) + "}");
        QFile t(txt);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(QByteArray("W\r\n").repeated(40000));
    }
    for (auto [caption, file, lines] : {std::tuple{true, rtf, 10000}, {false, rtf, 10000}, {true, txt, 40000},
                                        {false, txt, 40000}}) {
        SCOPED_TRACE(caption);
        SCOPED_TRACE(file.toStdString());
        std::unique_ptr<PhotoEditorDialog> editor;
        if (caption)
            editor = std::make_unique<CPhotoCaption>(&dialogs);
        else
            editor = std::make_unique<CPhotoText>(&dialogs);
        Open(*editor);
        editor->SizeList()->setCurrentText(QStringLiteral("123"));
        dialogs.shown.clear();
        dialogs.fileAnswers = {file};
        editor->OpenFile();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(dialogs.shown[0].text == QStringLiteral("文本太高，编辑器放不下：只显示前面的段落。"));
        QTextDocument& doc = *editor->TextControl()->document();
        EXPECT_GT(doc.blockCount(), lines / 10);
        EXPECT_LT(doc.blockCount(), lines);
        for (int i = 0; i < 100000 && doc.lastBlock().layout()->lineCount() == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(doc.lastBlock().text(), QStringLiteral("W"));
        EXPECT_LT(doc.documentLayout()->documentSize().height(), EditorHeightLimit);
    }
}

} // namespace
