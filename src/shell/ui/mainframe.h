#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QLocale>
#include <QMainWindow>

#include "platform/messages.h"

class QAction;
class QEventLoop;
class QLabel;
class QScrollArea;
class QTimer;
class QToolBar;

namespace korva {

class CCoolBar;
class CCoolTabCtrl;
class CKORVAView;
class CProgram;
class CProgrampro;
class CProject;
class Dialogs;
class KeyboardLockReader;
class PaneWindow;

// The platform's language identifier of a locale: Chinese as used in the PRC
// 2052, in Taiwan 1028, in Hong Kong 3076, Singapore 4100, Macau 5124; other
// languages their own identifiers (English 1033 and so on; 0 when unknown).
int SystemLanguageId(const QLocale& locale);
// The start-up language index of a language identifier: 2052 gives 0 (built-in
// texts), 1028 gives 1 (Traditional Chinese), anything else 2 (English).
int StartupLanguageIndex(int languageId);

// The main window: menu bar, four toolbars, status bar, the "Program" bar with the
// program tree and the "Property" bar with one page per pane. It routes the private
// messages between the view, the tree and the panes, and runs the nested message
// loop of a preview.
class CMainFrame : public QMainWindow, public MessageTarget {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds everything; 0, or -1 when a step fails. The language is chosen from
    // the locale given (the system's in the program).
    int OnCreate(const QLocale& systemLocale = QLocale::system(), Dialogs* dialogs = nullptr);

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The view in the client area: it gets the grid, close and view commands.
    void SetView(CKORVAView* view);
    // A message target standing in for the view (tests).
    void SetActiveView(MessageTarget* view) { ActiveView = view; }
    // The canvas widget of the client area.
    void SetCanvas(QWidget* canvas);

    // Loads the four toolbars of a language index, stopping at the first resource
    // that cannot be loaded; false then.
    bool ReloadToolBars(int index);
    void RelabelMainMenu();
    // Runs a menu or toolbar command: the view first, then the frame, then the
    // application (AppCommand). What is being typed into a pane is taken first.
    void OnCommand(int commandId);
    // The pane control that has the focus sends what it holds and has not yet sent.
    void FinishTyping();
    // Enables the menu and toolbar items and sets the check marks.
    void UpdateCommandUI();
    bool CommandEnabled(int commandId) const;
    bool CommandChecked(int commandId) const;
    // The menu and toolbar items of a command.
    QList<QAction*> MenuActions(int commandId) const;
    QList<QAction*> ToolBarActions(int commandId) const;
    // Command ids of a toolbar's buttons in order, 0 for a separator.
    std::vector<int> ToolBarCommands(const QToolBar* toolBar) const;

    // Every message the frame passes on is reported here first (for tests).
    std::function<void(MessageTarget* receiver, UINT message, WPARAM wParam, LPARAM lParam)> RouteObserver;
    // The application's commands (About).
    std::function<bool(int commandId)> AppCommand;
    // Whether the application handles a command (its menu item and button are enabled).
    std::function<bool(int commandId)> AppHandles;
    // The CAP, NUM and SCRL indicators follow the lock lights the reader sees,
    // checked a few times a second; with no X server answering they stay grey.
    void WatchKeyboardLocks(std::unique_ptr<KeyboardLockReader> reader);
    void UpdateLockIndicators();
    const QList<QLabel*>& LockIndicators() const { return indicators_; }

    // The help file: shown by a CHM viewer found on the search path (the setting
    // Tools/HelpViewer, else xchm or kchmviewer), else by the desktop's handler.
    QString HelpFilePath() const;
    // Starts a program with its arguments (no shell); replaceable in tests.
    std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
    // Opens a file with the desktop's handler; replaceable in tests.
    std::function<bool(const QString& path)> OpenDocument;

    MessageTarget* ActiveView = nullptr;
    CKORVAView* View = nullptr;

    QLabel* StatusMessage = nullptr;
    QToolBar* FileToolBar = nullptr;
    QToolBar* ContentToolBar = nullptr;
    QToolBar* LinkToolBar = nullptr;
    QToolBar* PreviewToolBar = nullptr;
    CCoolBar* ProgramBar = nullptr;
    CCoolTabCtrl* ProgramTabs = nullptr;
    CProgram* ProgramTree = nullptr;
    CCoolBar* PropertyBar = nullptr;
    CCoolTabCtrl* PropertyTabs = nullptr;
    // Around the panes' host, so that a pane larger than the bar scrolls into view.
    QScrollArea* PropertyScroll = nullptr;
    CProject* ProjectPane = nullptr;
    CProgrampro* ProgramPane = nullptr;
    // The area kinds' panes (made from the list of shell/ui/kindpanes.cpp).
    PaneWindow* MovingPane = nullptr;
    PaneWindow* CaptionPane = nullptr;
    PaneWindow* CipherTimePane = nullptr;
    PaneWindow* DatePane = nullptr;
    PaneWindow* DialPane = nullptr;
    PaneWindow* FlashPane = nullptr;
    PaneWindow* HumidityPane = nullptr;
    PaneWindow* PhotoPane = nullptr;
    PaneWindow* StaticTextPane = nullptr;
    PaneWindow* TemperaturePane = nullptr;
    PaneWindow* NoisePane = nullptr;
    // The pane of an area kind, or null.
    PaneWindow* PaneOf(int kind) const;
    bool PreviewLoopActive = false;
    bool GridShown = true;
    // Menus grey the commands that have no handler until the first preview
    // turns this off; it stays off.
    bool AutoMenuEnable = true;
    int ToolBarIndex = -1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The texts the windows were last labelled with (UiTextTable::Generation).
    std::optional<std::uint64_t> labelledWith_;
    void Forward(MessageTarget* receiver, UINT message, WPARAM wParam, LPARAM lParam);
    void RouteSelection(WPARAM wParam, LPARAM lParam);
    void RunPreviewLoop();
    void EndPreviewLoop();
    bool LoadToolBar(QToolBar* toolBar, int resourceId);
    void ToggleBar(CCoolBar* bar, int commandId);
    void OnGrid();
    void OnHelp();
    bool FrameHandles(int commandId) const;
    QToolBar* MakeToolBar(const QString& name);
    // The panes' host as large as the pane shown needs: the bar scrolls over it.
    void FitPaneHost();
    // The first show shares the window's height between the sign and the panes.
    void DivideWindow();

    std::map<int, QList<QAction*>> menuActions_;
    std::map<const QToolBar*, std::vector<std::pair<int, QAction*>>> toolBarButtons_;
    std::vector<QEventLoop*> previewLoops_;
    bool deleteEnabled_ = true;
    bool divided_ = false;
    Dialogs* dialogs_ = nullptr;
    QList<QLabel*> indicators_;
    std::unique_ptr<KeyboardLockReader> locks_;
    QTimer* lockTimer_ = nullptr;
};

} // namespace korva
