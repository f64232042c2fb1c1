/*
 * Decides for each step whether the canvas frame is presented and slept on, or only marked
 * pending. The choice follows the preview flag and the clock's cancellation.
 */
#include "effects/effectstepper.h"

namespace korva {

void EffectStepper::Show()
{
    pending_ = false;
    // pending_ is already cleared at this point, so after a cancel a later Flush presents nothing
    // either.
    if (clock_.Cancelled())
        return;
    if (canvas_.Windowed())
        sink_.PresentShared(canvas_.Strip(), canvas_.Window(), where_);
    else
        sink_.Present(canvas_.Frame(), where_);
}

// The wait comes after Show, so each step's delay starts once its frame has been handed to the
// sink.
void EffectStepper::Step()
{
    if (running_.load(std::memory_order_relaxed) && !clock_.Cancelled()) {
        Show();
        clock_.SleepStep(stepDelay_);
    } else {
        pending_ = true;
    }
}

void EffectStepper::FixedStep(int milliseconds)
{
    Show();
    clock_.Sleep(milliseconds);
}

void EffectStepper::Frame()
{
    if (running_.load(std::memory_order_relaxed))
        Show();
    else
        pending_ = true;
}

void EffectStepper::Flush()
{
    if (pending_)
        Show();
}

} // namespace korva
