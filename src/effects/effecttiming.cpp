/*
 * Sorts effect codes into step-delay classes and turns a class and a speed into milliseconds. An
 * exit code with an entry twin takes the twin's class, so it steps at the same pace as its entry.
 * ClampEffectSettings brings speeds and stay into the ranges these delays expect.
 */
#include "effects/effecttiming.h"

namespace korva {

namespace {

constexpr bool In(EffectCode code, EffectCode first, EffectCode last) { return code >= first && code <= last; }

} // namespace

StepDelayClass EntryDelayClass(EffectCode code)
{
    if (code < FirstEntryCode || code > LastEntryCode || code % 2 == 0)
        return StepDelayClass::NoEffect;
    if (code == 1)
        return StepDelayClass::None;
    if (code == 3)
        return StepDelayClass::Fixed100;
    // The order of these tests matters. The ranges checked here step fastest: 2 ms a step at speed
    // 0 and 34 ms at speed 16.
    if (In(code, 21, 27) || In(code, 57, 71))
        return StepDelayClass::TwoS;
    if (In(code, 5, 19) || In(code, 29, 55))
        return StepDelayClass::FourS;
    if (In(code, 77, 83))
        return StepDelayClass::FifteenS;
    return StepDelayClass::TenS; // 73, 75, 85..123
}

StepDelayClass ExitDelayClass(EffectCode code)
{
    if (code < 2 || code > LastExitCode || code % 2 != 0)
        return StepDelayClass::NoEffect;
    // The places of blink, laser, snow and bubble have no exit twin.
    if (code == 4 || In(code, 50, 56))
        return StepDelayClass::NoEffect;
    if (code == 2)
        return StepDelayClass::None;
    if (code == 94)
        return StepDelayClass::Fixed10;
    return EntryDelayClass(code - 1);
}

// Speed is not clamped here. TenS at speed 3 gives 40 ms, and TwoS at speed -2 gives -2, which
// SteadyEffectClock's sleep treats as no wait.
int StepDelayMs(StepDelayClass delayClass, int speed)
{
    switch (delayClass) {
    case StepDelayClass::TwoS: return 2 * speed + 2;
    case StepDelayClass::FourS: return 4 * speed + 4;
    case StepDelayClass::TenS: return 10 * speed + 10;
    case StepDelayClass::FifteenS: return 15 * speed + 15;
    case StepDelayClass::Fixed100: return 100;
    case StepDelayClass::Fixed10: return 10;
    case StepDelayClass::None:
    case StepDelayClass::NoEffect: break;
    }
    return 0;
}

// Both On flags and both effect codes pass through unchanged.
EffectSettings ClampEffectSettings(const EffectSettings& settings)
{
    EffectSettings s = settings;
    s.EntrySpeed = ClampSpeed(s.EntrySpeed);
    s.ExitSpeed = ClampSpeed(s.ExitSpeed);
    s.StayTime = ClampStay(s.StayTime);
    return s;
}

} // namespace korva
