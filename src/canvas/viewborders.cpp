// Border notices: a border switched on makes a border item in its program's window
// list, switched off removes it.
#include <memory>
#include <new>
#include <utility>

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "platform/dialogs.h"
#include "shell/areahost.h"
#include "shell/ledparameterset.h"
#include "shell/openprogress.h"
#include "texts/messageslots.h"
#include "content/border/framemanagecrol.h"
#include "shell/records.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// What a program's border asks of its view while its pictures are made by other work:
// the screen and the folder, read before the work began.
class ProgramBorderWorkHost final : public AreaHost {
public:
    explicit ProgramBorderWorkHost(const AreaHost& view)
        : screen_(view.ScreenParameters()), folder_(view.ProgramFolder())
    {
    }
    const CLedParameterSet& ScreenParameters() const override { return screen_; }
    const QString& ProgramFolder() const override { return folder_; }
    Dialogs* dialogs() const override { return nullptr; }
    Bitmap& CanvasSurface() override { return surface_; }
    void AreaSizeChanged(CControlWindow&) override {}
    void DrawResizeBand(CControlWindow&) override {}
    void ReselectArea(CControlWindow&) override {}
    void RepaintCanvas() override {}
    std::int64_t CostLeftFor(const CControlWindow&) const override { return 0; }

private:
    const CLedParameterSet screen_;
    const QString folder_;
    Bitmap surface_{1, 1};
};

} // namespace

bool CKORVAView::MakeProgramBorder(CLEDView& candidate)
{
    ProgramBorderWorkHost standIn(*this);
    // Pane changes sent meanwhile wait for the end of this one.
    ++paneWork_;
    struct Done {
        int& depth;
        ~Done() { --depth; }
    } done{paneWork_};
    const QString text = UiTexts().Format(msg::ChangingArea, {candidate.Name});
    try {
        RunAnswering(
            text,
            [&] {
                const WorkHostScope host(&standIn);
                candidate.BuildFrameBitmaps();
            },
            text);
    } catch (const OpenCancelled&) {
        return false;
    }
    return true;
}

bool CKORVAView::AreaBorderOffTaken(const QString& ownerKey) const
{
    // Judged as the switch's code will judge it, on a candidate without the border.
    CControlWindow* area = FindArea(ownerKey);
    const AreaKind* kind = area ? AreaKindOf(KindOfKey(area->Key)) : nullptr;
    if (!area || !area->BorderOn || !kind || !kind->clone)
        return true;
    try {
        const std::unique_ptr<CControlWindow> candidate = kind->clone(*area);
        if (!candidate)
            return true;
        candidate->BorderOn = false;
        return JudgeArea(area, *candidate, *kind).Taken;
    } catch (const std::bad_alloc&) {
        // Not judged here: the code's edit judges it, or refuses it for memory.
        return true;
    }
}

void CKORVAView::RemoveBorderItems(const QString& ownerKey, CLEDView* program)
{
    // Every item of the owner goes; the tree removes its node and returns the delete
    // record, and an item the tree did not return goes all the same.
    QStringList keys;
    for (const auto& item : AreaSlot(KindFrameManage).Array)
        if (item->OwnerKey == ownerKey)
            keys.append(item->Key);
    for (const QString& key : keys) {
        CControlWindow* item = FindArea(key);
        if (!item)
            continue;
        TREEITEM record;
        record.Image = 2;
        record.Level = QStringLiteral("three");
        record.Key = key;
        record.Area = item;
        record.ProgramText = item->ProgramKey;
        record.Program = program;
        sendMessage(MainFrame, UM_DELETEITEMS, 0, toLParam(&record));
        if (FindArea(key))
            DeleteArea(key);
    }
}

void CKORVAView::OnFrameNotice(const FRAMENOTICE& notice)
{
    PaintBatch batch(*this);
    // Only the request right after the refused switch is the refused one's.
    const QString refusedProgram = std::exchange(borderRefusedProgram_, QString());
    if (ProgramArray.Size() == 0) {
        InvalidateCanvas();
        return;
    }
    int p = 0;
    for (int i = 0; i < ProgramArray.Size(); ++i)
        if (ProgramArray.At(i)->Key == notice.ProgramKey)
            p = i;
    CLEDView* program = ProgramArray.At(p);
    if (notice.Level != 0 && notice.Level != 1) {
        InvalidateCanvas();
        return;
    }

    if (notice.SwitchesOff()) {
        // The area's switch that its code will refuse (more inside than can be drawn,
        // or past the budget) keeps the border, and so its item.
        if (notice.Level == 1 && !AreaBorderOffTaken(notice.OwnerKey)) {
            InvalidateCanvas();
            return;
        }
        RemoveBorderItems(notice.OwnerKey, program);
        InvalidateCanvas();
        return;
    }

    // One border item per owner: a repeated "on" makes no second one; a program
    // whose switch the budget just took back gets none.
    if ((notice.Level == 0 && notice.OwnerKey == refusedProgram) || BorderItemOf(notice.OwnerKey)) {
        InvalidateCanvas();
        return;
    }
    if (program->WindowListFull()) {
        if (dialogs_)
            dialogs_->MessageBox(UiTexts().Text(520), QStringLiteral("KORVA"), MB_OK);
        InvalidateCanvas();
        return;
    }

    if (!CheckKeyLeft(KindFrameManage)) {
        InvalidateCanvas();
        return;
    }
    auto& slot = AreaSlot(KindFrameManage);
    const QString key = NewKey(KindFrameManage);
    program->WindowKeys.append(key);
    program->WindowCount = std::int32_t(program->WindowKeys.size());
    auto item = std::make_unique<CFrameManageCrol>();
    item->ProgramKey = notice.Level == 1 ? notice.ProgramKey : notice.OwnerKey;
    item->Name = BorderItemName(notice.OwnerName);
    item->OwnerKey = notice.OwnerKey;
    item->Key = key;
    // The owner by key: the pane's pointer may outlive what it named.
    if (notice.Level == 1)
        item->OwnerArea = FindArea(notice.OwnerKey);
    else
        item->OwnerProgram = FindProgram(notice.OwnerKey);
    item->Level = notice.Level;
    item->ViewWindow = this;
    item->SetProgram(program);
    CFrameManageCrol* made = item.get();
    slot.Array.push_back(std::move(item));
    Modified = true;

    TREEITEM record;
    record.Image = 2;
    record.Level = QStringLiteral("three");
    record.Key = key;
    record.Area = made;
    record.ProgramText = made->ProgramKey;
    record.Program = program;
    sendMessage(MainFrame, UM_TREECOMMAND, 0, toLParam(&record));
    sendMessage(MainFrame, UM_SELECTITEM, 0, toLParam(static_cast<CControlWindow*>(made)));
    if (const CControlWindow* still = FindArea(key)) {
        record.Level = QStringLiteral("three");
        record.Text = SizeLabel(still->Name, still->DataSize);
        record.Key = key;
        sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&record));
    }
    InvalidateCanvas();
}

} // namespace korva
