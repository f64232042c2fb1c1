/*
 * Reads the lock lights over an XCB connection of its own to an X server. The constructor connects
 * and checks for the XKB extension. Where XKB is there, it interns the three indicator names once.
 * Read then asks for those named indicators, or reads the core keyboard's LED mask otherwise. A
 * failed connect leaves connection_ null, so Available is false and Read gives nothing.
 */
#include "platform/qt/keyboardlocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
// The header names a field "explicit", a word C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace korva {

namespace {

xcb_atom_t Intern(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    // A null reply gives XCB_ATOM_NONE. The reply is malloc'd by XCB, so it is freed with free,
    // which also takes null.
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

KeyboardLockReader::KeyboardLockReader(const QByteArray& display)
{
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    // xcb_connect returns a connection object even when it fails, so that object still needs
    // disconnecting; connection_ stays null.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    xcb_xkb_use_extension_reply_t* use =
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    // A null reply counts as no XKB, so Read falls back to the core LED mask.
    xkb_ = use && use->supported;
    std::free(use);
    if (xkb_) {
        capsAtom_ = Intern(c, "Caps Lock");
        numAtom_ = Intern(c, "Num Lock");
        scrollAtom_ = Intern(c, "Scroll Lock");
    }
}

KeyboardLockReader::~KeyboardLockReader()
{
    if (connection_)
        xcb_disconnect(connection_);
}

bool KeyboardLockReader::Available() const
{
    return connection_ && !xcb_connection_has_error(connection_);
}

std::optional<KeyboardLocks> KeyboardLockReader::Read()
{
    if (!Available())
        return std::nullopt;
    xcb_connection_t* c = connection_;
    KeyboardLocks locks;
    if (xkb_) {
        // The three questions go out together; one wait for all the answers.
        const xcb_atom_t atoms[3] = {capsAtom_, numAtom_, scrollAtom_};
        xcb_xkb_get_named_indicator_cookie_t cookies[3];
        for (int i = 0; i < 3; ++i)
            cookies[i] = xcb_xkb_get_named_indicator(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                                     XCB_XKB_ID_DFLT_XI_ID, atoms[i]);
        bool* lights[3] = {&locks.Caps, &locks.Num, &locks.Scroll};
        for (int i = 0; i < 3; ++i) {
            xcb_xkb_get_named_indicator_reply_t* reply = xcb_xkb_get_named_indicator_reply(c, cookies[i], nullptr);
            *lights[i] = reply && reply->found && reply->on;
            std::free(reply);
        }
    } else {
        // The core protocol's usual LED numbering: 1 Caps, 2 Num, 3 Scroll.
        xcb_get_keyboard_control_reply_t* reply =
            xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr);
        if (reply) {
            // Mask 5, for example, gives Caps and Scroll on and Num off.
            locks.Caps = reply->led_mask & 1u;
            locks.Num = reply->led_mask & 2u;
            locks.Scroll = reply->led_mask & 4u;
        }
        std::free(reply);
    }
    // A connection broken during the requests yields null replies; checking again reports nothing
    // instead of all lights off.
    if (!Available())
        return std::nullopt;
    return locks;
}

} // namespace korva
