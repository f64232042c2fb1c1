/*
 * Tests the cardfile functions that build the card header: the 48-byte half-hour brightness
 * schedule, the eight clock bytes and the 256-byte header with its size, scan code, frequency and
 * colour fields. The schedule cases give their expected bytes as runs of half-hour slots. FromRuns
 * expands them and fills uncovered slots with 0xEE, so a run list that leaves a gap fails. Hour
 * and Minute build times on the 1899-12-30 base day, and Invalid builds a value whose parts are
 * all -1.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/cardformat.h"
#include "shell/ledparameterset.h"
#include "shell/projectset.h"

#include "cardtestkit.h"

using namespace korva;
using cardtest::Hex;
using cardtest::Slice;

namespace {

// The schedule keeps hour and minute as separate values, so each helper sets only one of them.
OleDateTime Hour(int h) { return OleDateTime(1899, 12, 30, h, 0, 0); }
OleDateTime Minute(int m) { return OleDateTime(1899, 12, 30, 0, m, 0); }
OleDateTime Invalid() { return OleDateTime(-1, -1, -1, -1, -1, -1); }

// Turns on display period k: off at offH:offM, back on at onH:onM; an off time later than the on
// time wraps through midnight.
void DisplayPeriod(CProjectSet& s, int k, int offH, int offM, int onH, int onM)
{
    s.DisplayPeriodOn[std::size_t(k)] = 1;
    s.DisplayOffHour[std::size_t(k)] = Hour(offH);
    s.DisplayOffMinute[std::size_t(k)] = Minute(offM);
    s.DisplayOnHour[std::size_t(k)] = Hour(onH);
    s.DisplayOnMinute[std::size_t(k)] = Minute(onM);
}

// Turns on brightness period k, starting at h:m with the given level.
void BrightPeriod(CProjectSet& s, int k, int h, int m, int level)
{
    s.BrightPeriodOn[std::size_t(k)] = 1;
    s.BrightStartHour[std::size_t(k)] = Hour(h);
    s.BrightStartMinute[std::size_t(k)] = Minute(m);
    s.BrightLevel[std::size_t(k)] = level;
}

// Slots first through last inclusive, each a half hour counted from midnight, all set to value.
struct Run {
    int first, last, value;
};

struct ScheduleCase {
    const char* name;
    std::function<void(CProjectSet&)> setup;
    std::vector<Run> expected; // slot runs; every slot is covered by one run
};

std::vector<std::uint8_t> FromRuns(const std::vector<Run>& runs)
{
    // 0xEE is a level no case expects, so a slot that no run covers shows up as a mismatch.
    std::vector<std::uint8_t> out(48, 0xEE);
    for (const Run& r : runs)
        for (int s = r.first; s <= r.last; ++s)
            out[std::size_t(s)] = std::uint8_t(r.value);
    return out;
}

class HalfHourSchedule : public ::testing::TestWithParam<ScheduleCase> {};

// Example: NightOff turns the display off at 23:00, slot 46, and on at 07:00, slot 14, so slots
// 46-47 and 0-13 get 9, the value dark slots carry in these expectations, while 14-45 keep level
// 5; an off time of 12:10 still darkens from slot 24, the half hour it falls in.
TEST_P(HalfHourSchedule, GivesTheLevelOfEveryHalfHour)
{
    CProjectSet s;
    // Every slot outside a period takes the power-on level, 5 here.
    s.ClearSchedule();
    s.PowerOnLevel = 5;
    GetParam().setup(s);
    // Levels are written as their low byte, so 0x103 gives 3.
    const auto bytes = cardfile::HalfHourSchedule(s);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), FromRuns(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Periods, HalfHourSchedule,
    ::testing::Values(
        ScheduleCase{"NoPeriod", [](CProjectSet&) {}, {{0, 47, 5}}},
        ScheduleCase{"NightOff", [](CProjectSet& s) { DisplayPeriod(s, 0, 23, 0, 7, 0); },
                     {{0, 13, 9}, {14, 45, 5}, {46, 47, 9}}},
        ScheduleCase{"LunchOff", [](CProjectSet& s) { DisplayPeriod(s, 0, 12, 0, 13, 30); },
                     {{0, 23, 5}, {24, 26, 9}, {27, 47, 5}}},
        ScheduleCase{"OffMinuteNotOnTheHalfHour", [](CProjectSet& s) { DisplayPeriod(s, 0, 12, 10, 13, 30); },
                     {{0, 23, 5}, {24, 26, 9}, {27, 47, 5}}},
        ScheduleCase{"EqualTimesChangeNothing", [](CProjectSet& s) { DisplayPeriod(s, 0, 12, 0, 12, 0); }, {{0, 47, 5}}},
        ScheduleCase{"DisabledPeriodChangesNothing",
                     [](CProjectSet& s) {
                         DisplayPeriod(s, 0, 23, 0, 7, 0);
                         // The period's times stay set, but its switch is off.
                         s.DisplayPeriodOn[0] = 0;
                     },
                     {{0, 47, 5}}},
        ScheduleCase{"TwoBrightnessPeriods",
                     [](CProjectSet& s) {
                         // 08:00 is slot 16 and 18:30 is slot 37; the power-on level holds before
                         // slot 16, and each start holds until the next one.
                         BrightPeriod(s, 0, 8, 0, 2);
                         BrightPeriod(s, 1, 18, 30, 7);
                     },
                     {{0, 15, 5}, {16, 36, 2}, {37, 47, 7}}},
        ScheduleCase{"TwoBrightnessPeriodsNumberedTheOtherWay",
                     [](CProjectSet& s) {
                         // The same periods in slots 2 and 3: the order of the start times
                         // decides, not the period number.
                         BrightPeriod(s, 2, 18, 30, 7);
                         BrightPeriod(s, 3, 8, 0, 2);
                     },
                     {{0, 15, 5}, {16, 36, 2}, {37, 47, 7}}},
        ScheduleCase{"BrightnessFromMidnightNeverApplies", [](CProjectSet& s) { BrightPeriod(s, 0, 0, 0, 1); },
                     {{0, 47, 5}}},
        ScheduleCase{"EqualStartsLowerNumberWins",
                     [](CProjectSet& s) {
                         // Both start at slot 20; period 1 with level 3 wins over period 2.
                         BrightPeriod(s, 1, 10, 0, 3);
                         BrightPeriod(s, 2, 10, 0, 8);
                     },
                     {{0, 19, 5}, {20, 47, 3}}},
        ScheduleCase{"DisplayOffBeatsBrightness",
                     [](CProjectSet& s) {
                         // The 06:00 start falls in a dark slot, so level 3 shows only in the lit
                         // slots 14 to 45.
                         DisplayPeriod(s, 0, 23, 0, 7, 0);
                         BrightPeriod(s, 0, 6, 0, 3);
                     },
                     {{0, 13, 9}, {14, 45, 3}, {46, 47, 9}}},
        ScheduleCase{"PowerOnLevelNine", [](CProjectSet& s) { s.PowerOnLevel = 9; }, {{0, 47, 9}}},
        // With two periods a half hour is dark when either has the display off.
        ScheduleCase{"NightAfterLunchKeepsLunchDark",
                     [](CProjectSet& s) {
                         // Lunch off 12:00-13:00 is slots 24-25 and night off is slots 46-47 and
                         // 0-13; all of them stay dark.
                         DisplayPeriod(s, 0, 12, 0, 13, 0);
                         DisplayPeriod(s, 1, 23, 0, 7, 0);
                     },
                     {{0, 13, 9}, {14, 23, 5}, {24, 25, 9}, {26, 45, 5}, {46, 47, 9}}},
        ScheduleCase{"DayPeriodAfterNightKeepsNightDark",
                     [](CProjectSet& s) {
                         // The same periods in the other order and in slots 0 and 3 give the same
                         // bytes.
                         DisplayPeriod(s, 0, 23, 0, 7, 0);
                         DisplayPeriod(s, 3, 12, 0, 13, 0);
                     },
                     {{0, 13, 9}, {14, 23, 5}, {24, 25, 9}, {26, 45, 5}, {46, 47, 9}}},
        // An invalid hour counts as -1: off at -60 minutes, on at 07:00.
        ScheduleCase{"InvalidOffHourCountsMinusOne",
                     [](CProjectSet& s) {
                         DisplayPeriod(s, 0, 23, 0, 7, 0);
                         // The period then runs from -60 minutes to 07:00 without wrapping, so
                         // slots 46 and 47 stay lit.
                         s.DisplayOffHour[0] = Invalid();
                     },
                     {{0, 13, 9}, {14, 47, 5}}},
        ScheduleCase{"InvalidBrightStartNeverApplies",
                     [](CProjectSet& s) {
                         BrightPeriod(s, 0, 8, 0, 2);
                         // An invalid start hour keeps the period from ever taking effect.
                         s.BrightStartHour[0] = Invalid();
                     },
                     {{0, 47, 5}}},
        ScheduleCase{"LevelIsWrittenAsItsLowByte", [](CProjectSet& s) { s.PowerOnLevel = 0x103; }, {{0, 47, 3}}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return std::string(info.param.name); });

struct ClockCase {
    OleDateTime date;
    OleDateTime time;
    const char* bytes;
};

class ClockBytes : public ::testing::TestWithParam<ClockCase> {};

// 2024-03-05 14:07:09 gives 05 03, the year as 0x18 = 24 then 0x14 = 20, seconds 09, minutes 07,
// hour 0x0E = 14 and weekday 02; a Sunday gives weekday 00, and all-invalid parts give FF
// throughout.
TEST_P(ClockBytes, AreDayMonthYearSecondMinuteHourWeekday)
{
    const auto bytes = cardfile::ClockBytes(GetParam().date, GetParam().time);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), Hex(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ClockBytes,
    ::testing::Values(ClockCase{OleDateTime(2024, 3, 5, 0, 0, 0), OleDateTime(1899, 12, 30, 14, 7, 9),
                                "05 03 18 14 09 07 0E 02"},
                      ClockCase{OleDateTime(2024, 3, 3, 0, 0, 0), OleDateTime(1899, 12, 30, 0, 0, 0),
                                "03 03 18 14 00 00 00 00"}, // a Sunday
                      ClockCase{OleDateTime(1999, 12, 31, 0, 0, 0), OleDateTime(1899, 12, 30, 23, 59, 58),
                                "1F 0C 63 13 3A 3B 17 05"},
                      ClockCase{OleDateTime(-1, -1, -1, -1, -1, -1), OleDateTime(-1, -1, -1, -1, -1, -1),
                                "FF FF FF FF FF FF FF FF"}));

class CardHeader : public ::testing::Test {
protected:
    // A fixed clock and level 5, so each test changes only the field it checks.
    void SetUp() override
    {
        schedule.ClearSchedule();
        schedule.PowerOnLevel = 5;
        schedule.ClockDate = OleDateTime(2024, 3, 5, 0, 0, 0);
        schedule.ClockTime = OleDateTime(1899, 12, 30, 14, 7, 9);
    }
    // The header is copied into a vector to compare it with Hex results.
    std::vector<std::uint8_t> Make(bool vertical = false)
    {
        const auto h = cardfile::Header(screen, scanCode, schedule, vertical);
        return {h.begin(), h.end()};
    }
    CLedParameterSet screen;
    CProjectSet schedule;
    // Four scan-code bytes, expected unchanged at offsets 16 to 19.
    std::array<std::uint8_t, 4> scanCode{0x02, 0x0F, 0x21, 0x40};
};

TEST_F(CardHeader, IsTheWholeHeaderByteForByte)
{
    screen.ScanFrequency = 3;
    schedule.ClockSetOn = 1;
    // Layout: 16-byte signature, scan code at 16, frequency low byte at 20, zeros to 128, width
    // and height words at 128 and 132, colour at 136, zeros to 144, 48 schedule bytes, clock-set
    // at 192, clock at 196, zeros to 256.
    std::vector<std::uint8_t> expected = Hex("4B 4F 52 56 41 43 41 52 44 44 41 54 41 00 00 00" // KORVACARDDATA
                                             "02 0F 21 40 03");
    expected.resize(128, 0);
    const auto size = Hex("E0 01 00 00 F0 00 00 00 01");
    expected.insert(expected.end(), size.begin(), size.end());
    expected.resize(144, 0);
    expected.insert(expected.end(), 48, 0x05);
    const auto clock = Hex("01 00 00 00 05 03 18 14 09 07 0E 02");
    expected.insert(expected.end(), clock.begin(), clock.end());
    expected.resize(256, 0);
    EXPECT_EQ(Make(), expected);
}

struct SizeCase {
    int width, height;
    bool vertical;
    const char* bytes;
};

class CardHeaderSize : public ::testing::TestWithParam<SizeCase> {};

// Width comes before height for a horizontal screen and a vertical one swaps them, so 64 x 16
// vertical writes 16 first.
TEST_P(CardHeaderSize, PutsTheCardLineLengthFirst)
{
    CLedParameterSet screen;
    screen.LedWidth = GetParam().width;
    screen.LedHeight = GetParam().height;
    CProjectSet schedule;
    // An empty scan code and a default schedule are enough, since only bytes 128 to 135 are
    // checked.
    const auto h = cardfile::Header(screen, {}, schedule, GetParam().vertical);
    EXPECT_EQ(Slice({h.begin(), h.end()}, 128, 8), Hex(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Screens, CardHeaderSize,
                         ::testing::Values(SizeCase{480, 240, false, "E0 01 00 00 F0 00 00 00"},
                                           SizeCase{480, 240, true, "F0 00 00 00 E0 01 00 00"},
                                           SizeCase{64, 16, false, "40 00 00 00 10 00 00 00"},
                                           SizeCase{64, 16, true, "10 00 00 00 40 00 00 00"}));

// With clock-set 0 the byte at 192 is 0, yet the eight clock bytes at 196 are still filled.
TEST_F(CardHeader, WritesTheClockEvenWhenClockSetIsOff)
{
    schedule.ClockSetOn = 0;
    const auto h = Make();
    EXPECT_EQ(h[192], 0);
    EXPECT_EQ(Slice(h, 196, 8), Hex("05 03 18 14 09 07 0E 02"));
}

TEST_F(CardHeader, TakesColourModeAndFrequencyAsLowBytes)
{
    screen.Color = TwoColor;
    // 0x1FE keeps only 0xFE at byte 20, the colour mode lands at 136 as 0x02, and the scan code
    // stays at 16.
    screen.ScanFrequency = 0x1FE;
    const auto h = Make();
    EXPECT_EQ(h[136], 0x02);
    EXPECT_EQ(h[20], 0xFE);
    EXPECT_EQ(Slice(h, 16, 4), Hex("02 0F 21 40"));
}

} // namespace
