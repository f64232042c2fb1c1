#pragma once

#include <sys/types.h>

#include <QByteArray>

// A private X server (Xvfb) for one test: started on a free display, stopped at the end.
class XvfbServer {
public:
    // screen: Xvfb's "WxHxD" for its one screen.
    explicit XvfbServer(const char* screen = "640x480x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !display_.isEmpty(); }
    // ":N", for xcb_connect or DISPLAY.
    const QByteArray& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    QByteArray display_;
};
