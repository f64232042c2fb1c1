#pragma once

#include <cstdint>

#include <QString>

#include "shell/controlwindow.h"

namespace korva {

class Archive;
class CLEDView;

// A border item: the entry of a program's window list that stands for the border of
// an area (Level 1) or of the program itself (Level 0), so that the border has a
// preview slot and the compilers find it. It draws nothing; the border's steps and
// card data live in the owner, which it keeps by key (OwnerKey) and by pointer.
class CFrameManageCrol : public CControlWindow {
public:
    CFrameManageCrol() = default;

    // The base record, then the item's own fields; the owner pointers are not stored.
    void Serialize(Archive& ar);

    std::int32_t BorderItemSpare1 = 0;
    QString BorderItemSpareText;
    std::int32_t BorderItemSpare2 = 0;
    std::int32_t BorderItemSpare3 = 0;
    std::int32_t Level = 0;
    CLEDView* OwnerProgram = nullptr;      // Level 0; not owned
    CControlWindow* OwnerArea = nullptr;   // Level 1; not owned
};

} // namespace korva
