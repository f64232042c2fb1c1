#include "shell/ui/korvaapp.h"

#include <QCoreApplication>
#include <QScreen>

#include "canvas/ui/canvaswidget.h"
#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "compiler/compileprogress.h"
#include "link/ui/brightnessslider.h"
#include "link/cardtransfer.h"
#include "link/clockbrightness.h"
#include "link/ui/settingscommands.h"
#include "link/wireless.h"
#include "link/ui/linkchooserdialogs.h"
#include "link/ui/progressdialog.h"
#include "link/ui/projectsetdialog.h"
#include "platform/commandids.h"
#include "platform/qt/qtdialogs.h"
#include "shell/ui/aboutdlg.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/openprogresswindow.h"
#include "shell/ui/widgets/mysliderctrl.h"
#include "shell/ui/program.h"
#include "shell/ui/programpro.h"
#include "shell/ui/project.h"
#include "texts/uitexttable.h"

namespace korva {

CKORVAApp::CKORVAApp() = default;

CKORVAApp::~CKORVAApp()
{
    // A wireless transfer still polling is cancelled and joined first; the transfer
    // and its windows go before the frame that parents them.
    wireless_.reset();
    settings_.reset();
    clock_.reset();
    slider_.reset();
    transfer_.reset();
    progress_.reset();
    SetBusyProgress(nullptr);
    openProgress_.reset();
    choosers_.reset();
    // The frame and the canvas go first; the view must not reach them afterwards.
    if (view_) {
        view_->SetMainFrame(nullptr);
        view_->Canvas = nullptr;
        view_->SetDialogs(nullptr);
        view_->SetOpenProgress(nullptr);
    }
    frame_.reset();
}

namespace {

// Send by serial port (menu and button), send over the network, write to a U-disk
// (menu and button).
constexpr int kSendSerial[] = {ID_SEND_SERIAL, ID_SEND_SERIAL_BUTTON};
constexpr int kSendNet = ID_SEND_NET;
constexpr int kMakeUDisk[] = {ID_MAKE_UDISK, ID_MAKE_UDISK_BUTTON};
constexpr int kAbout = ID_APP_ABOUT;
constexpr int kSendWireless = ID_SEND_WIRELESS;
constexpr int kSetTimeSerial = ID_SET_TIME_SERIAL;
constexpr int kSetTimeNet = ID_SET_TIME_NET;
constexpr int kBrightnessSerial = ID_BRIGHTNESS_SERIAL;
constexpr int kBrightnessNet = ID_BRIGHTNESS_NET;
constexpr int kScreenParameters = ID_SCREEN_PARAMETERS;
constexpr int kNetworkSettings = ID_NETWORK_SETTINGS;

bool IsOneOf(int id, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

} // namespace

bool CKORVAApp::HandlesCommand(int commandId) const
{
    return IsOneOf(commandId, {kAbout, kSendSerial[0], kSendSerial[1], kSendNet, kMakeUDisk[0], kMakeUDisk[1],
                               kSendWireless, kSetTimeSerial, kSetTimeNet, kBrightnessSerial, kBrightnessNet,
                               kScreenParameters, kNetworkSettings});
}

bool CKORVAApp::OnCommand(int commandId)
{
    if (commandId == kAbout) {
        OnAppAbout();
        return true;
    }
    if (!transfer_ || transfer_->Running())
        return false;
    if (IsOneOf(commandId, {kSendSerial[0], kSendSerial[1]}))
        transfer_->OnSendDataSerial(CardDataFilePath());
    else if (commandId == kSendNet)
        transfer_->OnSendDataNet(CardDataFilePath());
    else if (IsOneOf(commandId, {kMakeUDisk[0], kMakeUDisk[1]}))
        transfer_->OnMakeUDiskFile(CardDataFilePath());
    else if (commandId == kSendWireless)
        wireless_->OnSendDataWireless(CardDataFilePath());
    else if (commandId == kSetTimeSerial)
        clock_->OnSetTimeSerial();
    else if (commandId == kSetTimeNet)
        clock_->OnSetTimeNet();
    else if (commandId == kBrightnessSerial)
        clock_->OnBrightnessSerial();
    else if (commandId == kBrightnessNet)
        clock_->OnBrightnessNet();
    else if (commandId == kScreenParameters)
        settings_->OnSetScreenParameters();
    else if (commandId == kNetworkSettings)
        settings_->OnNetworkSettings();
    else
        return false;
    return true;
}

bool CKORVAApp::InitInstance(const Options& options)
{
    // The language is chosen later, while the frame is created, so the key is
    // always the built-in text.
    registryKey_ = UiTexts().Text(5);
    if (!options.programFolder.isEmpty())
        UiTexts().SetProgramFolder(options.programFolder);

    frame_ = std::make_unique<CMainFrame>();
    dialogs_ = std::make_unique<QtDialogs>(frame_.get());
    Dialogs* dialogs = options.dialogs ? options.dialogs : dialogs_.get();
    view_ = std::make_unique<CKORVAView>(dialogs, frame_.get());
    view_->MakeRecordRoom();
    if (!options.programFolder.isEmpty())
        view_->SetProgramFolder(options.programFolder);
    canvas_ = new CanvasWidget(view_.get());
    frame_->SetCanvas(canvas_);
    frame_->SetView(view_.get());
    frame_->AppCommand = [this](int id) { return OnCommand(id); };
    frame_->AppHandles = [this](int id) { return HandlesCommand(id); };

    // The card data file goes out behind the progress window; every compile shows
    // the schedule dialog first.
    InstallProjectSetDialog(frame_.get());
    progress_ = std::make_unique<CProgress>(frame_.get());
    openProgress_ = std::make_unique<OpenProgressWindow>(frame_.get());
    view_->SetOpenProgress(openProgress_.get());
    // A GIF decoded when chosen or resized waits in the same window.
    SetBusyProgress(openProgress_.get());
    choosers_ = std::make_unique<QtLinkChoosers>(frame_.get());
    transfer_ = std::make_unique<CardTransfer>(*view_);
    transfer_->SetProgressWindow(progress_.get());
    transfer_->SetChoosers(choosers_.get());
    transfer_->CompileCardData = [this](const QString& path) {
        CompileProgressOver<LinkProgress> progress(transfer_->Progress());
        CompileServices services = DefaultCompileServices();
        services.progress = &progress;
        return CompileCardData(*view_, path, services);
    };
    wireless_ = std::make_unique<WirelessTransfer>(*view_, *transfer_);
    wireless_->CompileCardData = transfer_->CompileCardData;
    clock_ = std::make_unique<ClockBrightness>(*view_, *transfer_);
    slider_ = std::make_unique<ViewBrightnessSlider>(canvas_, clock_.get());
    clock_->SetSlider(slider_.get());
    settings_ = std::make_unique<SettingsCommands>(*view_, frame_.get());
    if (frame_->OnCreate(options.systemLocale, dialogs) != 0)
        return false;
    canvas_->RelabelMenu = [this] { frame_->RelabelMainMenu(); };
    if (view_->OnCreate() != 0)
        return false;

    CKORVAView* view = view_.get();
    ProjectLookup lookup;
    lookup.Program = [view](const QString& key) { return view->FindProgram(key); };
    lookup.Area = [view](const QString& key) { return view->FindArea(key); };
    frame_->ProgramTree->SetLookup(lookup);
    frame_->ProgramPane->FindProgram = lookup.Program;
    frame_->ProjectPane->PlayFile = [view] { return view->PlayFileText; };

    // A new, empty project: the view's start-up adds the first program.
    view_->OnInitialUpdate();
    frame_->UpdateCommandUI();
    if (options.show) {
        // Without a window manager a maximise request goes unanswered: the frame
        // takes the screen's working area itself first.
        if (const QScreen* screen = frame_->screen())
            frame_->setGeometry(screen->availableGeometry());
        frame_->showMaximized();
        canvas_->setFocus();
    }
    return true;
}

void CKORVAApp::OnAppAbout()
{
    CAboutDlg about(frame_.get());
    about.exec();
}

} // namespace korva
