#pragma once

#include <atomic>
#include <cstdint>

#include <QRect>

#include "effects/effectcanvas.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"

namespace korva {

// Paces the frames of one effect: hands each finished step to the sink and waits
// the step delay, but only while the preview runs; once it is stopped the steps
// are still drawn (the end state is the same) and only the last frame is shown.
class EffectStepper {
public:
    EffectStepper(FrameSink& sink, EffectClock& clock, const std::atomic<bool>& previewRunning,
                  const QRect& where, const EffectCanvas& canvas)
        : sink_(sink), clock_(clock), running_(previewRunning), where_(where), canvas_(canvas)
    {
    }

    void SetStepDelay(int milliseconds) { stepDelay_ = milliseconds; }

    // End of a step: the step delay, slept only while the preview runs.
    void Step();
    // End of a step whose wait is always slept in full.
    void FixedStep(int milliseconds);
    // A frame without a wait.
    void Frame();
    // Shows a frame drawn while nothing was shown.
    void Flush();
    // Shows the frame now, preview or not.
    void ShowNow() { Show(); }
    // Waits in full (stay, the wait after an exit).
    void Wait(int milliseconds) { clock_.Sleep(milliseconds); }

    std::int64_t CurrentSeconds() { return clock_.CurrentSeconds(); }
    bool Cancelled() const { return clock_.Cancelled(); }

private:
    void Show();

    FrameSink& sink_;
    EffectClock& clock_;
    const std::atomic<bool>& running_;
    QRect where_;
    const EffectCanvas& canvas_;
    int stepDelay_ = 0;
    bool pending_ = false;
};

} // namespace korva
