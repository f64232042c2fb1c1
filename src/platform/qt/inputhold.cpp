#include "platform/qt/inputhold.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace korva {

namespace {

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

bool IsEscape(const QEvent* event)
{
    return IsKey(event->type()) && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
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

// The progress windows whose work runs now, one for each hold at work.
std::vector<const QWidget*>& WorkingWindows()
{
    static std::vector<const QWidget*> windows;
    return windows;
}

// Input for another hold's progress window is that hold's to judge.
bool WithinAnotherProgressWindow(const QObject* receiver, const QWidget* own)
{
    for (const QWidget* window : WorkingWindows())
        if (window != own && Within(receiver, window))
            return true;
    return false;
}

} // namespace

InputHold::InputHold(QWidget* window) : window_(window)
{
    look_.setInterval(kReleaseLookMs);
    QObject::connect(&look_, &QTimer::timeout, this, [this] { Release(); });
}

InputHold::~InputHold()
{
    SetWorking(false);
    Release(true);
    Watch(false);
}

// Its window is counted among those of the works running while its own runs.
void InputHold::SetWorking(bool on)
{
    if (on == working_)
        return;
    working_ = on;
    if (on)
        WorkingWindows().push_back(registered_ = window_.data());
    else
        std::erase(WorkingWindows(), std::exchange(registered_, nullptr));
}

void InputHold::Begin(Others others, std::function<void()> cancel)
{
    if (!watching_) {
        keysTo_ = QGuiApplication::focusWindow();
        if (window_ && keysTo_ == window_->windowHandle())
            keysTo_ = nullptr;
        modalBefore_ = QApplication::activeModalWidget();
        Watch(true);
    }
    others_ = others;
    cancel_ = std::move(cancel);
    SetWorking(true);
    look_.stop();
}

void InputHold::End()
{
    SetWorking(false);
    cancel_ = nullptr;
    Release();
}

void InputHold::Release(bool atEnd)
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

bool InputHold::eventFilter(QObject* receiver, QEvent* event)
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
    if (Within(receiver, ShownSince()) || WithinAnotherProgressWindow(receiver, window_))
        return false;
    // Nothing holds it: no work runs and nothing given back waits before it. Given
    // back to a window a box now blocks, it waits for the box.
    if (!working_ && held_.empty() && !(given && ShownSince()))
        return false;
    if (working_ && others_ == Others::KeysKept) {
        if (cancel_ && IsEscape(event)) {
            if (type == QEvent::KeyPress) {
                // A copy: the cancel may end the work, and with it what the hold keeps.
                const auto cancel = cancel_;
                cancel();
            } else {
                event->accept();
            }
            return true;
        }
        // A click, a move or the wheel goes nowhere: the window under it shows what
        // the work is changing.
        if (!closed && !IsKey(type) && type != QEvent::InputMethod)
            return true;
    }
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

void InputHold::Watch(bool on)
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
void InputHold::Settle()
{
    if (!working_ && held_.empty() && given_.empty())
        Watch(false);
}

bool InputHold::ForProgressWindow(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (IsKey(type)) {
        if (IsEscape(event))
            return false;
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // Typed into the field the work began from, whichever window the window
        // system gave the keyboard to.
        if (QWindow* to = KeysTo())
            held_.emplace_back(to, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }
    if (IsClick(type))
        return !OnCancel(receiver, static_cast<QMouseEvent*>(event));
    if (type == QEvent::Close) {
        // Over the other windows, the window closed is closed as it always was (an
        // open's is cancelled so).
        if (others_ == Others::KeysKept)
            return false;
        // Closed by the user (its title bar's close, or Alt+F4 where a window manager
        // gave it the keyboard all the same): the program is to end, not the edit to
        // be dropped. The close goes to the window it lies over once the work has
        // ended, which asks to save.
        QWidget* owner = window_->parentWidget();
        if (QWindow* frame = owner ? owner->window()->windowHandle() : nullptr)
            held_.emplace_back(frame, std::make_unique<QCloseEvent>());
        event->ignore();
        return true;
    }
    return false;
}

bool InputHold::OnCancel(QObject* receiver, const QMouseEvent* event) const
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
QWidget* InputHold::ShownSince() const
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != modalBefore_ && modal != window_ ? modal : nullptr;
}

// Where keys typed into the progress window go: the window that had the keyboard
// when the work began, or the one the progress window lies over.
QWindow* InputHold::KeysTo() const
{
    if (keysTo_ && keysTo_->isVisible())
        return keysTo_;
    QWidget* owner = window_ ? window_->parentWidget() : nullptr;
    return owner ? owner->window()->windowHandle() : nullptr;
}

} // namespace korva
