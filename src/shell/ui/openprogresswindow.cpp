#include "shell/ui/openprogresswindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

OpenProgressWindow::OpenProgressWindow(QWidget* owner, int showAfterMs) : owner_(owner), showAfterMs_(showAfterMs) {}

OpenProgressWindow::~OpenProgressWindow() = default;

void OpenProgressWindow::Begin(const QString& fileName)
{
    if (!window_) {
        window_ = std::make_unique<QProgressDialog>(owner_);
        window_->setWindowModality(Qt::ApplicationModal);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        window_->setRange(0, 100);
    }
    window_->setWindowTitle(UiTexts().Text(875));
    window_->setCancelButtonText(UiTexts().Text(628));
    window_->setLabelText(UiTexts().Format(msg::OpeningFile, {fileName}));
    window_->setMinimumDuration(showAfterMs_);
    window_->reset();
    window_->setValue(0);
    started_.start();
}

bool OpenProgressWindow::Report(int percent)
{
    if (!window_)
        return true;
    if (percent > window_->value())
        window_->setValue(percent);
    // However the share grows, an open that has taken long shows its window.
    ShowWhenLong();
    QCoreApplication::processEvents(Flags());
    return !window_->wasCanceled();
}

bool OpenProgressWindow::Wait(int ms)
{
    if (!window_)
        return true;
    // Work that reports no progress still shows its window once it takes long.
    ShowWhenLong();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(window_.get(), &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    // A loop that will not run means the program is ending: the wait is over.
    if (!window_->wasCanceled() && loop.exec(Flags()) < 0)
        return false;
    return !window_->wasCanceled();
}

void OpenProgressWindow::ShowWhenLong()
{
    if (!window_->isVisible() && started_.isValid() && started_.elapsed() >= showAfterMs_)
        window_->show();
}

// The frame is painted and its timers run; input is taken only once the modal
// window shows (then it reaches nothing but Cancel), so nothing else starts while the
// project is half read.
QEventLoop::ProcessEventsFlags OpenProgressWindow::Flags() const
{
    return window_->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

void OpenProgressWindow::End()
{
    started_.invalidate();
    if (window_) {
        window_->reset();
        window_->hide();
    }
}

} // namespace korva
