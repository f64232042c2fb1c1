#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/bitmap.h"
#include "platform/costbudget.h"
#include "platform/messages.h"

namespace korva {

class CControlWindow;
class CLEDView;
struct TreeNode; // opaque node of the program tree; only the tree pane looks inside

// A node of the program tree, passed with the tree messages. Texts start empty;
// the sender fills what its message needs and the receivers read only that.
struct TREEITEM {
    std::int32_t Image = 0;        // 0 project, 1 program, 2 area or border item, 3 main-window area
    QString Level;                 // "one", "two", "three"; "DEL" in front for deletes
    QString Text;
    QString Key;
    CControlWindow* Area = nullptr;
    CLEDView* Program = nullptr;
    QString ProgramText;
    std::int32_t ProgramCount = 0;
    QString MainWindowKey;
    QString SpareKey;
    QString OwnerKey;
    std::int32_t SpareValue = 0;
    TreeNode* Node = nullptr;
    std::int32_t SpareValue2 = 0;
    std::int32_t SpareValue3 = 0;
};

// A size label of the tree: the name and the size in kilobytes, "name(1.25K)".
inline QString SizeLabel(const QString& name, std::int32_t size)
{
    return QString::asprintf("%s(%.2fK)", qUtf8Printable(name), size / 1024.0);
}

// The picture name that switches a border off.
inline const QString& NoBorderPicture()
{
    static const QString none = QStringLiteral("无");
    return none;
}

// Asks the view to switch the border of an area (Level 1) or a program (Level 0).
struct FRAMENOTICE {
    QString Picture;               // border picture name; NoBorderPicture() switches it off
    QString OwnerKey;
    std::int32_t Level = 0;
    QString OwnerName;
    QString ProgramKey;
    CLEDView* OwnerProgram = nullptr;
    CControlWindow* OwnerArea = nullptr;

    bool SwitchesOff() const { return Picture == NoBorderPicture(); }
};

// The notice that switches an area's border off, as its pane sends it.
FRAMENOTICE BorderOffNotice(const CControlWindow& area);

// One page of a paged content kind: its size, its seven effect settings in their
// fixed order, the window it plays on and its rendered bitmap. The page bitmap is
// shared so a preview that still shows a page keeps it alive while the owner
// rebuilds its pages.
struct PINGDATA {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t EntryOn = 0;
    std::int32_t EntryEffect = 0;
    std::int32_t EntrySpeed = 0;
    std::int32_t StayTime = 0;
    std::uint8_t ExitOn = 0;
    std::int32_t ExitEffect = 0;
    std::int32_t ExitSpeed = 0;
    MessageTarget* ViewWindow = nullptr;
    std::shared_ptr<Bitmap> PageBitmap;
    // A page an open has read but not drawn yet (no PageBitmap): its stored image as
    // the record holds it, written back as it stands while it is not drawn.
    std::shared_ptr<const QByteArray> StoredImage;
};

} // namespace korva
