#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korva {

// Sizes and positions from project files may lie far outside the int range; stored
// or drawn, they stop at its ends.
constexpr std::int32_t SaturateToInt32(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// The next multiple of 32 at or above n: a card line is packed in whole 32-bit words.
// In 64 bits, so that no int overflows; below zero it rounds up too (-33 gives -32).
constexpr std::int64_t RoundUp32(std::int64_t n)
{
    return (n + 31) & ~std::int64_t(31);
}

} // namespace korva
