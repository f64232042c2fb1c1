#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QString>

namespace korva {

class Archive;
struct BackgroundWork;

// What a long open shows: how far the loader has come (its steps are known: the
// file's bytes, then the areas it rebuilds), in a window that keeps the others
// painted and can stop the open.
class OpenProgress {
public:
    virtual ~OpenProgress() = default;
    virtual void Begin(const QString& fileName) = 0;
    // Work other than an open (an edit's): the window says `text` as it stands and
    // keeps what is typed meanwhile for when the work has ended.
    virtual void BeginWork(const QString& text) { Begin(text); }
    // The share done, 0 to 100; false once the user has cancelled.
    virtual bool Report(int percent) = 0;
    // Waits ms milliseconds while the windows keep answering; false once the user has
    // cancelled.
    virtual bool Wait(int ms) = 0;
    // The same, ending as soon as `ended` says the work waited for is done.
    virtual bool WaitUntil(int ms, const std::function<bool()>& ended)
    {
        (void)ended;
        return Wait(ms);
    }
    virtual void End() = 0;
};

// Thrown through the loaders when the user cancels an open.
struct OpenCancelled {};

// An open under way, shown through progress (none: nothing shown). It hands itself
// down through the archive's load context, so the readers of the records reach it.
class OpenProgressScope {
public:
    OpenProgressScope(OpenProgress* progress, const Archive& ar);
    ~OpenProgressScope();
    OpenProgressScope(const OpenProgressScope&) = delete;
    OpenProgressScope& operator=(const OpenProgressScope&) = delete;

    // Between records: how far the reading has come. Throws OpenCancelled once the
    // user has cancelled.
    void Pulse();
    // The file has been read and `done` of `total` areas are rebuilt. Throws
    // OpenCancelled once the user has cancelled.
    void Rebuilt(int done, int total);
    // The loader's pause, with the windows answering. Throws OpenCancelled once the
    // user has cancelled.
    void Wait(int ms);
    // Between the programs the opened project shows in its tree (each drawn as it is
    // selected there): the windows answer. Throws OpenCancelled once the user has
    // cancelled.
    void Showing();

private:
    friend void WaitAnswering(const QString& label, const BackgroundWork& work, const QString& shown);
    void Show(int percent);

    OpenProgress* progress_;
    const Archive& ar_;
    qint64 size_;
    OpenProgressScope* outer_ = nullptr;
    std::function<void()> outerReadOn_;
    OpenProgressScope* shownOuter_ = nullptr;
};

// Between the records of a project the archive's open reads: shows how far the
// reading has come and keeps the windows answering. Throws OpenCancelled once the
// user has cancelled. Nothing outside an open.
void OpenPulse(const Archive& ar);
// The loader's pause: through the open's window when there is one, so the windows
// keep answering; otherwise a plain sleep.
void OpenWait(const Archive& ar, int ms);

// True while a project is being opened on this thread (its window is the one long
// work shows in).
bool OpeningProject();

// Long work this thread does itself (a save writing its file): the busy window says
// `text` once it has taken a moment, and each Pulse keeps the windows painted (what
// is typed meanwhile waits for the end). Work waited for meanwhile shows in the same
// window. Nothing inside an open, or where no busy window is set.
class BusyWork {
public:
    explicit BusyWork(const QString& text);
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;

    // The share done, 0 to 100. Throws OpenCancelled once the user has cancelled.
    void Pulse(int percent);

private:
    OpenProgress* progress_ = nullptr;
};

// Work running on another thread that this one waits for.
struct BackgroundWork {
    // True once the work has ended, waiting up to ms milliseconds for it (-1: no end).
    std::function<bool(int ms)> WaitFor;
    // How far it has come, 0 to 100.
    std::function<int()> Percent;
    // Asks the work to stop soon; it then ends without a result.
    std::function<void()> Cancel;
};

// Waits for work while the windows keep answering: through the window of the open
// under way on this thread, else through the busy window (SetBusyProgress) showing
// `label`; a plain wait where neither is. Work that ends within a moment shows
// nothing. When the user cancels (or the program is told to end) the work is asked to
// stop, and once it has, OpenCancelled is thrown. `shown`, when given, is what the busy
// window says of the work (else it names `label` as an open).
void WaitAnswering(const QString& label, const BackgroundWork& work, const QString& shown = {});
// Runs work on another thread and waits for it as WaitAnswering does. The work
// touches nothing the UI thread draws or frees meanwhile; a cancel asks it to stop
// (WorkStopScope: it stops at the next band of a bitmap it makes), and once it has,
// OpenCancelled is thrown. What the work throws is thrown here. Called from work that
// is itself waited for, it runs there, stopped by that work's cancel.
void RunAnswering(const QString& label, std::function<void()> work, const QString& shown = {});
// The same for work that must end however the user answers (what the count has
// already decided): a cancel asks it nothing, and the wait goes on, the windows
// painted, until it has ended. Nothing is thrown for the cancel.
void RunToEnd(const QString& label, std::function<void()> work, const QString& shown = {});
// The threads that ran such work and wait, idle, for the next (kept 30 s).
std::size_t IdleWorkThreads();
// Those threads end now: the next work starts a thread of its own.
void EndIdleWorkThreads();

// The end of work on another thread as a wait reads it: the worker marks it once its
// results are in place, and a wait that sees it may read them.
class WorkEnd {
public:
    void Mark()
    {
        const std::lock_guard guard(lock_);
        done_ = true;
        ended_.notify_all();
    }
    // True once marked, waiting up to ms milliseconds (-1: no end).
    bool WaitFor(int ms)
    {
        std::unique_lock guard(lock_);
        if (ms < 0)
            ended_.wait(guard, [&] { return done_; });
        else
            ended_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return done_; });
        return done_;
    }

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool done_ = false;
};

// Called on the thread of each work a wait answers for before the work begins, with
// what it works on and the flag a cancel sets (unset: nothing). Tests hold the work
// there until they have done what must come while it runs.
inline std::function<void(const QString& what, const std::atomic<bool>& stop)> WorkStartHook;
inline void WorkStarts(const QString& what, const std::atomic<bool>& stop)
{
    if (WorkStartHook)
        WorkStartHook(what, stop);
}

// The window long work outside an open shows in (none: plain waits).
void SetBusyProgress(OpenProgress* progress);
// How long a wait holds the window's thread before its loop runs: a key's short work
// ends out of sight, and one that runs longer leaves the window answering at once.
constexpr int kQuietWaitMs = 5;
// How long work may take before its loop runs (kQuietWaitMs; tests set 0).
void SetQuietWaitMs(int ms);

} // namespace korva
