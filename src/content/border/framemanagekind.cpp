// The border item: the entry of a program's window list that stands for a border.
#include "content/areakind.h"
#include "content/border/framemanagecrol.h"

namespace korva {

extern const AreaKind FrameManageKind;
const AreaKind FrameManageKind = {
    .slot = KindFrameManage,
    .word = "FrameManage,",
    .flags = AreaKind::BorderItem,
    .create = &CreateArea<CFrameManageCrol>,
    .serialize = &SerializeArea<CFrameManageCrol>,
    .cardSection = CardSection::Border,
    .cardOrder = 6,
};

} // namespace korva
