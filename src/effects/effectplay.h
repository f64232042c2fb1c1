#pragma once

#include "effects/effectcodes.h"
#include "effects/effectrun.h"

namespace korva {

// The effect families by name, for dispatch and for whoever reports on them.
enum class EffectFamily {
    None,
    Immediate,
    Blink,
    EdgeCover,
    EdgePush,
    CornerCover,
    SqueezeSplit,
    InterleavedBands,
    EdgeWipe,
    Laser,
    SnowBubble,
    SquareCornerWipe,
    SlantedCornerWipe,
    Diamond,
    Rectangle,
    Cross,
    ClosingOpening,
    Scroll,
    Blinds,
    Sector,
    RotatingLine,
    Mosaic,
};

// The family of an entry code; None for codes that draw nothing (even, out of range).
EffectFamily EntryFamily(EffectCode code);
// The entry code whose frames an exit code draws (exit = twin + 1); 0 for the exit
// codes without a twin, 94 included.
EffectCode ExitTwin(EffectCode code);
bool HasExitEffect(EffectCode code);

// Draws the frames of an entry code (odd 1..123) from run.Old to run.New. Other
// codes draw nothing.
void PlayEntryFrames(EffectCode code, EffectRun& run);
// Draws the frames of an exit code from the current page (run.Old) to black; the
// run's New is ignored. Codes without an exit effect draw nothing.
void PlayExitFrames(EffectCode code, EffectRun& run);

} // namespace korva
