// The content-edit menu: the nine area commands and the delete command, and the
// delete records that come back from the program tree.
#include <algorithm>
#include <cstdint>
#include <new>

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "content/border/framemanagecrol.h"
#include "platform/commandids.h"
#include "platform/dialogs.h"
#include "platform/intmath.h"
#include "shell/records.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// After objects left a slot: the selected index keeps naming the same object where
// it can, and never points past the array.
template <typename Slot>
void KeepSelectionInRange(Slot& slot, int removedBelow)
{
    slot.SelectedIndex -= removedBelow;
    slot.SelectedIndex = std::clamp(slot.SelectedIndex, 0, std::max(slot.HighestIndex, 0));
}

bool IsBorderItemKey(const QString& key)
{
    const AreaKind* kind = AreaKindOf(CKORVAView::KindOfKey(key));
    return kind && (kind->flags & AreaKind::BorderItem);
}

// The program's main window is one of its areas that still exists.
bool HasMainWindow(const CLEDView& program)
{
    return !program.MainWindowKey.isEmpty() && !IsBorderItemKey(program.MainWindowKey) &&
           program.WindowKeys.contains(program.MainWindowKey);
}

struct EditCommand {
    int id;
    void (CKORVAView::*handler)();
};

// The canvas's commands besides the add command of each area kind.
constexpr EditCommand kEditCommands[] = {
    {ID_DELETE, &CKORVAView::OnDelete},
    {ID_TOOL_PAINT, &CKORVAView::OnToolPaint},
    {ID_TOOL_NOTEPAD, &CKORVAView::OnToolNotepad},
    {ID_TOOL_CALCULATOR, &CKORVAView::OnToolCalculator},
    {ID_TEST_PATTERNS, &CKORVAView::OnTestPatterns},
};

} // namespace

bool CKORVAView::HandlesEditCommand(int commandId)
{
    if (AreaKindOfCommand(commandId))
        return true;
    for (const EditCommand& command : kEditCommands)
        if (command.id == commandId)
            return true;
    return false;
}

bool CKORVAView::OnEditCommand(int commandId)
{
    if (const AreaKind* kind = AreaKindOfCommand(commandId)) {
        PaintBatch batch(*this);
        AddAreaOfKind(kind->slot);
        return true;
    }
    for (const EditCommand& command : kEditCommands) {
        if (command.id != commandId)
            continue;
        PaintBatch batch(*this);
        (this->*command.handler)();
        return true;
    }
    return false;
}

// The add commands by name; the menu and tool bar reach them through each kind's
// descriptor.
void CKORVAView::OnAddStaticText() { AddAreaOfKind(KindStaticText); }
void CKORVAView::OnAddCaption() { AddAreaOfKind(KindCaption); }
void CKORVAView::OnAddMoving() { AddAreaOfKind(KindMoving); }
void CKORVAView::OnAddPhoto() { AddAreaOfKind(KindPhoto); }
void CKORVAView::OnAddFlash() { AddAreaOfKind(KindFlash); }
void CKORVAView::OnAddDate() { AddAreaOfKind(KindDate); }
void CKORVAView::OnAddDial() { AddAreaOfKind(KindDial); }
void CKORVAView::OnAddCipherTime() { AddAreaOfKind(KindCipherTime); }
void CKORVAView::OnAddTemperature() { AddAreaOfKind(KindTemperature); }

CControlWindow* CKORVAView::AddAreaOfKind(int kind)
{
    // A kind whose class is not built yet has no operations: the command makes nothing.
    const AreaKind* ops = AreaKindOf(kind);
    if (!ops || !ops->Built() || ops->addNameSlot == 0)
        return nullptr;
    return AddArea(kind, *ops);
}

QSize CKORVAView::AvailableSize(const CLEDView& program) const
{
    if (!program.BorderOn)
        return {LedParameters.LedWidth, LedParameters.LedHeight};
    const long long b = program.BorderWidth;
    const long long c = b / 8 + (b % 8 != 0 ? 1 : 0);
    return {SaturatedSum(LedParameters.LedWidth, -16 * c), SaturatedSum(LedParameters.LedHeight, -2 * b)};
}

std::unique_ptr<CControlWindow> CKORVAView::NewAreaRecord(int kind, const AreaKind& ops, CLEDView& program)
{
    // Key and window first, so whatever the area's record reports names it.
    std::unique_ptr<CControlWindow> made = ops.create();
    CControlWindow& area = *made;
    const auto& slot = AreaSlot(kind);
    area.Key = QLatin1String(KindWord(kind)) + QString::number(qint64(slot.RunningNumber) + 1);
    area.ViewWindow = this;
    area.ProgramKey = CurrentProgramKey;
    area.Width = ops.addWidth;
    area.Height = ops.addHeight;
    if (LedParameters.LedHeight < area.Height)
        area.Height = LedParameters.LedHeight;
    if (LedParameters.LedWidth < area.Width)
        area.Width = LedParameters.LedWidth;
    area.SetProgram(&program);
    if (ops.addContent)
        ops.addContent(area);
    area.Name = ops.addNameSlot ? UiTexts().Format(ops.addNameSlot, {slot.HighestIndex + 1}) : QString();
    return made;
}

void CKORVAView::PlaceNewArea(CControlWindow& area, const AreaKind& ops, const CLEDView& program)
{
    const QSize available = AvailableSize(program);
    const bool clock = ops.flags & AreaKind::AddClockFit;
    area.ScreenPos = QPoint(CaretX, CaretY);
    area.ProgramPos = QPoint(SaturatedSum(CaretX, -static_cast<long long>(program.Origin.x())),
                             SaturatedSum(CaretY, -static_cast<long long>(program.Origin.y())));
    if (clock)
        DrawContent(area);

    // Placed at the caret, or ending at it when it does not fit after it. The caret
    // and the program's place may come from a file: the sums are taken wide.
    const long long ox = program.Origin.x();
    const long long oy = program.Origin.y();
    bool fits = true;
    long long x = CaretX;
    if (x + area.Width > ox + available.width()) {
        x = static_cast<long long>(CaretX) - area.Width;
        fits = false;
    }
    long long y = CaretY;
    if (y + area.Height > oy + available.height()) {
        y = static_cast<long long>(CaretY) - area.Height;
        fits = false;
    }
    if (clock) {
        if (area.Width > available.width())
            x = ox;
        if (area.Height > available.height())
            y = oy;
    }
    area.ProgramPos = QPoint(SaturatedSum(x, -ox), SaturatedSum(y, -oy));
    area.ScreenPos = QPoint(SaturatedSum(x, 0), SaturatedSum(y, 0));
    if (fits) {
        if (available.height() <= 16)
            CaretX = SaturatedSum(CaretX, area.Width);
        else
            CaretY = SaturatedSum(CaretY, area.Height);
    }
}

CControlWindow* CKORVAView::AddArea(int kind, const AreaKind& ops)
{
    // Border items come with their border, never by themselves.
    const AreaKind* slotKind = AreaKindOf(kind);
    if (!slotKind || (slotKind->flags & AreaKind::BorderItem) || !ops.create)
        return nullptr;
    PaintBatch batch(*this);
    CLEDView* program = CurrentProgram();
    if (!program)
        return nullptr;
    if (program->WindowListFull()) {
        if (dialogs_)
            dialogs_->MessageBox(UiTexts().Text(520), QStringLiteral("KORVA"), MB_OK);
        return nullptr;
    }
    if (!CheckKeyLeft(kind))
        return nullptr;
    // The new area's record is judged, and what it must hold made, before the
    // project takes it: refused or cancelled, nothing was added.
    CandidateEdit edit;
    edit.Kind = &ops;
    try {
        const CandidateScope scope(candidate_, edit);
        edit.Record = NewAreaRecord(kind, ops, *program);
    } catch (const std::bad_alloc&) {
        // What the new area holds (an animation's file) could not be read into memory.
        RefuseForMemory(nullptr, ops.addNameSlot ? UiTexts().Format(ops.addNameSlot, {AreaSlot(kind).HighestIndex + 1})
                                                 : QString());
        return nullptr;
    }
    CControlWindow* none = nullptr;
    if (!TakeCandidate(none, edit))
        return nullptr;
    // The preparation may have waited: the program is found again.
    program = FindProgram(edit.Record->ProgramKey);
    if (!program || program->WindowListFull() || !CheckKeyLeft(kind))
        return nullptr;
    // The pages of a kind that lays them out when made, before the project takes the
    // area: one whose pages cannot get memory is not added, and that is said.
    if (ops.flags & AreaKind::RebuildBeforeBorders) {
        edit.Record->SetProgram(program);
        try {
            edit.Record->RebuildPages();
        } catch (const std::bad_alloc&) {
            RefuseForMemory(nullptr, edit.Record->Name);
            return nullptr;
        }
    }

    auto& slot = AreaSlot(kind);
    const QString key = NewKey(kind);
    edit.Record->Key = key;
    if (!(ops.flags & AreaKind::AddKeepsSelectedArea))
        SelectedAreaKey = key;
    program->WindowKeys.append(key);
    program->WindowCount = std::int32_t(program->WindowKeys.size());
    slot.Array.push_back(std::move(edit.Record));
    CControlWindow& area = *slot.Array.back();
    area.SetProgram(program);
    PlaceNewArea(area, ops, *program);
    Modified = true;

    ShowCaret();
    RepaintCanvasNow();
    Select(area);

    TREEITEM item;
    item.Level = QStringLiteral("three");
    item.Key = key;
    item.Area = &area;
    item.Program = program;
    // The first area of a program is its main window; so is a new area of a
    // program whose main window is gone (never a border item).
    if (program->WindowCount == 1 || !HasMainWindow(*program)) {
        item.Image = 3;
        program->MainWindowKey = key;
    } else {
        item.Image = 2;
    }
    sendMessage(MainFrame, UM_TREECOMMAND, 0, toLParam(&item));
    sendMessage(MainFrame, UM_SELECTITEM, 0, toLParam(&area));
    AreaSizeChanged(area);
    if (edit.Reselect)
        RefreshPane(area);
    if (ops.flags & AreaKind::AddSizeNotice) {
        item.Level = QStringLiteral("three");
        item.Text = SizeLabel(area.Name, area.DataSize);
        item.Key = key;
        sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
    }
    return &area;
}

void CKORVAView::OnDelete()
{
    TREEITEM item;
    item.Level = QStringLiteral("DEL");
    item.ProgramCount = ProgramArray.HighestIndex;
    sendMessage(MainFrame, UM_TREECOMMAND, 0, toLParam(&item));
}

void CKORVAView::OnDeleteRecord(TREEITEM& record)
{
    record.Level.remove(0, 3);
    // Found by key: the record's pointers are read only when it carries no key.
    if (record.Level == QLatin1String("two")) {
        DeleteProgram(!record.Key.isEmpty() || !record.Program ? record.Key : record.Program->Key);
    } else if (record.Level == QLatin1String("three")) {
        DeleteArea(!record.Key.isEmpty() || !record.Area ? record.Key : record.Area->Key, &record);
    }
}

void CKORVAView::DeleteProgram(QString key)
{
    const CLEDView* program = FindProgram(key);
    if (!program)
        return;
    // The program's areas go with it: no player may still read them.
    StopPreviewAndWait();
    PaintBatch batch(*this);
    TotalDataSize = SaturateToInt32(std::int64_t(TotalDataSize) - program->DataSize);
    // Border items keep their owners by pointer: none may name what goes.
    for (const auto& item : AreaSlot(KindFrameManage).Array) {
        auto& border = static_cast<CFrameManageCrol&>(*item);
        if (border.OwnerProgram && border.OwnerProgram->Key == key)
            border.OwnerProgram = nullptr;
        if (border.OwnerArea && border.OwnerArea->ProgramKey == key)
            border.OwnerArea = nullptr;
    }
    // How many of the objects that go lie before a slot's selected one.
    auto removedBelow = [](const auto& slot, auto goes) {
        int n = 0;
        for (int i = 0; i < std::min(slot.SelectedIndex, slot.Size()); ++i)
            n += goes(*slot.Array[std::size_t(i)]) ? 1 : 0;
        return n;
    };
    const auto programGoes = [&](const CLEDView& p) { return p.Key == key; };
    const int programsBelow = removedBelow(ProgramArray, programGoes);
    std::erase_if(ProgramArray.Array, [&](const auto& p) { return programGoes(*p); });
    ProgramArray.HighestIndex = ProgramArray.Size() - 1;
    KeepSelectionInRange(ProgramArray, programsBelow);
    for (const AreaKind* kind : AreaKinds()) {
        auto& slot = AreaSlot(kind->slot);
        const auto areaGoes = [&](const CControlWindow& a) { return a.ProgramKey == key; };
        const int below = removedBelow(slot, areaGoes);
        std::erase_if(slot.Array, [&](const auto& a) { return areaGoes(*a); });
        slot.HighestIndex = slot.Size() - 1;
        KeepSelectionInRange(slot, below);
    }
    // Sent once they have gone: the totals shown leave out what is left out.
    SendProjectSizeLabel();
    Modified = true;
    // What it held goes to the areas left out, in file order.
    SettleLeftOut();
    // The tree selects a neighbouring node next, which makes a program current.
}

void CKORVAView::DeleteArea(QString key, TREEITEM* record)
{
    const int kind = KindOfKey(key);
    if (kind <= KindProgram)
        return;
    // Its border items go with it, also one its border switch kept when its edit
    // would have been refused.
    if (kind != KindFrameManage)
        if (const CControlWindow* owned = FindArea(key); owned && BorderItemOf(key))
            RemoveBorderItems(key, FindProgram(owned->ProgramKey));
    auto& slot = AreaSlot(kind);
    int index = -1;
    for (int i = 0; i < slot.Size(); ++i)
        if (slot.At(i)->Key == key) {
            index = i;
            break;
        }
    if (index < 0)
        return;
    PaintBatch batch(*this);
    CControlWindow* area = slot.At(index);
    TotalDataSize = SaturateToInt32(std::int64_t(TotalDataSize) - area->DataSize);

    // The area's own program, whichever program is current.
    CLEDView* owner = FindProgram(area->ProgramKey);
    if (!owner)
        owner = area->Program;
    if (owner)
        owner->DataSize = SaturateToInt32(std::int64_t(owner->DataSize) - area->DataSize);

    for (const auto& item : AreaSlot(KindFrameManage).Array) {
        auto& border = static_cast<CFrameManageCrol&>(*item);
        if (border.OwnerArea == area)
            border.OwnerArea = nullptr;
    }
    ReleaseFromPreview(area);
    slot.Array.erase(slot.Array.begin() + index);
    slot.HighestIndex = slot.Size() - 1;
    KeepSelectionInRange(slot, index < slot.SelectedIndex ? 1 : 0);
    area = nullptr;
    // Sent once it has gone: the totals shown leave out what is left out.
    SendProjectSizeLabel();
    if (owner)
        SendProgramSizeLabel(*owner);

    if (owner) {
        owner->WindowKeys.removeAll(key);
        owner->WindowCount = std::int32_t(owner->WindowKeys.size());
        // The main window passes to the first remaining area, never to a border item.
        if (owner->MainWindowKey == key) {
            for (const QString& next : owner->WindowKeys) {
                if (IsBorderItemKey(next))
                    continue;
                owner->MainWindowKey = next;
                TREEITEM mark;
                if (record)
                    mark = *record;
                mark.MainWindowKey = next;
                if (record)
                    record->MainWindowKey = next;
                sendMessage(MainFrame, UM_MAINWINDOWMARK, 0, toLParam(&mark));
                break;
            }
        }
    }
    Modified = true;
    // What it held goes to the areas left out, in file order.
    SettleLeftOut();
    RepaintCanvasNow();
}

} // namespace korva
