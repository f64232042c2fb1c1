// The status bar's lock indicators against a private X server whose lock state the
// test sets as a keyboard would.
#include <cstdlib>

#include <QLabel>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
// The header names a field "explicit", a word C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "../support/xvfbserver.h"
#include "platform/qt/keyboardlocks.h"
#include "shell/ui/mainframe.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// Another client of the server, pressing the lock keys.
class Keyboard {
public:
    // Opens a second client connection to the same display, so the reader under test sees each
    // change only as the server reports it.
    explicit Keyboard(const QByteArray& display) : c_(xcb_connect(display.constData(), nullptr))
    {
        // Asks for version 1.0 of the XKB extension before any XKB request on this connection; the
        // reply is only awaited and freed.
        std::free(xcb_xkb_use_extension_reply(c_, xcb_xkb_use_extension(c_, 1, 0), nullptr));
    }
    ~Keyboard() { xcb_disconnect(c_); }

    // Caps Lock is the Lock modifier locked, Num Lock the Mod2 modifier.
    void Lock(std::uint8_t mask, bool on)
    {
        // The first mask picks which modifiers change, and the second gives their new lock state:
        // passing the mask again locks them, passing zero unlocks them.
        xcb_xkb_latch_lock_state(c_, XCB_XKB_ID_USE_CORE_KBD, mask, on ? mask : 0, 0, 0, 0, 0, 0);
        Sync();
    }
    // Scroll Lock drives no modifier: its light is set by name.
    void ScrollLight(bool on)
    {
        // sizeof name - 1 leaves out the terminating null, so the atom is interned from the 11
        // visible characters.
        const char name[] = "Scroll Lock";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof name - 1, name), nullptr);
        // The light is found by its name's atom on the core keyboard's default LED class. The 1
        // makes the server apply the on flag after it, and the zeroed map fields leave the
        // indicator's map alone.
        xcb_xkb_set_named_indicator(c_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                    XCB_XKB_ID_DFLT_XI_ID, atom->atom, 1, on ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        std::free(atom);
        Sync();
    }

private:
    // A round trip: this reply arrives only after the server has handled every earlier request on
    // the connection, so the lock change is in place before the test reads it.
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_;
};

TEST(KeyboardLocks, ReadTheLightsOfTheServer)
{
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb could not be started";
    KeyboardLockReader reader(server.Display());
    ASSERT_TRUE(reader.Available());
    // A fresh server has no light on, which equals a default-constructed KeyboardLocks.
    EXPECT_EQ(reader.Read(), KeyboardLocks{});

    Keyboard keyboard(server.Display());
    keyboard.Lock(XCB_MOD_MASK_LOCK, true);
    // Caps Lock alone sets only the first field.
    EXPECT_EQ(reader.Read(), (KeyboardLocks{true, false, false}));
    keyboard.Lock(XCB_MOD_MASK_2, true);
    keyboard.ScrollLight(true);
    EXPECT_EQ(reader.Read(), (KeyboardLocks{true, true, true}));
    keyboard.Lock(XCB_MOD_MASK_LOCK, false);
    EXPECT_EQ(reader.Read(), (KeyboardLocks{false, true, true}));
}

TEST(KeyboardLocks, NoServerGivesNoState)
{
    // No server answers on this display, so Read gives no value at all rather than all lights off.
    KeyboardLockReader reader(":59999");
    EXPECT_FALSE(reader.Available());
    EXPECT_EQ(reader.Read(), std::nullopt);
}

// A disabled label is prefixed "grey ", so one list compares both the enabled state and the text
// of each indicator.
QStringList Shown(const CMainFrame& frame)
{
    QStringList texts;
    for (const QLabel* label : frame.LockIndicators())
        texts << (label->isEnabled() ? label->text() : QStringLiteral("grey ") + label->text());
    return texts;
}

TEST(KeyboardLocks, StatusBarShowsTheLightsThatAreOn)
{
    ResetTexts();
    CMainFrame frame;
    ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_CN"))), 0);

    frame.WatchKeyboardLocks(std::make_unique<KeyboardLockReader>(":59999"));
    // With no server, every indicator is disabled but keeps its text.
    EXPECT_EQ(Shown(frame), (QStringList{"grey CAP", "grey NUM", "grey SCRL"}));

    XvfbServer server;
    ASSERT_TRUE(server.Running());
    frame.WatchKeyboardLocks(std::make_unique<KeyboardLockReader>(server.Display()));
    // With a server and no light on, the labels are enabled and empty: an indicator shows its text
    // only while its light is on.
    EXPECT_EQ(Shown(frame), (QStringList{"", "", ""}));
    Keyboard keyboard(server.Display());
    keyboard.Lock(XCB_MOD_MASK_2, true);
    // A lock change alone does not refresh the labels; UpdateLockIndicators reads the reader
    // again.
    frame.UpdateLockIndicators();
    EXPECT_EQ(Shown(frame), (QStringList{"", "NUM", ""}));
    keyboard.Lock(XCB_MOD_MASK_LOCK, true);
    frame.UpdateLockIndicators();
    EXPECT_EQ(Shown(frame), (QStringList{"CAP", "NUM", ""}));
    ResetTexts();
}

} // namespace
