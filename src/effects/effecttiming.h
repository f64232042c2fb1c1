#pragma once

#include <cstdint>

#include "effects/effectsettings.h"
#include "effects/effectcodes.h"

namespace korva {

// How long an effect waits after each of its steps.
enum class StepDelayClass {
    NoEffect,  // the code draws nothing
    None,      // a single frame, no wait (codes 1 and 2)
    TwoS,      // 2s + 2 ms
    FourS,     // 4s + 4 ms
    TenS,      // 10s + 10 ms
    FifteenS,  // 15s + 15 ms
    Fixed100,  // blink: 100 ms four times, whatever the speed and the preview
    Fixed10,   // scroll closing: 10 ms a step, whatever the speed and the preview
};

StepDelayClass EntryDelayClass(EffectCode code);
StepDelayClass ExitDelayClass(EffectCode code);

// Milliseconds after one step at speed s (0 fastest, 16 slowest).
int StepDelayMs(StepDelayClass delayClass, int speed);

// The panes offer speeds 0..16 and whole-second stays; a project file may hold
// anything, so the animator plays the values brought into these ranges.
constexpr int MinSpeed = 0;
constexpr int MaxSpeed = 16;
constexpr int ClampSpeed(int speed) { return speed < MinSpeed ? MinSpeed : speed > MaxSpeed ? MaxSpeed : speed; }
constexpr int ClampStay(int stayMs) { return stayMs < 0 ? 0 : stayMs; }
EffectSettings ClampEffectSettings(const EffectSettings& settings);

// The wait after every exit effect (and after an exit code without one).
constexpr int ExitWaitMs = 2000;

} // namespace korva
