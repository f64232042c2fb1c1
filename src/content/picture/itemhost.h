#pragma once

#include <cstdint>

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

private:
    TellCatcher* outer_;
};

// The item's file kept in its record: the bytes and their count, empty when the file
// cannot be read; a file too large to keep is left out and the user told. True when
// bytes were kept.
bool CacheItemFile(const CControlWindow& item, const QString& path, QByteArray& bytes, std::int32_t& size);
// The kept bytes written back to the item's file, only inside the private item folder.
bool RestoreItemFile(const QString& path, const QByteArray& bytes, std::int32_t size);

} // namespace korva
