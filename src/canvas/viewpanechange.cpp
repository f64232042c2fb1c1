// The view's side of the pane protocol: a pane sends its message with a change code
// and its working copy; the view finds the real object by key and copies the change.
// The codes every area kind shares are handled here; each kind's own codes are its
// descriptor's paneChange.
#include <algorithm>

#include "canvas/canvasedit.h"
#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "platform/costbudget.h"
#include "platform/dialogs.h"
#include "shell/records.h"

namespace korva {

void CKORVAView::SendTreeLabel(const CControlWindow& area)
{
    TREEITEM item;
    item.Level = QStringLiteral("three");
    item.Text = area.Name;
    item.Key = area.Key;
    sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
}

void CKORVAView::SendTreeLabel(const CLEDView& program)
{
    TREEITEM item;
    item.Level = QStringLiteral("two");
    item.Text = program.Name;
    item.Key = program.Key;
    sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
}

void CKORVAView::RefreshPane(CControlWindow& area)
{
    sendMessage(MainFrame, UM_SELECTITEM, 0, toLParam(&area));
}

bool CKORVAView::BorderSwitchAllowed(const CLEDView* program, const QString& ownerKey, bool switchOn) const
{
    if (!switchOn || BorderItemOf(ownerKey))
        return true;
    return program && !program->WindowListFull();
}

void CKORVAView::KeepDrawableSize(CControlWindow& area)
{
    // The pane's values are taken as they stand, past the screen's edge too; only a
    // size of nothing (a width edit of 1 to 7 gives 0) would leave nothing to draw.
    area.Width = std::max(1, area.Width);
    area.Height = std::max(1, area.Height);
}

void CKORVAView::OnAreaPaneChange(UINT message, int code, const CControlWindow& copy)
{
    // Only the panes that send changes have codes.
    const AreaKind* pane = AreaKindOfPaneMessage(message);
    if (!pane || pane->paneNameCode == 0)
        return;
    // A copy whose object is gone (deleted, or the project reset) changes nothing.
    CControlWindow* area = nullptr;
    for (const auto& candidate : AreaSlot(pane->slot).Array)
        if (candidate->Key == copy.Key) {
            area = candidate.get();
            break;
        }
    if (!area)
        return;
    PaintBatch batch(*this);
    Modified = true;
    // A picture area's record holds its pages: too much to copy on every change, so
    // one that would pass the budget is left out instead of taken back.
    const bool snapshot = !(pane->flags & AreaKind::ReadAfterSetProgram);
    const AreaSnapshot before = snapshot ? SnapshotArea(*area) : AreaSnapshot{};
    const bool now = pane->paneFlags & AreaKind::TailRepaintNow;
    auto repaint = [&] {
        if (!now)
            InvalidateCanvas();
    };

    const bool own = pane->paneChange && pane->paneChange(*area, copy, code);
    if (!own) {
        const int shared = code - pane->paneNameCode;
        const int border = code - pane->paneBorderCode;
        if (shared == 0) {
            area->Name = copy.Name;
            SendTreeLabel(*area);
        } else if (shared == 1 || shared == 2) {
            if (shared == 1)
                area->ProgramPos.setX(copy.ProgramPos.x());
            else
                area->ProgramPos.setY(copy.ProgramPos.y());
            area->UpdatePosition();
            repaint();
        } else if (shared == 3 || shared == 4) {
            if (shared == 3)
                area->Width = copy.Width;
            else
                area->Height = copy.Height;
            KeepDrawableSize(*area);
            if (pane->paneFlags & AreaKind::RebuildOnResize)
                area->RebuildPages();
            area->BuildFrameBitmaps();
            repaint();
        } else if (border == 0) {
            CLEDView* program = FindProgram(area->ProgramKey);
            if (BorderSwitchAllowed(program, area->Key, copy.BorderOn)) {
                area->BorderOn = copy.BorderOn;
                area->BorderPicturePath = copy.BorderPicturePath;
                area->BorderPictureName = copy.BorderPictureName;
                area->BorderColourClass = copy.BorderColourClass;
                area->RebuildPages();
                area->BuildFrameBitmaps();
            }
            repaint();
        } else if (border == 1 || border == 2 || border == 5) {
            area->BorderPicturePath = copy.BorderPicturePath;
            area->BorderWidth = copy.BorderWidth;
            area->BorderPictureName = copy.BorderPictureName;
            area->BorderColourClass = copy.BorderColourClass;
            if (pane->paneFlags & AreaKind::RebuildOnBorderPicture)
                area->RebuildPages();
            area->BuildFrameBitmaps();
            repaint();
        } else if (border == 3) {
            area->BorderColour = copy.BorderColour;
            area->BuildFrameBitmaps();
            repaint();
        } else if (border == 4) {
            area->BorderSpeed = copy.BorderSpeed;
        } else if (border == 6) {
            area->BorderEffect = copy.BorderEffect;
            area->BuildFrameBitmaps();
        }
    }

    // The kind's tail. The object is found again: a step may have removed it.
    for (const auto& candidate : AreaSlot(pane->slot).Array)
        if (candidate.get() == area) {
            if (snapshot) {
                // A border switched on and taken back keeps no border item (the pane
                // asked for the item first).
                if (!KeepWithinBudget(*area, before) && !area->BorderOn && BorderItemOf(area->Key))
                    OnFrameNotice(BorderOffNotice(*area));
            } else if (ComesBackWithinBudget(*area)) {
                area->CostLeftOut = false;
            } else {
                area->CostLeftOut = true;
                area->ReleasePages();
                area->ReleaseFrameBitmaps();
                if (dialogs_)
                    dialogs_->MessageBox(ProjectTooLargeMessage(area->Name), QStringLiteral("KORVA"), MB_OK);
            }
            DrawContent(*area);
            if (now)
                RepaintCanvasNow();
            break;
        }
}

void CKORVAView::OnProgramPaneChange(int code, const CLEDView& copy)
{
    CLEDView* program = FindProgram(copy.Key);
    if (!program)
        return;
    PaintBatch batch(*this);
    borderRefusedProgram_.clear();
    // A border the project's budget cannot hold is taken back.
    struct Border {
        bool on;
        QString path, name, colourClass;
        std::int32_t width, colour, effect;
    };
    const Border before{program->BorderOn,          program->BorderPicturePath, program->BorderPictureName,
                        program->BorderColourClass, program->BorderWidth,       program->BorderColour,
                        program->BorderEffect};
    const auto keepWithinBudget = [&] {
        if (ProjectCost() <= ProjectBudgetBytes)
            return;
        program->BorderOn = before.on;
        program->BorderPicturePath = before.path;
        program->BorderPictureName = before.name;
        program->BorderColourClass = before.colourClass;
        program->BorderWidth = before.width;
        program->BorderColour = before.colour;
        program->BorderEffect = before.effect;
        program->BuildFrameBitmaps();
        if (dialogs_)
            dialogs_->MessageBox(ProjectTooLargeMessage(program->Name), QStringLiteral("KORVA"), MB_OK);
        // The pane shows the border the program kept.
        sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROGRAM, toLParam(program));
    };
    switch (code) {
    case 3125:
        program->Name = copy.Name;
        SendTreeLabel(*program);
        break;
    case 3126:
        program->PlayMode = copy.PlayMode;
        NewProgramPlayMode = copy.PlayMode;
        break;
    case 3127:
    case 3128: {
        const OleDateTime& from = code == 3127 ? copy.StartTime : copy.EndTime;
        OleDateTime time;
        if (time.SetDateTime(1899, 12, 30, from.Hour(), from.Minute(), from.Second()))
            (code == 3127 ? program->StartTime : program->EndTime) = time;
        break;
    }
    case 3129:
        program->Weekdays = copy.Weekdays;
        break;
    case 3130:
        // The pane reports the length on every load too: the same length is no edit.
        if (program->FixedLength == copy.FixedLength)
            return;
        program->FixedLength = copy.FixedLength;
        break;
    case 3131:
    case 3132: {
        const OleDateTime& from = code == 3131 ? copy.StartDate : copy.EndDate;
        OleDateTime date;
        if (date.SetDateTime(from.Year(), from.Month(), from.Day(), 0, 0, 0))
            (code == 3131 ? program->StartDate : program->EndDate) = date;
        break;
    }
    case 3133:
        if (BorderSwitchAllowed(program, program->Key, copy.BorderOn)) {
            program->BorderOn = copy.BorderOn;
            program->BorderPicturePath = copy.BorderPicturePath;
            program->BorderPictureName = copy.BorderPictureName;
            program->BorderColourClass = copy.BorderColourClass;
            program->BuildFrameBitmaps();
            keepWithinBudget();
            if (copy.BorderOn && !program->BorderOn)
                borderRefusedProgram_ = program->Key;
        }
        InvalidateCanvas();
        break;
    case 3134:
    case 3135:
    case 3138:
        program->BorderPicturePath = copy.BorderPicturePath;
        program->BorderWidth = copy.BorderWidth;
        program->BorderPictureName = copy.BorderPictureName;
        program->BorderColourClass = copy.BorderColourClass;
        program->BuildFrameBitmaps();
        keepWithinBudget();
        InvalidateCanvas();
        break;
    case 3136:
        program->BorderColour = copy.BorderColour;
        program->BuildFrameBitmaps();
        keepWithinBudget();
        InvalidateCanvas();
        break;
    case 3137:
        program->BorderSpeed = copy.BorderSpeed;
        break;
    case 3139:
        program->BorderEffect = copy.BorderEffect;
        program->BuildFrameBitmaps();
        keepWithinBudget();
        InvalidateCanvas();
        break;
    default:
        return;
    }
    Modified = true;
}

} // namespace korva
