/*
 * Carries a pane's edit from a source copy of a picture-text area into the real area in two calls.
 * PhotoPaneChange copies the fields a change code names and makes the record-only change.
 * PhotoPaneSteps then does the drawing that code still needs. Both do nothing when an area is not
 * a CPhotoCrol, and a false from PhotoPaneChange leaves only a redraw.
 */
#include "content/picture/photopanechanges.h"

#include "content/picture/photocrol.h"
#include "content/text/textareasupport.h"
#include "shell/areahost.h"

namespace korva {

namespace {

void Reselect(CPhotoCrol& area)
{
    // An area without a host is simply not reselected.
    if (AreaHost* host = HostOf(area))
        host->ReselectArea(area);
}

void SetPageFields(CPhotoCrol& area, std::initializer_list<int> types)
{
    // Every listed page field is written first, then one reselect follows, so code 2802 costs four
    // writes but a single reselect.
    for (int type : types)
        area.SetPageField(type);
    Reselect(area);
}

} // namespace

bool PhotoPaneChange(CControlWindow& target, const CControlWindow& source, int code)
{
    auto* to = dynamic_cast<CPhotoCrol*>(&target);
    const auto* from = dynamic_cast<const CPhotoCrol*>(&source);
    // A mismatch in either area returns false, the same answer as an unknown code.
    if (!to || !from)
        return false;
    CPhotoCrol& a = *to;
    const CPhotoCrol& c = *from;
    // The adds run on the target area, so it first takes the file path and item name the pane
    // chose on the source.
    auto takeItem = [&] {
        a.FilePath = c.FilePath;
        a.CurrentItemName = c.CurrentItemName;
    };
    switch (code) {
    case 2731:
        a.EntryEffect = c.EntryEffect;
        SetPageFields(a, {1});
        return true;
    case 2732:
        a.EntrySpeed = c.EntrySpeed;
        SetPageFields(a, {2});
        return true;
    case 2733:
        a.StayTime = c.StayTime;
        SetPageFields(a, {3});
        return true;
    // 2802 and 2803 copy a whole entry or exit group and write its page fields, 1 to 4 or 5 to 7.
    case 2802:
        a.EntryOn = c.EntryOn;
        a.EntryEffect = c.EntryEffect;
        a.EntrySpeed = c.EntrySpeed;
        a.StayTime = c.StayTime;
        SetPageFields(a, {1, 2, 3, 4});
        return true;
    case 2803:
        a.ExitOn = c.ExitOn;
        a.ExitEffect = c.ExitEffect;
        a.ExitSpeed = c.ExitSpeed;
        SetPageFields(a, {5, 6, 7});
        return true;
    case 2804:
        a.ExitEffect = c.ExitEffect;
        SetPageFields(a, {6});
        return true;
    case 2805:
        a.ExitSpeed = c.ExitSpeed;
        SetPageFields(a, {7});
        return true;
    case 2821:
        // Nothing is copied here: the effect codes are drawn on the target itself.
        a.RandomizeEffects();
        Reselect(a);
        return true;
    case 2822:
        a.CharSpacing = c.CharSpacing;
        a.ApplyRenderSetting(1);
        Reselect(a);
        return true;
    // Unlike 2822, the colour and alignment settings do not reselect the area.
    case 2743:
        a.BackColor = c.BackColor;
        a.ApplyRenderSetting(2);
        return true;
    case 2744:
        a.VAlign = c.VAlign;
        a.ApplyRenderSetting(3);
        return true;
    case 2795:
        takeItem();
        // True asks for the text to be parsed by other work; PhotoPaneSteps rebuilds the pages
        // afterwards.
        a.AddCaptionRecord(true);
        return true;
    case 2735:
        takeItem();
        a.AddTextRecord(true);
        return true;
    case 2755:
        takeItem();
        a.AddPictureRecord();
        return true;
    case 2775:
        takeItem();
        a.AddTableRecord();
        return true;
    case 2797:
    case 2737:
    case 2799:
    case 2739:
        // The item the editor works on, by the name the pane gave it.
        a.RereadItem(c.CurrentItemName, true);
        return true;
    case 2814:
        // Selecting runs only on a real change; PhotoPaneSteps still rebuilds and draws for 2814.
        if (c.CurrentItemName != a.CurrentItemName) {
            a.CurrentItemName = c.CurrentItemName;
            a.SelectCurrentItem();
        }
        return true;
    case 2815:
        a.PageSelection = c.PageSelection;
        // The selection is applied before the current page is taken from the source.
        a.SetPageSelection();
        if (c.CurrentPage != a.CurrentPage)
            a.CurrentPage = c.CurrentPage;
        return true;
    case 2816:
        a.CurrentItemName = c.CurrentItemName;
        a.FilePath = c.FilePath;
        a.RestoreItemFile();
        return true;
    case 2817:
        a.CurrentItemName = c.CurrentItemName;
        a.FilePath = c.FilePath;
        a.ReloadEditedRecord();
        return true;
    case 2818:
        // Remove and move name the item by the source's current name; the target's own current
        // name is not changed.
        a.RemoveFromPlayOrder(c.CurrentItemName);
        return true;
    case 2819:
        a.MoveItemUp(c.CurrentItemName);
        return true;
    case 2820:
        a.MoveItemDown(c.CurrentItemName);
        return true;
    default:
        // Everything else only draws the area again.
        return false;
    }
}

void PhotoPaneSteps(CControlWindow& target, int code)
{
    auto* area = dynamic_cast<CPhotoCrol*>(&target);
    if (!area)
        return;
    switch (code) {
    case 2795:
    case 2735:
    case 2755:
    case 2775:
    case 2799:
    case 2739:
        // Adds and the rereads of codes 2799 and 2739 rebuild every page of the current item.
        area->RebuildPages();
        break;
    case 2797:
    case 2737:
    case 2822:
    case 2743:
    case 2744:
        // Nothing read again (a file that is gone, an item the area does not hold):
        // nothing shown anew.
        if (area->RenderCurrentItem())
            area->ShowLastPage();
        break;
    // After a new item is selected, its pages are rebuilt before Draw shows it.
    case 2814:
        area->RebuildPages();
        area->Draw();
        break;
    case 2817:
        area->ShowReloadedItem();
        break;
    default:
        break;
    }
}

} // namespace korva
