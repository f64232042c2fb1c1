#pragma once

#include <optional>

#include <QString>

namespace korva {

// The four colours of the table lists, by name.
enum class LedColour { Red, Green, Yellow, Black };

// The text names of one list's names: red, green, yellow and black (0 when the list
// has no black entry).
struct ColourSlots {
    int red = 0;
    int green = 0;
    int yellow = 0;
    int black = 0;
};

// The colour a name stands for in that list. Besides the names' texts of the current
// language, the name each shipped language gives the colour counts too: tables keep
// colours by name, and one saved before a language switch must keep its colours.
std::optional<LedColour> ColourOfName(const QString& name, const ColourSlots& names);

// The LED colour values: 255, 65280, 65535; black as given.
int ColourValue(LedColour colour, int black = 0);

} // namespace korva
