#pragma once

namespace korva {

// The pause of a compile's pace steps. The compile calls it on the user-interface
// thread; tests and the benchmark pass none and so run without waiting.
class Pacer {
public:
    virtual ~Pacer() = default;
    virtual void Wait(int milliseconds) = 0;
    // A long piece of the compile (an animation's frames) has `done` of its `total`
    // parts packed: what the progress shows meanwhile.
    virtual void Packed(int done, int total)
    {
        (void)done;
        (void)total;
    }
};

// Waits the time out while the progress window keeps painting: pending events other
// than user input are handled during the wait.
class EventLoopPacer final : public Pacer {
public:
    void Wait(int milliseconds) override;
};

} // namespace korva
