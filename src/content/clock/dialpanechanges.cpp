/*
 * Maps each of the dial pane's own change codes to a function that copies the named look value
 * from the pane's working copy into the area. DialPaneChange checks that both windows are dials,
 * scans kDialChanges for the code and runs the first match. It returns false when either window is
 * not a dial or the code is not in the table, and the caller handles those codes.
 */
#include "content/clock/dialpanechanges.h"

#include "content/clock/dialcrol.h"

namespace korva {

namespace {

using DialCopy = void (*)(CDialCrol& area, const CDialCrol& copy);

// Pairs a pane change code with the copy it triggers.
struct DialChange {
    int code;
    DialCopy copy;
};

// Copies sign, hours and minutes together, so whichever of the three controls changed, the area
// takes all three from the copy as one value.
void TimeDifference(CDialCrol& a, const CDialCrol& c)
{
    a.ZoneSign = c.ZoneSign;
    a.ZoneHours = c.ZoneHours;
    a.ZoneMinutes = c.ZoneMinutes;
}

// A linear table searched in order, so codes must stay unique: a second row with the same code
// would never run. A new look field needs a row here.
const DialChange kDialChanges[] = {
    {3330, [](CDialCrol& a, const CDialCrol& c) { a.QuarterMarkRadius = c.QuarterMarkRadius; }},
    {3331, [](CDialCrol& a, const CDialCrol& c) { a.QuarterMarkColor = c.QuarterMarkColor; }},
    {3332, [](CDialCrol& a, const CDialCrol& c) { a.HourMarkRadius = c.HourMarkRadius; }},
    {3333, [](CDialCrol& a, const CDialCrol& c) { a.HourMarkColor = c.HourMarkColor; }},
    {3334, [](CDialCrol& a, const CDialCrol& c) { a.HourHandWidth = c.HourHandWidth; }},
    {3335, [](CDialCrol& a, const CDialCrol& c) { a.MinuteHandWidth = c.MinuteHandWidth; }},
    {3336, [](CDialCrol& a, const CDialCrol& c) { a.HourHandColor = c.HourHandColor; }},
    {3337, [](CDialCrol& a, const CDialCrol& c) { a.MinuteHandColor = c.MinuteHandColor; }},
    {3338, [](CDialCrol& a, const CDialCrol& c) { a.SecondHandColor = c.SecondHandColor; }},
    // The hours edit, the sign list and the minutes edit each stand for all three.
    {3339, TimeDifference},
    {3340, TimeDifference},
    {3341, TimeDifference},
    {3342, [](CDialCrol& a, const CDialCrol& c) { a.TextFace = c.TextFace; }},
    {3343, [](CDialCrol& a, const CDialCrol& c) { a.TextHeight = c.TextHeight; }},
    {3344, [](CDialCrol& a, const CDialCrol& c) { a.TextOn = c.TextOn; }},
    {3345, [](CDialCrol& a, const CDialCrol& c) { a.TextWeight = c.TextWeight; }},
    {3346, [](CDialCrol& a, const CDialCrol& c) { a.TextItalic = c.TextItalic; }},
    {3347, [](CDialCrol& a, const CDialCrol& c) { a.TextUnderline = c.TextUnderline; }},
    {3348, [](CDialCrol& a, const CDialCrol& c) { a.TextPos = c.TextPos; }},
    {3349, [](CDialCrol& a, const CDialCrol& c) { a.Text = c.Text; }},
    {3350, [](CDialCrol& a, const CDialCrol& c) { a.TextColor = c.TextColor; }},
};

} // namespace

bool DialPaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    // dynamic_cast yields null for a window of another kind, and the function then returns false
    // without copying anything.
    auto* to = dynamic_cast<CDialCrol*>(&area);
    const auto* from = dynamic_cast<const CDialCrol*>(&copy);
    if (!to || !from)
        return false;
    for (const DialChange& change : kDialChanges) {
        if (change.code == code) {
            change.copy(*to, *from);
            return true;
        }
    }
    // Codes outside the table fall through to here, for example the kind's name code 3325 or
    // border code 3351.
    return false;
}

} // namespace korva
