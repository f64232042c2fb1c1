// The multi-line text kind.
#include "content/areakind.h"
#include "content/text/movingcrol.h"
#include "content/text/textkinds.h"
#include "platform/commandids.h"

namespace korva {

namespace {

using textkind::Change;

// The look rebuilds the pages; the effect settings are only stored.
const Change<CMovingCrol> kMovingChanges[] = {
    {3225, [](CMovingCrol& a, const CMovingCrol& c) { a.Text = c.Text; }, true},
    {3231, [](CMovingCrol& a, const CMovingCrol& c) { a.FaceName = c.FaceName; }, true},
    {3232, textkind::CopyCharSize<CMovingCrol>, true},
    {3233, [](CMovingCrol& a, const CMovingCrol& c) { a.TextColor = c.TextColor; }, true},
    {3234, [](CMovingCrol& a, const CMovingCrol& c) { a.EntryEffect = c.EntryEffect; }},
    {3235, [](CMovingCrol& a, const CMovingCrol& c) { a.EntrySpeed = c.EntrySpeed; }},
    {3236, nullptr}, // the pane never sends it: the tail alone
    {3237, [](CMovingCrol& a, const CMovingCrol& c) { a.Weight = c.Weight; }, true},
    {3238, [](CMovingCrol& a, const CMovingCrol& c) { a.Italic = c.Italic; }, true},
    {3239, [](CMovingCrol& a, const CMovingCrol& c) { a.Underline = c.Underline; }, true},
    {3240, [](CMovingCrol& a, const CMovingCrol& c) { a.CharSpacing = c.CharSpacing; }, true},
    {3241, [](CMovingCrol& a, const CMovingCrol& c) { a.LineSpacing = c.LineSpacing; }, true},
    {3242, [](CMovingCrol& a, const CMovingCrol& c) { a.HorzAlign = c.HorzAlign; }, true},
    {3243, [](CMovingCrol& a, const CMovingCrol& c) { a.CharHeight = c.CharHeight; }, true},
    {3244, [](CMovingCrol& a, const CMovingCrol& c) { a.CharWidth = c.CharWidth; }, true},
    {3252, textkind::CopyEntry<CMovingCrol>},
    {3253, textkind::CopyExit<CMovingCrol>},
    {3254, [](CMovingCrol& a, const CMovingCrol& c) { a.ExitEffect = c.ExitEffect; }},
    {3255, [](CMovingCrol& a, const CMovingCrol& c) { a.ExitSpeed = c.ExitSpeed; }},
    {3256, [](CMovingCrol& a, const CMovingCrol& c) { a.VertAlign = c.VertAlign; }, true},
};

// The multi-line pane sends its stay time with the one-colour picture's code: the
// stay is taken here and the picture by the view's border handling.
constexpr int StayAndOneColourPicture = 3246;

// No entry in kMovingChanges copies StayTime, because 3236 holds nullptr. This branch is the only
// place where the pane's stay time reaches the area.
bool MovingPaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    if (code == StayAndOneColourPicture) {
        // dynamic_cast yields null when either window is not a CMovingCrol. In that case nothing
        // is copied, and the code still ends at this branch.
        auto* to = dynamic_cast<CMovingCrol*>(&area);
        const auto* from = dynamic_cast<const CMovingCrol*>(&copy);
        if (to && from)
            to->StayTime = from->StayTime;
        // Returns false for this code whether or not the stay time was copied, without going
        // through the table.
        return false;
    }
    // Every other code is matched against kMovingChanges, including 3236, whose entry holds
    // nullptr.
    return textkind::Apply(kMovingChanges, area, copy, code);
}

// Uses the same kMovingChanges as MovingPaneChange, so one table entry serves both the change and
// its steps for a given code.
void MovingPaneSteps(CControlWindow& area, int code)
{
    textkind::Steps(kMovingChanges, area, code);
}

// The add command lays the new text out once the area is taken.
void AddContent(CControlWindow& area)
{
    // static_cast does no check, so the area passed in must be a CMovingCrol. SetDefaultText fills
    // Text from the UI text slot DefaultTextSlot.
    static_cast<CMovingCrol&>(area).SetDefaultText();
}

std::int32_t* TextColour(CControlWindow& area)
{
    // Returns the address of the area's own TextColor, so a caller can read or change it in place.
    // The pointer is valid only while the area lives, and static_cast does not check that the area
    // is a CMovingCrol.
    return &static_cast<CMovingCrol&>(area).TextColor;
}

} // namespace

// As with CaptionKind, this extern declaration gives the namespace-scope const external linkage.
extern const AreaKind MovingKind;
// The fields keep AreaKind's member order, as designated initializers require. Compared with the
// caption, this kind adds textColour, paneFlags and paneSteps, and uses its own addContent. Its
// cardOrder is 2, against the caption's 3.
const AreaKind MovingKind = {
    .slot = KindMoving,
    .word = "Moving,",
    .flags = AreaKind::LeadingTextColour | AreaKind::RebuildBeforeBorders | AreaKind::AddSizeNotice |
             AreaKind::ResizeZones,
    .create = &CreateArea<CMovingCrol>,
    .clone = &CloneArea<CMovingCrol>,
    .assign = &AssignArea<CMovingCrol>,
    .serialize = &SerializeArea<CMovingCrol>,
    .textColour = &TextColour,
    .paneMessage = UM_MOVINGPRO,
    .paneNameCode = 3226,
    .paneBorderCode = 3245,
    .paneFlags = AreaKind::RebuildOnResize,
    .paneChange = &MovingPaneChange,
    .paneSteps = &MovingPaneSteps,
    .addCommand = ID_ADD_MOVING,
    .addMenuText = 986,
    .addPrompt = 1024,
    .addNameSlot = CMovingCrol::NameSlot,
    .addWidth = 64,
    .addHeight = 32,
    .addContent = &AddContent,
    .cardSection = CardSection::Paged,
    .cardOrder = 2,
    .cardPaging = CardPaging::Effects,
    .compileCard = &CompileTextCard<CMovingCrol>,
    .cost = &CostOfArea<CMovingCrol>,
};

} // namespace korva
