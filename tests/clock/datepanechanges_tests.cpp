/*
 * Tests DatePaneChange, which takes a change code from the date pane and copies into the area the
 * fields that code names from the pane's working copy. DifferentCopy gives a copy that differs in
 * every field, and each row of the table pairs a code with the copy of those fields it must make,
 * for the shared helper to compare. The second test checks that a source of another kind, or a
 * code outside the table, returns false and leaves the stored bytes of the area unchanged.
 */
#include <functional>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/datecrol.h"
#include "content/clock/datepanechanges.h"

namespace korva {
namespace {

// A pane's working copy that differs from the area in every field.
CDateCrol DifferentCopy()
{
    // Against a newly constructed area, any field a code copies by mistake, or fails to copy,
    // leaves a difference the helper can see.
    CDateCrol c;
    c.Key = QStringLiteral("Date,1");
    c.Name = QStringLiteral("copy");
    c.ProgramPos = QPoint(40, 24);
    c.Width = 200;
    c.Height = 48;
    c.BorderOn = true;
    c.BorderPictureName = QStringLiteral("2");
    c.CharWidth = 7;
    c.CharHeight = 30;
    c.Weight = 800;
    c.FaceName = QStringLiteral("黑体");
    c.Italic = 1;
    c.Underline = 1;
    c.TextColor = 65535;
    c.Text = QStringLiteral("changed");
    c.TimeDiffSign = 1;
    c.TimeDiffHours = 5;
    c.TimeDiffMinutes = 45;
    c.DateFormat = 4;
    c.WeekdayFormat = 1;
    c.TimeFormat = 2;
    c.LunarFormat = 6;
    c.DateColour = 65280;
    c.WeekdayColour = 65280;
    c.TimeColour = 65280;
    c.LunarColour = 65280;
    c.DisplayMode = 1;
    c.Alignment = 3;
    c.DateShown = 0;
    c.WeekdayShown = 2;
    c.TimeShown = 3;
    c.LunarShown = 4;
    c.DateHeight = 20;
    c.WeekdayHeight = 22;
    c.TimeHeight = 24;
    c.LunarHeight = 26;
    return c;
}

using Row = clocktest::ChangeRow<CDateCrol>;

// The three time difference codes share this copier: each of them takes the sign, hours and
// minutes together.
void TimeDifference(CDateCrol& a, const CDateCrol& c)
{
    a.TimeDiffSign = c.TimeDiffSign;
    a.TimeDiffHours = c.TimeDiffHours;
    a.TimeDiffMinutes = c.TimeDiffMinutes;
}

// Each row holds a code, a flag handed to the helper, and the fields that code must copy; rows
// with a null copier list codes that copy no field of the area. The shown codes 2450 to 2453 also
// carry their element's format and colour along.
const Row kRows[] = {
    {2425, false, nullptr}, // name, position and size: the view's own codes
    {2426, false, nullptr},
    {2427, false, nullptr},
    {2428, false, nullptr},
    {2429, false, nullptr},
    {2430, true, [](CDateCrol& a, const CDateCrol& c) { a.FaceName = c.FaceName; }},
    {2431, true, [](CDateCrol& a, const CDateCrol& c) { a.CharHeight = c.CharHeight; a.CharWidth = c.CharWidth; }},
    {2432, true, [](CDateCrol& a, const CDateCrol& c) { a.Weight = c.Weight; }},
    {2433, true, [](CDateCrol& a, const CDateCrol& c) { a.Italic = c.Italic; }},
    {2434, true, [](CDateCrol& a, const CDateCrol& c) { a.Underline = c.Underline; }},
    {2435, true, [](CDateCrol& a, const CDateCrol& c) { a.TextColor = c.TextColor; }},
    {2436, true, [](CDateCrol& a, const CDateCrol& c) { a.Text = c.Text; }},
    {2437, true, TimeDifference},
    {2438, true, TimeDifference},
    {2439, true, TimeDifference},
    {2440, true, [](CDateCrol& a, const CDateCrol& c) { a.DateFormat = c.DateFormat; }},
    {2441, true, [](CDateCrol& a, const CDateCrol& c) { a.WeekdayFormat = c.WeekdayFormat; }},
    {2442, true, [](CDateCrol& a, const CDateCrol& c) { a.TimeFormat = c.TimeFormat; }},
    {2443, true, [](CDateCrol& a, const CDateCrol& c) { a.DateColour = c.DateColour; }},
    {2444, true, [](CDateCrol& a, const CDateCrol& c) { a.WeekdayColour = c.WeekdayColour; }},
    {2445, true, [](CDateCrol& a, const CDateCrol& c) { a.TimeColour = c.TimeColour; }},
    {2446, true, [](CDateCrol& a, const CDateCrol& c) { a.DisplayMode = c.DisplayMode; }},
    {2447, true, nullptr}, // no handling: only the tail
    {2448, true, [](CDateCrol& a, const CDateCrol& c) { a.LunarFormat = c.LunarFormat; }},
    {2449, true, [](CDateCrol& a, const CDateCrol& c) { a.LunarColour = c.LunarColour; }},
    {2450, true, [](CDateCrol& a, const CDateCrol& c) { a.DateShown = c.DateShown; a.DateFormat = c.DateFormat; a.DateColour = c.DateColour; }},
    {2451, true, [](CDateCrol& a, const CDateCrol& c) { a.WeekdayShown = c.WeekdayShown; a.WeekdayFormat = c.WeekdayFormat; a.WeekdayColour = c.WeekdayColour; }},
    {2452, true, [](CDateCrol& a, const CDateCrol& c) { a.TimeShown = c.TimeShown; a.TimeFormat = c.TimeFormat; a.TimeColour = c.TimeColour; }},
    {2453, true, [](CDateCrol& a, const CDateCrol& c) { a.LunarShown = c.LunarShown; a.LunarFormat = c.LunarFormat; a.LunarColour = c.LunarColour; }},
    {2454, true, [](CDateCrol& a, const CDateCrol& c) { a.DateHeight = c.DateHeight; }},
    {2455, true, [](CDateCrol& a, const CDateCrol& c) { a.WeekdayHeight = c.WeekdayHeight; }},
    {2456, true, [](CDateCrol& a, const CDateCrol& c) { a.TimeHeight = c.TimeHeight; }},
    {2457, true, [](CDateCrol& a, const CDateCrol& c) { a.LunarHeight = c.LunarHeight; }},
    // The alignment is taken, then the border switch of every kind runs.
    {2458, false, [](CDateCrol& a, const CDateCrol& c) { a.Alignment = c.Alignment; }},
    {2459, false, nullptr},
    {2460, false, nullptr},
    {2461, false, nullptr},
    {2462, false, nullptr},
    {2463, false, nullptr},
    {2464, false, nullptr},
};

TEST(DatePaneChanges, EachCodeCopiesWhatItNames)
{
    UiTexts().SetBuiltinTexts();
    clocktest::ExpectEachCodeCopies<CDateCrol>(DifferentCopy(), kRows, DatePaneChange);
}

TEST(DatePaneChanges, OtherKindsAndUnknownCodesChangeNothing)
{
    UiTexts().SetBuiltinTexts();
    CDateCrol area;
    const QByteArray before = clocktest::Store(area);
    // A plain CControlWindow is not a date area, so even 2436, a code the table handles for the
    // fixed text, is refused.
    const CControlWindow notADate;
    EXPECT_FALSE(DatePaneChange(area, notADate, 2436));
    // 2465 and 2424 lie just outside 2425 to 2464, the range the table covers.
    EXPECT_FALSE(DatePaneChange(area, DifferentCopy(), 2465));
    EXPECT_FALSE(DatePaneChange(area, DifferentCopy(), 2424));
    // The stored bytes before and after show that none of the three refused calls touched a field.
    EXPECT_EQ(clocktest::Store(area), before);
}

} // namespace
} // namespace korva
