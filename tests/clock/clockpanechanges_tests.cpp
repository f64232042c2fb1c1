/*
 * Checks, for the countdown, the temperature and the dial, the function that copies field groups
 * from an edited copy into an area by control code. Each test fills a copy with values set away
 * from the defaults, then lists one row per code in ascending, gap-free order. A row either names
 * the fields that code copies or is flagged false with no copying function. CheckTable then runs
 * the shared per-code check and adds the cases outside the table: another kind of window, and the
 * codes just below and above it.
 */
#include <functional>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/ciphertimepanechanges.h"
#include "content/clock/dialcrol.h"
#include "content/clock/dialpanechanges.h"
#include "content/clock/temperaturepanechanges.h"
#include "content/clock/zqcrol.h"

namespace korva {
namespace {

// A row pairs a control code with a flag and an optional function that copies fields from the
// edited copy into an area. In this file every row flagged true carries such a function, and every
// row flagged false carries none.
template <typename T>
using ClockChangeRow = clocktest::ChangeRow<T>;

// Each code of a kind's table against a working copy that differs in every field.
template <typename T>
void CheckTable(const T& copy, const std::vector<ClockChangeRow<T>>& rows, bool (*change)(CControlWindow&, const CControlWindow&, int))
{
    // The kind's own rows are checked first. The lines below then test calls that must do nothing,
    // each against a fresh default area.
    clocktest::ExpectEachCodeCopies<T>(copy, rows, change);
    // Another kind, or a code outside the table, changes nothing.
    T area;
    // The default area's stored bytes are taken before the three rejected calls.
    const QByteArray before = clocktest::Store(area);
    // A plain CControlWindow is not of kind T, so even a code inside the table, rows[10], must
    // return false. rows needs at least 11 entries; the tests here give 23, 22 and 33.
    const CControlWindow other;
    EXPECT_FALSE(change(area, other, rows[10].code));
    // Because rows are pushed in ascending order with no gaps, front minus one and back plus one
    // lie just outside the table. For the countdown these are 2324 and 2348.
    EXPECT_FALSE(change(area, copy, rows.front().code - 1));
    EXPECT_FALSE(change(area, copy, rows.back().code + 1));
    // Equal bytes show that the rejected calls left the area unchanged as well as returning false.
    EXPECT_EQ(clocktest::Store(area), before);
}

// Appends one row per code from `from` to `to`, both included, each flagged false with no copying
// function. For example, 2325 to 2329 gives five rows.
template <typename T>
void Shared(std::vector<ClockChangeRow<T>>& rows, int from, int to)
{
    for (int code = from; code <= to; ++code)
        rows.push_back({code, false, nullptr});
}

// Fills the fields all three kinds share. Only the key varies by caller, given in the kind's own
// form such as "Dial,1".
void Base(CControlWindow& c, const char* key)
{
    // The key is converted from Latin-1, so callers pass plain ASCII keys.
    c.Key = QString::fromLatin1(key);
    c.Name = QStringLiteral("copy");
    c.ProgramPos = QPoint(40, 24);
    c.Width = 200;
    c.Height = 48;
    c.BorderOn = true;
    c.BorderPictureName = QStringLiteral("2");
}

// The countdown table runs 2325 to 2347: five false rows, eleven copying rows and seven more false
// rows.
TEST(ClockPaneChanges, Countdown)
{
    UiTexts().SetBuiltinTexts();
    CCipherTimeCrol c;
    Base(c, "CipherTime,1");
    c.Target = OleDateTime(2031, 7, 8, 9, 10, 11);
    c.FaceName = QStringLiteral("黑体");
    c.CharWidth = 7;
    c.CharHeight = 30;
    c.TextColor = 65535;
    c.DigitColor = 65280;
    c.Style = 6;
    c.DigitHeight = 22;
    c.Weight = 800;
    c.Italic = 1;
    c.Underline = 1;
    c.Text = QStringLiteral("changed");
    using T = CCipherTimeCrol;
    std::vector<ClockChangeRow<T>> rows;
    Shared(rows, 2325, 2329);
    rows.push_back({2330, true, [](T& a, const T& c) { a.FaceName = c.FaceName; }});
    // Code 2331 copies width and height as one group, so the copy sets both (7 and 30).
    rows.push_back({2331, true, [](T& a, const T& c) { a.CharWidth = c.CharWidth; a.CharHeight = c.CharHeight; }});
    rows.push_back({2332, true, [](T& a, const T& c) { a.Weight = c.Weight; }});
    rows.push_back({2333, true, [](T& a, const T& c) { a.Italic = c.Italic; }});
    rows.push_back({2334, true, [](T& a, const T& c) { a.Underline = c.Underline; }});
    rows.push_back({2335, true, [](T& a, const T& c) { a.TextColor = c.TextColor; }});
    rows.push_back({2336, true, [](T& a, const T& c) { a.Text = c.Text; }});
    // The full date and time, to the second.
    rows.push_back({2337, true, [](T& a, const T& c) { a.Target = c.Target; }});
    rows.push_back({2338, true, [](T& a, const T& c) { a.DigitColor = c.DigitColor; }});
    rows.push_back({2339, true, [](T& a, const T& c) { a.Style = c.Style; }});
    rows.push_back({2340, true, [](T& a, const T& c) { a.DigitHeight = c.DigitHeight; }});
    Shared(rows, 2341, 2347);
    // rows[10] here is 2335, the text colour row, used with the plain window.
    CheckTable<T>(c, rows, CipherTimePaneChange);
}

TEST(ClockPaneChanges, Temperature)
{
    UiTexts().SetBuiltinTexts();
    CZqCrol c;
    Base(c, "Temperature,1");
    c.TextFace = QStringLiteral("黑体");
    c.TextHeight = 24;
    c.TextWidth = 9;
    c.Text = QStringLiteral("changed");
    c.TextColor = 65535;
    c.Format = 1;
    c.DigitColor = 65280;
    c.DigitHeight = 20;
    c.TextWeight = 800;
    c.TextItalic = 1;
    c.TextUnderline = 1;
    using T = CZqCrol;
    std::vector<ClockChangeRow<T>> rows;
    Shared(rows, 2925, 2929);
    rows.push_back({2930, true, [](T& a, const T& c) { a.TextFace = c.TextFace; }});
    // As with the countdown's 2331, code 2931 copies the text height and width together.
    rows.push_back({2931, true, [](T& a, const T& c) { a.TextHeight = c.TextHeight; a.TextWidth = c.TextWidth; }});
    rows.push_back({2932, true, [](T& a, const T& c) { a.TextWeight = c.TextWeight; }});
    rows.push_back({2933, true, [](T& a, const T& c) { a.TextItalic = c.TextItalic; }});
    rows.push_back({2934, true, [](T& a, const T& c) { a.TextUnderline = c.TextUnderline; }});
    rows.push_back({2935, true, [](T& a, const T& c) { a.Text = c.Text; }});
    rows.push_back({2936, true, [](T& a, const T& c) { a.TextColor = c.TextColor; }});
    rows.push_back({2937, true, [](T& a, const T& c) { a.Format = c.Format; }});
    rows.push_back({2938, true, [](T& a, const T& c) { a.DigitColor = c.DigitColor; }});
    rows.push_back({2939, true, [](T& a, const T& c) { a.DigitHeight = c.DigitHeight; }});
    Shared(rows, 2940, 2946);
    // 22 rows from 2925 to 2946; rows[10] is 2935, and the codes outside are 2924 and 2947.
    CheckTable<T>(c, rows, TemperaturePaneChange);
}

TEST(ClockPaneChanges, Dial)
{
    UiTexts().SetBuiltinTexts();
    CDialCrol c;
    Base(c, "Dial,1");
    c.QuarterMarkRadius = 5;
    c.QuarterMarkColor = 65280;
    c.HourMarkRadius = 4;
    c.HourMarkColor = 65535;
    c.HourHandWidth = 12;
    c.MinuteHandWidth = 10;
    c.HourHandColor = 2;
    c.MinuteHandColor = 3;
    c.SecondHandColor = 0;
    c.ZoneSign = 1;
    c.ZoneHours = 5;
    c.ZoneMinutes = 30;
    c.TextFace = QStringLiteral("黑体");
    c.TextHeight = 20;
    c.TextOn = 1;
    c.TextWeight = 800;
    c.TextItalic = 1;
    c.TextUnderline = 1;
    c.TextPos = QPoint(-1, 7);
    c.Text = QStringLiteral("changed");
    c.TextColor = 65535;
    using T = CDialCrol;
    // One function copies sign, hours and minutes together; it is reused for codes 3339, 3340 and
    // 3341.
    auto zone = [](T& a, const T& c) {
        a.ZoneSign = c.ZoneSign;
        a.ZoneHours = c.ZoneHours;
        a.ZoneMinutes = c.ZoneMinutes;
    };
    std::vector<ClockChangeRow<T>> rows;
    Shared(rows, 3325, 3329);
    rows.push_back({3330, true, [](T& a, const T& c) { a.QuarterMarkRadius = c.QuarterMarkRadius; }});
    rows.push_back({3331, true, [](T& a, const T& c) { a.QuarterMarkColor = c.QuarterMarkColor; }});
    rows.push_back({3332, true, [](T& a, const T& c) { a.HourMarkRadius = c.HourMarkRadius; }});
    rows.push_back({3333, true, [](T& a, const T& c) { a.HourMarkColor = c.HourMarkColor; }});
    rows.push_back({3334, true, [](T& a, const T& c) { a.HourHandWidth = c.HourHandWidth; }});
    rows.push_back({3335, true, [](T& a, const T& c) { a.MinuteHandWidth = c.MinuteHandWidth; }});
    rows.push_back({3336, true, [](T& a, const T& c) { a.HourHandColor = c.HourHandColor; }});
    rows.push_back({3337, true, [](T& a, const T& c) { a.MinuteHandColor = c.MinuteHandColor; }});
    rows.push_back({3338, true, [](T& a, const T& c) { a.SecondHandColor = c.SecondHandColor; }});
    // Each control of the time difference stands for all three values.
    rows.push_back({3339, true, zone});
    rows.push_back({3340, true, zone});
    rows.push_back({3341, true, zone});
    rows.push_back({3342, true, [](T& a, const T& c) { a.TextFace = c.TextFace; }});
    rows.push_back({3343, true, [](T& a, const T& c) { a.TextHeight = c.TextHeight; }});
    rows.push_back({3344, true, [](T& a, const T& c) { a.TextOn = c.TextOn; }});
    rows.push_back({3345, true, [](T& a, const T& c) { a.TextWeight = c.TextWeight; }});
    rows.push_back({3346, true, [](T& a, const T& c) { a.TextItalic = c.TextItalic; }});
    rows.push_back({3347, true, [](T& a, const T& c) { a.TextUnderline = c.TextUnderline; }});
    rows.push_back({3348, true, [](T& a, const T& c) { a.TextPos = c.TextPos; }});
    rows.push_back({3349, true, [](T& a, const T& c) { a.Text = c.Text; }});
    rows.push_back({3350, true, [](T& a, const T& c) { a.TextColor = c.TextColor; }});
    Shared(rows, 3351, 3357);
    // 33 rows from 3325 to 3357; rows[10] is 3335, and the codes outside are 3324 and 3358.
    CheckTable<T>(c, rows, DialPaneChange);
}

} // namespace
} // namespace korva
