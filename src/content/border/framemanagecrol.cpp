/*
 * Writes or reads a border item's record: the base window record first, then its six own fields in
 * this fixed order.
 */
#include "content/border/framemanagecrol.h"

#include "platform/archivefields.h"

namespace korva {

void CFrameManageCrol::Serialize(Archive& ar)
{
    CControlWindow::Serialize(ar);
    ArchiveFields f(ar);
    f(BorderItemSpare1);
    f(BorderItemSpareText);
    f(BorderItemSpare2);
    f(BorderItemSpare3);
    f(Level);
    f(OwnerKey);
}

} // namespace korva
