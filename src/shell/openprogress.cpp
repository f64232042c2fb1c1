#include "shell/openprogress.h"

#include <QThread>

#include "platform/archive.h"

namespace korva {

namespace {

thread_local OpenProgressScope* currentOpen = nullptr;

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

} // namespace korva
