// The static text kind.
#include "content/areakind.h"
#include "content/text/statictextcrol.h"
#include "content/text/textkinds.h"
#include "platform/commandids.h"

namespace korva {

namespace {

using textkind::Change;

// Each entry pairs a pane change code with copying one field from the pane's copy onto the area,
// or for 2831 the character size through CopyCharSize. Both alignments copy their display text as
// it stands.
const Change<CStaticTextCrol> kStaticTextChanges[] = {
    {2830, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.FaceName = c.FaceName; }},
    {2831, textkind::CopyCharSize<CStaticTextCrol>},
    {2832, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.Weight = c.Weight; }},
    {2833, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.Italic = c.Italic; }},
    {2834, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.Underline = c.Underline; }},
    {2835, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.Text = c.Text; }},
    {2836, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.TextColor = c.TextColor; }},
    {2837, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.HorzAlign = c.HorzAlign; }},
    {2838, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.VertAlign = c.VertAlign; }},
    {2846, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.CharWidth = c.CharWidth; }},
    {2847, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.CharHeight = c.CharHeight; }},
};

// The table and code go to textkind::Apply, whose result is returned unchanged.
bool StaticTextPaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    return textkind::Apply(kStaticTextChanges, area, copy, code);
}

} // namespace

// A namespace-scope const object has internal linkage in C++; this extern declaration gives
// StaticTextKind external linkage so other translation units can name it.
extern const AreaKind StaticTextKind;
// Designated initializers must follow the order of AreaKind's members. The kind's create, clone,
// assign, serialize, cost and card compile functions all come from templates over CStaticTextCrol,
// and a new area starts 64 by 32 with the default text.
const AreaKind StaticTextKind = {
    .slot = KindStaticText,
    .word = "StaticText,",
    .flags = AreaKind::AddKeepsSelectedArea | AreaKind::AddSizeNotice | AreaKind::ResizeZones,
    .create = &CreateArea<CStaticTextCrol>,
    .clone = &CloneArea<CStaticTextCrol>,
    .assign = &AssignArea<CStaticTextCrol>,
    .serialize = &SerializeArea<CStaticTextCrol>,
    .paneMessage = UM_STATICTEXTPRO,
    .paneNameCode = 2825,
    .paneBorderCode = 2839,
    .paneChange = &StaticTextPaneChange,
    .addCommand = ID_ADD_STATICTEXT,
    .addMenuText = 984,
    .addPrompt = 1022,
    .addNameSlot = CStaticTextCrol::NameSlot,
    .addWidth = 64,
    .addHeight = 32,
    .addContent = &textkind::AddDefaultText<CStaticTextCrol>,
    .cardSection = CardSection::Paged,
    .cardOrder = 1,
    .stopsSequentialPlay = true,
    .cardPaging = CardPaging::Still,
    .compileCard = &CompileTextCard<CStaticTextCrol>,
    .cost = &CostOfArea<CStaticTextCrol>,
};

} // namespace korva
