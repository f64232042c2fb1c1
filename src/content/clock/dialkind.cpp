// The analog dial kind.
#include "content/areakind.h"
#include "content/clock/dialcrol.h"
#include "content/clock/dialpanechanges.h"
#include "platform/commandids.h"

namespace korva {

namespace {

// The static_cast is unchecked, so this hook may only be given areas made as CDialCrol.
void DialAddDefaults(CControlWindow& area)
{
    static_cast<CDialCrol&>(area).SetAddDefaults();
}

// Ends a resize through EndResizeGeometry, so only size and place are set and nothing is drawn or
// made again.
void DialEndResize(CControlWindow& area, const QString& edge)
{
    static_cast<CDialCrol&>(area).EndResizeGeometry(edge);
}

} // namespace

// A const object at namespace scope has internal linkage, so this extern declaration is what lets
// other files link to DialKind.
extern const AreaKind DialKind;
// The add size and name slot come from CDialCrol's constants, so the add command and the class
// share one value for each.
const AreaKind DialKind = {
    .slot = KindDial,
    .word = "Dial,",
    .flags = AreaKind::RebuildAfterBorders | AreaKind::AddClockFit | AreaKind::AddSizeNotice | AreaKind::ResizeZones,
    .create = &CreateArea<CDialCrol>,
    .clone = &CloneArea<CDialCrol>,
    .assign = &AssignArea<CDialCrol>,
    .serialize = &SerializeArea<CDialCrol>,
    .endResize = &DialEndResize,
    .paneMessage = UM_DIALPRO,
    .paneNameCode = 3325,
    .paneBorderCode = 3351,
    .paneChange = &DialPaneChange,
    .addCommand = ID_ADD_DIAL,
    .addMenuText = 990,
    .addPrompt = 1028,
    .addNameSlot = CDialCrol::NameSlot,
    .addWidth = CDialCrol::AddWidth,
    .addHeight = CDialCrol::AddHeight,
    .addContent = &DialAddDefaults,
    .cardSection = CardSection::Dial,
    .cardOrder = 11,
    .stopsSequentialPlay = true,
    .compileCard = &CompileWithoutPacer<&CDialCrol::CompileCard>,
    .cost = &CostOfArea<CDialCrol>,
};

} // namespace korva
