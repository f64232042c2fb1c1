#include "platform/qt/hiddenwindows.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace korva {

namespace {

// QWidget::destroy is for the widget's own classes; this reaches it for any widget.
struct NativeWindow : QWidget {
    static auto Destroy() { return &NativeWindow::destroy; }
};

// The native window of `widget` goes with those of the native widgets in it, as Qt's
// own destroy of the sub-windows lets them go, but for windows of their own still
// shown: that destroy took every native child, shown or not, and a box shown over the
// window whose native window was asked for lost it while its own loop ran.
void LetGoOfNativeWindows(QWidget* widget)
{
    for (QObject* child : widget->children()) {
        auto* inside = qobject_cast<QWidget*>(child);
        if (!inside || !inside->testAttribute(Qt::WA_NativeWindow) || !inside->windowHandle())
            continue;
        if (inside->isWindow() && inside->isVisible())
            continue;
        LetGoOfNativeWindows(inside);
    }
    (widget->*NativeWindow::Destroy())(true, false);
}

// Once the window that held the keyboard is gone, the X server may have it with a
// window of ours already: the window manager gave it back while the hidden window held
// it, and tells no one again. Qt is told as the server would tell it, so that window's
// keys, shortcuts and caret work again.
void TellWhereTheKeyboardIs()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return;
    const xcb_window_t focused = reply->focus;
    std::free(reply);
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->handle() || !window->isVisible() || window->winId() != focused)
            continue;
        if (QGuiApplication::focusWindow() == window)
            return;
        xcb_focus_in_event_t event{};
        event.response_type = XCB_FOCUS_IN;
        event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        event.event = focused;
        event.mode = XCB_NOTIFY_MODE_NORMAL;
        xcb_send_event(connection, false, focused, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
        return;
    }
}

} // namespace

void LetGoOfHiddenWindow(QWidget* window)
{
    if (!window || !window->isWindow() || window->isVisible() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    LetGoOfNativeWindows(window);
    TellWhereTheKeyboardIs();
}

} // namespace korva
