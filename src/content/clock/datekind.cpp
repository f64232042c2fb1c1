// The date and time kind.
#include "content/areakind.h"
#include "content/clock/datecrol.h"
#include "content/clock/datepanechanges.h"
#include "platform/commandids.h"

namespace korva {

namespace {

// The add-content hook of the kind table. The static_cast takes the area to be a CDateCrol without
// checking, so only areas of this kind may reach it.
void DateAddDefaults(CControlWindow& area)
{
    static_cast<CDateCrol&>(area).SetAddDefaults();
}

} // namespace

// A const object at namespace scope has internal linkage unless it is declared extern. This
// declaration lets other files refer to DateKind.
extern const AreaKind DateKind;
// Creates, clones, assigns and serializes CDateCrol areas. It routes pane changes through
// DatePaneChange, compiles the card through CDateCrol::CompileCard inside CompileWithoutPacer, and
// prices itself as a clock drawing.
const AreaKind DateKind = {
    .slot = KindDate,
    .word = "Date,",
    .flags = AreaKind::AddClockFit | AreaKind::AddSizeNotice | AreaKind::ResizeZones,
    .create = &CreateArea<CDateCrol>,
    .clone = &CloneArea<CDateCrol>,
    .assign = &AssignArea<CDateCrol>,
    .serialize = &SerializeArea<CDateCrol>,
    .paneMessage = UM_DATEPRO,
    .paneNameCode = 2425,
    .paneBorderCode = 2458,
    .paneFlags = AreaKind::TailRepaintNow,
    .paneChange = &DatePaneChange,
    .addCommand = ID_ADD_DATE,
    .addMenuText = 989,
    .addPrompt = 1027,
    .addNameSlot = CDateCrol::NameSlot,
    .addWidth = CDateCrol::AddWidth,
    .addHeight = CDateCrol::AddHeight,
    .addContent = &DateAddDefaults,
    .cardSection = CardSection::Clock,
    .cardOrder = 10,
    .stopsSequentialPlay = true,
    .compileCard = &CompileWithoutPacer<&CDateCrol::CompileCard>,
    .cost = &clockhost::DrawingCost,
};

} // namespace korva
