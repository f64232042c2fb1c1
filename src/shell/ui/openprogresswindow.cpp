#include "shell/ui/openprogresswindow.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// An edit's work shows its window this long after it began, past the quiet wait
// before it: about 0.15 s in all.
constexpr int kWorkShowAfterMs = 150 - kQuietWaitMs;

bool IsHeldInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

// Input for any window but the progress window's, taken as it comes and kept.
class OpenProgressWindow::InputHold : public QObject {
public:
    explicit InputHold(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

    // What was held, for its receivers, in order; the hold ends.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> Take()
    {
        qApp->removeEventFilter(this);
        return std::move(held_);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // A window closed by the user is held too: the program ends, if it does, with
        // the work decided.
        const bool closed = event->type() == QEvent::Close && event->spontaneous();
        if ((!closed && !IsHeldInput(event->type())) || Ours(receiver))
            return false;
        // A key held is no shortcut now: it comes back as the key it was.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        held_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    bool Ours(QObject* receiver) const
    {
        if (!window_)
            return false;
        if (auto* widget = qobject_cast<QWidget*>(receiver))
            return widget == window_ || window_->isAncestorOf(widget);
        if (auto* window = qobject_cast<QWindow*>(receiver))
            return window == window_->windowHandle();
        return false;
    }

    QPointer<QWidget> window_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

OpenProgressWindow::OpenProgressWindow(QWidget* owner, int showAfterMs) : owner_(owner), showAfterMs_(showAfterMs) {}

OpenProgressWindow::~OpenProgressWindow()
{
    ReleaseInput();
}

void OpenProgressWindow::Prepare(bool modal)
{
    if (!window_) {
        window_ = std::make_unique<QProgressDialog>(owner_);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        window_->setRange(0, 100);
    }
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    window_->setWindowTitle(UiTexts().Text(875));
    window_->setCancelButtonText(UiTexts().Text(628));
}

void OpenProgressWindow::Begin(const QString& fileName)
{
    Prepare(true);
    window_->setLabelText(UiTexts().Format(msg::OpeningFile, {fileName}));
    shownAfterMs_ = showAfterMs_;
    window_->setMinimumDuration(shownAfterMs_);
    window_->reset();
    window_->setValue(0);
    started_.start();
}

void OpenProgressWindow::BeginWork(const QString& text)
{
    Prepare(false);
    window_->setLabelText(text);
    shownAfterMs_ = std::min(showAfterMs_, kWorkShowAfterMs);
    window_->setMinimumDuration(shownAfterMs_);
    window_->reset();
    window_->setValue(0);
    // From the first look at the work on, whatever comes for another window is held
    // in the order it comes, queued before the work began or not.
    if (!hold_)
        hold_ = std::make_unique<InputHold>(window_.get());
    started_.start();
}

void OpenProgressWindow::ReleaseInput()
{
    if (!hold_)
        return;
    auto held = hold_->Take();
    hold_.reset();
    // Given after the work's end is done, each to the window or control it was for.
    for (auto& [receiver, event] : held)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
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
    return !window_->wasCanceled();
}

void OpenProgressWindow::ShowWhenLong()
{
    if (!window_->isVisible() && started_.isValid() && started_.elapsed() >= shownAfterMs_)
        window_->show();
}

// The frame is painted and its timers run; input is taken only once the modal
// window shows (then it reaches nothing but Cancel), so nothing else starts while the
// project is half read.
QEventLoop::ProcessEventsFlags OpenProgressWindow::Flags() const
{
    // Held input goes through the hold, in order, from the first look.
    return window_->isVisible() || hold_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

void OpenProgressWindow::End()
{
    started_.invalidate();
    if (window_) {
        window_->reset();
        window_->hide();
    }
    ReleaseInput();
}

} // namespace korva
