#include "platform/freedmemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korva {

namespace {

// Blocks of this size and more (a page, its stored image, a line of a large picture)
// get their own mapping from the system and go back to it when freed. Left to its
// own rule, the C library raises that size to the largest block freed so far, and a
// project's page images, freed on one thread while their pages are drawn on another,
// then stay in its pools beside the pages: hundreds of MB held for nothing.
constexpr int kOwnMappingBytes = 256 * 1024;

[[maybe_unused]] const bool largeBlocksMapped = [] {
#if defined(__GLIBC__)
    return ::mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes) == 1;
#else
    return false;
#endif
}();

} // namespace

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace korva
