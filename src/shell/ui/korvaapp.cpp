#include "shell/ui/korvaapp.h"

#include <QCoreApplication>
#include <QScreen>

#include "canvas/canvaswidget.h"
#include "canvas/korvaview.h"
#include "platform/qtdialogs.h"
#include "shell/ui/aboutdlg.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/program.h"
#include "shell/ui/programpro.h"
#include "shell/ui/project.h"
#include "texts/uitexttable.h"

namespace korva {

CKORVAApp::CKORVAApp() = default;

CKORVAApp::~CKORVAApp()
{
    // The frame and the canvas go first; the view must not reach them afterwards.
    if (view_) {
        view_->SetMainFrame(nullptr);
        view_->Canvas = nullptr;
        view_->SetDialogs(nullptr);
    }
    frame_.reset();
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
    view_ = std::make_unique<CKORVAView>(dialogs_.get(), frame_.get());
    if (!options.programFolder.isEmpty())
        view_->SetProgramFolder(options.programFolder);
    canvas_ = new CanvasWidget(view_.get());
    frame_->SetCanvas(canvas_);
    frame_->SetView(view_.get());
    frame_->AppCommand = [this](int id) {
        if (id != 57664)
            return false;
        OnAppAbout();
        return true;
    };
    if (frame_->OnCreate(options.systemLocale, dialogs_.get()) != 0)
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
