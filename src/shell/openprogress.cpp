#include "shell/openprogress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "platform/archive.h"

namespace korva {

namespace {

thread_local OpenProgressScope* currentOpen = nullptr;
thread_local OpenProgress* busyProgress = nullptr;

// What a wait may take before the event loop runs: short work stays out of sight.
constexpr int kQuietMs = 40;
// The loop's pause between looks at the work.
constexpr int kLookMs = 15;

// Reading the file is most of an open; the rebuild takes the rest.
constexpr int kReadShare = 90;

} // namespace

OpenProgressScope::OpenProgressScope(OpenProgress* progress, const Archive& ar)
    : progress_(progress), ar_(ar), size_(ar.BytesLeft()), outer_(currentOpen)
{
    currentOpen = this;
    if (progress_)
        progress_->Begin(ar.FileName());
}

OpenProgressScope::~OpenProgressScope()
{
    currentOpen = outer_;
    if (progress_)
        progress_->End();
}

void OpenProgressScope::Show(int percent)
{
    if (progress_ && !progress_->Report(percent))
        throw OpenCancelled();
}

void OpenRebuilt(int done, int total)
{
    if (OpenProgressScope* open = currentOpen)
        open->Show(kReadShare + (total > 0 ? (100 - kReadShare) * done / total : 0));
}

void OpenPulse()
{
    OpenProgressScope* open = currentOpen;
    if (!open || !open->progress_)
        return;
    const qint64 left = open->ar_.BytesLeft();
    const qint64 size = open->size_;
    open->Show(size > 0 && left >= 0 ? int(kReadShare * (size - left) / size) : 0);
}

void OpenWait(int ms)
{
    OpenProgressScope* open = currentOpen;
    if (!open || !open->progress_) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    if (!open->progress_->Wait(ms))
        throw OpenCancelled();
}

bool OpeningProject()
{
    return currentOpen != nullptr;
}

void SetBusyProgress(OpenProgress* progress)
{
    busyProgress = progress;
}

void WaitAnswering(const QString& label, const BackgroundWork& work)
{
    if (work.WaitFor(kQuietMs))
        return;
    OpenProgressScope* open = currentOpen;
    const bool opening = open && open->progress_;
    OpenProgress* progress = opening ? open->progress_ : busyProgress;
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
                busyProgress = progress;
            }
        }
    } busy{progress, !opening};
    if (busy.own) {
        busyProgress = nullptr;
        progress->Begin(label);
    }
    while (!work.WaitFor(0)) {
        const bool going = (opening || progress->Report(work.Percent())) && progress->Wait(kLookMs);
        if (!going) {
            // The work stops at its next step; the windows are painted meanwhile.
            work.Cancel();
            while (!work.WaitFor(kLookMs))
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            throw OpenCancelled();
        }
    }
}

} // namespace korva
