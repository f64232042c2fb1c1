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

// How many times this thread wrote new memory for an area's canvas drawing (a dial's
// drawing with the hands, a caption's shown line): at a large area's new size that
// costs more than drawing into memory in use, and is made by other work with the rest.
inline int& DrawingMemoryMadeOnThisThread()
{
    thread_local int made = 0;
    return made;
}

// How many times this thread measured a picture-text caption's runs: a layout of a
// copy that shares the text takes the runs measured for it.
inline int& CaptionRunsMeasuredOnThisThread()
{
    thread_local int measured = 0;
    return measured;
}

} // namespace korva
