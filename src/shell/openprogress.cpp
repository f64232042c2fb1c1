#include "shell/openprogress.h"

#include <utility>

#include <QThread>

#include "platform/archive.h"
#include "platform/loadcontext.h"

namespace korva {

namespace {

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
    if (LoadContext* context = ar.Context())
        outer_ = std::exchange(context->Progress, this);
    if (progress_)
        progress_->Begin(ar.FileName());
}

OpenProgressScope::~OpenProgressScope()
{
    if (LoadContext* context = ar_.Context())
        context->Progress = outer_;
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

} // namespace korva
