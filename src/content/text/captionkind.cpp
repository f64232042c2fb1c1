// The caption kind (one line of running text).
#include "content/areakind.h"
#include "content/text/captioncrol.h"
#include "content/text/textkinds.h"
#include "platform/commandids.h"

namespace korva {

namespace {

using textkind::Change;

// The caption rebuilds its pages in its Draw, the tail of every code.
const Change<CCaptionCrol> kChanges[] = {
    {2225, [](CCaptionCrol& a, const CCaptionCrol& c) { a.Text = c.Text; }},
    {2231, [](CCaptionCrol& a, const CCaptionCrol& c) { a.FaceName = c.FaceName; }},
    {2232, textkind::CopyCharSize<CCaptionCrol>},
    {2233, [](CCaptionCrol& a, const CCaptionCrol& c) { a.TextColor = c.TextColor; }},
    {2234, [](CCaptionCrol& a, const CCaptionCrol& c) { a.EntryEffect = c.EntryEffect; }},
    {2235, [](CCaptionCrol& a, const CCaptionCrol& c) { a.EntrySpeed = c.EntrySpeed; }},
    {2236, [](CCaptionCrol& a, const CCaptionCrol& c) { a.StayTime = c.StayTime; }},
    {2237, [](CCaptionCrol& a, const CCaptionCrol& c) { a.Weight = c.Weight; }},
    {2238, [](CCaptionCrol& a, const CCaptionCrol& c) { a.Italic = c.Italic; }},
    {2239, [](CCaptionCrol& a, const CCaptionCrol& c) { a.Underline = c.Underline; }},
    {2240, [](CCaptionCrol& a, const CCaptionCrol& c) { a.CharSpacing = c.CharSpacing; }},
    {2241, [](CCaptionCrol& a, const CCaptionCrol& c) { a.CharWidth = c.CharWidth; }},
    {2242, [](CCaptionCrol& a, const CCaptionCrol& c) { a.CharHeight = c.CharHeight; }},
    {2250, textkind::CopyEntry<CCaptionCrol>},
    {2251, textkind::CopyExit<CCaptionCrol>},
    {2252, [](CCaptionCrol& a, const CCaptionCrol& c) { a.ExitEffect = c.ExitEffect; }},
    {2253, [](CCaptionCrol& a, const CCaptionCrol& c) { a.ExitSpeed = c.ExitSpeed; }},
};

// Looks up the kChanges entry whose code matches the pane's code and copies that setting from the
// pane's copy into the area. Codes 2232, 2250 and 2251 use textkind helpers instead of copying a
// single field.
bool PaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    // Unlike kMovingChanges, no entry here carries a third value. The pane's name and border codes
    // (2226 and 2243) have no entry in this table.
    return textkind::Apply(kChanges, area, copy, code);
}

} // namespace

// A namespace-scope const object has internal linkage in C++. This extern declaration before the
// definition gives CaptionKind external linkage, so other files can refer to it.
extern const AreaKind CaptionKind;
// Designated initializers must follow AreaKind's member order, so a new field goes in its declared
// place. The create, clone, assign, serialize, compile and cost fields all use the shared
// templates for CCaptionCrol, and a newly added caption starts 64 by 32.
const AreaKind CaptionKind = {
    .slot = KindCaption,
    .word = "Caption,",
    .flags = AreaKind::AddSizeNotice | AreaKind::ResizeZones,
    .create = &CreateArea<CCaptionCrol>,
    .clone = &CloneArea<CCaptionCrol>,
    .assign = &AssignArea<CCaptionCrol>,
    .serialize = &SerializeArea<CCaptionCrol>,
    .paneMessage = UM_CAPTIONPRO,
    .paneNameCode = 2226,
    .paneBorderCode = 2243,
    .paneChange = &PaneChange,
    .addCommand = ID_ADD_CAPTION,
    .addMenuText = 985,
    .addPrompt = 1023,
    .addNameSlot = CCaptionCrol::NameSlot,
    .addWidth = 64,
    .addHeight = 32,
    .addContent = &textkind::AddDefaultText<CCaptionCrol>,
    .cardSection = CardSection::Paged,
    .cardOrder = 3,
    .cardPaging = CardPaging::Effects,
    .compileCard = &CompileTextCard<CCaptionCrol>,
    .cost = &CostOfArea<CCaptionCrol>,
};

} // namespace korva
