#include <new>

#include <QApplication>
#include <QLocale>

#include "content/picture/itemfiles.h"
#include "platform/ownedbuffer.h"
#include "platform/qtthreads.h"
#include "platform/quitsignals.h"
#include "platform/stallwatch.h"
#include "platform/stagingfolders.h"
#include "platform/startlimits.h"
#include "shell/ui/guardedapplication.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace {

// The word of a start that cannot go on, in the start-up language where its file can
// still be read: the built-in one otherwise.
QString CannotStartWord() noexcept
{
    try {
        const int index = korva::StartupLanguageIndex(korva::SystemLanguageId(QLocale::system()));
        if (index == 1)
            korva::UiTexts().LoadTraditionalChineseTexts();
        else if (index == 2)
            korva::UiTexts().LoadEnglishTexts();
    } catch (const std::bad_alloc&) {
    }
    return korva::UiTexts().Text(korva::msg::SystemResourcesShort);
}

} // namespace

int main(int argc, char* argv[])
{
    korva::FitThreadsToAddressLimit();
    korva::WatchRefusedQtThreads();
    // Pages handed over to be let go are gone before any static is.
    const korva::ReleasesEndWithMain releasesEnd;
    korva::GuardedApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVA"));
    QApplication::setApplicationName(QStringLiteral("KORVA"));
    // Made first, while the system has most to give: without them no large drawing
    // ends. A start that cannot have them, or has too little memory left for its own
    // threads (the preview's nine, the drawing helpers, an open's work: 16 at most)
    // and its windows (measured: 45 MiB on a 1280 x 1024 screen), says so and ends,
    // before any window.
    if (!korva::StartQtThreads() ||
        !korva::AddressSpaceLeft(16 * korva::ThreadStackBytes() + (std::int64_t(64) << 20)))
        korva::EndCannotStart(QStringLiteral("KORVA"), CannotStartWord());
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
        // The windows need memory to be made: without it, or with none to draw the
        // first of them on, the program cannot be used.
        bool started = false;
        try {
            started = korva.InitInstance();
        } catch (const std::bad_alloc&) {
            korva::SayCannotStart(QStringLiteral("KORVA"), CannotStartWord());
            return 1;
        }
        if (!started || app.CannotDraw())
            return 1;
    }
    return app.exec();
}
