#include "shell/ui/openprogresswindow.h"

#include <algorithm>
#include <unordered_set>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include "platform/qt/hiddenwindows.h"
#include "platform/quitsignals.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// An edit's work shows its window this long after it began, past the quiet wait
// before it: about 0.15 s in all.
constexpr int kWorkShowAfterMs = 150 - kQuietWaitMs;
// How often held input looks again for the end of a box shown after the work.
constexpr int kReleaseLookMs = 10;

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

bool IsKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

bool IsClick(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

// The widget or window `receiver` is, or lies in.
bool Within(const QObject* receiver, const QWidget* widget)
{
    if (!widget)
        return false;
    if (auto* inside = qobject_cast<const QWidget*>(receiver))
        return inside == widget || widget->isAncestorOf(inside);
    if (auto* window = qobject_cast<const QWindow*>(receiver))
        return window == widget->windowHandle();
    return false;
}

} // namespace

// Input for other windows than the progress window's, taken while a work runs and
// kept, then given back in order. The progress window takes no keyboard from the field
// typed in: keys that reach it are kept for the window that had the keyboard, all but
// Escape, and of its clicks only those on Cancel count. A box shown meanwhile (a
// message, a question) takes its own input; what it would block of the input given
// back is kept again, with all that comes after it, until it has gone.
class OpenProgressWindow::InputHold : public QObject {
public:
    explicit InputHold(QProgressDialog* window) : window_(window)
    {
        look_.setInterval(kReleaseLookMs);
        QObject::connect(&look_, &QTimer::timeout, this, [this] { Release(); });
    }
    ~InputHold() override { Watch(false); }

    void Begin()
    {
        if (!watching_) {
            keysTo_ = QGuiApplication::focusWindow();
            if (window_ && keysTo_ == window_->windowHandle())
                keysTo_ = nullptr;
            modalBefore_ = QApplication::activeModalWidget();
            Watch(true);
        }
        working_ = true;
        look_.stop();
    }
    void End()
    {
        working_ = false;
        Release();
    }
    bool Working() const { return working_; }

    // What is held goes to its receivers, in order, unless a box it would not reach is
    // up: then it goes once the box has. `atEnd`: it goes now, the window going.
    void Release(bool atEnd = false)
    {
        if (working_ && !atEnd)
            return;
        if (ShownSince() && !atEnd) {
            look_.start();
            return;
        }
        look_.stop();
        auto held = std::move(held_);
        held_.clear();
        for (auto& [receiver, event] : held)
            if (receiver) {
                given_.insert(event.get());
                QCoreApplication::postEvent(receiver, event.release());
            }
        Settle();
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // A window closed by the user is held too: the program ends, if it does, with
        // the work decided.
        const QEvent::Type type = event->type();
        const bool closed = type == QEvent::Close && event->spontaneous();
        if (!closed && !IsHeldInput(type))
            return false;
        const bool given = given_.erase(event) > 0;
        struct Settling {
            InputHold& hold;
            ~Settling() { hold.Settle(); }
        } settling{*this};
        if (working_ && Within(receiver, window_))
            return ForProgressWindow(receiver, event);
        if (Within(receiver, ShownSince()))
            return false;
        // Nothing holds it: no work runs and nothing given back waits before it. Given
        // back to a window a box now blocks, it waits for the box.
        if (!working_ && held_.empty() && !(given && ShownSince()))
            return false;
        // A key held is no shortcut now: it comes back as the key it was.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        held_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        if (!working_)
            look_.start();
        return true;
    }

private:
    void Watch(bool on)
    {
        if (on == watching_)
            return;
        watching_ = on;
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
    // Nothing held, given back and not yet come, or worked on: the watch ends.
    void Settle()
    {
        if (!working_ && held_.empty() && given_.empty())
            Watch(false);
    }

    bool ForProgressWindow(QObject* receiver, QEvent* event)
    {
        const QEvent::Type type = event->type();
        if (IsKey(type)) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return false;
            if (type == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            // Typed into the field the work began from, whichever window the window
            // system gave the keyboard to.
            if (keysTo_)
                held_.emplace_back(keysTo_.data(), std::unique_ptr<QEvent>(event->clone()));
            return true;
        }
        if (IsClick(type))
            return !OnCancel(receiver, static_cast<QMouseEvent*>(event));
        // Closed by the user (its title bar's close, or Alt+F4 where a window manager
        // gave it the keyboard all the same): the program is to end, not the edit to
        // be dropped. The close goes to the window it lies over once the work has
        // ended, which asks to save.
        if (type == QEvent::Close) {
            QWidget* owner = window_->parentWidget();
            if (QWindow* frame = owner ? owner->window()->windowHandle() : nullptr)
                held_.emplace_back(frame, std::make_unique<QCloseEvent>());
            event->ignore();
            return true;
        }
        return false;
    }

    bool OnCancel(QObject* receiver, const QMouseEvent* event) const
    {
        auto* cancel = window_->findChild<QAbstractButton*>();
        if (!cancel || !cancel->isVisible())
            return false;
        if (qobject_cast<QWindow*>(receiver)) {
            const QWidget* at = window_->childAt(event->position().toPoint());
            return at && (at == cancel || cancel->isAncestorOf(at));
        }
        return Within(receiver, cancel);
    }

    // A modal box shown since the work began, which takes its own input.
    QWidget* ShownSince() const
    {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != modalBefore_ && modal != window_ ? modal : nullptr;
    }

    QPointer<QProgressDialog> window_;
    QPointer<QWindow> keysTo_;
    QPointer<QWidget> modalBefore_;
    bool working_ = false;
    bool watching_ = false;
    QTimer look_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    // Given back and not yet come to the filter (only compared, never read).
    std::unordered_set<const QEvent*> given_;
};

OpenProgressWindow::OpenProgressWindow(QWidget* owner, int showAfterMs) : owner_(owner), showAfterMs_(showAfterMs) {}

OpenProgressWindow::~OpenProgressWindow()
{
    if (hold_)
        hold_->Release(true);
}

void OpenProgressWindow::Prepare(bool modal)
{
    if (!window_) {
        window_ = std::make_unique<QProgressDialog>(owner_);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        window_->setRange(0, 100);
        hold_ = std::make_unique<InputHold>(window_.get());
    }
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    // An edit's window leaves the keyboard in the field typed in, where the window
    // system would give it to a window newly shown. Qt hands the attribute to the
    // native window only when it makes it, which an open's window before this one
    // made already: it is handed on here too, read at each show.
    window_->setAttribute(Qt::WA_ShowWithoutActivating, !modal);
    if (QWindow* shown = window_->windowHandle())
        shown->setProperty("_q_showWithoutActivating", !modal);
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
    hold_->Begin();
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

// The frame is painted and its timers run; input is taken only once the modal
// window shows (then it reaches nothing but Cancel), so nothing else starts while the
// project is half read.
QEventLoop::ProcessEventsFlags OpenProgressWindow::Flags() const
{
    // Held input goes through the hold, in order, from the first look.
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
