/*
 * Holds the one clock that every drawing reads, and converts instants into wall-clock fields. A
 * single installed clock, guarded by one mutex, starts out as the PC's clock. CurrentLocalClock
 * hands out a copy of the shared pointer, so a reader keeps its clock alive even if a scope
 * replaces it meanwhile. LocalClockScope swaps a clock in and puts the previous one back when it
 * ends, so scopes must end in the reverse order of their start.
 */
#include "content/clock/localclock.h"

#include <mutex>

#include <QDateTime>

namespace korva {

namespace {

std::mutex& ClockMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const LocalClock>& InstalledClock()
{
    // Made on first use, so a reader or scope always finds a clock in place.
    static std::shared_ptr<const LocalClock> clock = std::make_shared<SystemLocalClock>();
    return clock;
}

} // namespace

WallTime WallTimeAt(std::int64_t msSinceEpoch, const QTimeZone& zone)
{
    // One conversion at a time: the C library's zone state behind local time is
    // shared by every thread that draws a clock.
    static std::mutex conversions;
    const std::lock_guard lock(conversions);
    const QDateTime at = zone.isValid() ? QDateTime::fromMSecsSinceEpoch(msSinceEpoch, zone)
                                        : QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime);
    const QDate date = at.date();
    const QTime time = at.time();
    WallTime wall;
    wall.Year = date.year();
    wall.Month = date.month();
    wall.Day = date.day();
    wall.Hour = time.hour();
    wall.Minute = time.minute();
    wall.Second = time.second();
    wall.Weekday = date.dayOfWeek() % 7; // Qt counts Sunday as 7
    return wall;
}

std::int64_t SystemLocalClock::NowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

QTimeZone SystemLocalClock::Zone() const
{
    return QTimeZone::systemTimeZone();
}

WallTime SystemLocalClock::Now() const
{
    // An invalid QTimeZone sends WallTimeAt down its Qt::LocalTime path instead of looking up the
    // system zone.
    return WallTimeAt(NowMs(), QTimeZone());
}

std::shared_ptr<const LocalClock> CurrentLocalClock()
{
    const std::lock_guard lock(ClockMutex());
    return InstalledClock();
}

LocalClockScope::LocalClockScope(std::shared_ptr<const LocalClock> clock)
{
    const std::lock_guard lock(ClockMutex());
    // The outgoing clock is kept so that the destructor can reinstall it.
    previous_ = std::move(InstalledClock());
    // A null clock falls back to a new system clock, so the installed pointer is never null.
    InstalledClock() = clock ? std::move(clock) : std::make_shared<SystemLocalClock>();
}

LocalClockScope::~LocalClockScope()
{
    const std::lock_guard lock(ClockMutex());
    // Restoring the saved clock undoes exactly this scope, which is why nested scopes must end
    // innermost first.
    InstalledClock() = std::move(previous_);
}

} // namespace korva
