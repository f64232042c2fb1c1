/*
 * Tests the language switch and the start-up language. The view lists the language files of the
 * program folder in a popup, loads the picked file into the shared UiTexts store, sends
 * UM_LANGUAGE with the file's index to the frame, and writes the choice to the settings file. The
 * application tests check that the system locale picks the start-up texts and tool bar set, and
 * that New and Open carry the language shown into projects. The fixture wires a CKORVAView to a
 * RecordingView frame, ScriptedDialogs and a FakeCanvas, so every outward effect can be counted,
 * and ResetTexts on both ends keeps shared texts from leaking between tests.
 */
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/ui/canvaswidget.h"
#include "canvas/korvaview.h"
#include "platform/commandids.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "shell/ui/cooltabctrl.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/program.h"
#include "shell/ui/toolbarart.h"
#include "texts/builtintexts.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// Stands in for the canvas host. It counts invalidations and main-menu relabels, keeps the popup's
// items and offset, and answers the popup with choose; the default 0 picks no entry, so nothing is
// sent to the frame.
struct FakeCanvas : CKORVAView::CanvasHost {
    int invalidated = 0;
    int relabelled = 0;
    int choose = 0;
    // The popup entries as (command id, label) pairs, in the order the view gave them.
    std::vector<std::pair<int, QString>> shown;
    QPoint offset;
    void Invalidate() override { ++invalidated; }
    int TrackPopupMenu(const std::vector<std::pair<int, QString>>& items, QPoint o) override
    {
        shown = items;
        offset = o;
        return choose;
    }
    void RelabelMainMenu() override { ++relabelled; }
};

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTexts();
        // The view reads its language files from this folder's config/language; the popup test
        // expects three files there.
        view.SetProgramFolder(folder.Path());
        // Set before any OnLanguage call, because the popup, the relabel and the invalidation all
        // go through this host.
        view.Canvas = &canvas;
    }
    void TearDown() override { ResetTexts(); }

    // Keeps only the UM_LANGUAGE messages the view sent to the frame and returns their lParam, the
    // index of the loaded language.
    std::vector<LPARAM> LanguagesSent() const
    {
        std::vector<LPARAM> out;
        for (const auto& s : frame.sent)
            if (s.message == UM_LANGUAGE)
                out.push_back(s.lParam);
        return out;
    }

    ProgramFolder folder;
    RecordingView frame;
    ScriptedDialogs dialogs;
    FakeCanvas canvas;
    // Declared after dialogs and frame, so both are already constructed when the view's
    // constructor receives their addresses.
    CKORVAView view{&dialogs, &frame};
};

TEST(LanguageIndex, Rule)
{
    // Only exact-case names count. SimplifiedChinese gives 0 wherever it appears, even after
    // TraditionalChinese, and TraditionalChinese alone gives 1. Everything else gives 2, including
    // the lowercase name and the empty path.
    const std::pair<const char*, int> table[] = {
        {"config\\language\\SimplifiedChinese.inf", 0},
        {"config\\language\\TraditionalChinese.inf", 1},
        {"config\\language\\English.inf", 2},
        {"config\\language\\Deutsch.inf", 2},
        {"config\\language\\TraditionalChinese-SimplifiedChinese.inf", 0},
        {"config\\language\\simplifiedchinese.inf", 2},
        {"", 2},
    };
    for (const auto& [text, index] : table)
        EXPECT_EQ(CKORVAView::LanguageIndexOf(QString::fromLatin1(text)), index) << text;
}

TEST_F(LanguageTest, ThePopupListsTheLanguageFiles)
{
    // The language command ids exist only once the popup has listed the files.
    EXPECT_FALSE(view.HandlesCommand(1991));
    view.OnLanguage();
    const std::vector<std::pair<int, QString>> expected = {
        {1991, "English"}, {1992, "SimplifiedChinese"}, {1993, "TraditionalChinese"}};
    EXPECT_EQ(canvas.shown, expected);
    EXPECT_EQ(canvas.offset, QPoint(-20, 10));
    const QList<LANGUAGE> list = UiTexts().Languages();
    ASSERT_EQ(list.size(), 3);
    // The stored path stays relative to the program folder, in backslash form.
    EXPECT_EQ(list[0].path, QStringLiteral("config\\language\\English.inf"));
    EXPECT_TRUE(view.HandlesCommand(1993));
    // 1994 is one past the last listed entry, so it is not handled.
    EXPECT_FALSE(view.HandlesCommand(1994));
    EXPECT_FALSE(view.HandlesCommand(57643));
    EXPECT_TRUE(view.HandlesCommand(32873)); // the content-edit commands are the view's
    EXPECT_TRUE(view.HandlesCommand(57600));
    EXPECT_TRUE(frame.sent.empty()); // nothing chosen

    // The list is rebuilt on each showing, not appended to.
    view.OnLanguage(); // shown again: the same three entries, not six
    EXPECT_EQ(UiTexts().Languages().size(), 3);
}

TEST_F(LanguageTest, APickLoadsTellsTheFrameAndRemembersTheChoice)
{
    // 1993 is the third entry, TraditionalChinese, so index 1 is sent, as the LanguageIndexOf rule
    // gives.
    canvas.choose = 1993;
    view.OnLanguage();
    EXPECT_EQ(LanguagesSent(), std::vector<LPARAM>{1});
    EXPECT_EQ(view.LanguagePath, QStringLiteral("config\\language\\TraditionalChinese.inf"));
    // Text 874 now comes from the loaded file rather than the built-in table.
    EXPECT_NE(UiTexts().Text(874), BuiltinTextOf(874));
    EXPECT_EQ(canvas.relabelled, 1);
    EXPECT_GE(canvas.invalidated, 1);
    // The choice is written to config/LEDCONFIG.ini under the program folder.
    QFile settings(folder.Path() + QStringLiteral("/config/LEDCONFIG.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("config\\language\\TraditionalChinese.inf"));
    EXPECT_EQ(UiTexts().CurrentLanguageIndex(), 0); // a pick leaves the index alone

    canvas.choose = 1991;
    view.OnLanguage();
    // English follows with index 2, so the sent list grows to {1, 2}.
    EXPECT_EQ(LanguagesSent(), (std::vector<LPARAM>{1, 2}));
    EXPECT_EQ(view.LanguagePath, QStringLiteral("config\\language\\English.inf"));
}

// The tree relabels the project node in the new language; the project's size
// comes with it, not only at the next change.
TEST_F(LanguageTest, ASwitchKeepsTheProjectsSizeOnItsNode)
{
    // 2048 bytes shows as 2.00K (2048 / 1024) on the project node.
    view.TotalDataSize = 2048;
    bool switched = false;
    QStringList labels;
    // Called for each message the view sends. Size labels are collected only after the language
    // message, so only the relabel that follows the switch is counted.
    frame.react = [&](const RecordingView::Sent& s) {
        if (s.message == UM_LANGUAGE)
            switched = true;
        else if (s.message == UM_SIZELABEL && switched)
            labels.append(fromLParam<TREEITEM>(s.lParam)->Text);
    };
    canvas.choose = 1991;
    view.OnLanguage();
    // Exactly one size label follows the switch, already in English and carrying the size.
    EXPECT_EQ(labels, QStringList{QStringLiteral("Display Project 0(2.00K)")});
}

TEST_F(LanguageTest, AFileThatCannotBeReadChangesNothing)
{
    canvas.choose = 1991;
    view.LanguagePath = QStringLiteral("config\\language\\SimplifiedChinese.inf");
    // The file is removed after it was listed, so the pick names a file that can no longer be
    // read.
    QFile::remove(folder.Path() + QStringLiteral("/config/language/English.inf"));
    // The popup was listed before the file went away.
    UiTexts().ClearLanguages();
    // The entry is put back by hand, because listing again would leave out the removed file.
    UiTexts().AppendLanguage({1991, QStringLiteral("config\\language\\English.inf")});
    // The failed load returns false, shows one message (text 579), sends nothing, keeps the old
    // path, relabels nothing and writes no settings file.
    EXPECT_FALSE(view.OnCmdMsg(1991));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(579));
    EXPECT_TRUE(LanguagesSent().empty());
    EXPECT_EQ(view.LanguagePath, QStringLiteral("config\\language\\SimplifiedChinese.inf"));
    EXPECT_EQ(canvas.relabelled, 0);
    EXPECT_FALSE(QFile::exists(folder.Path() + QStringLiteral("/config/LEDCONFIG.ini")));
}

TEST_F(LanguageTest, OnlyFilesInsideTheLanguageFolderAreRead)
{
    EXPECT_FALSE(view.LanguageFilePath(QStringLiteral("config\\language\\English.inf")).isEmpty());
    // Each stored path is refused: one climbing out with .., an absolute path, a file outside
    // config\language, one in a subfolder of it, and the empty path.
    for (const char* stored : {"config\\language\\..\\..\\secret.inf", "/etc/passwd", "config\\English.inf",
                               "config\\language\\sub\\x.inf", ""})
        EXPECT_TRUE(view.LanguageFilePath(QString::fromLatin1(stored)).isEmpty()) << stored;

    // Even a path that comes back into the language folder through .. is refused, with one message
    // and the built-in texts kept.
    UiTexts().AppendLanguage({2001, QStringLiteral("config\\language\\..\\..\\language\\English.inf")});
    EXPECT_FALSE(view.OnCmdMsg(2001));
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(LanguagesSent().empty());
    EXPECT_EQ(UiTexts().Text(874), BuiltinTextOf(874));
}

TEST_F(LanguageTest, TheCaretFollowsTheFocus)
{
    // OnCreate builds a 2 by 15 caret whose bottom-right pixel is white.
    EXPECT_EQ(view.OnCreate(), 0);
    EXPECT_EQ(view.CaretBitmap.Width(), 2);
    EXPECT_EQ(view.CaretBitmap.Height(), 15);
    EXPECT_EQ(view.CaretBitmap.GetPixel(1, 14), RGBColor(255, 255, 255));
    view.CaretX = 100;
    view.CaretY = 40;
    view.ScrollX = 30;
    view.ScrollY = 8;
    view.OnSetFocus();
    EXPECT_TRUE(view.CaretShown);
    // The caret is shown at its position minus the scroll offset: (100 - 30, 40 - 8) = (70, 32).
    EXPECT_EQ(view.CaretShownAt, QPoint(70, 32));
    view.OnKillFocus();
    EXPECT_FALSE(view.CaretShown);
    view.OnSetFocus();
    EXPECT_EQ(view.CaretShownAt, QPoint(70, 32));
    // Showing again gives the same spot, and the stored caret position is not shifted by the
    // scroll.
    EXPECT_EQ(view.CaretX, 100);
}

TEST(CanvasWidget, ForwardsInputAsWindowMessages)
{
    // Qt keys map to Windows virtual-key codes.
    EXPECT_EQ(CanvasWidget::VirtualKeyOf(Qt::Key_Delete), 0x2E);
    EXPECT_EQ(CanvasWidget::VirtualKeyOf(Qt::Key_Left), 0x25);
    EXPECT_EQ(CanvasWidget::VirtualKeyOf(Qt::Key_A), 0x41);
    EXPECT_EQ(CanvasWidget::VirtualKeyOf(Qt::Key_F5), 0x74);
    EXPECT_EQ(CanvasWidget::MouseFlags(Qt::LeftButton, Qt::ControlModifier),
              CKORVAView::MK_LBUTTON | CKORVAView::MK_CONTROL);
    const QPoint p(-5, 1234);
    // The round trip keeps a negative x and a y above 1000, so each coordinate survives packing
    // into one LPARAM.
    EXPECT_EQ(CKORVAView::PointFromLParam(CKORVAView::PointToLParam(p)), p);
}

TEST(Application, StartsWithTheTreeThePanesAndARelabelledMenu)
{
    ResetTexts();
    ProgramFolder folder;
    {
        CKORVAApp app;
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_TW"));
        options.programFolder = folder.Path();
        // show false keeps the frame hidden during the test.
        options.show = false;
        ASSERT_TRUE(app.InitInstance(options));
        EXPECT_EQ(app.RegistryKey(), BuiltinTextOf(5));
        CMainFrame* frame = app.Frame();
        // A zh_TW system starts in language index 1.
        EXPECT_EQ(UiTexts().CurrentLanguageIndex(), 1);
        // An empty language path in the new settings file: the start-up language's
        // toolbar set.
        EXPECT_EQ(frame->ToolBarIndex, 1);

        const QList<QAction*> bar = frame->menuBar()->actions();
        // Eleven top-level menus. The ones checked take their captions from the loaded language
        // file, so they differ from the built-in texts.
        ASSERT_EQ(bar.size(), 11);
        EXPECT_EQ(bar[0]->text(), UiTexts().Text(964));
        EXPECT_NE(bar[0]->text(), BuiltinTextOf(964));
        // The network menu too: the language file gives its slot.
        EXPECT_EQ(bar[6]->text(), UiTexts().Text(1002));
        EXPECT_NE(bar[6]->text(), BuiltinTextOf(1002));
        EXPECT_EQ(bar[9]->text(), UiTexts().Text(1013));
        // bar[9] is a plain action with no submenu.
        EXPECT_EQ(bar[9]->menu(), nullptr);
        EXPECT_EQ(bar[4]->menu()->actions()[12]->text(), UiTexts().Text(993));
        // A menu action carries its command id in its data.
        EXPECT_EQ(bar[4]->menu()->actions()[12]->data().toInt(), 32881);

        // The view's start-up added the first program and selected it.
        CProgram* tree = frame->ProgramTree;
        // Start-up added one program to the project node and selected it, so the LED page is
        // active.
        ASSERT_EQ(tree->ProjectNode->childCount(), 1);
        EXPECT_EQ(frame->PropertyTabs->ActivePageTitle(), QStringLiteral("LED,"));
        EXPECT_TRUE(tree->ProjectNode->text(0).contains(QStringLiteral("K)")));

        // Commands without a handler are grey until a preview has run.
        EXPECT_FALSE(frame->CommandEnabled(57643));
        EXPECT_TRUE(frame->CommandEnabled(32873));
        EXPECT_TRUE(frame->CommandEnabled(57600));
        EXPECT_TRUE(frame->CommandEnabled(32889));
        EXPECT_TRUE(frame->CommandEnabled(57664));
        // The transfers of the card data file are the application's.
        for (int id : {32849, 32826, 32906, 32850, 32837})
            EXPECT_TRUE(frame->CommandEnabled(id)) << id;

        // Adding a program goes through the view and shows up in the tree.
        frame->OnCommand(32872);
        EXPECT_EQ(tree->ProjectNode->childCount(), 2);

        // The view's relabel request reaches the frame's menu bar.
        UiTexts().SetText(964, QStringLiteral("&File"));
        app.View()->RelabelMainMenu();
        // bar was read before the relabel, so the same QAction objects are relabelled in place.
        EXPECT_EQ(bar[0]->text(), QStringLiteral("&File"));
    }
    // The shared texts are detached from the program folder so later tests do not read from it.
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

// A first start, with no language named in the settings file yet, and New after it:
// the tool bars are those of the language the texts start in, as the system's
// language chooses it.
TEST(Application, AFreshStartShowsTheToolBarsOfItsLanguage)
{
    // Only zh_CN and zh_TW have sets of their own; zh_HK falls to 2 like en_US.
    const std::pair<const char*, int> cases[] = {{"zh_CN", 0}, {"zh_TW", 1}, {"en_US", 2}, {"zh_HK", 2}};
    for (const auto& [locale, index] : cases) {
        SCOPED_TRACE(locale);
        ResetTexts();
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        CKORVAApp app;
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QLatin1String(locale));
        options.programFolder = folder.Path();
        options.show = false;
        options.dialogs = &dialogs;
        ASSERT_TRUE(app.InitInstance(options));
        ASSERT_TRUE(app.View()->LanguagePath.isEmpty());
        CMainFrame* frame = app.Frame();
        // The pictures of the set, whose captions are in its language.
        const auto shows = [frame](int set) {
            const std::optional<ToolBarResource> file = LoadToolBarResource(ToolBarResourceId(ToolBarKind::File, set));
            const QList<QAction*> open = frame->ToolBarActions(ID_FILE_OPEN);
            return file && open.size() == 1 &&
                   open[0]->icon().pixmap(file->buttonSize).toImage() == file->buttons[1].image.toImage();
        };
        EXPECT_EQ(frame->ToolBarIndex, index);
        EXPECT_TRUE(shows(index));
        // New keeps the tool bar set that start-up chose.
        frame->OnCommand(ID_FILE_NEW);
        EXPECT_EQ(frame->ToolBarIndex, index);
        EXPECT_TRUE(shows(index));
        UiTexts().SetProgramFolder(QString());
    }
    ResetTexts();
}

// A project of another language opened and New given: the window speaks again what
// a start shows (no language chosen: the system's), and the new project records the
// language the window speaks.
TEST(Application, ANewProjectTakesTheLanguageShown)
{
    ResetTexts();
    ProgramFolder folder;
    QTemporaryDir temp;
    ScriptedDialogs dialogs;
    // Each start makes a fresh app that shares the program folder, the dialogs and the temporary
    // documents folder.
    const auto start = [&](const char* locale) {
        auto app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QLatin1String(locale));
        options.programFolder = folder.Path();
        options.show = false;
        options.dialogs = &dialogs;
        EXPECT_TRUE(app->InitInstance(options));
        app->View()->SetDocumentsFolder(temp.path());
        return app;
    };
    // Gives the file's bytes, or an empty array when it cannot be opened.
    const auto stored = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A project saved on a Simplified Chinese system.
    const QString chinese = temp.filePath(QStringLiteral("chinese.ZQ"));
    {
        const auto app = start("zh_CN");
        app->Frame()->OnCommand(ID_ADD_PROGRAM);
        dialogs.fileAnswers = {chinese};
        // The scripted dialog answers the save with the chinese path.
        app->Frame()->OnCommand(ID_FILE_SAVE);
        // The saved project records the language file it was made in.
        ASSERT_TRUE(stored(chinese).contains("config\\language\\SimplifiedChinese.inf"));
    }
    // Cleared between the two apps, so the second one starts from the built-in texts.
    ResetTexts();

    const auto app = start("en_US");
    ASSERT_EQ(UiTexts().ShownLanguage(), 2);
    dialogs.fileAnswers = {chinese};
    app->Frame()->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(app->View()->ProjectPath, chinese);
    // Opening the project switches the texts shown to its language, index 0, and leaves the
    // project unmodified.
    ASSERT_EQ(UiTexts().ShownLanguage(), 0);
    ASSERT_FALSE(app->View()->Modified);

    dialogs.shown.clear();
    app->Frame()->OnCommand(ID_FILE_NEW);
    // New asks nothing, since the open project is unmodified.
    EXPECT_TRUE(dialogs.shown.empty());
    // New goes back to the system's language: the English texts, the "&File" menu and tool bar set
    // 2.
    EXPECT_EQ(UiTexts().ShownLanguage(), 2);
    EXPECT_EQ(app->Frame()->menuBar()->actions()[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(app->Frame()->ToolBarIndex, 2);
    const QString fresh = temp.filePath(QStringLiteral("new.ZQ"));
    dialogs.fileAnswers = {fresh};
    app->Frame()->OnCommand(ID_FILE_SAVE_AS);
    const QByteArray bytes = stored(fresh);
    EXPECT_TRUE(bytes.contains("config\\language\\English.inf"));
    // The new project records only the English file and nothing of the Chinese one.
    EXPECT_FALSE(bytes.contains("Chinese"));
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

} // namespace
