#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <QString>

#include "platform/costbudget.h"
#include "platform/messages.h"

namespace korva {

class Archive;
class CControlWindow;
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
    // A copy of an area's record sharing what the area holds: the candidate an edit is
    // costed on before it touches the area (null for an object of another class).
    std::unique_ptr<CControlWindow> (*clone)(const CControlWindow& object) = nullptr;
    // Takes a candidate's record, with what it holds, into the area.
    void (*assign)(CControlWindow& to, const CControlWindow& from) = nullptr;
    void (*serialize)(CControlWindow& object, Archive& ar, int fileVersion) = nullptr;
    std::int32_t* (*textColour)(CControlWindow& object) = nullptr; // with LeadingTextColour
    // The kind's own end of a mouse resize: the size and place it ends at, nothing
    // drawn or made again (null: the common one).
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
    // into the record of a candidate (nothing drawn or decoded); false when the code
    // is not one of the kind's own, so the view's shared handling (name, position,
    // size, border block) runs.
    bool (*paneChange)(CControlWindow& object, const CControlWindow& copy, int code) = nullptr;
    // Once the change is taken into the area: what follows the record (pages made
    // again). The view draws the area again after them.
    void (*paneSteps)(CControlWindow& object, int code) = nullptr;
    // What a candidate must hold before it is taken (an animation's frames at its
    // box): may wait with the windows answering, and throws OpenCancelled when the
    // user cancels, the area then left as it was.
    void (*prepare)(CControlWindow& candidate) = nullptr;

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

    // What an area would hold for what its record declares (pages and pictures at 4
    // bytes a pixel, frames as they are held), from the record and the screen alone,
    // before anything is drawn or decoded: the same record gives the same parts
    // whatever is cached, drawn, selected or decoded at the time. The project's budget
    // counts it while editing and at open alike. Null: nothing that grows with what a
    // file declares.
    void (*cost)(const CControlWindow& record, CostParts& parts) = nullptr;

    bool Built() const { return create != nullptr; }
};

// What an area's record declares, as the project's budget counts it while editing
// and at open: its kind's cost and its border's pictures.
CostParts AreaCost(const AreaKind& kind, const CControlWindow& area);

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

// The cost of a kind whose class tells what its record declares.
template <typename T>
void CostOfArea(const CControlWindow& object, CostParts& parts)
{
    // An object of another class in the slot (a stand-in) holds nothing of the kind's.
    if (const auto* typed = dynamic_cast<const T*>(&object))
        typed->Cost(parts);
}

template <typename T>
std::unique_ptr<CControlWindow> CloneArea(const CControlWindow& object)
{
    const auto* typed = dynamic_cast<const T*>(&object);
    if (!typed || typeid(*typed) != typeid(T))
        return nullptr;
    return std::make_unique<T>(*typed);
}

template <typename T>
void AssignArea(CControlWindow& to, const CControlWindow& from)
{
    auto* target = dynamic_cast<T*>(&to);
    const auto* source = dynamic_cast<const T*>(&from);
    if (target && source)
        *target = *source;
}

// The card compile of a kind that makes its data without pauses.
template <bool (*Compile)(CControlWindow&, CardContent&, QString*)>
bool CompileWithoutPacer(CControlWindow& object, CardContent& out, Pacer*, QString* error)
{
    return Compile(object, out, error);
}

} // namespace korva
