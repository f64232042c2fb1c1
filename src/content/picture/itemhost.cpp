/*
 * Sends messages about picture-text items to the dialogs of the item's view, or holds them back. A
 * TellCatcher or SourceLossGathering in place on a thread changes where they go. Each constructor
 * swaps itself into a thread-local pointer and keeps the outer one, and each destructor puts it
 * back, so they must nest by scope. The file also keeps an item's file bytes in its record and
 * writes them back.
 */
#include "content/picture/itemhost.h"

#include <exception>
#include <utility>

#include "content/picture/itemfiles.h"
#include "content/text/textareasupport.h"
#include "platform/dialogs.h"
#include "shell/areahost.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

// Without a host, dialogs stays null and messages about the item go nowhere.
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

// The innermost catcher and gathering on this thread; null when none is in place.
thread_local TellCatcher* itemTellCatcher = nullptr;
thread_local SourceLossGathering* sourceLossGathering = nullptr;

} // namespace

TellCatcher::TellCatcher() : outer_(std::exchange(itemTellCatcher, this)) {}

TellCatcher::~TellCatcher()
{
    itemTellCatcher = outer_;
}

void TellUser(const CControlWindow& item, const QString& text)
{
    // A catcher takes the text instead of any dialog; a text it already holds is kept once.
    if (itemTellCatcher) {
        if (!itemTellCatcher->Told.contains(text))
            itemTellCatcher->Told << text;
        return;
    }
    if (Dialogs* dialogs = ScreenOf(item).dialogs)
        dialogs->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
}

// Goes back through TellUser and TellSourceLost, so a catcher or gathering in place on the calling
// thread collects these again.
void TellCatcher::TellAgain(const CControlWindow& item, const QStringList& told,
                            const QList<std::pair<QString, QString>>& sourcesLost)
{
    for (const QString& text : told)
        TellUser(item, text);
    for (const auto& [name, path] : sourcesLost)
        TellSourceLost(item, name, path);
}

void TellSourceLost(const CControlWindow& item, const QString& itemName, const QString& path)
{
    if (itemTellCatcher) {
        const std::pair<QString, QString> lost{itemName, path};
        if (!itemTellCatcher->SourcesLost.contains(lost))
            itemTellCatcher->SourcesLost << lost;
        return;
    }
    // The first item gathered supplies the dialogs for the combined message; a name and path pair
    // already listed is dropped.
    if (SourceLossGathering* gathering = sourceLossGathering) {
        if (!gathering->dialogs_)
            gathering->dialogs_ = ScreenOf(item).dialogs;
        for (qsizetype i = 0; i < gathering->names_.size(); ++i)
            if (gathering->names_[i] == itemName && gathering->paths_[i] == path)
                return;
        gathering->names_ << itemName;
        gathering->paths_ << path;
        return;
    }
    TellUser(item, UiTexts().Format(msg::PictureSourceLost, {itemName, path}));
}

SourceLossGathering::SourceLossGathering()
    : outer_(std::exchange(sourceLossGathering, this)), throwing_(std::uncaught_exceptions())
{
}

SourceLossGathering::~SourceLossGathering()
{
    sourceLossGathering = outer_;
    // The outer gathering is restored first; nothing is told when nothing was gathered or when
    // more exceptions are in flight than at construction.
    if (names_.isEmpty() || std::uncaught_exceptions() > throwing_)
        return;
    QString text;
    QString detail;
    if (names_.size() == 1) {
        text = UiTexts().Format(msg::PictureSourceLost, {names_[0], paths_[0]});
    } else {
        // The names in the text as far as they fit; each with its file in the detail.
        MessageNames names = NamesForMessage(names_);
        QStringList lines;
        for (qsizetype i = 0; i < names_.size(); ++i)
            lines << NamedLine(names_[i], paths_[i]);
        names.detail = lines.join(QLatin1Char('\n'));
        text = EndingOnNames(UiTexts().Format(msg::PictureSourcesLost, {names.inText}), names);
        detail = names.detail;
    }
    // A catcher in place at the end takes the combined text, even one placed after the gathering.
    if (itemTellCatcher) {
        if (!itemTellCatcher->Told.contains(text))
            itemTellCatcher->Told << text;
    } else if (dialogs_) {
        dialogs_->DetailedMessageBox(text, detail, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
    }
}

bool CacheItemFile(const CControlWindow& item, const QString& path, QByteArray& bytes, std::int32_t& size)
{
    bool tooLarge = false;
    ReadItemFile(path, bytes, &tooLarge);
    // The size follows the bytes read: 0 when the file cannot be read or is too large; the limit
    // is told in megabytes (64 for 64 << 20).
    size = std::int32_t(bytes.size());
    if (tooLarge)
        TellUser(item, UiTexts().Format(msg::FileTooLargeToKeep, {path, MaxItemFileBytes >> 20}));
    return size > 0;
}

bool RestoreItemFile(const QString& path, const QByteArray& bytes, std::int32_t size)
{
    // Nothing is written for the no-file path or an empty record.
    if (IsNoFile(path) || size <= 0)
        return false;
    return WriteItemFile(path, bytes);
}

} // namespace korva
