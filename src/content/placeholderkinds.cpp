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

extern const AreaKind DateKind;
const AreaKind DateKind = {
    .slot = KindDate,
    .word = "Date,",
    .flags = AreaKind::ResizeZones,
    .paneMessage = UM_DATEPRO,
    .paneNameCode = 2425,
    .paneBorderCode = 2458,
    .paneFlags = AreaKind::TailRepaintNow,
    .addCommand = ID_ADD_DATE,
    .addMenuText = 989,
    .addPrompt = 1027,
    .addWidth = 112,
    .addHeight = 32,
    .cardSection = CardSection::Clock,
    .cardOrder = 10,
    .stopsSequentialPlay = true,
};

extern const AreaKind DialKind;
const AreaKind DialKind = {
    .slot = KindDial,
    .word = "Dial,",
    .flags = AreaKind::ResizeZones,
    .paneMessage = UM_DIALPRO,
    .paneNameCode = 3325,
    .paneBorderCode = 3351,
    .addCommand = ID_ADD_DIAL,
    .addMenuText = 990,
    .addPrompt = 1028,
    .addWidth = 64,
    .addHeight = 64,
    .cardSection = CardSection::Dial,
    .cardOrder = 11,
    .stopsSequentialPlay = true,
};

extern const AreaKind CipherTimeKind;
const AreaKind CipherTimeKind = {
    .slot = KindCipherTime,
    .word = "CipherTime,",
    .flags = AreaKind::ResizeZones,
    .paneMessage = UM_CIPHERTIMEPRO,
    .paneNameCode = 2325,
    .paneBorderCode = 2341,
    .paneFlags = AreaKind::TailRepaintNow,
    .addCommand = ID_ADD_CIPHERTIME,
    .addMenuText = 991,
    .addPrompt = 1029,
    .addWidth = 112,
    .addHeight = 16,
    .cardSection = CardSection::Clock,
    .cardOrder = 12,
    .stopsSequentialPlay = true,
    .cardTargetPiece = 2,
};

extern const AreaKind TemperatureKind;
const AreaKind TemperatureKind = {
    .slot = KindTemperature,
    .word = "Temperature,",
    .flags = AreaKind::ResizeZones,
    .paneMessage = UM_TEMPERATUREPRO,
    .paneNameCode = 2925,
    .paneBorderCode = 2940,
    .paneFlags = AreaKind::TailRepaintNow,
    .addCommand = ID_ADD_TEMPERATURE,
    .addMenuText = 992,
    .addPrompt = 1030,
    .addWidth = 64,
    .addHeight = 16,
    .cardSection = CardSection::Clock,
    .cardOrder = 9,
    .stopsSequentialPlay = true,
};

} // namespace korva
