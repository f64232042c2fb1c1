// The picture-text kind.
#include "content/cardcontent.h"
#include "content/areakind.h"
#include "content/picture/photocrol.h"
#include "content/picture/photopanechanges.h"
#include "platform/commandids.h"

namespace korva {

namespace {

// A new area starts without its text string.
void AddPhotoContent(CControlWindow& area)
{
    // The unchecked cast relies on this function being reached only through the PhotoKind record
    // below, whose create entry makes a CPhotoCrol.
    static_cast<CPhotoCrol&>(area).SpareText.clear();
}

} // namespace

// A const object at namespace scope has internal linkage by default, so this extern declaration is
// what lets other files name PhotoKind.
extern const AreaKind PhotoKind;
// Designated initializers must follow AreaKind's member order. The pane entries point at
// PhotoPaneChange and PhotoPaneSteps, and the add name uses the class's NameSlot.
const AreaKind PhotoKind = {
    .slot = KindPhoto,
    .word = "Photo,",
    .flags = AreaKind::ReadAfterSetProgram | AreaKind::AddSizeNotice | AreaKind::ResizeZones |
             AreaKind::NoResizeZonesInPreview | AreaKind::ReselectOnPreview,
    .create = &CreateArea<CPhotoCrol>,
    .clone = &CloneArea<CPhotoCrol>,
    .assign = &AssignArea<CPhotoCrol>,
    .serialize = &SerializeArea<CPhotoCrol>,
    .paneMessage = UM_PHOTOPRO,
    .paneNameCode = 2725,
    .paneBorderCode = 2745,
    .paneFlags = AreaKind::RebuildOnResize | AreaKind::RebuildOnBorderPicture,
    .paneChange = &PhotoPaneChange,
    .paneSteps = &PhotoPaneSteps,
    .addCommand = ID_ADD_PHOTO,
    .addMenuText = 987,
    .addPrompt = 1025,
    .addNameSlot = CPhotoCrol::NameSlot,
    .addWidth = 64,
    .addHeight = 32,
    .addContent = &AddPhotoContent,
    .cardSection = CardSection::Paged,
    .cardOrder = 4,
    .cardPaging = CardPaging::Items,
    .compileCard = &CPhotoCrol::CompileCard,
    .cost = &CostOfArea<CPhotoCrol>,
};

} // namespace korva
