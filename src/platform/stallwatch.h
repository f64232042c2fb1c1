#pragma once

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <QString>

namespace korva {

// A stretch in which the window's thread did not answer.
struct Stall {
    double ms = 0;
    // What the thread was doing: each chain of labels (outermost first, joined by " > ")
    // in place at some time in the stretch, in the order they came, joined by " | ".
    QString doing;
};

// Watches the thread of the running application: each time its loop goes to sleep,
// wakes to its next event or answers the watch's call (posted a while after the last
// answer), the thread is free. A stretch between two such moments longer than the
// threshold is a stall, reported with what the labels (StallLabel) said the thread
// was doing in it; the time asleep is none. One watch at a time.
class StallWatch {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `report`: a file the stalls are added to, a line each; "-" for the standard error;
    // empty: kept only (Stalls). `clock`: what the stretches are measured by (the
    // steady clock unless given).
    explicit StallWatch(std::chrono::milliseconds threshold, const QString& report = {}, Clock clock = {});
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    // The watch the environment asks for: KORVA_STALLS names the report ("-": the
    // standard error), KORVA_STALLS_MS the threshold (150 ms unless given). None
    // when KORVA_STALLS is not set.
    static std::unique_ptr<StallWatch> FromEnvironment();

    std::vector<Stall> Stalls() const;
    // The longest stretch the thread was not free, stall or not.
    double LongestGapMs() const;
    // Forgets the stalls and the longest gap so far.
    void Reset();
    // Whether the thread has now not been free for longer than the threshold.
    bool Stalling() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// What the window's thread is doing while this is in place (a pane change, an open, a
// draw), for the stalls a watch reports. Costs a load and a test while no watch runs,
// and nothing on other threads.
class StallLabel {
public:
    explicit StallLabel(const char* what);
    explicit StallLabel(const QString& what);
    // The label is made only while a watch runs.
    template <typename Describe>
        requires std::invocable<Describe&> && std::convertible_to<std::invoke_result_t<Describe&>, QString>
    explicit StallLabel(Describe describe)
    {
        if (Watching())
            Enter(QString(describe()));
    }
    ~StallLabel();
    StallLabel(const StallLabel&) = delete;
    StallLabel& operator=(const StallLabel&) = delete;

    // Whether a watch runs now.
    static bool Watching();

private:
    void Enter(const QString& what);
    // The watch's generation the label was entered under; 0: not entered.
    int entered_ = 0;
};

} // namespace korva
