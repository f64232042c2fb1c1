#pragma once

#include "effects/effectcanvas.h"
#include "effects/effectrandom.h"
#include "effects/effectstepper.h"

namespace korva {

// What an effect routine draws with. Old is the image an entry effect takes away
// and New the one it brings in; an exit plays the frames of its entry twin with the
// current page as Old and the black image (null) as New.
struct EffectRun {
    EffectRun(EffectCanvas& canvas, const Bitmap* oldImage, const Bitmap* newImage, EffectStepper& stepper,
              RandomSource& random)
        : Canvas(canvas), Old(oldImage), New(newImage), Stepper(stepper), Random(random),
          W(canvas.Width()), H(canvas.Height()), M(W / 2), N(H / 2)
    {
    }

    EffectCanvas& Canvas;
    const Bitmap* Old;
    const Bitmap* New;
    EffectStepper& Stepper;
    RandomSource& Random;
    const int W, H, M, N;

    void Step() { Stepper.Step(); }
};

} // namespace korva
