// The content-edit menu: the nine area commands and the delete command, and the
// delete records that come back from the program tree.
#include "canvas/canvasedit.h"
#include "canvas/kinds.h"
#include "canvas/korvaview.h"
#include "platform/dialogs.h"
#include "shell/framemanagecrol.h"
#include "shell/records.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

QString SizeLabel(const QString& name, std::int32_t dataSize)
{
    return QString::asprintf("%s(%.2fK)", qUtf8Printable(name), dataSize / 1024.0);
}

bool IsBorderItemKey(const QString& key)
{
    return key.startsWith(QLatin1String(KindWord(KindFrameManage)));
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

constexpr EditCommand kEditCommands[] = {
    {32873, &CKORVAView::OnAddStaticText}, {32874, &CKORVAView::OnAddCaption},
    {32875, &CKORVAView::OnAddMoving},     {32876, &CKORVAView::OnAddPhoto},
    {32877, &CKORVAView::OnAddFlash},      {32878, &CKORVAView::OnAddDate},
    {32773, &CKORVAView::OnAddDial},       {32880, &CKORVAView::OnAddCipherTime},
    {32879, &CKORVAView::OnAddTemperature}, {32881, &CKORVAView::OnDelete},
    {32838, &CKORVAView::OnToolPaint},     {32839, &CKORVAView::OnToolNotepad},
    {32841, &CKORVAView::OnToolCalculator}, {32861, &CKORVAView::OnTestPatterns},
};

} // namespace

bool CKORVAView::HandlesEditCommand(int commandId)
{
    for (const EditCommand& command : kEditCommands)
        if (command.id == commandId)
            return true;
    return false;
}

bool CKORVAView::OnEditCommand(int commandId)
{
    for (const EditCommand& command : kEditCommands) {
        if (command.id != commandId)
            continue;
        PaintBatch batch(*this);
        (this->*command.handler)();
        return true;
    }
    return false;
}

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
    // A kind whose class is not built yet has no table line: the command makes nothing.
    const KindOps* ops = KindOpsFor(kind);
    if (!ops || !ops->create || ops->addNameSlot == 0)
        return nullptr;
    return AddArea(kind, *ops);
}

QSize CKORVAView::AvailableSize(const CLEDView& program) const
{
    if (!program.BorderOn)
        return {LedParameters.LedWidth, LedParameters.LedHeight};
    const int b = program.BorderWidth;
    const int c = b / 8 + (b % 8 != 0 ? 1 : 0);
    return {LedParameters.LedWidth - 16 * c, LedParameters.LedHeight - 2 * b};
}

CControlWindow* CKORVAView::AddArea(int kind, const KindOps& ops)
{
    if (kind <= KindProgram || kind >= KindFrameManage || !ops.create)
        return nullptr;
    PaintBatch batch(*this);
    CLEDView* program = CurrentProgram();
    if (!program)
        return nullptr;
    if (program->WindowCount >= MaxWindowsPerProgram) {
        if (dialogs_)
            dialogs_->MessageBox(UiTexts().Text(520), QStringLiteral("KORVA"), MB_OK);
        return nullptr;
    }
    auto& slot = AreaSlot(kind);
    ++program->WindowCount;
    ++slot.HighestIndex;
    ++slot.RunningNumber;
    const QString name = ops.addNameSlot ? UiTexts().Format(ops.addNameSlot, {slot.HighestIndex}) : QString();
    const QString key = QLatin1String(KindWord(kind)) + QString::number(slot.RunningNumber);
    if (!(ops.flags & KindOps::AddKeepsSelectedArea))
        SelectedAreaKey = key;
    program->WindowKeys.append(key);
    slot.Array.push_back(ops.create());
    CControlWindow& area = *slot.Array.back();
    // Key and window first, so whatever the area's drawing reports names it.
    area.Key = key;
    area.ViewWindow = this;
    area.ProgramKey = CurrentProgramKey;

    const QSize available = AvailableSize(*program);
    area.Width = ops.addWidth;
    area.Height = ops.addHeight;
    if (LedParameters.LedHeight < area.Height)
        area.Height = LedParameters.LedHeight;
    if (LedParameters.LedWidth < area.Width)
        area.Width = LedParameters.LedWidth;
    area.SetProgram(program);
    if (ops.addContent)
        ops.addContent(area);
    area.Name = name;

    const bool clock = ops.flags & KindOps::AddClockFit;
    area.ScreenPos = QPoint(CaretX, CaretY);
    area.ProgramPos = area.ScreenPos - program->Origin;
    if (clock)
        area.Draw();

    // Placed at the caret, or ending at it when it does not fit after it.
    const int ox = program->Origin.x();
    const int oy = program->Origin.y();
    bool fits = true;
    int x = CaretX;
    if (CaretX + area.Width > ox + available.width()) {
        x = CaretX - area.Width;
        fits = false;
    }
    int y = CaretY;
    if (CaretY + area.Height > oy + available.height()) {
        y = CaretY - area.Height;
        fits = false;
    }
    if (clock) {
        if (area.Width > available.width())
            x = ox;
        if (area.Height > available.height())
            y = oy;
    }
    area.ProgramPos = QPoint(x - ox, y - oy);
    area.ScreenPos = QPoint(x, y);
    if (fits) {
        if (available.height() <= 16)
            CaretX += area.Width;
        else
            CaretY += area.Height;
    }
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
    if (ops.flags & KindOps::AddSizeNotice) {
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

void CKORVAView::SendProjectSizeLabel()
{
    TREEITEM item;
    item.Level = QStringLiteral("one");
    item.Text = SizeLabel(UiTexts().Text(406), TotalDataSize);
    sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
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
    TotalDataSize -= program->DataSize;
    SendProjectSizeLabel();
    // Border items keep their owners by pointer: none may name what goes.
    for (const auto& item : AreaSlot(KindFrameManage).Array) {
        auto& border = static_cast<CFrameManageCrol&>(*item);
        if (border.OwnerProgram && border.OwnerProgram->Key == key)
            border.OwnerProgram = nullptr;
        if (border.OwnerArea && border.OwnerArea->ProgramKey == key)
            border.OwnerArea = nullptr;
    }
    std::erase_if(ProgramArray.Array, [&](const auto& p) { return p->Key == key; });
    ProgramArray.HighestIndex = ProgramArray.Size() - 1;
    for (int kind = KindStaticText; kind < KindCount; ++kind) {
        auto& slot = AreaSlot(kind);
        std::erase_if(slot.Array, [&](const auto& a) { return a->ProgramKey == key; });
        slot.HighestIndex = slot.Size() - 1;
    }
    Modified = true;
    // The tree selects a neighbouring node next, which makes a program current.
}

void CKORVAView::DeleteArea(QString key, TREEITEM* record)
{
    const int kind = KindOfKey(key);
    if (kind <= KindProgram)
        return;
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
    TotalDataSize -= area->DataSize;
    SendProjectSizeLabel();

    // The area's own program, whichever program is current.
    CLEDView* owner = FindProgram(area->ProgramKey);
    if (!owner)
        owner = area->Program;
    if (owner) {
        owner->DataSize -= area->DataSize;
        TREEITEM label;
        label.Level = QStringLiteral("two");
        label.Text = SizeLabel(owner->Name, owner->DataSize);
        label.Key = owner->Key;
        sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&label));
    }

    for (const auto& item : AreaSlot(KindFrameManage).Array) {
        auto& border = static_cast<CFrameManageCrol&>(*item);
        if (border.OwnerArea == area)
            border.OwnerArea = nullptr;
    }
    ReleaseFromPreview(area);
    slot.Array.erase(slot.Array.begin() + index);
    slot.HighestIndex = slot.Size() - 1;
    area = nullptr;

    if (owner) {
        owner->WindowCount = std::max<std::int32_t>(0, owner->WindowCount - 1);
        owner->WindowKeys.removeAll(key);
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
    RepaintCanvasNow();
}

} // namespace korva
