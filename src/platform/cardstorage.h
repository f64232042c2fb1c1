#pragma once

#include <cstdint>

namespace korva {

// The card's storage as the data compiler and the links both see it: the links
// address it by six hex digits, so a card data file must stay below 16 MiB to be
// sent at all, and the compiler refuses to make a larger one.
constexpr std::int64_t CardStorageLimit = std::int64_t(1) << 24;

} // namespace korva
