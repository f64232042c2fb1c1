#pragma once

namespace korva {

// How many times this thread drew what grows with an area's content (a dial's face, a
// caption's page or strip window, a static text's picture). The window's thread only
// puts on the canvas what other work made; a test reads its count there.
inline int& ContentDrawingsOnThisThread()
{
    thread_local int drawn = 0;
    return drawn;
}

} // namespace korva
