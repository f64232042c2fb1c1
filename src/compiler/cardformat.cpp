#include "compiler/cardformat.h"

#include <QDate>

#include "shell/ledparameterset.h"
#include "shell/projectset.h"
#include "shell/ledview.h"

namespace korva::cardfile {

namespace {

// Minutes since midnight from an hour field and a minute field; an invalid field
// counts as -1 for its part.
int MinutesOf(const OleDateTime& hour, const OleDateTime& minute)
{
    return hour.Hour() * 60 + minute.Minute();
}

// Whether display period (off, on) has the display off in slot s. Integer division
// rounds toward zero, so a time off the half hour counts from its half hour's start.
bool DisplayOffIn(int off, int on, int s)
{
    if (on > off) // off during the day
        return s >= off / 30 && s < on / 30;
    if (on < off) // off across midnight
        return s < on / 30 || s >= off / 30;
    return false;
}

int WeekdayOf(const OleDateTime& date)
{
    if (!date.IsValid())
        return -1;
    return QDate(date.Year(), date.Month(), date.Day()).dayOfWeek() % 7; // Sunday 7 -> 0
}

} // namespace

std::array<std::uint8_t, ScheduleSlots> HalfHourSchedule(const CProjectSet& schedule)
{
    std::array<std::uint8_t, ScheduleSlots> bytes{};
    for (int s = 0; s < ScheduleSlots; ++s) {
        // A half hour is dark when any enabled display period covers it: a later
        // period never switches the display back on where an earlier one has it off.
        bool off = false;
        for (std::size_t k = 0; k < 4; ++k) {
            if (!schedule.DisplayPeriodOn[k])
                continue;
            const int offAt = MinutesOf(schedule.DisplayOffHour[k], schedule.DisplayOffMinute[k]);
            const int onAt = MinutesOf(schedule.DisplayOnHour[k], schedule.DisplayOnMinute[k]);
            off = off || DisplayOffIn(offAt, onAt, s);
        }
        std::int32_t value = schedule.PowerOnLevel;
        if (off) {
            value = DisplayOffLevel;
        } else {
            // The latest-starting brightness period that has begun; a start at 00:00
            // never applies, and of two equal starts the lower-numbered one wins.
            int bestStart = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                if (!schedule.BrightPeriodOn[k])
                    continue;
                const int start = MinutesOf(schedule.BrightStartHour[k], schedule.BrightStartMinute[k]);
                if (start > 0 && s >= start / 30 && start > bestStart) {
                    bestStart = start;
                    value = schedule.BrightLevel[k];
                }
            }
        }
        bytes[std::size_t(s)] = std::uint8_t(value & 0xFF);
    }
    return bytes;
}

std::array<std::uint8_t, 8> ClockBytes(const OleDateTime& date, const OleDateTime& time)
{
    const int year = date.Year();
    const int yearLow = date.IsValid() ? year % 100 : -1;
    const int yearHigh = date.IsValid() ? year / 100 : -1;
    return {std::uint8_t(date.Day()),      std::uint8_t(date.Month()),   std::uint8_t(yearLow),
            std::uint8_t(yearHigh),        std::uint8_t(time.Second()),  std::uint8_t(time.Minute()),
            std::uint8_t(time.Hour()),     std::uint8_t(WeekdayOf(date))};
}

std::array<std::uint8_t, HeaderSize> Header(const CLedParameterSet& screen, const std::array<std::uint8_t, 4>& scanCode,
                                            const CProjectSet& schedule, bool vertical)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(HeaderSize);
    Writer w(bytes);
    for (char c : Signature)
        w.Byte(c);
    w.Zeros(16 - Signature.size());
    w.Bytes(scanCode.data(), scanCode.size());
    w.Byte(screen.ScanFrequency);
    w.Zeros(ScreenSizeOffset - w.Size());
    w.Int32(vertical ? screen.LedHeight : screen.LedWidth);
    w.Int32(vertical ? screen.LedWidth : screen.LedHeight);
    w.Byte(screen.Color);
    w.Zeros(ScheduleOffset - w.Size());
    const auto halfHours = HalfHourSchedule(schedule);
    w.Bytes(halfHours.data(), halfHours.size());
    w.Byte(schedule.ClockSetOn ? 1 : 0);
    w.Zeros(ClockOffset - w.Size());
    const auto clock = ClockBytes(schedule.ClockDate, schedule.ClockTime);
    w.Bytes(clock.data(), clock.size());
    w.Zeros(HeaderSize - w.Size());

    std::array<std::uint8_t, HeaderSize> header{};
    std::copy(bytes.begin(), bytes.end(), header.begin());
    return header;
}

namespace {

void WriteDate(Writer& w, const OleDateTime& date)
{
    if (!date.IsValid()) {
        w.Byte(0xFF);
        w.Byte(0xFF);
        w.Byte(0xFF);
        w.Byte(0x00);
        return;
    }
    w.Byte(date.Day());
    w.Byte(date.Month());
    w.Byte(date.Year() % 100);
    w.Byte(date.Year() / 100);
}

void WriteTime(Writer& w, const OleDateTime& time)
{
    w.Byte(time.IsValid() ? time.Minute() : 0xFF);
    w.Byte(time.IsValid() ? time.Hour() : 0xFF);
}

} // namespace

std::array<std::uint8_t, ProgramEntrySize> ProgramEntry(const CLEDView& program, const ProgramEntryValues& values)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(ProgramEntrySize);
    Writer w(bytes);
    w.Byte(values.playMode);
    w.Byte(values.mainWindowPosition);
    w.Zeros(2);
    WriteDate(w, program.StartDate);
    w.Zeros(1);
    WriteTime(w, program.StartTime);
    w.Zeros(1);
    w.Int32(values.fixedLength);
    w.Int32(values.dataOffset);
    WriteDate(w, program.EndDate);
    w.Zeros(1);
    WriteTime(w, program.EndTime);
    w.Zeros(1);
    w.Byte(program.Weekdays);
    w.Zeros(3);

    std::array<std::uint8_t, ProgramEntrySize> entry{};
    std::copy(bytes.begin(), bytes.end(), entry.begin());
    return entry;
}

} // namespace korva::cardfile
