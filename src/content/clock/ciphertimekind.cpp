// The countdown kind.
#include "content/areakind.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/ciphertimepanechanges.h"
#include "platform/commandids.h"

namespace korva {

namespace {

// The add command's content hook: clears the fixed text, casting without a check on the area this
// kind creates.
void AddDefaults(CControlWindow& area)
{
    static_cast<CCipherTimeCrol&>(area).SetAddDefaults();
}

} // namespace

// The extern declaration gives this namespace-scope const table external linkage, which a const
// would otherwise lack.
extern const AreaKind CipherTimeKind;
// cardTargetPiece 2 matches the code of the target piece that Compile puts right after the
// background.
const AreaKind CipherTimeKind = {
    .slot = KindCipherTime,
    .word = "CipherTime,",
    .flags = AreaKind::AddClockFit | AreaKind::AddSizeNotice | AreaKind::ResizeZones,
    .create = &CreateArea<CCipherTimeCrol>,
    .clone = &CloneArea<CCipherTimeCrol>,
    .assign = &AssignArea<CCipherTimeCrol>,
    .serialize = &SerializeArea<CCipherTimeCrol>,
    .paneMessage = UM_CIPHERTIMEPRO,
    .paneNameCode = 2325,
    .paneBorderCode = 2341,
    .paneFlags = AreaKind::TailRepaintNow,
    .paneChange = &CipherTimePaneChange,
    .addCommand = ID_ADD_CIPHERTIME,
    .addMenuText = 991,
    .addPrompt = 1029,
    .addNameSlot = CCipherTimeCrol::NameSlot,
    .addWidth = CCipherTimeCrol::AddWidth,
    .addHeight = CCipherTimeCrol::AddHeight,
    .addContent = &AddDefaults,
    .cardSection = CardSection::Clock,
    .cardOrder = 12,
    .stopsSequentialPlay = true,
    .cardTargetPiece = 2,
    .compileCard = &CompileWithoutPacer<&CCipherTimeCrol::CompileCard>,
    .cost = &clockhost::DrawingCost,
};

} // namespace korva
