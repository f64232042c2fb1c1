// The close sequence: settings stored, a modified project offered for saving, the
// preview stopped, the message loop ended.
#include <QCoreApplication>

#include "canvas/korvaview.h"
#include "platform/dialogs.h"
#include "texts/uitexttable.h"

namespace korva {

void CKORVAView::StopPreviewThreads()
{
    if (StopPreviewHook)
        StopPreviewHook();
}

void CKORVAView::OnCloseApp()
{
    ReadWriteLedConfig("w");
    ReadWriteNetConfig("w");

    auto quit = [this] {
        StopPreviewThreads();
        QuitPosted = true;
        if (QuitApplication)
            QuitApplication();
        else
            QCoreApplication::exit(0);
    };
    if (!Modified) {
        quit();
        return;
    }
    // Without anyone to ask, a modified project keeps the program running.
    const int answer = dialogs_ ? dialogs_->MessageBox(UiTexts().Text(518), UiTexts().Text(570), MB_YESNOCANCEL)
                                : IDCANCEL;
    if (answer == IDYES) {
        OnFileSave();
        // A save that failed or was cancelled keeps the program, and the project, open.
        if (Modified)
            return;
        quit();
    } else if (answer == IDNO) {
        quit();
    }
}

} // namespace korva
