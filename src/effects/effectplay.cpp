/*
 * Maps effect codes to the drawing routines of their families and runs them. EntryFamily sorts an
 * odd entry code into a family, first by explicit cases and then by ranges. PlayEntryFrames
 * dispatches on that family to a routine in korva::effects. Exit codes reuse entry frames:
 * ExitTwin turns an even code into the odd code just below it, and PlayExitFrames replays that
 * entry with black as the new image. The one exception is code 94, which has a routine of its own.
 */
#include "effects/effectplay.h"

#include "effects/effectfamilies.h"

namespace korva {

EffectFamily EntryFamily(EffectCode code)
{
    // Random (0) is not resolved here and draws nothing, like even and out-of-range codes.
    if (code < FirstEntryCode || code > LastEntryCode || code % 2 == 0)
        return EffectFamily::None;
    // These cases must come before the range tests because their codes lie inside those ranges.
    // For example, 37 would otherwise land in EdgeWipe through code <= 47, and 93 in Sector
    // through code <= 105.
    switch (code) {
    case 1: return EffectFamily::Immediate;
    case 3: return EffectFamily::Blink;
    case 5: case 7: case 13: case 15: return EffectFamily::EdgeCover;
    case 9: case 11: case 17: case 19: return EffectFamily::EdgePush;
    case 37: case 39: return EffectFamily::InterleavedBands;
    case 49: case 51: return EffectFamily::Laser;
    case 53: case 55: return EffectFamily::SnowBubble;
    case 73: case 75: return EffectFamily::Diamond;
    case 77: case 79: return EffectFamily::Rectangle;
    case 81: case 83: return EffectFamily::Cross;
    case 93: return EffectFamily::Scroll;
    case 95: case 97: return EffectFamily::Blinds;
    default: break;
    }
    // Only odd codes not listed above reach this point, so each bound claims the stretch above the
    // previous one: 29..35 squeeze/split, 57..63 square-corner wipe, 65..71 slanted, 99..105
    // sector, 107..117 rotating line, and 119..123 mosaic.
    if (code <= 27)
        return EffectFamily::CornerCover; // 21..27
    if (code <= 35)
        return EffectFamily::SqueezeSplit;
    if (code <= 47)
        return EffectFamily::EdgeWipe; // 41..47
    if (code <= 63)
        return EffectFamily::SquareCornerWipe;
    if (code <= 71)
        return EffectFamily::SlantedCornerWipe;
    if (code <= 91)
        return EffectFamily::ClosingOpening; // 85..91
    if (code <= 105)
        return EffectFamily::Sector;
    if (code <= 117)
        return EffectFamily::RotatingLine;
    return EffectFamily::Mosaic;
}

// Maps each even code from 2 to 124 to the odd code below it: 30 becomes 29, and 2 becomes 1, so
// exit 2 draws the Immediate frames with black as the new page.
EffectCode ExitTwin(EffectCode code)
{
    if (code < 2 || code > LastExitCode || code % 2 != 0)
        return 0;
    const EffectCode twin = code - 1;
    // Blink, laser, snow, bubble and the scroll have no exit twin.
    if (twin == 3 || twin == 49 || twin == 51 || twin == 53 || twin == 55 || twin == 93)
        return 0;
    return twin;
}

// Code 94 has no twin but has a routine of its own, so it is counted separately.
bool HasExitEffect(EffectCode code)
{
    return code == 94 || ExitTwin(code) != 0;
}

void PlayEntryFrames(EffectCode code, EffectRun& run)
{
    using namespace effects;
    switch (EntryFamily(code)) {
    case EffectFamily::None: return;
    case EffectFamily::Immediate: Immediate(run); return;
    case EffectFamily::Blink: Blink(run); return;
    case EffectFamily::EdgeCover: EdgeCover(run, code); return;
    case EffectFamily::EdgePush: EdgePush(run, code); return;
    case EffectFamily::CornerCover: CornerCover(run, code); return;
    case EffectFamily::SqueezeSplit: SqueezeSplit(run, code); return;
    case EffectFamily::InterleavedBands: InterleavedBands(run, code); return;
    case EffectFamily::EdgeWipe: EdgeWipe(run, code); return;
    case EffectFamily::Laser: Laser(run, code); return;
    case EffectFamily::SnowBubble: SnowBubble(run, code); return;
    case EffectFamily::SquareCornerWipe: SquareCornerWipe(run, code); return;
    case EffectFamily::SlantedCornerWipe: SlantedCornerWipe(run, code); return;
    case EffectFamily::Diamond: Diamond(run, code); return;
    case EffectFamily::Rectangle: Rectangle(run, code); return;
    case EffectFamily::Cross: Cross(run, code); return;
    case EffectFamily::ClosingOpening: ClosingOpening(run, code); return;
    case EffectFamily::Scroll: Scroll(run); return;
    case EffectFamily::Blinds: Blinds(run, code); return;
    case EffectFamily::Sector: Sector(run, code); return;
    case EffectFamily::RotatingLine: RotatingLine(run, code); return;
    case EffectFamily::Mosaic: Mosaic(run, code); return;
    }
}

void PlayExitFrames(EffectCode code, EffectRun& run)
{
    // This test must come before ExitTwin, which returns 0 for 94 and would draw nothing.
    if (code == 94) {
        effects::ScrollClosing(run);
        return;
    }
    const EffectCode twin = ExitTwin(code);
    // Odd, out-of-range and twinless codes, and random 0, all end here without touching the
    // canvas.
    if (twin == 0)
        return;
    // The twin's frames, with black where the entry brings the new page.
    EffectRun mirrored(run.Canvas, run.Old, nullptr, run.Stepper, run.Random);
    PlayEntryFrames(twin, mirrored);
}

} // namespace korva
