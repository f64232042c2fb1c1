#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QPoint>
#include <QRect>

class QObject;

namespace korva {

class CControlWindow;
class ProjectModel;
class FrameSteps;
class PreviewFrameStore;

// The control turn of a preview: something that calls back on the UI thread every
// interval while started. The program uses a timer of the UI thread's event loop;
// tests turn it by hand.
class PreviewTicker {
public:
    virtual ~PreviewTicker() = default;
    virtual void Start(int intervalMs, std::function<void()> tick) = 0;
    virtual void Stop() = 0;
};

// A timer on the calling thread's event loop (the UI thread).
std::unique_ptr<PreviewTicker> MakeTimerTicker();

// One thing a slot plays in a pass, resolved from the project on the UI thread: a
// content area (its PlayPreview runs on the slot's thread and reads only what the
// area published for previews), or a border as an immutable set of steps with the
// place and pace to show them.
struct PreviewPlay {
    CControlWindow* Area = nullptr;
    std::shared_ptr<const FrameSteps> Steps;
    QPoint Origin;  // canvas position of the border's frame
    int StepMs = 0; // border speed x 10

    bool operator==(const PreviewPlay& other) const
    {
        return Area == other.Area && Steps == other.Steps && Origin == other.Origin && StepMs == other.StepMs;
    }
};
using PreviewSlotItem = std::vector<PreviewPlay>;

// The live preview of the project's selected program: one player thread per window
// slot (0 to 7) and a control turn every 100 ms on the UI thread.
//
// The control turn is the only code that reads the project for the players: it
// copies the selected program index into PreviewProgram, wakes the slots of a newly
// previewed program and publishes, per slot, what the slot's next pass plays.
// A player waits on its condition variable while parked, takes the published item
// at the start of every pass, plays it through its own animator, clock and random
// source, and parks again once PreviewRunning is clear. Frames go to the frame
// store; only the UI thread paints them.
//
// Whatever frees or replaces an area calls ReleaseArea (one area) or Join (every
// player) first: both cut the waits of the passes concerned short and return once
// no player can reach the area any more.
class PreviewEngine {
public:
    static constexpr int SlotCount = 8;
    static constexpr int TickMs = 100;
    // A pass whose waits add up to less than this played nothing that waits: the
    // slot rests for the rest of a control turn instead of spinning.
    static constexpr int QuickPassMs = 10;

    explicit PreviewEngine(ProjectModel& view);
    ~PreviewEngine();
    PreviewEngine(const PreviewEngine&) = delete;
    PreviewEngine& operator=(const PreviewEngine&) = delete;

    // Before the first Resume; the default is MakeTimerTicker().
    void SetTicker(std::unique_ptr<PreviewTicker> ticker);

    // Makes the player threads, all parked; nothing when they exist. False when a
    // thread could not be made (the others are kept).
    bool StartThreads();
    bool ThreadsStarted() const;
    // Ends and joins every player, whatever it is playing: waits are cut short and
    // no frame is drawn after the call.
    void EndThreads();

    // UI thread. Resume: the control turns every TickMs from now. Suspend: it stops
    // turning, and resting players notice a cleared PreviewRunning at once.
    void Resume();
    void Suspend();
    bool Turning() const { return turning_; }
    // One control turn.
    void Tick();

    // UI thread, with PreviewRunning clear: waits until every player is parked,
    // cutting the waits of running passes short, and forgets what was published.
    void Join();
    // UI thread: no player reaches the area once this returns; passes that play it
    // are cut short, the others go on.
    void ReleaseArea(const CControlWindow* area);

    // The frames of the running preview, in canvas coordinates.
    PreviewFrameStore& Frames();
    // Any thread may present; the target gets a queued call of repaint (on its own
    // thread) with the canvas rectangle that changed, several presents merged into
    // one call. Disconnect: no call reaches the target afterwards.
    void ConnectCanvas(QObject* target, std::function<void(const QRect&)> repaint);
    void DisconnectCanvas();

    // What the control turn publishes for slot k of program p (empty when p is not
    // a program or its window list has no entry k).
    PreviewSlotItem Resolve(int program, int slot) const;

    // State of a slot, for the commands and tests.
    bool SlotAwake(int slot) const;
    bool SlotPlaying(int slot) const;
    std::uint64_t SlotPasses(int slot) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool turning_ = false;
};

} // namespace korva
