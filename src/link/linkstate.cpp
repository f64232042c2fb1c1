/*
 * Holds the view's link state: a command takes it only from Idle and gives it back with
 * ReleaseLinkState.
 */
#include "link/linkstate.h"

#include "shell/projectmodel.h"
#include "platform/dialogs.h"
#include "texts/uitexttable.h"

namespace korva {

bool TakeLinkState(ProjectModel& view, const QString& value, BusyTextSlots busySlots)
{
    if (view.LinkState == LinkStates::Idle) {
        view.LinkState = value;
        return true;
    }
    // Slot 0 stays for "Light" or any other holder, so that refusal is silent; a "Data" holder met
    // by a clock command shows slot 538.
    int slot = 0;
    if (view.LinkState == LinkStates::DateTime)
        slot = busySlots.dateTime;
    else if (view.LinkState == LinkStates::Data)
        slot = busySlots.data;
    if (slot && view.dialogs())
        view.dialogs()->MessageBox(UiTexts().Text(slot), QStringLiteral("KORVA"), MB_OK);
    return false;
}

void ReleaseLinkState(ProjectModel& view)
{
    view.LinkState = LinkStates::Idle;
}

} // namespace korva
