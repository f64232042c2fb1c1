#include <QApplication>

#include "content/picture/itemfiles.h"
#include "platform/ownedbuffer.h"
#include "platform/quitsignals.h"
#include "platform/stallwatch.h"
#include "platform/stagingfolders.h"
#include "shell/ui/guardedapplication.h"
#include "shell/ui/korvaapp.h"

int main(int argc, char* argv[])
{
    // Pages handed over to be let go are gone before any static is.
    const korva::ReleasesEndWithMain releasesEnd;
    korva::GuardedApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVA"));
    QApplication::setApplicationName(QStringLiteral("KORVA"));
    // Log-out, kill and Ctrl+C end the program by its own exit, which removes this
    // run's item folder; the folders of runs that could not (SIGKILL, a crash) go now.
    korva::QuitSignals quitSignals;
    korva::RemoveStaleItemFolders();
    // So do the folders of starts killed before their item folder got its name.
    for (const QString& parent : korva::ItemFolderParents())
        if (!parent.isEmpty())
            korva::RemoveStaleStagingFolders(parent, QStringLiteral("korva-new-"));
    // This run's folder is made at start, under the name the clean-up above reads.
    korva::ItemFolder();
    // KORVA_STALLS=<file> (or "-") reports each stretch the window does not answer.
    const auto stalls = korva::StallWatch::FromEnvironment();
    korva::CKORVAApp korva;
    {
        const korva::StallLabel starting("start");
        if (!korva.InitInstance())
            return 1;
    }
    return app.exec();
}
