#include "content/picture/itemhost.h"

#include "content/text/textareasupport.h"
#include "platform/dialogs.h"
#include "shell/areahost.h"

namespace korva {

ItemScreen ScreenOf(const CControlWindow& item)
{
    ItemScreen screen;
    const ScreenMode mode = ScreenModeOf(item);
    screen.LedType = mode.LedType;
    screen.Color = mode.Color;
    if (const AreaHost* host = HostOf(item))
        screen.dialogs = host->dialogs();
    return screen;
}

void TellUser(const CControlWindow& item, const QString& text)
{
    if (Dialogs* dialogs = ScreenOf(item).dialogs)
        dialogs->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
}

} // namespace korva
