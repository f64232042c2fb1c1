#pragma once

#include <cstdint>
#include <functional>

namespace korva {

// Runs `band(first, last)` over [begin, end) cut into bands, on the calling thread and
// on threads kept for this, and returns once every band is done. Bands never overlap
// and together cover the range once. A range under two bands of `bandAtLeast` items,
// or a call made while another call's bands run, runs on the calling thread alone: a
// wake-up costs more than a small band, and a caller never waits for another's work.
// For work that is a pure function of its band (the rows of a large drawing); `band`
// must not throw.
void RunInBands(std::int64_t begin, std::int64_t end, std::int64_t bandAtLeast,
                const std::function<void(std::int64_t first, std::int64_t last)>& band);

} // namespace korva
