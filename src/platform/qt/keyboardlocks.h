#pragma once

#include <optional>

#include <QByteArray>

struct xcb_connection_t;

namespace korva {

// The lock keys' lights as the keyboard shows them.
struct KeyboardLocks {
    bool Caps = false;
    bool Num = false;
    bool Scroll = false;
    bool operator==(const KeyboardLocks&) const = default;
};

// Reads the Caps Lock, Num Lock and Scroll Lock lights from an X server: the XKB
// indicators by name, or the core keyboard's LED mask on a server without XKB.
// Works whatever display platform the program itself runs on.
class KeyboardLockReader {
public:
    // The display named, or the one of DISPLAY when empty.
    explicit KeyboardLockReader(const QByteArray& display = QByteArray());
    ~KeyboardLockReader();
    KeyboardLockReader(const KeyboardLockReader&) = delete;
    KeyboardLockReader& operator=(const KeyboardLockReader&) = delete;

    // False when no X server answered (or it went away since).
    bool Available() const;
    // The lights now; nothing when no X server answers.
    std::optional<KeyboardLocks> Read();

private:
    xcb_connection_t* connection_ = nullptr;
    bool xkb_ = false;
    unsigned capsAtom_ = 0;
    unsigned numAtom_ = 0;
    unsigned scrollAtom_ = 0;
};

} // namespace korva
