#include <memory>
#include <new>

#include "platform/ownedbuffer.h"
#include "platform/qt/qtdialogs.h"
#include "platform/qtthreads.h"
#include "platform/startlimits.h"
#include "poster/ui/tmain.h"
#include "shell/ui/guardedapplication.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

// The poster editor: one window, the form Tmain, with its files beside the program.
int main(int argc, char* argv[])
{
    korva::FitThreadsToAddressLimit();
    korva::WatchRefusedQtThreads();
    // Pages handed over to be let go are gone before any static is.
    const korva::ReleasesEndWithMain releasesEnd;
    korva::GuardedApplication app(argc, argv);
    // Only the name: a display name would be added to the caption, by which the other
    // programs find the window.
    QApplication::setApplicationName(QStringLiteral("qorn"));
    const QString cannotStart = korva::UiTexts().Text(korva::msg::SystemResourcesShort);
    // Made first, while the system has most to give: without them the window would
    // wait for good on its first large drawing, or never be drawn. Nor can it go on
    // with too little memory left for its window and a GIF background's frames
    // (measured: 12 MiB), and the few threads of its drawing.
    if (!korva::StartQtThreads() ||
        !korva::AddressSpaceLeft(4 * korva::ThreadStackBytes() + (std::int64_t(24) << 20)))
        korva::EndCannotStart(QStringLiteral("qorn"), cannotStart);
    korva::QtDialogs dialogs;
    std::unique_ptr<korva::Tmain> form;
    try {
        form = std::make_unique<korva::Tmain>(dialogs, QCoreApplication::applicationDirPath());
    } catch (const std::bad_alloc&) {
        korva::SayCannotStart(QStringLiteral("qorn"), cannotStart);
        return 1;
    }
    dialogs.SetParent(form.get());
    form->show();
    return app.exec();
}
