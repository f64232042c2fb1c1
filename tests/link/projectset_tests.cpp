/*
 * Tests how CProjectSet serializes through an Archive in Store mode. The exact byte stream is
 * checked, and a Load of the same buffer must give the same values back. A second test shows that
 * ClearSchedule resets the levels and flags but leaves the time values alone.
 */
#include <QBuffer>

#include <gtest/gtest.h>

#include "shell/projectset.h"
#include "platform/archive.h"

using namespace korva;

namespace {

// Packs each value as a 32-bit little-endian integer, giving four bytes per value. For example, -1
// becomes FF FF FF FF and 2026 becomes EA 07 00 00.
QByteArray Ints(std::initializer_list<std::int32_t> values)
{
    QByteArray b;
    for (auto v : values)
        for (int k = 0; k < 4; ++k)
            b.append(char((std::uint32_t(v) >> (8 * k)) & 0xFF));
    return b;
}

TEST(CProjectSet, StoresFortyFourIntsInFileOrder)
{
    CProjectSet s;
    s.ClearSchedule();
    s.PowerOnLevel = 3;
    s.BrightLevel = {1, 2, 3, 4};
    s.DisplayPeriodOn = {1, 0, 0, 1};
    s.ClockSetOn = 1;
    s.ClockDate = OleDateTime(2026, 12, 14, 0, 0, 0);
    s.ClockTime = OleDateTime(1899, 12, 30, 5, 25, 7);
    s.DisplayOffHour[0] = OleDateTime(1899, 12, 30, 22, 0, 0);
    s.DisplayOffMinute[0] = OleDateTime(1899, 12, 30, 0, 30, 0);
    s.BrightStartHour[3] = OleDateTime(-1, -1, -1, -1, -1, -1); // invalid: stored as -1

    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Mode::Store);
        s.Serialize(ar);
        ar.Close();
    }
    // The first 14 ints are PowerOnLevel, four bright levels, four display flags, four zero flags
    // and ClockSetOn. The next 6 are the clock's year, month and day followed by its hour, minute
    // and second. The last 24 are six groups of four schedule times, each stored as one part: the
    // off hours give 22, the off minutes give 30, and the invalid BrightStartHour[3] gives -1.
    // That makes 14 + 6 + 24 = 44.
    const QByteArray expected = Ints({3, 1, 2, 3, 4, 1, 0, 0, 1, 0, 0, 0, 0, 1,
                                      2026, 12, 14, 5, 25, 7,
                                      22, 0, 0, 0,  30, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,
                                      0, 0, 0, -1,  0, 0, 0, 0});
    ASSERT_EQ(bytes.toHex(' '), expected.toHex(' '));

    buf.close();
    buf.open(QIODevice::ReadOnly);
    Archive in(&buf, Archive::Mode::Load);
    CProjectSet back;
    back.Serialize(in);
    EXPECT_EQ(back.PowerOnLevel, 3);
    // Only the date parts of ClockDate and only the time parts of ClockTime are stored. So they
    // load back with a zero time and with the 1899-12-30 date, respectively.
    EXPECT_EQ(back.ClockDate, OleDateTime(2026, 12, 14, 0, 0, 0));
    EXPECT_EQ(back.ClockTime, OleDateTime(1899, 12, 30, 5, 25, 7));
    EXPECT_EQ(back.DisplayOffMinute[0].Minute(), 30);
    EXPECT_EQ(back.DisplayOffMinute[0].Hour(), 0);
    EXPECT_FALSE(back.BrightStartHour[3].IsValid());
}

TEST(CProjectSet, ClearScheduleKeepsTimes)
{
    CProjectSet s;
    s.PowerOnLevel = 5;
    s.BrightPeriodOn = {1, 1, 1, 1};
    s.ClockSetOn = 1;
    s.DisplayOnHour[1] = OleDateTime(1899, 12, 30, 7, 0, 0);
    // ClearSchedule zeroes PowerOnLevel, the period flags and ClockSetOn, while DisplayOnHour
    // keeps its 7 o'clock.
    s.ClearSchedule();
    EXPECT_EQ(s.PowerOnLevel, 0);
    EXPECT_EQ(s.BrightPeriodOn[2], 0);
    EXPECT_EQ(s.ClockSetOn, 0);
    EXPECT_EQ(s.DisplayOnHour[1].Hour(), 7);
}

} // namespace
