#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace korva {

// The framework's date-time value: a calendar date and a time of day with a
// valid/invalid status. Its zero is 30 December 1899, 00:00:00. Parts that the
// value cannot hold (-1 among them) leave it invalid.
class OleDateTime {
public:
    OleDateTime() : date_(1899, 12, 30), time_(0, 0, 0) {}
    OleDateTime(int year, int month, int day, int hour, int minute, int second)
    {
        SetDateTime(year, month, day, hour, minute, second);
    }

    static OleDateTime CurrentTime()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QTime t = now.time();
        return OleDateTime(now.date().year(), now.date().month(), now.date().day(), t.hour(), t.minute(), t.second());
    }
    // The time of day of now, on the zero date.
    static OleDateTime CurrentTimeOfDay()
    {
        const QTime t = QTime::currentTime();
        return OleDateTime(1899, 12, 30, t.hour(), t.minute(), t.second());
    }
    static OleDateTime Today()
    {
        const QDate d = QDate::currentDate();
        return OleDateTime(d.year(), d.month(), d.day(), 0, 0, 0);
    }

    bool SetDateTime(int year, int month, int day, int hour, int minute, int second)
    {
        const QDate d(year, month, day);
        const QTime t(hour, minute, second);
        valid_ = year >= 100 && year <= 9999 && d.isValid() && t.isValid();
        date_ = valid_ ? d : QDate(1899, 12, 30);
        time_ = valid_ ? t : QTime(0, 0, 0);
        return valid_;
    }

    bool IsValid() const { return valid_; }
    // Calendar parts; -1 for an invalid value, as the file stores it.
    int Year() const { return valid_ ? date_.year() : -1; }
    int Month() const { return valid_ ? date_.month() : -1; }
    int Day() const { return valid_ ? date_.day() : -1; }
    int Hour() const { return valid_ ? time_.hour() : -1; }
    int Minute() const { return valid_ ? time_.minute() : -1; }
    int Second() const { return valid_ ? time_.second() : -1; }

    friend bool operator==(const OleDateTime& a, const OleDateTime& b)
    {
        return a.valid_ == b.valid_ && a.date_ == b.date_ && a.time_ == b.time_;
    }

private:
    QDate date_;
    QTime time_;
    bool valid_ = true;
};

} // namespace korva
