#include "platform/ownedbuffer.h"
#include "platform/qt/qtdialogs.h"
#include "poster/ui/tmain.h"
#include "shell/ui/guardedapplication.h"

// The poster editor: one window, the form Tmain, with its files beside the program.
int main(int argc, char* argv[])
{
    // Pages handed over to be let go are gone before any static is.
    const korva::ReleasesEndWithMain releasesEnd;
    korva::GuardedApplication app(argc, argv);
    // Only the name: a display name would be added to the caption, by which the other
    // programs find the window.
    QApplication::setApplicationName(QStringLiteral("qorn"));
    korva::QtDialogs dialogs;
    korva::Tmain form(dialogs, QCoreApplication::applicationDirPath());
    dialogs.SetParent(&form);
    form.show();
    return app.exec();
}
