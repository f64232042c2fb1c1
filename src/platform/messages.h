#pragma once

#include <cstdint>

namespace korva {

// Window-message stand-in. The windows of the main program talk through private
// messages sent synchronously; a window takes them in one windowProc. Keeping the
// ids and the wParam/lParam meanings lets the pane protocol run (and be tested)
// without a screen.
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Synchronous send: the receiver has finished when this returns. A null target
// takes nothing and answers 0, as a send to a window that does not exist.
inline LRESULT sendMessage(MessageTarget* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return target ? target->windowProc(message, wParam, lParam) : 0;
}

// Records travel by address in lParam and belong to the sender.
template <typename T>
LPARAM toLParam(T* record)
{
    return reinterpret_cast<LPARAM>(record);
}
template <typename T>
T* fromLParam(LPARAM lParam)
{
    return reinterpret_cast<T*>(lParam);
}

// Effect picker's drop-down tree.
constexpr UINT UM_TREECHECK = 1124;
constexpr UINT UM_CLOSEDROPDOWN = 1125;
constexpr UINT UM_PICKITEM = 1126;

// Frame, view and tree.
constexpr UINT UM_PREVIEWSTARTED = 2025;
constexpr UINT UM_ADDPICTURES = 2026;
constexpr UINT UM_SHOWGRID = 2027;
constexpr UINT UM_PROJECTINFO = 2029;
constexpr UINT UM_SETNOTIFYWND = 2031;
constexpr UINT UM_SELECTITEM = 2032;
constexpr UINT UM_TREECOMMAND = 2033;
// Selects the tree node of a key; a rename reaches the tree as UM_SIZELABEL.
constexpr UINT UM_SELECTTREEITEM = 2034;
constexpr UINT UM_SIZELABEL = 2035;
constexpr UINT UM_CLEARTREE = 2036;
constexpr UINT UM_LANGUAGE = 2127;

// Pane messages of the content kinds and the program pane; a pane's change codes
// count upward from its id plus 1.
constexpr UINT UM_CAPTIONPRO = 2224;
constexpr UINT UM_CIPHERTIMEPRO = 2324;
constexpr UINT UM_DATEPRO = 2424;
constexpr UINT UM_FLASHPRO = 2524;
constexpr UINT UM_HUMIDITYPRO = 2624;
constexpr UINT UM_PHOTOPRO = 2724;
constexpr UINT UM_STATICTEXTPRO = 2824;
constexpr UINT UM_TEMPERATUREPRO = 2924;
constexpr UINT UM_NOISEPRO = 3024;
constexpr UINT UM_PROGRAMPRO = 3124;
constexpr UINT UM_MOVINGPRO = 3224;
constexpr UINT UM_DIALPRO = 3324;

// Rich-text editors to the picture-text pane.
constexpr UINT UM_TEXTCHANGED = 2736;
constexpr UINT UM_TEXTINIT = 2738;
constexpr UINT UM_TEXTBKCOLOR = 2740;
constexpr UINT UM_TEXTVALIGN = 2741;
constexpr UINT UM_CAPTIONCHANGED = 2796;
constexpr UINT UM_CAPTIONINIT = 2798;
constexpr UINT UM_CAPTIONBKCOLOR = 2800;

constexpr UINT UM_FRAMENOTICE = 3475;
constexpr UINT UM_AREAMOVED = 3478;
constexpr UINT UM_DELETEITEMS = 3485;
constexpr UINT UM_CLOSEAPP = 4032;
constexpr UINT UM_PROGRESS = 4033;
constexpr UINT UM_PROGRESSCLOSE = 4034;
constexpr UINT UM_PREVIEWSTOPPED = 4035;
constexpr UINT UM_MAINWINDOW = 4036;
constexpr UINT UM_MAINWINDOWMARK = 4038;
constexpr UINT UM_BRIGHTNESS = 4039;
constexpr UINT UM_LEDTYPE = 4040;

// wParam values that select a variant.
constexpr WPARAM SELECT_PROGRAM = 2042;
constexpr WPARAM SELECT_PROJECT = 2052;
// An area's pane shown again after an edit of it was refused or cancelled: every
// control shows what the area holds, the one typed in too.
constexpr WPARAM SELECT_AS_HELD = 2062;
constexpr WPARAM NOTIFY_FROM_VIEW = 2125;
constexpr WPARAM NOTIFY_FROM_FRAME = 2126;
constexpr WPARAM FRAME_CHANGE = 3425;

} // namespace korva
