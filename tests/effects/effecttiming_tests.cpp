/*
 * Checks how effect codes map to delay classes and how a class and a speed give each step's wait.
 * It tests the pure functions EntryDelayClass, ExitDelayClass and StepDelayMs directly, then plays
 * effects with a PageAnimator in virtual time and compares the sleeps the VirtualClock recorded.
 * Settings are listed as entry switch, entry code, entry speed, stay, exit switch, exit code and
 * exit speed. Each played test builds a sink, clock, random source and running flag, then calls
 * PlayEffects once.
 */
#include <algorithm>
#include <atomic>
#include <limits>

#include <gtest/gtest.h>

#include "effects/effecttiming.h"
#include "effects/pageanimator.h"
#include "effecttestkit.h"

namespace korva {
namespace {

using namespace testkit;

// The delay table: which codes wait 2s+2, 4s+4, 10s+10, 15s+15 or a fixed time.
struct Range {
    // Bounds are inclusive, and the loops below step by two from first, so only codes of the
    // range's parity are checked.
    int first;
    int last;
    StepDelayClass cls;
};

// Odd codes from 1 to 123 are entry effects; code 1 waits nothing and code 3 waits a fixed 100 ms
// whatever the speed.
constexpr Range EntryRanges[] = {
    {1, 1, StepDelayClass::None},       {3, 3, StepDelayClass::Fixed100},   {5, 19, StepDelayClass::FourS},
    {21, 27, StepDelayClass::TwoS},     {29, 55, StepDelayClass::FourS},    {57, 71, StepDelayClass::TwoS},
    {73, 75, StepDelayClass::TenS},     {77, 83, StepDelayClass::FifteenS}, {85, 123, StepDelayClass::TenS},
};
// Even codes from 2 to 124 are exit effects; code 4 and codes 50 to 56 draw nothing, and code 94
// waits a fixed 10 ms.
constexpr Range ExitRanges[] = {
    {2, 2, StepDelayClass::None},       {4, 4, StepDelayClass::NoEffect},    {6, 20, StepDelayClass::FourS},
    {22, 28, StepDelayClass::TwoS},     {30, 48, StepDelayClass::FourS},     {50, 56, StepDelayClass::NoEffect},
    {58, 72, StepDelayClass::TwoS},     {74, 76, StepDelayClass::TenS},      {78, 84, StepDelayClass::FifteenS},
    {86, 92, StepDelayClass::TenS},     {94, 94, StepDelayClass::Fixed10},   {96, 124, StepDelayClass::TenS},
};

TEST(EffectTimingTest, EveryCodeHasTheDelayClassOfTheTable)
{
    for (const Range& r : EntryRanges)
        for (int code = r.first; code <= r.last; code += 2)
            EXPECT_EQ(EntryDelayClass(code), r.cls) << "entry " << code;
    for (const Range& r : ExitRanges)
        for (int code = r.first; code <= r.last; code += 2)
            EXPECT_EQ(ExitDelayClass(code), r.cls) << "exit " << code;
    // Even entry codes, odd exit codes and anything out of range draw nothing.
    for (int code : {-1, 0, 2, 64, 124, 125, 1001})
        EXPECT_EQ(EntryDelayClass(code), StepDelayClass::NoEffect) << code;
    // Exit code 0 counts as no effect here, as do the odd codes 1, 3 and 93.
    for (int code : {-2, 0, 1, 3, 93, 125, 126})
        EXPECT_EQ(ExitDelayClass(code), StepDelayClass::NoEffect) << code;
}

struct DelayCase {
    StepDelayClass cls;
    int speed;
    int ms;
};

class StepDelayTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(StepDelayTest, SpeedAndClassGiveTheDelay)
{
    EXPECT_EQ(StepDelayMs(GetParam().cls, GetParam().speed), GetParam().ms);
}

// Each scaled class waits the class times the speed plus the class: FourS at speed 3 gives 4*3+4 =
// 16 ms and FifteenS at 16 gives 255 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, StepDelayTest,
    ::testing::Values(DelayCase{StepDelayClass::TwoS, 0, 2}, DelayCase{StepDelayClass::TwoS, 16, 34},
                      DelayCase{StepDelayClass::FourS, 0, 4}, DelayCase{StepDelayClass::FourS, 3, 16},
                      DelayCase{StepDelayClass::FourS, 16, 68}, DelayCase{StepDelayClass::TenS, 0, 10},
                      DelayCase{StepDelayClass::TenS, 7, 80}, DelayCase{StepDelayClass::TenS, 16, 170},
                      DelayCase{StepDelayClass::FifteenS, 0, 15}, DelayCase{StepDelayClass::FifteenS, 16, 255},
                      DelayCase{StepDelayClass::Fixed100, 16, 100}, DelayCase{StepDelayClass::Fixed10, 16, 10},
                      DelayCase{StepDelayClass::None, 16, 0}));

// Played in virtual time: each family's steps wait its class at the phase's speed.
struct PlayedDelay {
    bool exit;
    int code;
    int speed;
    int stepMs;
};

class PlayedDelayTest : public ::testing::TestWithParam<PlayedDelay> {};

TEST_P(PlayedDelayTest, StepsWaitTheirDelay)
{
    const PlayedDelay& p = GetParam();
    const Bitmap page = CodedPage(16, 8, NewPageId);
    VirtualClock clock;
    RecordingSink sink;
    ScriptedRandom random;
    std::atomic<bool> running{true};
    PageAnimator animator(sink, clock, random, running);
    // The other phase runs at the opposite speed, so a mixed-up speed shows.
    EffectSettings s{1, p.exit ? 1 : p.code, p.exit ? 16 - p.speed : p.speed, 500,
                     std::uint8_t(p.exit ? 1 : 0), p.code, p.exit ? p.speed : 16 - p.speed};
    animator.PlayEffects(QRect(0, 0, 16, 8), s, nullptr, &page);
    std::vector<int> steps = clock.Sleeps;
    // Drop the stay and the wait after the exit.
    steps.erase(std::remove(steps.begin(), steps.end(), 500), steps.end());
    // The last sleep after an exit is ExitWaitMs, not a step delay, so it is checked and removed
    // before the step checks.
    if (p.exit) {
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), ExitWaitMs);
        steps.pop_back();
    }
    ASSERT_FALSE(steps.empty());
    for (int ms : steps)
        EXPECT_EQ(ms, p.stepMs);
}

INSTANTIATE_TEST_SUITE_P(
    Families, PlayedDelayTest,
    ::testing::Values(PlayedDelay{false, 5, 16, 68}, PlayedDelay{false, 5, 0, 4}, PlayedDelay{false, 21, 5, 12},
                      PlayedDelay{false, 65, 16, 34}, PlayedDelay{false, 73, 2, 30}, PlayedDelay{false, 79, 1, 30},
                      PlayedDelay{false, 93, 16, 170}, PlayedDelay{false, 3, 16, 100}, PlayedDelay{false, 3, 0, 100},
                      PlayedDelay{true, 18, 3, 16}, PlayedDelay{true, 22, 16, 34}, PlayedDelay{true, 84, 4, 75},
                      PlayedDelay{true, 94, 16, 10}, PlayedDelay{true, 94, 0, 10}, PlayedDelay{true, 124, 1, 20}));

TEST(EffectTimingTest, SettingsFromAProjectAreBroughtIntoRange)
{
    EXPECT_EQ(ClampSpeed(-3), 0);
    EXPECT_EQ(ClampSpeed(0), 0);
    EXPECT_EQ(ClampSpeed(16), 16);
    EXPECT_EQ(ClampSpeed(17), 16);
    EXPECT_EQ(ClampSpeed(std::numeric_limits<int>::max()), 16);
    EXPECT_EQ(ClampStay(-1), 0);
    EXPECT_EQ(ClampStay(2500), 2500);
    // Only the speeds are brought into 0 to 16 and the stay to at least 0. The switches and codes
    // pass through unchanged.
    const EffectSettings clamped = ClampEffectSettings({1, 17, -4, -2000, 1, 18, 99});
    EXPECT_EQ(clamped, (EffectSettings{1, 17, 0, 0, 1, 18, 16}));
}

// A huge or negative speed from a damaged project plays at the nearest offered speed.
TEST(EffectTimingTest, OutOfRangeSpeedsPlayClamped)
{
    const Bitmap page = CodedPage(8, 4, NewPageId);
    VirtualClock clock;
    RecordingSink sink;
    ScriptedRandom random;
    std::atomic<bool> running{true};
    PageAnimator animator(sink, clock, random, running);
    // Speed -50 becomes 0, speed 1 << 30 becomes 16, and stay -7 becomes 0.
    animator.PlayEffects(QRect(0, 0, 8, 4), {1, 47, -50, -7, 1, 48, 1 << 30}, nullptr, &page);
    // 47: 9 steps of 4 ms; stay 0; 48: 9 steps of 68 ms; 2000.
    std::vector<int> expected(9, 4);
    expected.push_back(0);
    expected.insert(expected.end(), 9, 68);
    expected.push_back(ExitWaitMs);
    EXPECT_EQ(clock.Sleeps, expected);
}

} // namespace
} // namespace korva
