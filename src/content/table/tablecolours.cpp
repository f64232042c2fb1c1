/*
 * Maps the name shown in a table's colour list to one of the four LED colours, and a colour to its
 * stored value. ColourOfName tries red, green, yellow and black in that order, and the first match
 * wins. For each colour, NamedBy accepts the current language's text of that list slot, the
 * built-in text of the same slot, or any name a shipped language gives that colour.
 */
#include "content/table/tablecolours.h"

#include "texts/builtintexts.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// What the shipped languages call the colours in the table lists (Simplified and
// Traditional Chinese, English), including the forms with a stray ")" that two of
// their names carry.
struct ShippedNames {
    LedColour colour;
    // Six slots per entry; each list ends at a null pointer, and the slots left out of the
    // initialiser are null too, so the loop skips them.
    const char16_t* names[6];
};
constexpr ShippedNames kShipped[] = {
    {LedColour::Red, {u"红色", u"紅色", u"Red", nullptr}},
    {LedColour::Green, {u"绿色", u"綠色", u"Green", u"绿色)", u"綠色)", nullptr}},
    {LedColour::Yellow, {u"黄色", u"黃色", u"Yellow", u"黄色)", u"黃色)", nullptr}},
    {LedColour::Black, {u"空(黑色)", u"None (black)", nullptr}},
};

bool NamedBy(const QString& name, int slot, LedColour colour)
{
    // Slot 0 means the list has no such entry, so not even a shipped name can select that colour.
    if (slot == 0)
        return false;
    if (name == UiTexts().Text(slot) || name == BuiltinTextOf(slot))
        return true;
    for (const ShippedNames& shipped : kShipped) {
        if (shipped.colour != colour)
            continue;
        for (const char16_t* n : shipped.names) {
            if (n && name == QStringView(n))
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<LedColour> ColourOfName(const QString& name, const ColourSlots& names)
{
    if (NamedBy(name, names.red, LedColour::Red))
        return LedColour::Red;
    if (NamedBy(name, names.green, LedColour::Green))
        return LedColour::Green;
    if (NamedBy(name, names.yellow, LedColour::Yellow))
        return LedColour::Yellow;
    if (NamedBy(name, names.black, LedColour::Black))
        return LedColour::Black;
    return std::nullopt;
}

int ColourValue(LedColour colour, int black)
{
    switch (colour) {
    case LedColour::Red: return 255;
    case LedColour::Green: return 65280;
    case LedColour::Yellow: return 65535;
    case LedColour::Black: break;
    }
    // Black has no fixed value; it returns the caller's value, 0 by default.
    return black;
}

} // namespace korva
