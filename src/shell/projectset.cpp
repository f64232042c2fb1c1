/*
 * Keeps a screen schedule record and moves it through an archive as a fixed sequence of 44 int32
 * values: levels, switches, the clock's date and time parts, then each hour or minute field as one
 * number. Storing and loading must walk the fields in the same order, since nothing in the stream
 * marks which value is which. ClearSchedule resets only the numeric settings and leaves every time
 * field as it is.
 */
#include "shell/projectset.h"

#include "platform/archive.h"

namespace korva {

void CProjectSet::ClearSchedule()
{
    PowerOnLevel = 0;
    BrightLevel.fill(0);
    DisplayPeriodOn.fill(0);
    BrightPeriodOn.fill(0);
    ClockSetOn = 0;
}

namespace {

// Hour and minute fields live on the zero date; an hour field keeps minute 0 and a
// minute field hour 0.
OleDateTime HourValue(int hour) { return OleDateTime(1899, 12, 30, hour, 0, 0); }
OleDateTime MinuteValue(int minute) { return OleDateTime(1899, 12, 30, 0, minute, 0); }

} // namespace

// A time such as 22:30 in DisplayOffHour is stored as 22 alone; its minutes travel only in
// DisplayOffMinute, and loading builds 22:00 on the zero date.
void CProjectSet::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        ar << PowerOnLevel;
        for (auto v : BrightLevel)
            ar << v;
        for (auto v : DisplayPeriodOn)
            ar << v;
        for (auto v : BrightPeriodOn)
            ar << v;
        ar << ClockSetOn;
        // Only the calendar parts of ClockDate and the clock parts of ClockTime are written, so
        // any other part of either is dropped.
        ar << std::int32_t(ClockDate.Year()) << std::int32_t(ClockDate.Month()) << std::int32_t(ClockDate.Day());
        ar << std::int32_t(ClockTime.Hour()) << std::int32_t(ClockTime.Minute()) << std::int32_t(ClockTime.Second());
        for (const auto& v : DisplayOffHour)
            ar << std::int32_t(v.Hour());
        for (const auto& v : DisplayOffMinute)
            ar << std::int32_t(v.Minute());
        for (const auto& v : DisplayOnHour)
            ar << std::int32_t(v.Hour());
        for (const auto& v : DisplayOnMinute)
            ar << std::int32_t(v.Minute());
        for (const auto& v : BrightStartHour)
            ar << std::int32_t(v.Hour());
        for (const auto& v : BrightStartMinute)
            ar << std::int32_t(v.Minute());
        return;
    }

    ar >> PowerOnLevel;
    for (auto& v : BrightLevel)
        ar >> v;
    for (auto& v : DisplayPeriodOn)
        ar >> v;
    for (auto& v : BrightPeriodOn)
        ar >> v;
    ar >> ClockSetOn;
    // Six values in their stored order: year, month, day, hour, minute, second.
    std::int32_t d[6];
    for (auto& x : d)
        ar >> x;
    // The loaded date comes back at midnight, and the loaded time comes back on the zero date.
    ClockDate = OleDateTime(d[0], d[1], d[2], 0, 0, 0);
    ClockTime = OleDateTime(1899, 12, 30, d[3], d[4], d[5]);
    // Reads four values for one array and turns each into a date with `make`, so every hour or
    // minute field comes back on the zero date.
    auto readAll = [&ar](std::array<OleDateTime, 4>& fields, OleDateTime (*make)(int)) {
        for (auto& f : fields) {
            std::int32_t v = 0;
            ar >> v;
            f = make(v);
        }
    };
    readAll(DisplayOffHour, HourValue);
    readAll(DisplayOffMinute, MinuteValue);
    readAll(DisplayOnHour, HourValue);
    readAll(DisplayOnMinute, MinuteValue);
    readAll(BrightStartHour, HourValue);
    readAll(BrightStartMinute, MinuteValue);
}

} // namespace korva
