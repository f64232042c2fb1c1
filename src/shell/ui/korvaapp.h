#pragma once

#include <memory>

#include <QLocale>
#include <QString>

namespace korva {

class CardTransfer;
class ClockBrightness;
class SettingsCommands;
class ViewBrightnessSlider;
class WirelessTransfer;
class CKORVAView;
class CProgress;
class OpenProgressWindow;
class QtLinkChoosers;
class CMainFrame;
class CanvasWidget;
class QtDialogs;
class Dialogs;

// The application: creates the frame, the view and its canvas window, runs the
// view's first initial update and shows the main window maximised.
class CKORVAApp {
public:
    CKORVAApp();
    ~CKORVAApp();
    CKORVAApp(const CKORVAApp&) = delete;
    CKORVAApp& operator=(const CKORVAApp&) = delete;

    struct Options {
        QLocale systemLocale = QLocale::system();
        QString programFolder; // empty: the program's own folder
        bool show = true;
        Dialogs* dialogs = nullptr; // the message boxes and file choosers; null: Qt's
    };
    // True when the main window is up; false ends the program.
    bool InitInstance(const Options& options);
    bool InitInstance() { return InitInstance(Options()); }

    // Command 57664.
    void OnAppAbout();
    // The application's own commands: About, the transfers of the card data file and
    // the card's settings.
    bool HandlesCommand(int commandId) const;
    bool OnCommand(int commandId);

    // The key the recent-file list is kept under: the built-in text of slot 5.
    const QString& RegistryKey() const { return registryKey_; }
    CMainFrame* Frame() const { return frame_.get(); }
    CKORVAView* View() const { return view_.get(); }
    CanvasWidget* Canvas() const { return canvas_; }
    CardTransfer* Transfer() const { return transfer_.get(); }

private:
    QString registryKey_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<CKORVAView> view_;
    std::unique_ptr<CMainFrame> frame_;
    CanvasWidget* canvas_ = nullptr; // owned by the frame
    std::unique_ptr<CProgress> progress_;
    std::unique_ptr<OpenProgressWindow> openProgress_;
    std::unique_ptr<QtLinkChoosers> choosers_;
    std::unique_ptr<CardTransfer> transfer_;
    std::unique_ptr<WirelessTransfer> wireless_;
    std::unique_ptr<ClockBrightness> clock_;
    std::unique_ptr<ViewBrightnessSlider> slider_;
    std::unique_ptr<SettingsCommands> settings_;
};

} // namespace korva
