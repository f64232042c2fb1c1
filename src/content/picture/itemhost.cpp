#include "content/picture/itemhost.h"

#include <utility>

#include "content/picture/itemfiles.h"
#include "content/text/textareasupport.h"
#include "platform/dialogs.h"
#include "shell/areahost.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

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

namespace {

thread_local TellCatcher* itemTellCatcher = nullptr;

} // namespace

TellCatcher::TellCatcher() : outer_(std::exchange(itemTellCatcher, this)) {}

TellCatcher::~TellCatcher()
{
    itemTellCatcher = outer_;
}

void TellUser(const CControlWindow& item, const QString& text)
{
    if (itemTellCatcher) {
        if (!itemTellCatcher->Told.contains(text))
            itemTellCatcher->Told << text;
        return;
    }
    if (Dialogs* dialogs = ScreenOf(item).dialogs)
        dialogs->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
}

bool CacheItemFile(const CControlWindow& item, const QString& path, QByteArray& bytes, std::int32_t& size)
{
    bool tooLarge = false;
    ReadItemFile(path, bytes, &tooLarge);
    size = std::int32_t(bytes.size());
    if (tooLarge)
        TellUser(item, UiTexts().Format(msg::FileTooLargeToKeep, {path, MaxItemFileBytes >> 20}));
    return size > 0;
}

bool RestoreItemFile(const QString& path, const QByteArray& bytes, std::int32_t size)
{
    if (IsNoFile(path) || size <= 0)
        return false;
    return WriteItemFile(path, bytes);
}

} // namespace korva
