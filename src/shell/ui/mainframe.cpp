#include "shell/ui/mainframe.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QShowEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QAbstractButton>
#include <QToolBar>
#include <QUrl>

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "shell/ledparameterset.h"
#include "platform/commandids.h"
#include "platform/dialogs.h"
#include "platform/qt/keyboardlocks.h"
#include "shell/controlwindow.h"
#include "shell/ui/coolbar.h"
#include "shell/ui/cooltabctrl.h"
#include "shell/ui/kindpanes.h"
#include "shell/ui/mainmenu.h"
#include "shell/ui/panewindow.h"
#include "shell/ui/program.h"
#include "shell/ui/programpro.h"
#include "shell/ui/project.h"
#include "shell/ui/qttranslations.h"
#include "shell/ui/toolbarart.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

constexpr int kProgramBarCommand = ID_VIEW_PROGRAM_BAR;
constexpr int kPropertyBarCommand = ID_VIEW_PROPERTY_BAR;
constexpr int kGridCommand = ID_SHOW_GRID;
constexpr int kHelpCommand = ID_HELP;
constexpr int kStatusBarCommand = ID_VIEW_STATUS_BAR;
constexpr int kDeleteCommand = ID_DELETE;
constexpr int kExitCommand = ID_APP_EXIT;

} // namespace

int SystemLanguageId(const QLocale& locale)
{
    if (locale.language() == QLocale::Chinese) {
        switch (locale.territory()) {
        case QLocale::China: return 2052;
        case QLocale::Taiwan: return 1028;
        case QLocale::HongKong: return 3076;
        case QLocale::Singapore: return 4100;
        case QLocale::Macau: return 5124;
        default: return 4; // Chinese, no sublanguage
        }
    }
    struct Primary {
        QLocale::Language language;
        int id;
    };
    static constexpr Primary kPrimaries[] = {
        {QLocale::English, 0x09}, {QLocale::German, 0x07},   {QLocale::French, 0x0C}, {QLocale::Spanish, 0x0A},
        {QLocale::Italian, 0x10}, {QLocale::Japanese, 0x11}, {QLocale::Korean, 0x12}, {QLocale::Russian, 0x19},
    };
    for (const Primary& p : kPrimaries)
        if (p.language == locale.language())
            return (1 << 10) | p.id; // default sublanguage
    return 0;
}

int StartupLanguageIndex(int languageId)
{
    if (languageId == 2052)
        return 0;
    if (languageId == 1028)
        return 1;
    return 2;
}

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    OpenDocument = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    StartProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

CMainFrame::~CMainFrame()
{
    EndPreviewLoop();
    // The children outlive this part of the object: none may call back into it.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void CMainFrame::SetView(CKORVAView* view)
{
    View = view;
    ActiveView = view;
}

void CMainFrame::SetCanvas(QWidget* canvas)
{
    setCentralWidget(canvas);
}

QToolBar* CMainFrame::MakeToolBar(const QString& name)
{
    auto* toolBar = new QToolBar(name, this);
    toolBar->setObjectName(name);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    return toolBar;
}

int CMainFrame::OnCreate(const QLocale& systemLocale, Dialogs* dialogs)
{
    dialogs_ = dialogs;
    // 1. The language follows the system's; its index picks the toolbar set.
    const int index = StartupLanguageIndex(SystemLanguageId(systemLocale));
    UiTexts().SetCurrentLanguageIndex(index);
    if (index == 0)
        UiTexts().SetBuiltinTexts();
    else if (index == 1)
        UiTexts().LoadTraditionalChineseTexts();
    else
        UiTexts().LoadEnglishTexts();
    ApplyQtTranslations(UiTexts().ShownLanguage());

    // 2. The frame itself.
    setWindowTitle(QStringLiteral("KORVA"));
    MainMenu::Build(*menuBar(), [this](int id) { OnCommand(id); }, menuActions_);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);

    // 3-7. Toolbars sharing the top, and the status bar with its indicators.
    FileToolBar = MakeToolBar(QStringLiteral("FileToolBar"));
    ContentToolBar = MakeToolBar(QStringLiteral("ContentToolBar"));
    PreviewToolBar = MakeToolBar(QStringLiteral("PreviewToolBar"));
    LinkToolBar = MakeToolBar(QStringLiteral("LinkToolBar"));
    if (!LoadToolBar(FileToolBar, ToolBarResourceId(ToolBarKind::File, index)))
        return -1;
    QStatusBar* status = statusBar();
    StatusMessage = new QLabel(status);
    status->addWidget(StatusMessage, 1);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(QString::fromLatin1(indicator), status);
        label->setEnabled(false);
        label->setMinimumWidth(36);
        label->setAlignment(Qt::AlignCenter);
        status->addPermanentWidget(label);
        indicators_.append(label);
    }
    WatchKeyboardLocks(std::make_unique<KeyboardLockReader>());
    addToolBar(Qt::TopToolBarArea, FileToolBar);
    if (!LoadToolBar(ContentToolBar, ToolBarResourceId(ToolBarKind::Content, index)) ||
        !LoadToolBar(PreviewToolBar, ToolBarResourceId(ToolBarKind::Preview, index)) ||
        !LoadToolBar(LinkToolBar, ToolBarResourceId(ToolBarKind::Link, index)))
        return -1;
    ToolBarIndex = index;
    addToolBar(Qt::TopToolBarArea, ContentToolBar);
    addToolBar(Qt::TopToolBarArea, LinkToolBar);
    addToolBar(Qt::TopToolBarArea, PreviewToolBar);

    // 8-9. The two pane bars.
    ProgramBar = new CCoolBar(this);
    ProgramBar->Create(QStringLiteral("Program"), this, QSize(275, 300), true, 511);
    PropertyBar = new CCoolBar(this);
    PropertyBar->Create(QStringLiteral("Property"), this, QSize(500, 380), true, 512);

    // 10-11. The tree, the only page of the "Program" bar.
    ProgramTabs = new CCoolTabCtrl(ProgramBar);
    ProgramTabs->Create(QRect(0, 0, 275, 300), ProgramBar, 521);
    ProgramTree = new CProgram(dialogs, ProgramTabs);
    ProgramTree->setObjectName(QStringLiteral("ProgramTree"));
    ProgramTabs->AddPage(ProgramTree, QString());
    ProgramTabs->UpdateLayout();
    ProgramBar->setWidget(ProgramTabs);

    // 12-13. The panes of the "Property" bar; the project pane is shown. Their host
    // scrolls both ways inside the bar: a pane can be wider and taller than the room a
    // small screen leaves the bar.
    PropertyScroll = new QScrollArea(PropertyBar);
    PropertyScroll->setObjectName(QStringLiteral("PropertyScroll"));
    PropertyScroll->setFrameShape(QFrame::NoFrame);
    PropertyScroll->setWidgetResizable(true);
    PropertyTabs = new CCoolTabCtrl(PropertyBar);
    PropertyTabs->Create(QRect(0, 0, 1200, 400), PropertyBar, 522);
    ProjectPane = new CProject(PropertyTabs);
    ProgramPane = new CProgrampro(QString(), PropertyTabs);
    for (const KindPane& pane : KindPanes())
        this->*pane.member = pane.make(PropertyTabs);
    // The kinds' pages in slot order, then the program's and the project's.
    std::vector<std::pair<QWidget*, const char*>> pages;
    for (const AreaKind* kind : AreaKinds())
        if (PaneWindow* pane = PaneOf(kind->slot))
            pages.emplace_back(pane, kind->word);
    pages.emplace_back(ProgramPane, KindWord(KindProgram));
    pages.emplace_back(ProjectPane, "Project,");
    for (const auto& [pane, name] : pages) {
        pane->setObjectName(QString::fromLatin1(name));
        PropertyTabs->AddPage(pane, QString::fromLatin1(name));
    }
    PropertyTabs->UpdateLayout();
    PropertyTabs->SetActivePage(QStringLiteral("Project,"));
    PropertyScroll->setWidget(PropertyTabs);
    FitPaneHost();
    connect(PropertyTabs, &CCoolTabCtrl::activePageChanged, this, &CMainFrame::FitPaneHost);
    PropertyBar->setWidget(PropertyScroll);

    // 14. Docked on the left and along the bottom; the bottom bar runs the full width.
    setCorner(Qt::BottomLeftCorner, Qt::BottomDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, ProgramBar);
    addDockWidget(Qt::BottomDockWidgetArea, PropertyBar);
    resizeDocks({ProgramBar}, {ProgramBar->DefaultSize().width()}, Qt::Horizontal);
    resizeDocks({PropertyBar}, {PropertyBar->DefaultSize().height()}, Qt::Vertical);
    for (CCoolBar* bar : {ProgramBar, PropertyBar})
        connect(bar, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommandUI);

    // 15. Check marks, and the states of the items.
    UpdateCommandUI();

    // 16. The tree learns the frame.
    Forward(ProgramTree, UM_SETNOTIFYWND, NOTIFY_FROM_FRAME, toLParam(static_cast<MessageTarget*>(this)));
    return 0;
}

void CMainFrame::FitPaneHost()
{
    if (!PropertyTabs || !PropertyScroll)
        return;
    const QSize whole = PropertyTabs->WholePageSize(PropertyTabs->ActivePage());
    if (PropertyTabs->minimumSize() == whole)
        return;
    PropertyTabs->setMinimumSize(whole);
    // The scroll area sizes its widget again, smaller as well as larger.
    PropertyScroll->setWidgetResizable(true);
}

bool CMainFrame::LoadToolBar(QToolBar* toolBar, int resourceId)
{
    const std::optional<ToolBarResource> resource = LoadToolBarResource(resourceId);
    if (!resource)
        return false;
    toolBar->clear();
    toolBar->setIconSize(resource->buttonSize);
    auto& buttons = toolBarButtons_[toolBar];
    buttons.clear();
    for (const ToolBarButton& button : resource->buttons) {
        if (button.commandId == 0) {
            buttons.emplace_back(0, toolBar->addSeparator());
            continue;
        }
        QAction* action = toolBar->addAction(QIcon(button.image), QString());
        const int id = button.commandId;
        action->setData(id);
        action->setToolTip(MainMenu::PromptOf(id));
        action->setStatusTip(MainMenu::PromptOf(id));
        // A picture button has no text: a screen reader names it by its tip, or by
        // its menu item where the texts give it no tip.
        if (QWidget* widget = toolBar->widgetForAction(action))
            widget->setAccessibleName(action->toolTip().isEmpty() ? MainMenu::ItemNameOf(id) : action->toolTip());
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        buttons.emplace_back(id, action);
    }
    // The "»" that lists the buttons the bar has no room for.
    if (auto* more = toolBar->findChild<QAbstractButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(UiTexts().Text(msg::MoreToolBarButtons));
    UpdateCommandUI();
    return true;
}

bool CMainFrame::ReloadToolBars(int index)
{
    QToolBar* bars[] = {FileToolBar, ContentToolBar, PreviewToolBar, LinkToolBar};
    const ToolBarKind kinds[] = {ToolBarKind::File, ToolBarKind::Content, ToolBarKind::Preview, ToolBarKind::Link};
    for (int i = 0; i < 4; ++i) {
        if (!bars[i] || !LoadToolBar(bars[i], ToolBarResourceId(kinds[i], index)))
            return false;
    }
    for (QToolBar* bar : bars)
        bar->setAllowedAreas(Qt::AllToolBarAreas);
    ToolBarIndex = index;
    return true;
}

void CMainFrame::RelabelMainMenu()
{
    MainMenu::Relabel(*menuBar());
}

std::vector<int> CMainFrame::ToolBarCommands(const QToolBar* toolBar) const
{
    std::vector<int> ids;
    const auto it = toolBarButtons_.find(toolBar);
    if (it != toolBarButtons_.end())
        for (const auto& [id, action] : it->second)
            ids.push_back(id);
    return ids;
}

QList<QAction*> CMainFrame::MenuActions(int commandId) const
{
    const auto it = menuActions_.find(commandId);
    return it == menuActions_.end() ? QList<QAction*>() : it->second;
}

QList<QAction*> CMainFrame::ToolBarActions(int commandId) const
{
    QList<QAction*> actions;
    for (const auto& [bar, buttons] : toolBarButtons_)
        for (const auto& [id, action] : buttons)
            if (id == commandId)
                actions.append(action);
    return actions;
}

bool CMainFrame::FrameHandles(int commandId) const
{
    switch (commandId) {
    case kProgramBarCommand:
    case kPropertyBarCommand:
    case kGridCommand:
    case kHelpCommand:
    case kStatusBarCommand:
        return true;
    default:
        return false;
    }
}

bool CMainFrame::CommandEnabled(int commandId) const
{
    if (commandId == kDeleteCommand && !deleteEnabled_)
        return false;
    if (!AutoMenuEnable)
        return true;
    return FrameHandles(commandId) || (View && View->HandlesCommand(commandId)) ||
           (AppHandles && AppHandles(commandId));
}

bool CMainFrame::CommandChecked(int commandId) const
{
    switch (commandId) {
    case kProgramBarCommand: return ProgramBar && ProgramBar->isVisibleTo(const_cast<CMainFrame*>(this));
    case kPropertyBarCommand: return PropertyBar && PropertyBar->isVisibleTo(const_cast<CMainFrame*>(this));
    case kGridCommand: return GridShown;
    case kStatusBarCommand: return statusBar()->isVisibleTo(const_cast<CMainFrame*>(this));
    default: return false;
    }
}

void CMainFrame::UpdateCommandUI()
{
    for (auto& [id, actions] : menuActions_) {
        const bool checkable = id == kProgramBarCommand || id == kPropertyBarCommand || id == kGridCommand ||
                               id == kStatusBarCommand;
        for (QAction* action : actions) {
            action->setEnabled(CommandEnabled(id));
            action->setCheckable(checkable);
            if (checkable)
                action->setChecked(CommandChecked(id));
        }
    }
    for (auto& [bar, buttons] : toolBarButtons_)
        for (auto& [id, action] : buttons)
            if (id != 0)
                action->setEnabled(CommandEnabled(id));
}

void CMainFrame::FinishTyping()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* pane = qobject_cast<PaneWindow*>(w)) {
            pane->FinishTyping();
            return;
        }
}

void CMainFrame::OnCommand(int commandId)
{
    // Keys and tool buttons leave the focus where it is: a value typed and not yet
    // sent would be missed by a save, a preview or a compile, and lost by New.
    FinishTyping();
    // Exit ends a running preview's nested loop before the close sequence starts.
    if (commandId == kExitCommand)
        EndPreviewLoop();
    if (View && View->OnCmdMsg(commandId)) {
        UpdateCommandUI();
        return;
    }
    switch (commandId) {
    case kProgramBarCommand: ToggleBar(ProgramBar, commandId); break;
    case kPropertyBarCommand: ToggleBar(PropertyBar, commandId); break;
    case kGridCommand: OnGrid(); break;
    case kHelpCommand: OnHelp(); break;
    case kStatusBarCommand: statusBar()->setVisible(!statusBar()->isVisibleTo(this)); break;
    default:
        if (AppCommand)
            AppCommand(commandId);
        break;
    }
    UpdateCommandUI();
}

void CMainFrame::ToggleBar(CCoolBar* bar, int commandId)
{
    if (!bar)
        return;
    const bool shown = bar->isVisibleTo(this);
    bar->setVisible(!shown);
    for (QAction* action : MenuActions(commandId)) {
        action->setCheckable(true);
        action->setChecked(!shown);
    }
}

void CMainFrame::OnGrid()
{
    GridShown = !GridShown;
    for (QAction* action : MenuActions(kGridCommand)) {
        action->setCheckable(true);
        action->setChecked(GridShown);
    }
    Forward(ActiveView, UM_SHOWGRID, 0, GridShown ? 1 : 0);
}

void CMainFrame::WatchKeyboardLocks(std::unique_ptr<KeyboardLockReader> reader)
{
    locks_ = std::move(reader);
    if (!lockTimer_) {
        lockTimer_ = new QTimer(this);
        lockTimer_->setInterval(250);
        connect(lockTimer_, &QTimer::timeout, this, &CMainFrame::UpdateLockIndicators);
    }
    UpdateLockIndicators();
    if (locks_ && locks_->Available())
        lockTimer_->start();
    else
        lockTimer_->stop();
}

void CMainFrame::UpdateLockIndicators()
{
    static const char* const kTexts[] = {"CAP", "NUM", "SCRL"};
    const std::optional<KeyboardLocks> locks = locks_ ? locks_->Read() : std::nullopt;
    if (!locks && lockTimer_)
        lockTimer_->stop(); // the server is gone: it will not come back on this connection
    const bool on[] = {locks && locks->Caps, locks && locks->Num, locks && locks->Scroll};
    for (int i = 0; i < int(indicators_.size()) && i < 3; ++i) {
        QLabel* label = indicators_[i];
        // As the status bars of Windows programs: the name while the light is on,
        // blank while it is off, grey when the state cannot be known.
        label->setEnabled(bool(locks));
        label->setText(!locks || on[i] ? QString::fromLatin1(kTexts[i]) : QString());
    }
}

QString CMainFrame::HelpFilePath() const
{
    const QString folder = View && !View->ProgramFolder().isEmpty() ? View->ProgramFolder()
                                                                     : QCoreApplication::applicationDirPath();
    return QDir(folder).absoluteFilePath(QStringLiteral("config/Help.chm"));
}

void CMainFrame::OnHelp()
{
    const QString path = HelpFilePath();
    auto tell = [this](const QString& text) {
        if (dialogs_)
            dialogs_->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
    };
    if (!QFileInfo::exists(path)) {
        tell(UiTexts().Format(msg::HelpMissing, {QDir::toNativeSeparators(path)}));
        return;
    }
    // A viewer of its own first: the desktop's handler may accept the file and
    // then show nothing, which cannot be told from here.
    const QStringList viewers =
        CKORVAView::ToolCandidates(QStringLiteral("HelpViewer"), {QStringLiteral("xchm"), QStringLiteral("kchmviewer")});
    for (const QString& name : viewers) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            continue;
        if (StartProgram && StartProgram(program, {path}))
            return;
        tell(UiTexts().Format(msg::HelpViewerNotStarted, {program}));
        return;
    }
    if (OpenDocument && OpenDocument(path))
        return;
    tell(UiTexts().Format(msg::NoHelpViewer, {QDir::toNativeSeparators(path), viewers.join(QStringLiteral(", "))}));
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The window stays: the view's close sequence decides whether the program ends.
    EndPreviewLoop();
    event->ignore();
    FinishTyping();
    Forward(ActiveView, UM_CLOSEAPP, 0, 0);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!divided_) {
        divided_ = true;
        DivideWindow();
    }
}

void CMainFrame::DivideWindow()
{
    QWidget* sign = centralWidget();
    if (!sign || !PropertyBar || PropertyBar->isFloating() || dockWidgetArea(PropertyBar) != Qt::BottomDockWidgetArea)
        return;
    if (QLayout* frameLayout = layout())
        frameLayout->activate();
    // The bar's default height leaves a small screen's sign a strip a few rows high, and
    // the tree beside it as little: the bar takes at most half of what lies between the
    // tool bars and the status bar. Its panes scroll inside it.
    const int room = sign->height() + (PropertyBar->isVisible() ? PropertyBar->height() : 0);
    const int height = std::min(PropertyBar->DefaultSize().height(), room / 2);
    if (height > 0 && height < PropertyBar->height())
        resizeDocks({PropertyBar}, {height}, Qt::Vertical);
}

void CMainFrame::Forward(MessageTarget* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (RouteObserver)
        RouteObserver(receiver, message, wParam, lParam);
    sendMessage(receiver, message, wParam, lParam);
}

void CMainFrame::RouteSelection(WPARAM wParam, LPARAM lParam)
{
    if (wParam == SELECT_PROGRAM) {
        PropertyTabs->SetActivePage(QStringLiteral("LED,"));
        Forward(ProgramPane, UM_PROGRAMPRO, SELECT_PROGRAM, lParam);
        return;
    }
    if (wParam == SELECT_PROJECT) {
        PropertyTabs->SetActivePage(QStringLiteral("Project,"));
        Forward(ProjectPane, UM_PROJECTINFO, SELECT_PROJECT, lParam);
        return;
    }
    const CControlWindow* area = fromLParam<CControlWindow>(lParam);
    if (!area)
        return;
    // The pane of the key's kind word, with its kind's pane message.
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area->Key));
    if (!kind || kind->paneMessage == 0)
        return;
    PropertyTabs->SetActivePage(QLatin1String(kind->word));
    Forward(PaneOf(kind->slot), kind->paneMessage, wParam, lParam);
}

PaneWindow* CMainFrame::PaneOf(int kind) const
{
    for (const KindPane& pane : KindPanes())
        if (pane.kind == kind)
            return this->*pane.member;
    return nullptr;
}

void CMainFrame::RunPreviewLoop()
{
    PreviewLoopActive = true;
    QEventLoop loop;
    previewLoops_.push_back(&loop);
    // Ends when the flag is cleared (EndPreviewLoop) or the application exits.
    if (PreviewLoopActive)
        loop.exec();
    std::erase(previewLoops_, &loop);
}

void CMainFrame::EndPreviewLoop()
{
    PreviewLoopActive = false;
    for (QEventLoop* loop : previewLoops_)
        loop->quit();
}

LRESULT CMainFrame::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_SELECTITEM:
        RouteSelection(wParam, lParam);
        break;
    case UM_PREVIEWSTARTED:
        AutoMenuEnable = false;
        deleteEnabled_ = false;
        UpdateCommandUI();
        if (ContentToolBar)
            ContentToolBar->update();
        RunPreviewLoop();
        break;
    case UM_PREVIEWSTOPPED:
        AutoMenuEnable = false;
        deleteEnabled_ = true;
        UpdateCommandUI();
        if (ContentToolBar)
            ContentToolBar->update();
        EndPreviewLoop();
        break;
    case UM_LANGUAGE: {
        ReloadToolBars(int(lParam));
        // An open sends it for the language of its project, mostly the one shown: the
        // windows show those texts already, and relabelling every pane would only hold
        // the window.
        const std::uint64_t texts = UiTexts().Generation();
        if (labelledWith_ == texts)
            break;
        labelledWith_ = texts;
        // Qt's own texts follow the texts shown, also where no language was picked
        // yet and the index names another.
        ApplyQtTranslations(UiTexts().ShownLanguage());
        for (MessageTarget* receiver : std::initializer_list<MessageTarget*>{ProgramTree, ProjectPane, ProgramPane})
            Forward(receiver, UM_LANGUAGE, wParam, lParam);
        for (const KindPane& pane : KindPanes())
            Forward(this->*pane.member, UM_LANGUAGE, wParam, lParam);
        // The panes fitted their controls to the new texts.
        FitPaneHost();
        // Every path that switches the language relabels the menu bar here as well.
        RelabelMainMenu();
        break;
    }
    case UM_LEDTYPE:
        if (const auto* parameters = fromLParam<CLedParameterSet>(lParam))
            for (PaneWindow* pane : {MovingPane, PhotoPane, CaptionPane})
                if (pane)
                    pane->ApplyLedType(parameters->LedType);
        break;
    case UM_ADDPICTURES:
        Forward(PhotoPane, message, wParam, lParam);
        break;
    case UM_SETNOTIFYWND:
        Forward(ProgramTree, message, wParam, lParam);
        break;
    case UM_TREECOMMAND:
    case UM_SELECTTREEITEM:
    case UM_SIZELABEL:
    case UM_CLEARTREE:
    case UM_DELETEITEMS:
    case UM_MAINWINDOW:
    case UM_MAINWINDOWMARK:
        Forward(ProgramTree, message, 0, lParam);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace korva
