#pragma once

#include <cstdint>
#include <utility>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korva {

class CControlWindow;
class Dialogs;

// What a picture-text item needs of the screen it is made for. Items reach the view
// only here, through its host interface.
struct ItemScreen {
    int LedType = 1; // 1 horizontal, 2 vertical
    int Color = 1;   // 1 one colour, 2 two colours
    Dialogs* dialogs = nullptr; // where messages go; null: nowhere
};

// The screen of the view that owns the item through its program; a one-colour
// horizontal screen without messages for an item outside a view.
ItemScreen ScreenOf(const CControlWindow& item);

// Shows a message about the item to the user of its view (nothing outside a view).
void TellUser(const CControlWindow& item, const QString& text);

// While one is in place on a thread, what TellUser tells there is kept in it: work on
// another thread than the window's shows no message itself.
class TellCatcher {
public:
    TellCatcher();
    ~TellCatcher();
    TellCatcher(const TellCatcher&) = delete;
    TellCatcher& operator=(const TellCatcher&) = delete;

    QStringList Told;
    // Items whose chosen picture file is gone or changed: item name and path.
    QList<std::pair<QString, QString>> SourcesLost;

    // What was caught, told again about `item` on the thread the catcher's owner runs.
    static void TellAgain(const CControlWindow& item, const QStringList& told,
                          const QList<std::pair<QString, QString>>& sourcesLost);

private:
    TellCatcher* outer_;
};

// Tells that the chosen picture file of a picture item is gone or has changed. With a
// gathering in place on the thread, it is told with the others of the same work.
void TellSourceLost(const CControlWindow& item, const QString& itemName, const QString& path);

// While one is in place on a thread, the items TellSourceLost names there are told in
// one message as it goes: an edit, a save or a compile says it once, naming them all.
class SourceLossGathering {
public:
    SourceLossGathering();
    ~SourceLossGathering();
    SourceLossGathering(const SourceLossGathering&) = delete;
    SourceLossGathering& operator=(const SourceLossGathering&) = delete;

private:
    friend void TellSourceLost(const CControlWindow&, const QString&, const QString&);
    SourceLossGathering* outer_;
    // Work that ends by a throw tells nothing here: a cancelled edit says nothing.
    int throwing_;
    Dialogs* dialogs_ = nullptr;
    QStringList names_;
    QStringList paths_;
};

// The item's file kept in its record: the bytes and their count, empty when the file
// cannot be read; a file too large to keep is left out and the user told. True when
// bytes were kept.
bool CacheItemFile(const CControlWindow& item, const QString& path, QByteArray& bytes, std::int32_t& size);
// The kept bytes written back to the item's file, only inside the private item folder.
bool RestoreItemFile(const QString& path, const QByteArray& bytes, std::int32_t size);

} // namespace korva
