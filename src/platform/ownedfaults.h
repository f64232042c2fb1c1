#pragma once

#include <chrono>
#include <cstdint>

namespace korva {

// Counted faults for the memory of OwnedBuffer's rule (AllocateOwned, OwnedBuffer and
// whatever is built on them: page bitmaps, stored images, decoded frames), so a test
// can make each allocation of one piece of work fail in turn and look at what is
// left. Off unless a test turns it on; one relaxed load per allocation when off.

// After `succeed` more allocations, the next `fail` ones throw std::bad_alloc
// (`fail` < 0: every one after them, until StopOwnedAllocationFaults).
void FailOwnedAllocationsAfter(std::int64_t succeed, std::int64_t fail = 1);
void StopOwnedAllocationFaults();
// Allocations asked for since the program started (counted whether faults are on or not).
std::uint64_t OwnedAllocationsAsked();
// Allocations made to fail since the last FailOwnedAllocationsAfter.
std::uint64_t OwnedAllocationsFailed();
// Whether bitmaps too small for a buffer of their own (the C library's heap) count,
// and fail, among those allocations: off unless a test turns it on.
void CountSmallBitmapsAsOwned(bool on);
bool SmallBitmapAllocationFails();

// The mappings kept for reuse as if each had waited `by` longer; what lets them go
// once they have waited long enough looks at them again now.
void AgeKeptMappings(std::chrono::milliseconds by);

} // namespace korva
