#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include <QString>

#include "platform/messages.h"

namespace korva {

class Archive;
class CControlWindow;
class CostShares;
class Pacer;
struct CardContent;

// The thirteen kind slots, in memory order (also the canvas's drawing order).
enum Kind : int {
    KindProgram = 0,
    KindStaticText,
    KindMoving,
    KindCaption,
    KindPhoto,
    KindFlash,
    KindDate,
    KindDial,
    KindCipherTime,
    KindTemperature,
    KindHumidity,
    KindNoise,
    KindFrameManage,
    KindCount
};

// Where a kind's areas go in a program block of the card data file.
enum class CardSection : std::uint8_t {
    Paged,       // page records and paged data
    Border,      // the steps of the owner's border, as pages
    Clock,       // a block of clock pieces
    Dial,        // a block of dial pieces
    Placeholder, // a clock block without pieces
};

// How a paged kind's content becomes page records.
enum class CardPaging : std::uint8_t {
    None,
    Still,   // one page that stays; no entry while the text is empty
    Effects, // a page per packed page, each with the area's effects
    Frames,  // a page per frame, each shown for the frame time
    Items,   // the pages of each item, each with its own effects
};

// One area kind, described once: what the project file, the view, the panes, the
// commands and the card data compiler need of it. Each kind's folder defines its
// descriptor; the list of areakinds.cpp holds them all. A kind that is not built
// yet has its facts but no operations (create is null): it cannot be added or read.
struct AreaKind {
    enum Flags : unsigned {
        // An int32 text colour stands in front of the record (files of version 270 on).
        LeadingTextColour = 1,
        // The record is read after the object is attached to its program.
        ReadAfterSetProgram = 2,
        // RebuildPages runs after SetProgram, before the border bitmaps.
        RebuildBeforeBorders = 4,
        // RebuildPages runs after the border bitmaps.
        RebuildAfterBorders = 8,
        // Add command: SelectedAreaKey stays as it was.
        AddKeepsSelectedArea = 16,
        // Add command: the command itself sends the new area's size label.
        AddSizeNotice = 32,
        // Add command of the clock kinds: Draw before the fit, and the fit clamp.
        AddClockFit = 64,
        // Stands for the border of an area or a program: never drawn, selected or
        // added as content, never a main window; its owner is linked on load.
        BorderItem = 128,
        // The selected area shows its resize zones under the pointer.
        ResizeZones = 256,
        // ... but not while a preview runs.
        NoResizeZonesInPreview = 512,
        // Its pane shows the area differently during a preview: the selected area is
        // sent to the frame again when a preview starts or stops.
        ReselectOnPreview = 1024,
    };
    enum PaneFlags : unsigned {
        TailRepaintNow = 1,         // the tail paints the canvas at once; no repaint before it
        RebuildOnResize = 2,        // width and height rebuild the pages
        RebuildOnBorderPicture = 4, // a border picture rebuilds the pages first
    };

    Kind slot = KindProgram;
    const char* word = ""; // kind word of the key, with its comma
    unsigned flags = 0;

    // Operations (null while the kind is not built).
    std::unique_ptr<CControlWindow> (*create)() = nullptr;
    void (*serialize)(CControlWindow& object, Archive& ar, int fileVersion) = nullptr;
    std::int32_t* (*textColour)(CControlWindow& object) = nullptr; // with LeadingTextColour
    // The kind's own end of a mouse resize (null: the common one).
    void (*endResize)(CControlWindow& object, const QString& edge) = nullptr;

    // Pane: the message its pane sends the view, and its change codes. paneNameCode
    // is the code of the name (then position x, y, width, height) and paneBorderCode
    // that of the border switch (then one-colour, multi-colour, colour, speed, custom,
    // effect); 0 for a pane that sends no changes.
    UINT paneMessage = 0;
    int paneNameCode = 0;
    int paneBorderCode = 0;
    unsigned paneFlags = 0;
    // The kind's own codes: copies what the code changes from the pane's working copy
    // into the object and runs the code's steps; false when the code is not one of
    // the kind's own, so the view's shared handling (name, position, size, border
    // block) runs. The view draws the area again after both.
    bool (*paneChange)(CControlWindow& object, const CControlWindow& copy, int code) = nullptr;

    // Add command of the content menu and tool bar (addCommand 0: none): its menu
    // text and prompt (text slots; the menu lists the kinds in the order of their
    // menu texts), the text slot of the new area's name format (0: the command makes
    // nothing yet), the default size, and the content default the command sets (null:
    // none), run after the area is attached to its program.
    int addCommand = 0;
    int addMenuText = 0;
    int addPrompt = 0;
    int addNameSlot = 0;
    int addWidth = 0;
    int addHeight = 0;
    void (*addContent)(CControlWindow& object) = nullptr;

    // Card data file: the section, the place in the area table (and in the count of
    // the main-window position), whether a sequential program whose main window it
    // is plays a fixed length instead, how its pages are made, the piece code that
    // carries a countdown's target time (0: none), and the compile adapter, which
    // runs the kind's Compile and hands over what it left (null: no card data); false,
    // with the reason in error, when the area cannot be compiled: the whole build fails.
    // The pacer is the compile's own (null: no pause).
    CardSection cardSection = CardSection::Paged;
    int cardOrder = 0;
    bool stopsSequentialPlay = false;
    CardPaging cardPaging = CardPaging::None;
    int cardTargetPiece = 0;
    bool (*compileCard)(CControlWindow& object, CardContent& out, Pacer* pacer, QString* error) = nullptr;

    // What the area holds for what it declares, in bytes (pages and pictures at 4
    // bytes a pixel, frames as they are held), as the project's budget counts it
    // while editing and at open alike; a part shared with an area counted before
    // (in `shares`) is counted once. Kinds whose pages are drawn, not rebuilt, give
    // what their drawing will hold, so it is known before anything is drawn. Null:
    // nothing that grows with what a file declares.
    std::int64_t (*cost)(const CControlWindow& object, CostShares& shares) = nullptr;

    bool Built() const { return create != nullptr; }
};

// What an area holds for what it declares, as the project's budget counts it while
// editing and at open: its kind's cost and its border's pictures.
std::int64_t AreaHeldBytes(const AreaKind& kind, const CControlWindow& area, CostShares& shares);

// Every area kind, slot 1 to 12 in slot order.
std::span<const AreaKind* const> AreaKinds();
// The kind of area slot k (1..12); null for any other value.
const AreaKind* AreaKindOf(int kind);
// The kind whose pane sends this message, or null.
const AreaKind* AreaKindOfPaneMessage(UINT message);
// The kind an add command makes, or null.
const AreaKind* AreaKindOfCommand(int commandId);
// The kinds with an add command, in the order of their menu texts: the order of the
// content menu and the tool bar.
std::vector<const AreaKind*> AddCommandKinds();
// The kind word of slot k (1..12: "StaticText," ... "FrameManage,"); "LED," for 0.
const char* KindWord(int kind);

// Operations every kind class gives the same way.
template <typename T>
std::unique_ptr<CControlWindow> CreateArea()
{
    return std::make_unique<T>();
}

template <typename T>
void SerializeArea(CControlWindow& object, Archive& ar, [[maybe_unused]] int fileVersion)
{
    T& typed = static_cast<T&>(object);
    if constexpr (requires { typed.Serialize(ar, fileVersion); })
        typed.Serialize(ar, fileVersion);
    else
        typed.Serialize(ar);
}

// The cost of a kind whose class tells what it holds.
template <typename T>
std::int64_t CostOfArea(const CControlWindow& object, CostShares& shares)
{
    // An object of another class in the slot (a stand-in) holds nothing of the kind's.
    const auto* typed = dynamic_cast<const T*>(&object);
    return typed ? typed->HeldBytes(shares) : 0;
}

// The card compile of a kind that makes its data without pauses.
template <bool (*Compile)(CControlWindow&, CardContent&, QString*)>
bool CompileWithoutPacer(CControlWindow& object, CardContent& out, Pacer*, QString* error)
{
    return Compile(object, out, error);
}

} // namespace korva
