#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QStyleHints>
#include <QString>
#include <QtTest/QTest>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace korva::test {

// A user at the test's X server: moves the pointer, clicks and types through the
// XTEST extension, so the input arrives as from a real mouse and keyboard. The
// input reaches the program in the order it is given, but later: a test waits for
// what the input does (with a generous bound), never for a time.
class XUser {
public:
    explicit XUser(const QByteArray& display) : c_(xcb_connect(display.constData(), nullptr))
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        min_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map =
            xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, min_, std::uint8_t(count)), nullptr);
        if (map) {
            perCode_ = map->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
            std::free(map);
        }
    }
    ~XUser() { xcb_disconnect(c_); }
    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

    bool Connected() const { return !xcb_connection_has_error(c_) && !keysyms_.empty(); }

    void Click(QPoint global)
    {
        // Apart from a last click near it by more than a double click, on the
        // server's clock (a pointer moved further ends a double click anyway).
        const QStyleHints* hints = QGuiApplication::styleHints();
        const int apart = hints->mouseDoubleClickInterval() + 100;
        const int near = hints->mouseDoubleClickDistance() + 2;
        const bool nearLast =
            std::abs(global.x() - lastPoint_.x()) <= near && std::abs(global.y() - lastPoint_.y()) <= near;
        while (nearLast && lastClick_.isValid() && lastClick_.elapsed() < apart)
            QTest::qWait(int(apart - lastClick_.elapsed()));
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, std::int16_t(global.x()),
                            std::int16_t(global.y()), 0);
        Fake(XCB_BUTTON_PRESS, 1);
        Fake(XCB_BUTTON_RELEASE, 1);
        Sync();
        lastClick_.start();
        lastPoint_ = global;
    }

    // A gesture's parts, sent without running the program's loop: a drag runs a loop
    // of its own, from which the rest of the gesture is given.
    void PointerTo(QPoint global)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, std::int16_t(global.x()),
                            std::int16_t(global.y()), 0);
        xcb_flush(c_);
    }
    void Button(bool down)
    {
        Fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1);
        xcb_flush(c_);
    }
    void Control(bool down)
    {
        Fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Find(kControl).first);
        xcb_flush(c_);
    }
    // A key pressed or let go by its keysym, the server taking it before this returns.
    void Hold(std::uint32_t keysym, bool down)
    {
        Fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Find(keysym).first);
        Sync();
    }

    // A key by its keysym, with Control held when asked.
    void Key(std::uint32_t keysym, bool control = false)
    {
        const auto [code, shifted] = Find(keysym);
        if (code == 0)
            return;
        if (control)
            Fake(XCB_KEY_PRESS, Find(kControl).first);
        if (shifted)
            Fake(XCB_KEY_PRESS, Find(kShift).first);
        Fake(XCB_KEY_PRESS, code);
        Fake(XCB_KEY_RELEASE, code);
        if (shifted)
            Fake(XCB_KEY_RELEASE, Find(kShift).first);
        if (control)
            Fake(XCB_KEY_RELEASE, Find(kControl).first);
        Sync();
    }

    // Printable ASCII, key by key.
    void Type(const QString& text)
    {
        for (const QChar ch : text)
            Key(ch.unicode());
    }

    static constexpr std::uint32_t kReturn = 0xff0d;
    static constexpr std::uint32_t kEscape = 0xff1b;
    static constexpr std::uint32_t kUp = 0xff52;
    static constexpr std::uint32_t kDown = 0xff54;
    static constexpr std::uint32_t kTab = 0xff09;
    static constexpr std::uint32_t kAlt = 0xffe9;

private:
    static constexpr std::uint32_t kShift = 0xffe1;
    static constexpr std::uint32_t kControl = 0xffe3;

    // The key code giving keysym, and whether it needs Shift; 0 when no key gives it.
    std::pair<xcb_keycode_t, bool> Find(std::uint32_t keysym) const
    {
        for (std::size_t i = 0; perCode_ > 0 && i < keysyms_.size(); ++i) {
            const std::size_t column = i % perCode_;
            if (column < 2 && keysyms_[i] == keysym)
                return {xcb_keycode_t(min_ + i / perCode_), column == 1};
        }
        return {0, false};
    }
    void Fake(std::uint8_t type, std::uint8_t detail)
    {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // The server has taken the input (the program gets it in order, later); the
    // program's loop runs meanwhile.
    void Sync()
    {
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        QCoreApplication::processEvents();
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_keycode_t min_ = 0;
    std::size_t perCode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
    QElapsedTimer lastClick_;
    QPoint lastPoint_;
};

} // namespace korva::test
