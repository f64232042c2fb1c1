/*
 * Maps the date pane's change codes to copies of the matching DateLook fields, from the pane's
 * working copy into the area. DatePaneChange first checks that both objects are date areas. It
 * treats the alignment code on its own and folds the three time-difference codes into one. It then
 * scans kDateChanges for the code: a matching row runs its copy, if it has one, and yields true. A
 * code with no row yields false and is left to other handling.
 */
#include "content/clock/datepanechanges.h"

#include "content/clock/datecrol.h"

namespace korva {

namespace {

using DateCopy = void (*)(CDateCrol& area, const CDateCrol& copy);

// One table row: a pane change code and the fields it copies. A null copy accepts the code but
// changes nothing.
struct DateChange {
    int code;
    DateCopy copy;
};

// The alignment travels with the border switch's code.
constexpr int AlignmentAndBorderSwitch = 2458;

// Searched one row at a time by code, and each code appears once. 2438, 2439 and 2458 have no row
// because DatePaneChange maps or handles them before the scan.
const DateChange kDateChanges[] = {
    {2430, [](CDateCrol& a, const CDateCrol& c) { a.FaceName = c.FaceName; }},
    {2431,
     [](CDateCrol& a, const CDateCrol& c) {
         a.CharHeight = c.CharHeight;
         a.CharWidth = c.CharWidth;
     }},
    {2432, [](CDateCrol& a, const CDateCrol& c) { a.Weight = c.Weight; }},
    {2433, [](CDateCrol& a, const CDateCrol& c) { a.Italic = c.Italic; }},
    {2434, [](CDateCrol& a, const CDateCrol& c) { a.Underline = c.Underline; }},
    {2435, [](CDateCrol& a, const CDateCrol& c) { a.TextColor = c.TextColor; }},
    {2436, [](CDateCrol& a, const CDateCrol& c) { a.Text = c.Text; }},
    // Each control of the time difference stands for all three values.
    {2437,
     [](CDateCrol& a, const CDateCrol& c) {
         a.TimeDiffSign = c.TimeDiffSign;
         a.TimeDiffHours = c.TimeDiffHours;
         a.TimeDiffMinutes = c.TimeDiffMinutes;
     }},
    {2440, [](CDateCrol& a, const CDateCrol& c) { a.DateFormat = c.DateFormat; }},
    {2441, [](CDateCrol& a, const CDateCrol& c) { a.WeekdayFormat = c.WeekdayFormat; }},
    {2442, [](CDateCrol& a, const CDateCrol& c) { a.TimeFormat = c.TimeFormat; }},
    {2443, [](CDateCrol& a, const CDateCrol& c) { a.DateColour = c.DateColour; }},
    {2444, [](CDateCrol& a, const CDateCrol& c) { a.WeekdayColour = c.WeekdayColour; }},
    {2445, [](CDateCrol& a, const CDateCrol& c) { a.TimeColour = c.TimeColour; }},
    {2446, [](CDateCrol& a, const CDateCrol& c) { a.DisplayMode = c.DisplayMode; }},
    {2447, nullptr}, // never sent: the tail alone
    {2448, [](CDateCrol& a, const CDateCrol& c) { a.LunarFormat = c.LunarFormat; }},
    {2449, [](CDateCrol& a, const CDateCrol& c) { a.LunarColour = c.LunarColour; }},
    // Switching an element also takes the format and colour its lists show.
    {2450,
     [](CDateCrol& a, const CDateCrol& c) {
         a.DateShown = c.DateShown;
         a.DateFormat = c.DateFormat;
         a.DateColour = c.DateColour;
     }},
    {2451,
     [](CDateCrol& a, const CDateCrol& c) {
         a.WeekdayShown = c.WeekdayShown;
         a.WeekdayFormat = c.WeekdayFormat;
         a.WeekdayColour = c.WeekdayColour;
     }},
    {2452,
     [](CDateCrol& a, const CDateCrol& c) {
         a.TimeShown = c.TimeShown;
         a.TimeFormat = c.TimeFormat;
         a.TimeColour = c.TimeColour;
     }},
    {2453,
     [](CDateCrol& a, const CDateCrol& c) {
         a.LunarShown = c.LunarShown;
         a.LunarFormat = c.LunarFormat;
         a.LunarColour = c.LunarColour;
     }},
    {2454, [](CDateCrol& a, const CDateCrol& c) { a.DateHeight = c.DateHeight; }},
    {2455, [](CDateCrol& a, const CDateCrol& c) { a.WeekdayHeight = c.WeekdayHeight; }},
    {2456, [](CDateCrol& a, const CDateCrol& c) { a.TimeHeight = c.TimeHeight; }},
    {2457, [](CDateCrol& a, const CDateCrol& c) { a.LunarHeight = c.LunarHeight; }},
};

} // namespace

bool DatePaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    auto* to = dynamic_cast<CDateCrol*>(&area);
    const auto* from = dynamic_cast<const CDateCrol*>(&copy);
    // If either side is not a date area, the code is not treated as this kind's, and false leaves
    // it to the shared handling.
    if (!to || !from)
        return false;
    if (code == AlignmentAndBorderSwitch) {
        to->Alignment = from->Alignment;
        // Returns false even though the alignment was copied, so the shared border switch still
        // runs for this code.
        return false;
    }
    // The three time-difference codes share one copy.
    const int lookup = code == 2438 || code == 2439 ? 2437 : code;
    // Example: code 2439 becomes 2437 and copies the sign, hours and minutes together. Code 2447
    // finds its row, copies nothing and still returns true.
    for (const DateChange& change : kDateChanges) {
        if (change.code != lookup)
            continue;
        if (change.copy)
            change.copy(*to, *from);
        return true;
    }
    // Any code without a row, after mapping, ends here.
    return false;
}

} // namespace korva
