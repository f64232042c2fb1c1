// The temperature kind.
#include "content/areakind.h"
#include "content/clock/temperaturepanechanges.h"
#include "content/clock/zqcrol.h"
#include "platform/commandids.h"

namespace korva {

namespace {

// Fills in a new temperature area's starting content when it is added; the static_cast relies on
// the area being the CZqCrol this kind creates.
void TemperatureAddDefaults(CControlWindow& area)
{
    static_cast<CZqCrol&>(area).SetAddDefaults();
}

} // namespace

// The extern declaration gives this namespace-scope const object external linkage, which it would
// otherwise lack.
extern const AreaKind TemperatureKind;
// The kind's entry: its pane talks over UM_TEMPERATUREPRO, its own pane codes go to
// TemperaturePaneChange, and compiling runs CZqCrol::CompileCard without a pacer.
const AreaKind TemperatureKind = {
    .slot = KindTemperature,
    .word = "Temperature,",
    .flags = AreaKind::AddClockFit | AreaKind::AddSizeNotice | AreaKind::ResizeZones,
    .create = &CreateArea<CZqCrol>,
    .clone = &CloneArea<CZqCrol>,
    .assign = &AssignArea<CZqCrol>,
    .serialize = &SerializeArea<CZqCrol>,
    .paneMessage = UM_TEMPERATUREPRO,
    .paneNameCode = 2925,
    .paneBorderCode = 2940,
    .paneFlags = AreaKind::TailRepaintNow,
    .paneChange = &TemperaturePaneChange,
    .addCommand = ID_ADD_TEMPERATURE,
    .addMenuText = 992,
    .addPrompt = 1030,
    .addNameSlot = CZqCrol::NameSlot,
    .addWidth = CZqCrol::AddWidth,
    .addHeight = CZqCrol::AddHeight,
    .addContent = &TemperatureAddDefaults,
    .cardSection = CardSection::Clock,
    .cardOrder = 9,
    .stopsSequentialPlay = true,
    .compileCard = &CompileWithoutPacer<&CZqCrol::CompileCard>,
    .cost = &clockhost::DrawingCost,
};

} // namespace korva
