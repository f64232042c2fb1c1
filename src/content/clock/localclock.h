#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <QTimeZone>

namespace korva {

// A moment as the sign's clock shows it: the calendar date and the time of day in
// the zone of the PC (the card keeps local time, not universal time).
struct WallTime {
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Weekday = 4; // 0 Sunday, 1 Monday ... 6 Saturday

    bool operator==(const WallTime&) const = default;
};

// The wall-clock fields of an instant (milliseconds since 1970 UTC) in a zone; an
// invalid zone stands for the PC's own.
WallTime WallTimeAt(std::int64_t msSinceEpoch, const QTimeZone& zone);

// Where the clock kinds read the time they draw and compile: an instant and the zone
// it is shown in. The program uses the PC's clock and zone; tests put fixed or
// virtual time in its place. Read from the UI thread and the preview threads.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual std::int64_t NowMs() const = 0;
    virtual QTimeZone Zone() const = 0;

    virtual WallTime Now() const { return WallTimeAt(NowMs(), Zone()); }
};

// The PC's clock, shown in the PC's zone.
class SystemLocalClock : public LocalClock {
public:
    std::int64_t NowMs() const override;
    QTimeZone Zone() const override;
    WallTime Now() const override;
};

// A clock that stands still until it is set or moved on.
class FixedLocalClock : public LocalClock {
public:
    FixedLocalClock(std::int64_t msSinceEpoch, QTimeZone zone) : ms_(msSinceEpoch), zone_(std::move(zone)) {}

    std::int64_t NowMs() const override { return ms_.load(); }
    QTimeZone Zone() const override { return zone_; }

    void Set(std::int64_t msSinceEpoch) { ms_.store(msSinceEpoch); }
    void Advance(std::int64_t ms) { ms_.fetch_add(ms); }

private:
    std::atomic<std::int64_t> ms_;
    const QTimeZone zone_;
};

// The clock in use: the PC's unless a scope has put another in place.
std::shared_ptr<const LocalClock> CurrentLocalClock();

// Puts a clock in place for every thread until the scope ends (scopes nest).
class LocalClockScope {
public:
    explicit LocalClockScope(std::shared_ptr<const LocalClock> clock);
    ~LocalClockScope();
    LocalClockScope(const LocalClockScope&) = delete;
    LocalClockScope& operator=(const LocalClockScope&) = delete;

private:
    std::shared_ptr<const LocalClock> previous_;
};

} // namespace korva
