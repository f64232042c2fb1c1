#include "shell/ui/openprogresswindow.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "platform/qt/hiddenwindows.h"
#include "platform/qt/inputhold.h"
#include "platform/qt/nokeyboardwindow.h"
#include "platform/quitsignals.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// An edit's work shows its window this long after it began, past the quiet wait
// before it: about 0.15 s in all.
constexpr int kWorkShowAfterMs = 150 - kQuietWaitMs;

} // namespace

OpenProgressWindow::OpenProgressWindow(QWidget* owner, int showAfterMs) : owner_(owner), showAfterMs_(showAfterMs) {}

// What it holds goes to its receivers as the hold goes, before its window.
OpenProgressWindow::~OpenProgressWindow() = default;

void OpenProgressWindow::Prepare()
{
    if (!window_) {
        window_ = std::make_unique<QProgressDialog>(owner_);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        window_->setRange(0, 100);
        // Not modal: Qt makes a modal window the active one as it shows it, taking
        // the keyboard from the field typed in, or from another program the user has
        // gone on to. What the other windows are given meanwhile is the hold's.
        TakeNoKeyboard(window_.get());
        hold_ = std::make_unique<InputHold>(window_.get());
    }
    window_->setWindowTitle(UiTexts().Text(875));
    window_->setCancelButtonText(UiTexts().Text(628));
}

void OpenProgressWindow::Begin(const QString& fileName)
{
    Prepare();
    window_->setLabelText(UiTexts().Format(msg::OpeningFile, {fileName}));
    shownAfterMs_ = showAfterMs_;
    window_->setMinimumDuration(shownAfterMs_);
    window_->reset();
    window_->setValue(0);
    // Nothing else starts while the project is half read: what is typed meanwhile
    // waits for the open's end, a click goes nowhere, and Escape cancels.
    hold_->Begin(InputHold::Others::KeysKept, [this] { emit window_->canceled(); });
    started_.start();
}

void OpenProgressWindow::BeginWork(const QString& text)
{
    Prepare();
    window_->setLabelText(text);
    shownAfterMs_ = std::min(showAfterMs_, kWorkShowAfterMs);
    window_->setMinimumDuration(shownAfterMs_);
    window_->reset();
    window_->setValue(0);
    // From the first look at the work on, whatever comes for another window is held
    // in the order it comes, queued before the work began or not.
    hold_->Begin(InputHold::Others::Kept);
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
    return !window_->wasCanceled() && !QuitAsked();
}

bool OpenProgressWindow::Wait(int ms)
{
    return WaitUntil(ms, nullptr);
}

bool OpenProgressWindow::WaitUntil(int ms, const std::function<bool()>& ended)
{
    if (!window_)
        return true;
    // Work that reports no progress still shows its window once it takes long.
    ShowWhenLong();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(window_.get(), &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    // The work's end is looked for at every millisecond, so what it made is taken as
    // soon as it is there rather than at the end of the look.
    QTimer look;
    if (ended) {
        look.setTimerType(Qt::PreciseTimer);
        QObject::connect(&look, &QTimer::timeout, &loop, [&loop, &ended] {
            if (ended())
                loop.quit();
        });
        look.start(1);
    }
    // A loop that will not run means the program is ending: the wait is over.
    if (!window_->wasCanceled() && loop.exec(Flags()) < 0)
        return false;
    // A quit signal ends the work as Cancel does: the program's end waited for an open
    // from a slow disk to read on to its end.
    return !window_->wasCanceled() && !QuitAsked();
}

void OpenProgressWindow::ShowWhenLong()
{
    if (!window_->isVisible() && started_.isValid() && started_.elapsed() >= shownAfterMs_)
        window_->show();
}

// The frame is painted and its timers run; input goes through the hold, in order,
// from the first look.
QEventLoop::ProcessEventsFlags OpenProgressWindow::Flags() const
{
    return window_->isVisible() || hold_->Working() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

void OpenProgressWindow::End()
{
    started_.invalidate();
    if (window_) {
        window_->reset();
        window_->hide();
        // Shown for a moment only, it could be handed the keyboard once hidden.
        LetGoOfHiddenWindow(window_.get());
    }
    if (hold_)
        hold_->End();
}

} // namespace korva
