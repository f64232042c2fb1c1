/*
 * Copies, for one change code of the countdown pane, just the fields that code names from the
 * pane's working copy into the area. A fixed table pairs each code with a copy function, and
 * CipherTimePaneChange runs the first entry whose code matches.
 */
#include "content/clock/ciphertimepanechanges.h"

#include "content/clock/ciphertimecrol.h"

namespace korva {

namespace {

using Copy = void (*)(CCipherTimeCrol& area, const CCipherTimeCrol& copy);

struct CountdownChange {
    int code;
    Copy copy;
};

// Each code appears once; 2331 copies width and height together, as one change of the font size.
const CountdownChange kCountdownChanges[] = {
    {2330, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.FaceName = c.FaceName; }},
    {2331,
     [](CCipherTimeCrol& a, const CCipherTimeCrol& c) {
         a.CharWidth = c.CharWidth;
         a.CharHeight = c.CharHeight;
     }},
    {2332, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.Weight = c.Weight; }},
    {2333, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.Italic = c.Italic; }},
    {2334, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.Underline = c.Underline; }},
    {2335, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.TextColor = c.TextColor; }},
    {2336, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.Text = c.Text; }},
    // The whole date and time, to the second.
    {2337, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.Target = c.Target; }},
    {2338, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.DigitColor = c.DigitColor; }},
    {2339, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.Style = c.Style; }},
    {2340, [](CCipherTimeCrol& a, const CCipherTimeCrol& c) { a.DigitHeight = c.DigitHeight; }},
};

} // namespace

bool CipherTimePaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    // dynamic_cast gives null for an area or copy of another class, which returns false with
    // nothing copied.
    auto* to = dynamic_cast<CCipherTimeCrol*>(&area);
    const auto* from = dynamic_cast<const CCipherTimeCrol*>(&copy);
    if (!to || !from)
        return false;
    for (const CountdownChange& change : kCountdownChanges) {
        if (change.code == code) {
            change.copy(*to, *from);
            return true;
        }
    }
    // A code with no entry changes nothing here and returns false.
    return false;
}

} // namespace korva
