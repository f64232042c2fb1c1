#pragma once

#include <cstdint>
#include <memory>

#include <QString>

namespace korva {

class Archive;
class CControlWindow;
class CKORVAView;
struct CardContent;

// What the project file and the view need of one area kind. Each kind that exists
// has one line in the table of kinds.cpp; a kind without a line cannot be created
// or read yet.
struct KindOps {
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
    };

    const char* word; // kind word of the key, with its comma
    std::unique_ptr<CControlWindow> (*create)();
    void (*serialize)(CControlWindow& object, Archive& ar, int fileVersion);
    std::int32_t* (*textColour)(CControlWindow& object); // with LeadingTextColour
    unsigned flags;
    // Card data compiler: runs the kind's Compile and hands over what it left
    // (compiler/cardcontent.h); null for a kind without card data.
    void (*compileCard)(CControlWindow& object, CardContent& out);
    // Add command of the content-edit menu (addNameSlot 0: the kind has none): the
    // text slot of the name format, the default size, and the content default the
    // command sets (null: none), run after the area is attached to its program.
    int addNameSlot;
    int addWidth;
    int addHeight;
    void (*addContent)(CControlWindow& object);
    // The kind's own end of a mouse resize (null: the common one).
    void (*endResize)(CControlWindow& object, const QString& edge);
    // Pane changes: the kind's own codes. Copies what the code changes from the
    // pane's working copy into the object and runs the code's steps; false when the
    // code is not one of the kind's own, so the view's shared handling (name,
    // position, size, border block) runs. The view runs the kind's tail after both.
    bool (*paneChange)(CKORVAView& view, CControlWindow& object, const CControlWindow& copy, int code);
};

// The kind word of slot k (1..12: "StaticText," ... "FrameManage,"); "LED," for 0.
const char* KindWord(int kind);
// The operations of area slot k (1..12), or null while the kind is not built.
const KindOps* KindOpsFor(int kind);

} // namespace korva
