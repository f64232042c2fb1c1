// The kinds that are not built yet: their facts without operations. Their add
// commands make nothing, their panes stay empty and a project that holds one of them
// is refused. A kind that gets built moves its descriptor to its own folder.
#include "content/areakind.h"
#include "platform/commandids.h"

namespace korva {

extern const AreaKind PhotoKind;
const AreaKind PhotoKind = {
    .slot = KindPhoto,
    .word = "Photo,",
    .flags = AreaKind::ResizeZones | AreaKind::NoResizeZonesInPreview | AreaKind::ReselectOnPreview,
    .paneMessage = UM_PHOTOPRO,
    .paneNameCode = 2725,
    .paneBorderCode = 2745,
    .paneFlags = AreaKind::RebuildOnResize | AreaKind::RebuildOnBorderPicture,
    .addCommand = ID_ADD_PHOTO,
    .addMenuText = 987,
    .addPrompt = 1025,
    .addWidth = 64,
    .addHeight = 32,
    .cardSection = CardSection::Paged,
    .cardOrder = 4,
    .cardPaging = CardPaging::Items,
};

} // namespace korva
