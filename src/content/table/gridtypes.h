#pragma once

#include <cstdint>

#include <QString>

#include "platform/bitmap.h"
#include "platform/messages.h"

namespace korva {

// A cell colour that means "take the default cell's".
constexpr ColorRef CLR_DEFAULT = 0xFF000000u;

// Cell state bits.
constexpr unsigned GVIS_FOCUSED = 0x1;
constexpr unsigned GVIS_SELECTED = 0x2;
constexpr unsigned GVIS_DROPHILITED = 0x4;
constexpr unsigned GVIS_READONLY = 0x8;
constexpr unsigned GVIS_FIXED = 0x10;
constexpr unsigned GVIS_FIXEDROW = 0x20;
constexpr unsigned GVIS_FIXEDCOL = 0x40;
constexpr unsigned GVIS_MODIFIED = 0x80;

// Item mask bits of GRIDITEM.
constexpr unsigned GVIF_TEXT = 0x1;
constexpr unsigned GVIF_IMAGE = 0x2;
constexpr unsigned GVIF_PARAM = 0x4;
constexpr unsigned GVIF_STATE = 0x8;
constexpr unsigned GVIF_BKCLR = 0x10;
constexpr unsigned GVIF_FGCLR = 0x20;
constexpr unsigned GVIF_FORMAT = 0x40;
constexpr unsigned GVIF_FONT = 0x80;
constexpr unsigned GVIF_MARGIN = 0x100;

// Grid-line modes.
constexpr int GVL_NONE = 0;
constexpr int GVL_HORZ = 1;
constexpr int GVL_VERT = 2;
constexpr int GVL_BOTH = 3;

// Notification codes the grid sends its owner.
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int LVN_ITEMCHANGING = -100;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_BEGINLABELEDIT = -105;
constexpr int LVN_ENDLABELEDIT = -106;
constexpr int LVN_BEGINDRAG = -109;

// Virtual-key codes the grid and its edit box deal in.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F2 = 0x71;

// Scroll-bar codes.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// Limits that keep every grid storable, loadable and addressable: the selection key
// holds a row and a column in 16 bits each.
constexpr int kMaxGridRows = 65535;
constexpr int kMaxGridColumns = 65535;
constexpr long long kMaxGridCells = 1000000;
constexpr int kMaxGridSize = 16384;                 // a row height or column width
constexpr long long kMaxTableFileBytes = 16LL << 20; // a whole table file
constexpr int kMaxCellTextLength = 4096;

struct CCellID {
    int row = -1;
    int col = -1;

    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID&) const = default;
};

struct CELLRANGE {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;

    bool IsValid() const
    {
        return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow >= minRow && maxCol >= minCol;
    }
    bool InRange(int row, int col) const { return minRow <= row && row <= maxRow && minCol <= col && col <= maxCol; }
    // Cells covered, by the owner rule: a range of (-1,-1,-1,-1) covers one.
    long long Count() const { return (static_cast<long long>(maxCol) - minCol + 1) * (static_cast<long long>(maxRow) - minRow + 1); }
    bool Intersects(const CELLRANGE& o) const
    {
        return minRow <= o.maxRow && o.minRow <= maxRow && minCol <= o.maxCol && o.minCol <= maxCol;
    }
    bool operator==(const CELLRANGE&) const = default;
};

// A merged block: rows minRow..maxRow and columns minCol..maxCol, both ends included.
struct MERGERANGE {
    int minRow = 0;
    int minCol = 0;
    int maxRow = 0;
    int maxCol = 0;

    CELLRANGE Range() const { return {minRow, minCol, maxRow, maxCol}; }
    bool operator==(const MERGERANGE&) const = default;
};

// A logical font as cells and files keep it.
struct LOGFONT {
    static constexpr int FaceSize = 32; // characters a face name holds, its terminator included

    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    QString lfFaceName;

    // A face name as a font record holds it: cut to FaceSize - 1 characters.
    void SetFaceName(const QString& face) { lfFaceName = face.left(FaceSize - 1); }
    bool operator==(const LOGFONT&) const = default;
};

// What SetItem and GetItem exchange; mask says which fields count.
struct GRIDITEM {
    int row = 0;
    int col = 0;
    unsigned mask = 0;
    unsigned state = 0;
    unsigned format = 0;
    int image = -1;
    ColorRef backColor = CLR_DEFAULT;
    ColorRef textColor = CLR_DEFAULT;
    std::intptr_t data = 0;
    LOGFONT font;
    int margin = 0;
    QString text;
};

struct NMHDR {
    const void* hwndFrom = nullptr; // the grid
    int idFrom = 0;                 // its control id
    int code = 0;
};

struct GRIDNOTIFY {
    NMHDR hdr;
    int row = -1;
    int col = -1;
};

// The window that owns the grid: it receives the grid's notifications and answers
// them (a negative answer to LVN_BEGINLABELEDIT or LVN_ENDLABELEDIT refuses).
class GridOwner {
public:
    virtual ~GridOwner() = default;
    virtual LRESULT OnGridNotify(const GRIDNOTIFY& notify) = 0;
};

// What a cell needs of its open in-place edit.
class GridEditWindow {
public:
    virtual ~GridEditWindow() = default;
    // Ends the edit: the grid is told the text, and the edit goes away.
    virtual void EndEdit() = 0;
    // A character typed while the edit is open.
    virtual void SendChar(int ch) = 0;
};

// How an in-place edit starts: with the mouse (or F2), with a typed character, or
// with a key that ended the previous edit and carries on into this cell.
struct EditStart {
    enum class Kind { Mouse, Character, Key };
    Kind kind = Kind::Mouse;
    int code = VK_LBUTTON; // the character, or the virtual key

    static EditStart Mouse() { return {}; }
    static EditStart Character(int ch) { return {Kind::Character, ch}; }
    static EditStart Key(int vk) { return {Kind::Key, vk}; }
};

} // namespace korva
