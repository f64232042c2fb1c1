#include "shell/openprogress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "platform/archive.h"
#include "platform/loadcontext.h"
#include "platform/workstop.h"
#include "platform/workthread.h"

namespace korva {

namespace {

// Where long work on this thread waits: in the window of the open under way, whose
// records reach it through the archive's load context, not through this; otherwise
// in the busy window.
struct Waits {
    OpenProgressScope* shownOpen = nullptr;
    OpenProgress* busyProgress = nullptr;
    // The busy window while this thread's own work (BusyWork) shows in it.
    OpenProgress* busyWork = nullptr;
};
thread_local Waits waits;

// What a wait may take before the event loop runs: short work stays out of sight.
int quietMs = kQuietWaitMs;
// The loop's pause between looks at the work.
constexpr int kLookMs = 15;

// Reading the file is most of an open; the rebuild takes the rest.
constexpr int kReadShare = 90;

OpenProgressScope* OpenOf(const Archive& ar)
{
    LoadContext* context = ar.Context();
    return context ? context->Progress : nullptr;
}

} // namespace

OpenProgressScope::OpenProgressScope(OpenProgress* progress, const Archive& ar)
    : progress_(progress), ar_(ar), size_(ar.BytesLeft())
{
    if (LoadContext* context = ar.Context()) {
        outer_ = std::exchange(context->Progress, this);
        outerReadOn_ = std::exchange(context->ReadOn, [this] { Pulse(); });
    }
    shownOuter_ = std::exchange(waits.shownOpen, this);
    if (progress_)
        progress_->Begin(ar.FileName());
}

OpenProgressScope::~OpenProgressScope()
{
    if (LoadContext* context = ar_.Context()) {
        context->Progress = outer_;
        context->ReadOn = std::move(outerReadOn_);
    }
    waits.shownOpen = shownOuter_;
    if (progress_)
        progress_->End();
}

void OpenProgressScope::Show(int percent)
{
    if (progress_ && !progress_->Report(percent))
        throw OpenCancelled();
}

void OpenProgressScope::Rebuilt(int done, int total)
{
    Show(kReadShare + (total > 0 ? (100 - kReadShare) * done / total : 0));
}

void OpenProgressScope::Showing()
{
    Show(100);
}

void OpenProgressScope::Pulse()
{
    if (!progress_)
        return;
    const qint64 left = ar_.BytesLeft();
    Show(size_ > 0 && left >= 0 ? int(kReadShare * (size_ - left) / size_) : 0);
}

void OpenProgressScope::Wait(int ms)
{
    if (!progress_) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    if (!progress_->Wait(ms))
        throw OpenCancelled();
}

void OpenPulse(const Archive& ar)
{
    if (OpenProgressScope* open = OpenOf(ar))
        open->Pulse();
}

void OpenWait(const Archive& ar, int ms)
{
    if (OpenProgressScope* open = OpenOf(ar))
        open->Wait(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

bool OpeningProject()
{
    return waits.shownOpen != nullptr;
}

void SetQuietWaitMs(int ms)
{
    quietMs = std::max(ms, 0);
}

void SetBusyProgress(OpenProgress* progress)
{
    waits.busyProgress = progress;
}

BusyWork::BusyWork(const QString& text)
{
    if (waits.shownOpen || waits.busyWork || WorkStopFlag() || !waits.busyProgress)
        return;
    progress_ = std::exchange(waits.busyProgress, nullptr);
    waits.busyWork = progress_;
    progress_->BeginWork(text);
}

BusyWork::~BusyWork()
{
    if (!progress_)
        return;
    waits.busyWork = nullptr;
    progress_->End();
    waits.busyProgress = progress_;
}

void BusyWork::Pulse(int percent)
{
    if (progress_ && !progress_->Report(percent))
        throw OpenCancelled();
}

void WaitAnswering(const QString& label, const BackgroundWork& work, const QString& shown)
{
    if (const std::atomic<bool>* stop = WorkStopFlag()) {
        // Waited for by work the window waits for: its cancel stops this one too.
        while (!work.WaitFor(kLookMs))
            if (stop->load()) {
                work.Cancel();
                work.WaitFor(-1);
                throw WorkStopped();
            }
        return;
    }
    if (work.WaitFor(quietMs))
        return;
    OpenProgressScope* open = waits.shownOpen;
    const bool opening = open && open->progress_;
    OpenProgress* progress = opening ? open->progress_ : waits.busyProgress;
    // Within this thread's own long work: its window, as it stands.
    const bool within = !opening && !progress && waits.busyWork;
    if (within)
        progress = waits.busyWork;
    if (!progress) {
        work.WaitFor(-1);
        return;
    }
    // Nested: the window already shows another wait.
    struct Busy {
        OpenProgress* progress;
        bool own;
        ~Busy()
        {
            if (own) {
                progress->End();
                waits.busyProgress = progress;
            }
        }
    } busy{progress, !opening && !within};
    if (busy.own) {
        waits.busyProgress = nullptr;
        if (shown.isEmpty())
            progress->Begin(label);
        else
            progress->BeginWork(shown);
    }
    while (!work.WaitFor(0)) {
        const bool going = (opening || within || progress->Report(work.Percent())) &&
                           progress->WaitUntil(kLookMs, [&work] { return work.WaitFor(0); });
        if (!going) {
            // The work stops at its next step; the windows are painted meanwhile.
            work.Cancel();
            while (!work.WaitFor(kLookMs))
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            throw OpenCancelled();
        }
    }
}

namespace {

// Threads that ran a wait's work and wait a while for the next one: a key's work then
// finds its thread, its stack and its memory pools made, where a new thread's first
// allocations fault in fresh pages. The thread idle last takes the next job; a job
// never waits behind another: with no thread idle, a new one starts.
class KeptWorkThreads {
public:
    // `ended` runs on the thread once it is idle again, so the wait it tells finds
    // the thread free for its next work. False when no thread can be had: nothing
    // runs, and what the job holds is the caller's to run.
    bool Run(std::function<void()> job, std::function<void()> ended)
    {
        const std::lock_guard lock(lock_);
        if (!idle_.empty()) {
            Waiter* waiter = idle_.back();
            idle_.pop_back();
            waiter->Next = {std::move(job), std::move(ended)};
            waiter->Wake.notify_one();
            return true;
        }
        try {
            StartWorkThread([this, first = Job{std::move(job), std::move(ended)}]() mutable {
                Serve(std::move(first));
            }).detach();
        } catch (const std::system_error&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::size_t Idle()
    {
        const std::lock_guard lock(lock_);
        return idle_.size();
    }

    // The idle threads end now; the next work starts one of its own.
    void EndIdle()
    {
        const std::lock_guard lock(lock_);
        for (Waiter* waiter : idle_) {
            waiter->Leave = true;
            waiter->Wake.notify_one();
        }
        idle_.clear();
    }

private:
    struct Job {
        std::function<void()> Work;
        std::function<void()> Ended;
    };
    struct Waiter {
        std::condition_variable Wake;
        Job Next;
        bool Leave = false;
    };

    void Serve(Job job)
    {
        Waiter me;
        for (;;) {
            job.Work();
            job.Work = nullptr;
            std::unique_lock lock(lock_);
            idle_.push_back(&me);
            lock.unlock();
            // Idle before the end is told: the next work of the wait (a key's, right
            // after the last) finds this thread instead of starting another.
            job.Ended();
            job.Ended = nullptr;
            lock.lock();
            const bool woken =
                me.Wake.wait_for(lock, kIdleFor, [&me] { return static_cast<bool>(me.Next.Work) || me.Leave; });
            if (!woken || me.Leave) {
                if (const auto at = std::find(idle_.begin(), idle_.end(), &me); at != idle_.end())
                    idle_.erase(at);
                return;
            }
            job = std::move(me.Next);
            me.Next = {};
        }
    }

    static constexpr std::chrono::seconds kIdleFor{30};
    std::mutex lock_;
    std::vector<Waiter*> idle_; // the one idle last at the back
};

KeptWorkThreads& WorkThreads()
{
    // Never destroyed: an idle thread may still wait on it while the process ends.
    static auto* threads = new KeptWorkThreads;
    return *threads;
}

void RunWaited(const QString& label, std::function<void()> work, const QString& shown, bool stoppable)
{
    if (const std::atomic<bool>* stop = WorkStopFlag()) {
        // Already work the window waits for: a second thread would not hear its cancel.
        WorkStarts(label, *stop);
        StopPoint();
        work();
        return;
    }
    struct Job {
        WorkEnd end;
        std::atomic<bool> stop{false};
        std::exception_ptr failure;
    };
    auto job = std::make_shared<Job>();
    // Held here too: without a thread for it, the work is this thread's.
    auto held = std::make_shared<std::function<void()>>(std::move(work));
    const bool started = WorkThreads().Run(
        [job, label, held]() mutable {
            std::exception_ptr failure;
            try {
                WorkStarts(label, job->stop);
                const WorkStopScope stoppable(job->stop);
                (*held)();
            } catch (const WorkStopped&) {
            } catch (...) {
                failure = std::current_exception();
            }
            // What the work holds goes before its end is told, as a joined thread's would.
            *held = nullptr;
            held.reset();
            job->failure = failure;
        },
        [job] { job->end.Mark(); });
    if (!started) {
        // No thread to be had (the address space short, the system's threads used up):
        // the work is done here, the window waiting for it, and what it waits for in
        // turn is done here too.
        WorkStarts(label, job->stop);
        const WorkStopScope here(job->stop);
        (*held)();
        return;
    }
    const auto ended = [&job] { job->end.WaitFor(-1); };
    BackgroundWork waited;
    waited.WaitFor = [job](int ms) { return job->end.WaitFor(ms); };
    waited.Percent = [] { return 0; };
    // Work that must end is not asked to stop: the wait goes on to its end.
    waited.Cancel = [job, stoppable] {
        if (stoppable)
            job->stop.store(true);
    };
    try {
        WaitAnswering(label, waited, shown);
    } catch (const OpenCancelled&) {
        job->stop.store(stoppable);
        ended();
        if (stoppable)
            throw;
    } catch (...) {
        job->stop.store(true);
        ended();
        throw;
    }
    ended();
    if (job->failure)
        std::rethrow_exception(job->failure);
}

} // namespace

void RunAnswering(const QString& label, std::function<void()> work, const QString& shown)
{
    RunWaited(label, std::move(work), shown, true);
}

std::size_t IdleWorkThreads()
{
    return WorkThreads().Idle();
}

void EndIdleWorkThreads()
{
    WorkThreads().EndIdle();
}

void RunToEnd(const QString& label, std::function<void()> work, const QString& shown)
{
    RunWaited(label, std::move(work), shown, false);
}

} // namespace korva
