#pragma once

#include <cstdint>

#include <QByteArray>

#include "platform/windowlist.h"

struct xcb_connection_t;

namespace korva {

// The top-level windows of an X server, over a connection of its own, so it works
// whatever display platform the program itself runs on (the launcher's window is
// never shown). The window manager's client list is used when it keeps one, else
// the root window's children. A window is visible when it is mapped, or minimised
// (ICCCM's iconic state: the window manager unmaps those); its owner is its
// _NET_WM_PID. Titles are read from _NET_WM_NAME, else WM_NAME, and written to both.
// One object serves one thread at a time.
class XcbWindowList : public WindowList {
public:
    // The display named, or the one of DISPLAY when empty.
    explicit XcbWindowList(const QByteArray& display = QByteArray());
    ~XcbWindowList() override;
    XcbWindowList(const XcbWindowList&) = delete;
    XcbWindowList& operator=(const XcbWindowList&) = delete;

    // False when no X server answered (or it went away since).
    bool Available() const;

    std::vector<TopLevelWindow> TopLevelWindows() override;
    QString WindowText(WindowHandle window) override;
    bool SetWindowText(WindowHandle window, const QString& title) override;

private:
    void DropEvents();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t clientListAtom_ = 0;
    std::uint32_t pidAtom_ = 0;
    std::uint32_t nameAtom_ = 0;
    std::uint32_t utf8Atom_ = 0;
    std::uint32_t stateAtom_ = 0;
};

} // namespace korva
