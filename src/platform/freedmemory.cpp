/*
 * Gives freed memory back to the system: the kept mappings are unmapped first, then the C
 * library's pools are trimmed, which happens only under glibc.
 */
#include "platform/freedmemory.h"

#include "platform/ownedbuffer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korva {

void ReturnFreedMemory()
{
    ReturnKeptMappings();
    ReturnFreedPools();
}

// Without glibc this does nothing.
void ReturnFreedPools()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace korva
