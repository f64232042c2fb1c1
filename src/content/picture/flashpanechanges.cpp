#include "content/picture/flashpanechanges.h"

#include "content/picture/flashcrol.h"
#include "content/picture/itemhost.h"
#include "content/text/textareasupport.h"
#include "shell/areahost.h"
#include "shell/openprogress.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

constexpr int FileChosen = 2530;
constexpr int FramesToUseChanged = 2531;
constexpr int SpeedChanged = 2532;

} // namespace

bool FlashPaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    auto* to = dynamic_cast<CFlashCrol*>(&area);
    const auto* from = dynamic_cast<const CFlashCrol*>(&copy);
    if (!to || !from)
        return false;
    switch (code) {
    case FileChosen:
        // The file's bytes and frame counts are the record; its frames follow once
        // the project is known to hold them.
        {
            const QString before = to->FileName;
            to->FileName = from->FileName;
            // A large file is read and scanned by other work, the window answering; a
            // cancel there leaves the area as it was.
            const QString shown = UiTexts().Format(msg::ChangingArea, {to->Name});
            bool read = true;
            RunAnswering(shown, [to, &read] { to->ReadGifFile(&read); }, shown);
            if (!read) {
                // A file refused leaves the area as it was; the pane shows what the
                // area holds once the change is sent.
                to->FileName = before;
                TellUser(*to, to->TakeNote());
            }
        }
        return true;
    case FramesToUseChanged:
        to->FramesToUse = from->FramesToUse;
        return true;
    case SpeedChanged:
        to->Speed = from->Speed;
        return true;
    default:
        return false;
    }
}

void FlashPaneSteps(CControlWindow& area, int code)
{
    auto* flash = dynamic_cast<CFlashCrol*>(&area);
    if (!flash || code != FileChosen)
        return;
    const QString note = flash->TakeNote();
    AreaHost* host = HostOf(*flash);
    if (!note.isEmpty())
        TellUser(*flash, note);
    // The pane shows the counts of the file just chosen.
    if (host)
        host->ReselectArea(*flash);
}

void FlashPrepare(CControlWindow& candidate)
{
    if (auto* flash = dynamic_cast<CFlashCrol*>(&candidate))
        flash->DecodeFramesNow();
}

} // namespace korva
