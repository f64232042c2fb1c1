/*
 * Maps the change codes of the three text panes (static text, caption, moving text) to the fields
 * each copies from the pane's copy into the area, and builds each kind's operations. A pane change
 * runs through Apply, which checks both objects are of the table's type, finds the code's row,
 * copies its fields and, where the row says so, lays the pages out again. The Ops functions take
 * an operations record, fill the fields the text kinds share, then set each kind's own add and
 * pane-change handlers.
 */
#include "canvas/textpanechanges.h"

#include "canvas/korvaview.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"

namespace korva {

namespace {

// One code of a kind: what it copies, and whether the pages follow the change.
template <typename T>
struct TextChange {
    // The pane's change code. Apply takes the first row that carries it.
    int code;
    // Null copies nothing, yet the code still counts as handled.
    void (*copy)(T& area, const T& copy);
    bool rebuildPages = false;
};

// For the codes that set both character dimensions at once. Other codes set the width or the
// height alone.
template <typename T>
void CopyCharSize(T& a, const T& c)
{
    a.CharWidth = c.CharWidth;
    a.CharHeight = c.CharHeight;
}

// Entry switch, effect, speed and stay time move together as one block.
template <typename T>
void CopyEntry(T& a, const T& c)
{
    a.EntryOn = c.EntryOn;
    a.EntryEffect = c.EntryEffect;
    a.EntrySpeed = c.EntrySpeed;
    a.StayTime = c.StayTime;
}

// The exit block's three fields, taken together.
template <typename T>
void CopyExit(T& a, const T& c)
{
    a.ExitOn = c.ExitOn;
    a.ExitEffect = c.ExitEffect;
    a.ExitSpeed = c.ExitSpeed;
}

// Returns false, with nothing changed, when either object is not a T or the code has no row. For
// example, a moving area with code 3233 gets its TextColor and RebuildPages and returns true. Code
// 3234 copies EntryEffect only, and code 9999 returns false.
template <typename T, std::size_t N>
bool Apply(const TextChange<T> (&table)[N], CControlWindow& area, const CControlWindow& copy, int code)
{
    auto* to = dynamic_cast<T*>(&area);
    const auto* from = dynamic_cast<const T*>(&copy);
    if (!to || !from)
        return false;
    for (const TextChange<T>& change : table) {
        if (change.code != code)
            continue;
        if (change.copy)
            change.copy(*to, *from);
        if (change.rebuildPages)
            to->RebuildPages();
        // Only the first matching row is used, so a later row with the same code never runs.
        return true;
    }
    return false;
}

// No row here asks for RebuildPages, so a static text edit never lays its pages out in Apply.
const TextChange<CStaticTextCrol> kStaticTextChanges[] = {
    {2830, [](CStaticTextCrol& a, const CStaticTextCrol& c) { a.FaceName = c.FaceName; }},
    {2831, CopyCharSize<CStaticTextCrol>},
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

// The caption rebuilds its pages in its Draw, the tail of every code.
const TextChange<CCaptionCrol> kCaptionChanges[] = {
    {2225, [](CCaptionCrol& a, const CCaptionCrol& c) { a.Text = c.Text; }},
    {2231, [](CCaptionCrol& a, const CCaptionCrol& c) { a.FaceName = c.FaceName; }},
    {2232, CopyCharSize<CCaptionCrol>},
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
    {2250, CopyEntry<CCaptionCrol>},
    {2251, CopyExit<CCaptionCrol>},
    {2252, [](CCaptionCrol& a, const CCaptionCrol& c) { a.ExitEffect = c.ExitEffect; }},
    {2253, [](CCaptionCrol& a, const CCaptionCrol& c) { a.ExitSpeed = c.ExitSpeed; }},
};

// The look rebuilds the pages; the effect settings are only stored.
const TextChange<CMovingCrol> kMovingChanges[] = {
    {3225, [](CMovingCrol& a, const CMovingCrol& c) { a.Text = c.Text; }, true},
    {3231, [](CMovingCrol& a, const CMovingCrol& c) { a.FaceName = c.FaceName; }, true},
    {3232, CopyCharSize<CMovingCrol>, true},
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
    {3252, CopyEntry<CMovingCrol>},
    {3253, CopyExit<CMovingCrol>},
    {3254, [](CMovingCrol& a, const CMovingCrol& c) { a.ExitEffect = c.ExitEffect; }},
    {3255, [](CMovingCrol& a, const CMovingCrol& c) { a.ExitSpeed = c.ExitSpeed; }},
    {3256, [](CMovingCrol& a, const CMovingCrol& c) { a.VertAlign = c.VertAlign; }, true},
};

// The multi-line pane sends its stay time with the one-colour picture's code: the
// stay is taken here and the picture by the view's border handling.
constexpr int MovingStayAndOneColourPicture = 3246;

// The area must already be a T, since static_cast does not check the type.
template <typename T>
void AddContent(CControlWindow& area)
{
    static_cast<T&>(area).SetDefaultText();
}

// Only these five fields are set; every other field of `ops` stays as the caller passed it. A new
// text area is added at 64 x 32.
template <typename T>
KindOps FillTextOps(KindOps ops)
{
    ops.compileCard = &T::CompileCard;
    ops.addNameSlot = T::NameSlot;
    ops.addWidth = 64;
    ops.addHeight = 32;
    ops.addContent = &AddContent<T>;
    return ops;
}

} // namespace

bool StaticTextPaneChange(CKORVAView&, CControlWindow& area, const CControlWindow& copy, int code)
{
    return Apply(kStaticTextChanges, area, copy, code);
}

bool CaptionPaneChange(CKORVAView&, CControlWindow& area, const CControlWindow& copy, int code)
{
    return Apply(kCaptionChanges, area, copy, code);
}

// Code 3246 carries two things at once. The stay time is copied here when both objects are moving
// areas, then false is returned either way, so the code reads as not handled by this table.
bool MovingPaneChange(CKORVAView&, CControlWindow& area, const CControlWindow& copy, int code)
{
    if (code == MovingStayAndOneColourPicture) {
        auto* to = dynamic_cast<CMovingCrol*>(&area);
        const auto* from = dynamic_cast<const CMovingCrol*>(&copy);
        if (to && from)
            to->StayTime = from->StayTime;
        return false;
    }
    return Apply(kMovingChanges, area, copy, code);
}

// The shared text fields come first, then this kind's pane handler replaces whatever paneChange
// held before.
KindOps StaticTextOps(KindOps ops)
{
    ops = FillTextOps<CStaticTextCrol>(ops);
    ops.paneChange = &StaticTextPaneChange;
    return ops;
}

KindOps CaptionOps(KindOps ops)
{
    ops = FillTextOps<CCaptionCrol>(ops);
    ops.paneChange = &CaptionPaneChange;
    return ops;
}

// FillTextOps sets addContent to default text alone, and the line after the call replaces it with
// one that also lays out the pages.
KindOps MovingOps(KindOps ops)
{
    ops = FillTextOps<CMovingCrol>(ops);
    // The add command lays the new text out right after setting it.
    ops.addContent = [](CControlWindow& area) {
        auto& text = static_cast<CMovingCrol&>(area);
        text.SetDefaultText();
        text.RebuildPages();
    };
    ops.paneChange = &MovingPaneChange;
    return ops;
}

} // namespace korva
