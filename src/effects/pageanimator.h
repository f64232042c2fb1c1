#pragma once

#include <atomic>
#include <cstdint>

#include <QPoint>
#include <QRect>

#include "effects/effectsettings.h"
#include "effects/effectclock.h"
#include "effects/effectrandom.h"
#include "effects/framesink.h"
#include "effects/strippool.h"
#include "platform/bitmap.h"

namespace korva {

// Where an area lies on the canvas: the animator plays inside its border.
struct AnimatorArea {
    QPoint Position; // top-left corner on the canvas
    int Width = 0;
    int Height = 0;
    bool BorderOn = false;
    int BorderWidth = 0;
};

// The rectangle the effects play in: the area less its border on every side.
QRect InnerArea(const AnimatorArea& area);

// Plays one page change of a paged area: clears the area, plays the entry effect,
// stays, plays the exit effect and waits. Every frame is drawn off-screen and
// handed to the sink, so the animator may run on any thread; all waiting goes
// through the clock and every random draw through the random source.
//
// Step delays are slept only while `previewRunning` is set (read after every
// step), so a stopped preview finishes the running effect at once; the blink and
// scroll-closing waits, the stay and the wait after an exit are always slept.
class PageAnimator {
public:
    PageAnimator(FrameSink& sink, EffectClock& clock, RandomSource& random, const std::atomic<bool>& previewRunning)
        : sink_(sink), clock_(clock), random_(random), running_(previewRunning)
    {
    }

    // Blocks until the page change is complete. The pages stay the caller's and
    // are read from their top-left corner; a missing page is black. Speeds and the
    // stay are brought into the panes' ranges first.
    void PlayEffects(const QRect& inner, const EffectSettings& settings, const Bitmap* oldPage,
                     const Bitmap* newPage);
    void PlayEffects(const AnimatorArea& area, const EffectSettings& settings, const Bitmap* oldPage,
                     const Bitmap* newPage)
    {
        PlayEffects(InnerArea(area), settings, oldPage, newPage);
    }

    // The code a random entry (odd 1..123) or exit (even 0..124) plays; the
    // generator is seeded from the current second before each draw.
    std::int32_t DrawEntryCode();
    std::int32_t DrawExitCode();

private:
    FrameSink& sink_;
    EffectClock& clock_;
    RandomSource& random_;
    const std::atomic<bool>& running_;
    StripPool strips_;
};

} // namespace korva
