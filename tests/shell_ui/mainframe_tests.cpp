/*
 * Tests how CMainFrame routes messages and keeps its interface state. UM_SELECTITEM switches the
 * property tab by the kind word of an item's key and routes a message to that kind's pane. Tree
 * messages go to the program tree, and UM_LANGUAGE reaches the tree and every pane and picks the
 * tool bar set. The preview loop runs nested inside UM_PREVIEWSTARTED until it is stopped, the
 * window is closed or Exit is given, and help opens through a viewer on PATH, the desktop or a
 * message. The fixture creates the frame under zh_CN, makes a RecordingView its active view, and
 * records every routed message through RouteObserver.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "shell/ledparameterset.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "shell/ui/coolbar.h"
#include "shell/ui/cooltabctrl.h"
#include "content/sensor/ui/humiditypro.h"
#include "shell/ui/mainframe.h"
#include "content/sensor/ui/noisepro.h"
#include "shell/ui/program.h"
#include "shell/ui/programpro.h"
#include "shell/ui/project.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// One message the frame handed to a target, as RouteObserver reports it.
struct Routed {
    MessageTarget* receiver;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTexts();
        ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_CN"))), 0);
        frame.SetActiveView(&view);
        // Called for each message the frame routes, so the tests can compare receiver, message and
        // both parameters.
        frame.RouteObserver = [this](MessageTarget* r, UINT m, WPARAM w, LPARAM l) { routed.push_back({r, m, w, l}); };
    }
    void TearDown() override { ResetTexts(); }

    // Checks the menu and the tool bar actions of 32881; with no such actions it still returns
    // true.
    bool DeleteEnabledEverywhere() const
    {
        bool all = true;
        for (QAction* a : frame.MenuActions(32881))
            all = all && a->isEnabled();
        for (QAction* a : frame.ToolBarActions(32881))
            all = all && a->isEnabled();
        return all;
    }
    // The opposite check over the same actions; with no actions it also returns true.
    bool DeleteDisabledEverywhere() const
    {
        bool none = true;
        for (QAction* a : frame.MenuActions(32881))
            none = none && !a->isEnabled();
        for (QAction* a : frame.ToolBarActions(32881))
            none = none && !a->isEnabled();
        return none;
    }

    CMainFrame frame;
    RecordingView view;
    std::vector<Routed> routed;
};

TEST_F(MainFrameTest, AfterStartThePropertyBarShowsOnlyTheProjectPane)
{
    CCoolTabCtrl* tabs = frame.PropertyTabs;
    // Only the Project page is visible after OnCreate, and it is the project pane.
    EXPECT_EQ(tabs->ActivePageTitle(), QStringLiteral("Project,"));
    for (int i = 0; i < tabs->PageCount(); ++i)
        EXPECT_EQ(tabs->PageWindow(i)->isVisibleTo(tabs), tabs->PageTitle(i) == QStringLiteral("Project,"))
            << tabs->PageTitle(i).toStdString();
    EXPECT_EQ(tabs->PageWindow(tabs->ActivePage()), frame.ProjectPane);
    EXPECT_EQ(frame.ProgramTabs->PageCount(), 1);
    EXPECT_EQ(frame.ProgramTabs->PageWindow(0), frame.ProgramTree);
    EXPECT_EQ(frame.ProgramBar->windowTitle(), QStringLiteral("Program"));
    EXPECT_EQ(frame.PropertyBar->windowTitle(), QStringLiteral("Property"));
    // The tree reports its notifications to the frame.
    EXPECT_EQ(frame.ProgramTree->NotifyFrame, static_cast<MessageTarget*>(&frame));
    EXPECT_TRUE(frame.GridShown);
    EXPECT_FALSE(frame.PreviewLoopActive);
}

TEST_F(MainFrameTest, ThirteenPagesInOrder)
{
    // Thirteen pages; each title is a key's kind word with its comma.
    const QStringList expected = {"StaticText,", "Moving,", "Caption,",  "Photo,",    "Flash,",
                                  "Date,",       "Dial,",   "CipherTime,", "Temperature,", "Humidity,",
                                  "Noise,",      "LED,",    "Project,"};
    QStringList names;
    for (int i = 0; i < frame.PropertyTabs->PageCount(); ++i)
        names << frame.PropertyTabs->PageTitle(i);
    EXPECT_EQ(names, expected);
}

TEST_F(MainFrameTest, SelectionRoutesByTheKindWordOfTheKey)
{
    const struct {
        const char* key;
        const char* page;
        // A pointer to a CMainFrame member, so each row names the pane field that frame.*row.pane
        // reads back.
        PaneWindow* CMainFrame::*pane;
        UINT message;
    } table[] = {
        {"StaticText,3", "StaticText,", &CMainFrame::StaticTextPane, UM_STATICTEXTPRO},
        {"Moving,0", "Moving,", &CMainFrame::MovingPane, UM_MOVINGPRO},
        {"Caption,12", "Caption,", &CMainFrame::CaptionPane, UM_CAPTIONPRO},
        {"Photo,1", "Photo,", &CMainFrame::PhotoPane, UM_PHOTOPRO},
        {"Flash,2", "Flash,", &CMainFrame::FlashPane, UM_FLASHPRO},
        {"Date,4", "Date,", &CMainFrame::DatePane, UM_DATEPRO},
        {"Dial,5", "Dial,", &CMainFrame::DialPane, UM_DIALPRO},
        {"CipherTime,6", "CipherTime,", &CMainFrame::CipherTimePane, UM_CIPHERTIMEPRO},
        {"Temperature,7", "Temperature,", &CMainFrame::TemperaturePane, UM_TEMPERATUREPRO},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        routed.clear();
        CControlWindow area;
        area.Key = QString::fromLatin1(row.key);
        // The area's address goes in lParam with wParam 0, and the pane gets exactly one message
        // carrying the same wParam and lParam.
        frame.windowProc(UM_SELECTITEM, 0, toLParam(&area));
        EXPECT_EQ(frame.PropertyTabs->ActivePageTitle(), QString::fromLatin1(row.page));
        ASSERT_EQ(routed.size(), 1u);
        EXPECT_EQ(routed[0].receiver, frame.*row.pane);
        EXPECT_EQ(routed[0].message, row.message);
        EXPECT_EQ(routed[0].wParam, 0u);
        EXPECT_EQ(routed[0].lParam, toLParam(&area));
        EXPECT_TRUE((frame.*row.pane)->isVisibleTo(frame.PropertyTabs));
    }

    // The sensor placeholders switch pages too.
    const std::pair<const char*, UINT> sensors[] = {{"Humidity,1", UM_HUMIDITYPRO}, {"Noise,1", UM_NOISEPRO}};
    for (const auto& [key, message] : sensors) {
        routed.clear();
        CControlWindow area;
        area.Key = QString::fromLatin1(key);
        frame.windowProc(UM_SELECTITEM, 0, toLParam(&area));
        ASSERT_EQ(routed.size(), 1u);
        EXPECT_EQ(routed[0].message, message);
        // The page is the key up to and including its first comma, e.g. "Humidity,1" gives
        // "Humidity,".
        EXPECT_EQ(frame.PropertyTabs->ActivePageTitle(), QString::fromLatin1(key).left(QString::fromLatin1(key).indexOf(',') + 1));
    }
}

TEST_F(MainFrameTest, KeysOfNoPaneSelectNothing)
{
    CControlWindow area;
    area.Key = QStringLiteral("Caption,1");
    // Caption is selected first, so each refused key below can be seen leaving the page unchanged.
    frame.windowProc(UM_SELECTITEM, 0, toLParam(&area));
    // Refused: an unknown kind, no comma, an empty key, the wrong case and a longer word. LED and
    // Project keys are refused with wParam 0; they are selected only with their SELECT_ flags, as
    // the next test shows.
    for (const char* key : {"FrameManage,2", "Caption1", "", "caption,1", "Captions,1", "LED,1", "Project,"}) {
        SCOPED_TRACE(key);
        routed.clear();
        CControlWindow other;
        other.Key = QString::fromLatin1(key);
        frame.windowProc(UM_SELECTITEM, 0, toLParam(&other));
        EXPECT_TRUE(routed.empty());
        EXPECT_EQ(frame.PropertyTabs->ActivePageTitle(), QStringLiteral("Caption,"));
    }
}

TEST_F(MainFrameTest, ProgramAndProjectSelections)
{
    CLEDView program;
    program.Key = QStringLiteral("LED,0");
    program.ViewWindow = &view;
    // With SELECT_PROGRAM, a CLEDView selects the LED page, and ProgramPane gets UM_PROGRAMPRO
    // with the flag kept.
    frame.windowProc(UM_SELECTITEM, SELECT_PROGRAM, toLParam(&program));
    EXPECT_EQ(frame.PropertyTabs->ActivePageTitle(), QStringLiteral("LED,"));
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].receiver, frame.ProgramPane);
    EXPECT_EQ(routed[0].message, UM_PROGRAMPRO);
    EXPECT_EQ(routed[0].wParam, SELECT_PROGRAM);

    routed.clear();
    CLedParameterSet parameters;
    // With SELECT_PROJECT, a parameter set selects the Project page, and the project pane gets
    // UM_PROJECTINFO with the same lParam.
    frame.windowProc(UM_SELECTITEM, SELECT_PROJECT, toLParam(&parameters));
    EXPECT_EQ(frame.PropertyTabs->ActivePageTitle(), QStringLiteral("Project,"));
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].receiver, frame.ProjectPane);
    EXPECT_EQ(routed[0].message, UM_PROJECTINFO);
    EXPECT_EQ(routed[0].wParam, SELECT_PROJECT);
    EXPECT_EQ(routed[0].lParam, toLParam(&parameters));
}

TEST_F(MainFrameTest, TreeMessagesReachTheTreeWithWParamZero)
{
    for (UINT message : {UM_TREECOMMAND, UM_SELECTTREEITEM, UM_SIZELABEL, UM_CLEARTREE, UM_DELETEITEMS, UM_MAINWINDOW,
                         UM_MAINWINDOWMARK}) {
        routed.clear();
        TREEITEM item; // an empty level: the tree does nothing with it
        // The 77 sent in wParam reaches the tree as 0.
        frame.windowProc(message, 77, toLParam(&item));
        ASSERT_EQ(routed.size(), 1u) << message;
        EXPECT_EQ(routed[0].receiver, frame.ProgramTree);
        EXPECT_EQ(routed[0].wParam, 0u);
    }
    routed.clear();
    // This message keeps its wParam, and the tree takes the view as the window it notifies.
    frame.windowProc(UM_SETNOTIFYWND, NOTIFY_FROM_VIEW, toLParam(static_cast<MessageTarget*>(&view)));
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].wParam, NOTIFY_FROM_VIEW);
    EXPECT_EQ(frame.ProgramTree->NotifyView, &view);

    routed.clear();
    // Pictures go to the photo pane, not the tree.
    frame.windowProc(UM_ADDPICTURES, 3, 0);
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].receiver, frame.PhotoPane);

    routed.clear();
    TREEITEM moved;
    // A moved area is routed nowhere.
    frame.windowProc(UM_AREAMOVED, 0, toLParam(&moved));
    EXPECT_TRUE(routed.empty());
}

TEST_F(MainFrameTest, DeleteIsGreyDuringAPreviewAndEnabledAfter)
{
    bool checkedInside = false;
    // Runs inside the nested loop entered below. It checks the state while the loop runs and then
    // stops it; without the UM_PREVIEWSTOPPED the call below would not return.
    QTimer::singleShot(0, [&] {
        checkedInside = true;
        EXPECT_TRUE(frame.PreviewLoopActive);
        EXPECT_TRUE(DeleteDisabledEverywhere());
        frame.windowProc(UM_PREVIEWSTOPPED, 0, 0);
    });
    frame.windowProc(UM_PREVIEWSTARTED, 0, 0); // returns only when the preview stopped
    EXPECT_TRUE(checkedInside);
    EXPECT_FALSE(frame.PreviewLoopActive);
    EXPECT_TRUE(DeleteEnabledEverywhere());
    // Automatic greying stays off: commands without a handler are enabled now.
    EXPECT_FALSE(frame.AutoMenuEnable);
    for (QAction* a : frame.MenuActions(32861))
        EXPECT_TRUE(a->isEnabled());
}

TEST_F(MainFrameTest, ClosingDuringAPreviewEndsTheLoopAndStartsTheCloseSequence)
{
    frame.show();
    // Closing during the preview ends the loop. The view gets one UM_CLOSEAPP, and the frame stays
    // visible.
    QTimer::singleShot(0, [&] { frame.close(); });
    frame.windowProc(UM_PREVIEWSTARTED, 0, 0);
    EXPECT_FALSE(frame.PreviewLoopActive);
    ASSERT_EQ(view.Of(UM_CLOSEAPP).size(), 1u);
    EXPECT_TRUE(frame.isVisible()); // the view decides whether the program ends
}

TEST_F(MainFrameTest, ExitCommandEndsThePreviewLoop)
{
    // Command 57665 also ends the loop.
    QTimer::singleShot(0, [&] { frame.OnCommand(57665); });
    frame.windowProc(UM_PREVIEWSTARTED, 0, 0);
    EXPECT_FALSE(frame.PreviewLoopActive);
}

TEST_F(MainFrameTest, LanguageReachesTheTreeAndEveryPaneInOrder)
{
    for (LPARAM index : {LPARAM(1), LPARAM(7)}) {
        SCOPED_TRACE(index);
        routed.clear();
        // Texts of another language, as a switch loads them.
        UiTexts().SetText(164, QStringLiteral("language %1").arg(index));
        frame.windowProc(UM_LANGUAGE, 0, index);
        // Fourteen targets: the tree, the project pane and the program pane first, then the other
        // panes in this fixed order.
        const std::vector<MessageTarget*> expected = {
            frame.ProgramTree, frame.ProjectPane, frame.ProgramPane, frame.MovingPane,   frame.CaptionPane,
            frame.CipherTimePane, frame.DatePane, frame.DialPane,    frame.FlashPane,    frame.HumidityPane,
            frame.PhotoPane,   frame.StaticTextPane, frame.TemperaturePane, frame.NoisePane};
        std::vector<MessageTarget*> got;
        for (const Routed& r : routed) {
            EXPECT_EQ(r.message, UM_LANGUAGE);
            EXPECT_EQ(r.lParam, index);
            got.push_back(r.receiver);
        }
        EXPECT_EQ(got, expected);
    }
    // Index 7 names no toolbar set: the toolbars keep set 1.
    EXPECT_EQ(frame.ToolBarIndex, 1);
}

// The language sent again with the texts the windows show (an open of a project in the
// language shown) relabels no pane; its index still picks the tool bars. A text
// changed relabels them all.
TEST_F(MainFrameTest, TheTextsShownAgainRelabelNoPane)
{
    // The first send relabels. Sending again with the same texts routes nothing, even under
    // another index, yet index 0 still switches the tool bars.
    frame.windowProc(UM_LANGUAGE, 0, 1);
    routed.clear();
    frame.windowProc(UM_LANGUAGE, 0, 1);
    frame.windowProc(UM_LANGUAGE, 0, 0);
    EXPECT_TRUE(routed.empty());
    EXPECT_EQ(frame.ToolBarIndex, 0);

    UiTexts().SetText(164, UiTexts().Text(164) + QStringLiteral("*"));
    frame.windowProc(UM_LANGUAGE, 0, 0);
    // Once a text changes, the next send reaches all fourteen targets again.
    EXPECT_EQ(routed.size(), 14u);
}

TEST_F(MainFrameTest, LinkToolBarHasSevenButtonsOnlyForIndexZero)
{
    // Set 0 has the seven-entry Link bar; sets 1 and 2 leave out 32892 and 32906.
    EXPECT_EQ(frame.ToolBarCommands(frame.LinkToolBar), (std::vector<int>{32826, 32892, 32906, 32837, 32896, 0, 57670}));
    for (int index : {1, 2}) {
        ASSERT_TRUE(frame.ReloadToolBars(index));
        EXPECT_EQ(frame.ToolBarCommands(frame.LinkToolBar), (std::vector<int>{32826, 32837, 32896, 0, 57670}));
    }
    EXPECT_EQ(frame.ToolBarCommands(frame.FileToolBar), (std::vector<int>{57600, 57601, 57603}));
    EXPECT_EQ(frame.ToolBarCommands(frame.PreviewToolBar), (std::vector<int>{32827, 32828}));
    EXPECT_EQ(frame.ToolBarCommands(frame.ContentToolBar),
              (std::vector<int>{32872, 0, 32873, 32874, 32875, 32876, 32877, 32878, 32773, 32880, 32879, 32881}));
    // There is no set 3; the reload fails and keeps set 2.
    EXPECT_FALSE(frame.ReloadToolBars(3));
    EXPECT_EQ(frame.ToolBarIndex, 2);
}

TEST_F(MainFrameTest, ToolTipsComeFromTheToolbarSlots)
{
    // Tool tips come from text 1031 and status tips from text 1032.
    for (QAction* a : frame.ToolBarActions(32881))
        EXPECT_EQ(a->toolTip(), UiTexts().Text(1031));
    for (QAction* a : frame.ToolBarActions(57600))
        EXPECT_EQ(a->statusTip(), UiTexts().Text(1032));
}

TEST_F(MainFrameTest, GridCommandAndItsCheckMarkStayInStep)
{
    // With no active view, 32860 still flips GridShown and its check mark.
    frame.SetActiveView(nullptr); // no view: the check mark still follows
    frame.OnCommand(32860);
    EXPECT_FALSE(frame.GridShown);
    EXPECT_FALSE(frame.CommandChecked(32860));
    frame.SetActiveView(&view);
    frame.OnCommand(32860);
    EXPECT_TRUE(frame.GridShown);
    for (QAction* a : frame.MenuActions(32860))
        EXPECT_TRUE(a->isChecked());
    // Only the second toggle had a view, so exactly one UM_SHOWGRID is sent, with lParam 1 for
    // shown.
    const auto grids = view.Of(UM_SHOWGRID);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].lParam, 1);
}

TEST_F(MainFrameTest, ViewMenuShowsAndHidesTheBars)
{
    // The frame is shown so isVisible reflects the bars' real state.
    frame.show();
    EXPECT_TRUE(frame.CommandChecked(32775));
    frame.OnCommand(32775);
    EXPECT_FALSE(frame.ProgramBar->isVisible());
    for (QAction* a : frame.MenuActions(32775))
        EXPECT_FALSE(a->isChecked());
    frame.OnCommand(32775);
    EXPECT_TRUE(frame.ProgramBar->isVisible());
    EXPECT_TRUE(frame.CommandChecked(32775));

    // The bar's own close button hides it; the check mark follows at the next update.
    frame.PropertyBar->hide();
    // After the bar is hidden by its own button, the check mark of 32777 follows only at
    // UpdateCommandUI.
    frame.UpdateCommandUI();
    for (QAction* a : frame.MenuActions(32777))
        EXPECT_FALSE(a->isChecked());
}

// Help: a viewer found on the search path, else the desktop's handler, else a message.
TEST(MainFrameHelp, OpensTheHelpFileByItsFullPath)
{
    ResetTexts();
    ProgramFolder folder;
    // An empty Help.chm in config, so only its presence matters.
    QDir(folder.Path()).mkpath(QStringLiteral("config"));
    QFile help(folder.Path() + QStringLiteral("/config/Help.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    QTemporaryDir path;
    static QTemporaryDir settings; // outlives the test: later tests may write settings too
    const QByteArray savedPath = qgetenv("PATH");
    // PATH holds only the temporary folder, so only the viewers this test writes can be found;
    // PATH is restored at the end.
    qputenv("PATH", path.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // Writes an owner-executable shell script, so a search of PATH finds it as a program.
    auto addViewer = [&](const char* name) {
        QFile viewer(path.filePath(QLatin1String(name)));
        ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
        viewer.write("#!/bin/sh\n");
        viewer.close();
        viewer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };

    struct Case {
        const char* name;
        const char* viewer;  // put on the search path first, or none
        bool desktopOpens;
        bool fileThere;
        const char* started; // the program started, or none
        bool desktopAsked;
        const char* message; // a word of the message shown, or none
    };
    // Viewers pile up across the cases because the folder persists: kchmviewer comes in the third
    // case and xchm in the fourth. With both present, xchm is started, so it is tried before
    // kchmviewer. The desktop is asked only when no viewer is found. A missing file starts nothing
    // and asks nothing but shows a message; the file stays removed, as this is the last case.
    const Case cases[] = {
        {"NoViewerNoHandler", nullptr, false, true, nullptr, true, "xchm"},
        {"DesktopHandler", nullptr, true, true, nullptr, true, nullptr},
        {"Viewer", "kchmviewer", true, true, "kchmviewer", false, nullptr},
        {"FirstViewerOfTheList", "xchm", true, true, "xchm", false, nullptr},
        {"FileMissing", nullptr, true, false, nullptr, false, "不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.viewer)
            addViewer(c.viewer);
        if (!c.fileThere)
            QFile::remove(help.fileName());
        ScriptedDialogs dialogs;
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_CN")), &dialogs), 0);
        CKORVAView view;
        view.SetProgramFolder(folder.Path());
        frame.SetView(&view);
        QString started;
        QStringList arguments;
        // The program start and the desktop open are replaced, so nothing runs. The start reports
        // success, and the open answers with the case's desktopOpens.
        frame.StartProgram = [&](const QString& program, const QStringList& args) {
            started = program;
            arguments = args;
            return true;
        };
        QString opened;
        frame.OpenDocument = [&](const QString& file) {
            opened = file;
            return c.desktopOpens;
        };
        // Command 57670 is the help command under test.
        frame.OnCommand(57670);
        // The viewer and the desktop both get the help file's absolute path.
        const QString full = QDir(folder.Path()).absoluteFilePath(QStringLiteral("config/Help.chm"));
        EXPECT_EQ(started, c.started ? path.filePath(QLatin1String(c.started)) : QString());
        if (c.started) {
            EXPECT_EQ(arguments, QStringList{full});
        }
        EXPECT_EQ(opened, c.desktopAsked ? full : QString());
        ASSERT_EQ(dialogs.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_TRUE(dialogs.shown[0].text.contains(QString::fromUtf8(c.message))) << dialogs.shown[0].text.toStdString();
        }
    }
    qputenv("PATH", savedPath);
    ResetTexts();
}

// Logs each ApplyLedType call with the pane it reached.
struct SpyPane : PaneWindow {
    std::vector<std::pair<SpyPane*, int>>* log = nullptr;
    void ApplyLedType(int ledType) override { log->push_back({this, ledType}); }
};

TEST_F(MainFrameTest, ScreenOrientationGoesToThePanesWithEffectPickers)
{
    std::vector<std::pair<SpyPane*, int>> log;
    SpyPane moving, photo, caption;
    for (SpyPane* p : {&moving, &photo, &caption})
        p->log = &log;
    frame.MovingPane = &moving;
    frame.PhotoPane = &photo;
    frame.CaptionPane = &caption;
    CLedParameterSet parameters;
    parameters.LedType = BarLed;
    // The three panes each receive 2 for BarLed, in the order moving, photo, caption.
    frame.windowProc(UM_LEDTYPE, 0, toLParam(&parameters));
    EXPECT_EQ(log, (std::vector<std::pair<SpyPane*, int>>{{&moving, 2}, {&photo, 2}, {&caption, 2}}));
    // Cleared so the frame holds no pointer to the spies once they are destroyed, which happens
    // before the fixture's frame.
    frame.MovingPane = frame.PhotoPane = frame.CaptionPane = nullptr;
}

TEST(StartupLanguage, LocaleTable)
{
    // Only zh_CN gives 0 and only zh_TW gives 1. Other Chinese regions, other languages and C all
    // give 2.
    const std::pair<const char*, int> table[] = {
        {"zh_CN", 0}, {"zh_TW", 1}, {"zh_HK", 2}, {"zh_SG", 2}, {"zh_MO", 2},
        {"en_US", 2}, {"en_GB", 2}, {"de_DE", 2}, {"ja_JP", 2}, {"C", 2},
    };
    for (const auto& [name, index] : table)
        EXPECT_EQ(StartupLanguageIndex(SystemLanguageId(QLocale(QString::fromLatin1(name)))), index) << name;
    // These are Windows language identifiers.
    EXPECT_EQ(SystemLanguageId(QLocale(QStringLiteral("zh_CN"))), 2052);
    EXPECT_EQ(SystemLanguageId(QLocale(QStringLiteral("zh_TW"))), 1028);
}

TEST(StartupLanguage, TheFrameLoadsTheChosenLanguageAndToolbarSet)
{
    ProgramFolder folder;
    UiTexts().SetProgramFolder(folder.Path());
    {
        CMainFrame frame;
        // Each OnCreate loads the language of its locale into the shared texts; zh_TW gives set 1,
        // whose Link bar has five entries.
        ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_TW"))), 0);
        EXPECT_EQ(UiTexts().CurrentLanguageIndex(), 1);
        EXPECT_EQ(frame.ToolBarIndex, 1);
        // Compared with the text that the zh_CN start shows for 874, checked below.
        EXPECT_NE(UiTexts().Text(874), QStringLiteral("节目管理："));
        EXPECT_EQ(frame.ToolBarCommands(frame.LinkToolBar).size(), 5u);
    }
    {
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_HK"))), 0);
        EXPECT_EQ(UiTexts().CurrentLanguageIndex(), 2);
        // The tree's label takes text 874 of the loaded language.
        EXPECT_EQ(frame.ProgramTree->Label()->text(), UiTexts().Text(874));
    }
    {
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_CN"))), 0);
        EXPECT_EQ(UiTexts().CurrentLanguageIndex(), 0);
        EXPECT_EQ(UiTexts().Text(874), QStringLiteral("节目管理："));
    }
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

} // namespace
