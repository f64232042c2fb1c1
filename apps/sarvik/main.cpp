#include <cstdio>

#include <QDir>

#include "launcher/posterlauncher.h"
#include "launcher/ui/sarvikwindow.h"
#include "platform/ownedbuffer.h"
#include "platform/processlist.h"
#include "platform/qt/qtdialogs.h"
#include "platform/xcbwindowlist.h"
#include "shell/ui/guardedapplication.h"

namespace {

// With no screen to show it on, a message goes to the terminal.
class ConsoleDialogs : public korva::Dialogs {
public:
    int MessageBox(const QString& text, const QString& caption, int, int) override
    {
        std::fprintf(stderr, "%s %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return korva::IDOK;
    }
    std::optional<QString> OpenFile(const korva::FileRequest&) override { return std::nullopt; }
    std::optional<QString> SaveFile(const korva::FileRequest&) override { return std::nullopt; }
};

} // namespace

// The launcher: starts qorn.bin from the current folder and retitles its window
// until it is gone. Its own window stays hidden.
int main(int argc, char* argv[])
{
    // Pages handed over to be let go are gone before any static is.
    const korva::ReleasesEndWithMain releasesEnd;
    // The X display where the editor's window will be found, whatever Qt's platform.
    korva::XcbWindowList windows;
    // No display at all: the hidden window needs none. The editor must not inherit
    // that choice, so it is taken back once the application stands.
    const bool offscreen = !windows.Available() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
                           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::GuardedApplication app(argc, argv);
    if (offscreen)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("sarvik"));
    // Only an About box can be shown; closing it must not end the launcher.
    QApplication::setQuitOnLastWindowClosed(false);
    korva::SarvikWindow window;
    QObject::connect(&window, &korva::SarvikWindow::exitChosen, &app, [] { QCoreApplication::exit(0); });

    korva::QtDialogs screenDialogs;
    ConsoleDialogs consoleDialogs;
    const QString platform = QApplication::platformName();
    const bool screen = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    korva::Dialogs& dialogs = screen ? static_cast<korva::Dialogs&>(screenDialogs) : consoleDialogs;

    korva::ProcessList processes;
    korva::PosterLauncher launcher(QDir::currentPath(), processes, windows.Available() ? &windows : nullptr,
                                   korva::StartDetached, dialogs);
    QObject::connect(&launcher, &korva::PosterLauncher::ended, &app, [] { QCoreApplication::exit(0); });
    if (!launcher.Start())
        return 0;
    return app.exec();
}
