#include "platform/intmath.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace korva {
namespace {

// Card lines are padded to whole 32-bit words. Sizes below zero and near the ends of
// the int range come only from damaged files, but must still give a multiple of 32
// at or above the size, with no overflow on the way.
TEST(RoundUp32, GivesTheNextMultipleOf32AtOrAboveTheSize)
{
    struct Case {
        std::int64_t size;
        std::int64_t padded;
    };
    const Case cases[] = {
        {0, 0},
        {1, 32},
        {31, 32},
        {32, 32},
        {33, 64},
        {-1, 0},
        {-31, 0},
        {-32, -32},
        {-33, -32},
        {-63, -32},
        {-64, -64},
        {INT32_MAX, std::int64_t(1) << 31},
        {INT32_MAX - 30, std::int64_t(1) << 31},
        {INT32_MIN, INT32_MIN},
        {std::int64_t(INT32_MIN) + 1, std::int64_t(INT32_MIN) + 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundUp32(c.size), c.padded) << "size " << c.size;
}

} // namespace
} // namespace korva
