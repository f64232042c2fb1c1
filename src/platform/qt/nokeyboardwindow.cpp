#include "platform/qt/nokeyboardwindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace korva {

namespace {

xcb_atom_t AtomNamed(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::vector<xcb_atom_t> AtomsOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

void SetAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& atoms)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()),
                        atoms.data());
}

// Qt offers every window WM_TAKE_FOCUS, through which a window manager hands the
// keyboard to a window whose input hint is off and counts it among those Alt+Tab
// goes to. Taken out before the native window is mapped, each time it is made anew;
// the states are merged by Qt with its own as it maps the window.
void MarkNoInput(QWidget* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t protocols = AtomNamed(c, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = AtomNamed(c, "WM_TAKE_FOCUS");
    const xcb_atom_t state = AtomNamed(c, "_NET_WM_STATE");
    if (protocols != XCB_ATOM_NONE && takeFocus != XCB_ATOM_NONE) {
        std::vector<xcb_atom_t> offered = AtomsOf(c, id, protocols);
        if (std::erase(offered, takeFocus) > 0)
            SetAtoms(c, id, protocols, offered);
    }
    if (state != XCB_ATOM_NONE) {
        std::vector<xcb_atom_t> states = AtomsOf(c, id, state);
        const std::size_t before = states.size();
        for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
            const xcb_atom_t skip = AtomNamed(c, name);
            if (skip != XCB_ATOM_NONE && std::find(states.begin(), states.end(), skip) == states.end())
                states.push_back(skip);
        }
        if (states.size() != before)
            SetAtoms(c, id, state, states);
    }
    xcb_flush(c);
}

// Qt sends a window its show event once its native window is made and before it is
// mapped: the one moment its hints are read by the window manager as it takes it in.
class NoInputOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            MarkNoInput(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void TakeNoKeyboard(QWidget* window)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Qt hands the attribute to a native window only as it makes it.
    if (QWindow* shown = window->windowHandle())
        shown->setProperty("_q_showWithoutActivating", true);
    window->installEventFilter(new NoInputOnShow(window));
}

} // namespace korva
