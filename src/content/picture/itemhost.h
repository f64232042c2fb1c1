#pragma once

#include <QString>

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

} // namespace korva
