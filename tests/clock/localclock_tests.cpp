/*
 * Converts millisecond instants to Berlin wall time across a leap day, a Sunday and both
 * daylight-saving switches, then checks that nested LocalClockScope objects make a clock current
 * and put the earlier one back.
 */
#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/localclock.h"

namespace korva {
namespace {

using clocktest::Berlin;
using clocktest::BerlinMs;
using clocktest::UtcMs;

// Fields run year, month, day, hour, minute, second, then weekday counted from Sunday as 0, so
// 2024-02-29 is 4.
WallTime Wall(int y, int mo, int d, int h, int mi, int s, int weekday)
{
    return WallTime{y, mo, d, h, mi, s, weekday};
}

TEST(LocalClock, BerlinWallTimeAtFixedInstants)
{
    ASSERT_TRUE(Berlin().isValid());
    struct Case {
        std::int64_t ms;
        WallTime wall;
    };
    const Case cases[] = {
        // The leap day's last second and the next one.
        {BerlinMs(2024, 2, 29, 23, 59, 59), Wall(2024, 2, 29, 23, 59, 59, 4)},
        {BerlinMs(2024, 2, 29, 23, 59, 59) + 1000, Wall(2024, 3, 1, 0, 0, 0, 5)},
        // A Sunday is weekday 0.
        {BerlinMs(2024, 3, 3, 12, 0, 0), Wall(2024, 3, 3, 12, 0, 0, 0)},
        // Spring forward: 01:59:59 is followed by 03:00:00.
        {UtcMs(2024, 3, 31, 0, 59, 59), Wall(2024, 3, 31, 1, 59, 59, 0)},
        {UtcMs(2024, 3, 31, 1, 0, 0), Wall(2024, 3, 31, 3, 0, 0, 0)},
        // Fall back: the hour from 02:00 is shown twice.
        {UtcMs(2024, 10, 27, 0, 30, 0), Wall(2024, 10, 27, 2, 30, 0, 0)},
        {UtcMs(2024, 10, 27, 1, 30, 0), Wall(2024, 10, 27, 2, 30, 0, 0)},
        {UtcMs(2024, 10, 27, 2, 0, 0), Wall(2024, 10, 27, 3, 0, 0, 0)},
    };
    // Near the switches the instants are given in UTC because a Berlin reading there is missing or
    // repeated: both 00:30 and 01:30 UTC on 2024-10-27 read 02:30.
    for (const Case& c : cases)
        EXPECT_EQ(WallTimeAt(c.ms, Berlin()), c.wall) << c.ms;
}

TEST(LocalClock, ScopesPutAClockInPlaceAndGiveTheLastOneBack)
{
    const auto before = CurrentLocalClock();
    auto first = std::make_shared<FixedLocalClock>(BerlinMs(2024, 1, 1, 8, 0, 0), Berlin());
    {
        const LocalClockScope outer(first);
        EXPECT_EQ(CurrentLocalClock()->Now().Hour, 8);
        {
            const LocalClockScope inner(std::make_shared<FixedLocalClock>(BerlinMs(2024, 1, 1, 9, 0, 0), Berlin()));
            EXPECT_EQ(CurrentLocalClock()->Now().Hour, 9);
        }
        // The scope shares the clock object, so advancing it by 3600 × 1000 ms, one hour, moves
        // the current reading from 08:00 to 09:00.
        first->Advance(3600 * 1000);
        EXPECT_EQ(CurrentLocalClock()->Now().Hour, 9);
    }
    // Compared as the same pointer, not as an equal clock.
    EXPECT_EQ(CurrentLocalClock(), before);
}

} // namespace
} // namespace korva
