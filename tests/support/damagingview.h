#pragma once

#include "canvas/korvaview.h"
#include "platform/archive.h"

namespace korva {

// A view whose rebuild of an opened project meets a damaged record after the first
// area: the open must then bring back the project it replaces.
struct DamagingView : CKORVAView {
    using CKORVAView::CKORVAView;
    void RebuildArea(CControlWindow& area, const AreaKind& ops, int programIndex) override
    {
        CKORVAView::RebuildArea(area, ops, programIndex);
        throw ArchiveException(ArchiveException::Cause::BadFormat, ArchiveException::DamagedMessage("test.ZQ"));
    }
};

} // namespace korva
