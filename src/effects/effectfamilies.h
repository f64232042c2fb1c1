#pragma once

#include "effects/effectcodes.h"
#include "effects/effectrun.h"

// The drawing routines of the effect families, one per family; the code picks the
// member (direction, corner, cell size, order). Each draws its frames into
// run.Canvas and ends every step with run.Step().
namespace korva::effects {

// Codes 1..55.
void Immediate(EffectRun& run);
void Blink(EffectRun& run);
void EdgeCover(EffectRun& run, EffectCode code);
void EdgePush(EffectRun& run, EffectCode code);
void CornerCover(EffectRun& run, EffectCode code);
void SqueezeSplit(EffectRun& run, EffectCode code);
void InterleavedBands(EffectRun& run, EffectCode code);
void EdgeWipe(EffectRun& run, EffectCode code);
void Laser(EffectRun& run, EffectCode code);
void SnowBubble(EffectRun& run, EffectCode code);

// Codes 57..123.
void SquareCornerWipe(EffectRun& run, EffectCode code);
void SlantedCornerWipe(EffectRun& run, EffectCode code);
void Diamond(EffectRun& run, EffectCode code);
void Rectangle(EffectRun& run, EffectCode code);
void Cross(EffectRun& run, EffectCode code);
void ClosingOpening(EffectRun& run, EffectCode code);
void Scroll(EffectRun& run);
void Blinds(EffectRun& run, EffectCode code);
void Sector(EffectRun& run, EffectCode code);
void RotatingLine(EffectRun& run, EffectCode code);
void Mosaic(EffectRun& run, EffectCode code);

// Exit code 94, the one exit with frames of its own.
void ScrollClosing(EffectRun& run);

} // namespace korva::effects
