#include "content/picture/photopanechanges.h"

#include "content/picture/photocrol.h"

namespace korva {

bool PhotoPaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    (void)area;
    (void)copy;
    (void)code;
    return false;
}

} // namespace korva
