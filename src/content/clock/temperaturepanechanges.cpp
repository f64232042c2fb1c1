/*
 * Maps the temperature pane's change codes to the fields they copy. TemperaturePaneChange looks
 * the code up in a fixed table and runs that entry's copy from the pane's working copy into the
 * area. A code outside the table, or an area or copy that is not a CZqCrol, gives false, leaving
 * the caller's shared handling to act.
 */
#include "content/clock/temperaturepanechanges.h"

#include "content/clock/zqcrol.h"

namespace korva {

namespace {

using TemperatureCopy = void (*)(CZqCrol& area, const CZqCrol& copy);

// One change code and the fields that code copies.
struct TemperatureChange {
    int code;
    TemperatureCopy copy;
};

const TemperatureChange kTemperatureChanges[] = {
    {2930, [](CZqCrol& a, const CZqCrol& c) { a.TextFace = c.TextFace; }},
    {2931,
     [](CZqCrol& a, const CZqCrol& c) {
         // Code 2931 moves the height and the width together.
         a.TextHeight = c.TextHeight;
         a.TextWidth = c.TextWidth;
     }},
    {2932, [](CZqCrol& a, const CZqCrol& c) { a.TextWeight = c.TextWeight; }},
    {2933, [](CZqCrol& a, const CZqCrol& c) { a.TextItalic = c.TextItalic; }},
    {2934, [](CZqCrol& a, const CZqCrol& c) { a.TextUnderline = c.TextUnderline; }},
    {2935, [](CZqCrol& a, const CZqCrol& c) { a.Text = c.Text; }},
    {2936, [](CZqCrol& a, const CZqCrol& c) { a.TextColor = c.TextColor; }},
    {2937, [](CZqCrol& a, const CZqCrol& c) { a.Format = c.Format; }},
    {2938, [](CZqCrol& a, const CZqCrol& c) { a.DigitColor = c.DigitColor; }},
    {2939, [](CZqCrol& a, const CZqCrol& c) { a.DigitHeight = c.DigitHeight; }},
};

} // namespace

bool TemperaturePaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    auto* to = dynamic_cast<CZqCrol*>(&area);
    const auto* from = dynamic_cast<const CZqCrol*>(&copy);
    // If either side is of another kind, nothing is copied and the result is false.
    if (!to || !from)
        return false;
    // The search is linear, and the first matching code wins; each code appears once in the table.
    for (const TemperatureChange& change : kTemperatureChanges) {
        if (change.code == code) {
            change.copy(*to, *from);
            return true;
        }
    }
    return false;
}

} // namespace korva
