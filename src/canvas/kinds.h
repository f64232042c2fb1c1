#pragma once

#include <cstdint>
#include <memory>

#include <QString>

namespace korva {

class Archive;
class CControlWindow;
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
    };

    const char* word; // kind word of the key, with its comma
    std::unique_ptr<CControlWindow> (*create)();
    void (*serialize)(CControlWindow& object, Archive& ar, int fileVersion);
    std::int32_t* (*textColour)(CControlWindow& object); // with LeadingTextColour
    unsigned flags;
    // Card data compiler: runs the kind's Compile and hands over what it left
    // (compiler/cardcontent.h); null for a kind without card data.
    void (*compileCard)(CControlWindow& object, CardContent& out);
};

// The kind word of slot k (1..12: "StaticText," ... "FrameManage,"); "LED," for 0.
const char* KindWord(int kind);
// The operations of area slot k (1..12), or null while the kind is not built.
const KindOps* KindOpsFor(int kind);

} // namespace korva
