#pragma once

namespace korva {

// Gives the memory the C library keeps after large frees back to the system: its
// pools (one for each thread that allocated) otherwise hold a project let go, so the
// next one would be held beside it; so do the mappings kept for reuse (OwnedBuffer).
// Called after a project is let go.
void ReturnFreedMemory();
// The C library's pools alone: the mappings kept for reuse stay for the blocks the
// next project asks for at once (a bounded few, the rest go as ReturnFreedMemory or
// blocks of other sizes let them go).
void ReturnFreedPools();

} // namespace korva
