// The view's side of the pane protocol: a pane sends its message with a change code
// and its working copy; the view finds the real object by key and copies the change.
// The codes every area kind shares are handled here; each kind's own codes are its
// descriptor's paneChange.
#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <QBuffer>

#include "canvas/canvasedit.h"
#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "platform/archive.h"
#include "platform/costbudget.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"
#include "platform/dialogs.h"
#include "platform/heldmessages.h"
#include "platform/stallwatch.h"
#include "shell/openprogress.h"
#include "shell/records.h"

namespace korva {

namespace {

// A program's record as the project file holds it; nothing when it cannot be
// written (then every change counts).
std::optional<QByteArray> ProgramPaneRecordBytes(CLEDView& program)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    try {
        program.Serialize(ar);
        ar.Close();
    } catch (const ArchiveException&) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

void CKORVAView::SendTreeLabel(const CControlWindow& area)
{
    TREEITEM item;
    item.Level = QStringLiteral("three");
    item.Text = TreeName(area);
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

void CKORVAView::RefreshPane(CControlWindow& area, bool refused)
{
    // Named as itself wherever it comes (a cancel, a refusal, a reselect).
    const StallLabel reloading("pane reload");
    ++paneLoading_;
    struct Loaded {
        int& depth;
        ~Loaded() { --depth; }
    } loaded{paneLoading_};
    sendMessage(MainFrame, UM_SELECTITEM, refused ? SELECT_AS_HELD : 0, toLParam(&area));
}

bool CKORVAView::BorderSwitchAllowed(const CLEDView* program, const QString& ownerKey, bool switchOn) const
{
    if (!switchOn || BorderItemOf(ownerKey))
        return true;
    // A switch on needs its border item, which needs a place in the program's list
    // and a key: without either the notice refused the item and told why.
    return program && !program->WindowListFull() && KeyLeft(KindFrameManage);
}

void CKORVAView::KeepDrawableSize(CControlWindow& area)
{
    // The pane's values are taken as they stand, past the screen's edge too; only a
    // size of nothing (a width edit of 1 to 7 gives 0) would leave nothing to draw.
    area.Width = std::max(1, area.Width);
    area.Height = std::max(1, area.Height);
}

bool CKORVAView::ApplySharedPaneCode(const AreaKind& pane, CControlWindow& area, const CControlWindow& copy, int code,
                                     PaneSteps& steps)
{
    const int shared = code - pane.paneNameCode;
    const int border = code - pane.paneBorderCode;
    if (shared == 0) {
        area.Name = copy.Name;
        steps.TreeLabel = true;
    } else if (shared == 1 || shared == 2) {
        if (shared == 1)
            area.ProgramPos.setX(copy.ProgramPos.x());
        else
            area.ProgramPos.setY(copy.ProgramPos.y());
        area.UpdatePosition();
        steps.Repaint = true;
    } else if (shared == 3 || shared == 4) {
        if (shared == 3)
            area.Width = copy.Width;
        else
            area.Height = copy.Height;
        KeepDrawableSize(area);
        steps.Rebuild = pane.paneFlags & AreaKind::RebuildOnResize;
        steps.Border = steps.Repaint = true;
    } else if (border == 0) {
        steps.Repaint = true;
        // Refused, the switch stays as it was; what the kind's own part of the code
        // changed (the date's alignment) is still taken.
        if (!BorderSwitchAllowed(FindProgram(area.ProgramKey), area.Key, copy.BorderOn))
            return false;
        area.BorderOn = copy.BorderOn;
        area.BorderPicturePath = copy.BorderPicturePath;
        area.BorderPictureName = copy.BorderPictureName;
        area.BorderColourClass = copy.BorderColourClass;
        // The width its steps will give it, not the one it had when last switched
        // on: the record is judged with what the area will hold.
        area.SetBorderWidthAsBuilt();
        steps.Rebuild = steps.Border = true;
    } else if (border == 1 || border == 2 || border == 5) {
        area.BorderPicturePath = copy.BorderPicturePath;
        area.BorderWidth = copy.BorderWidth;
        area.BorderPictureName = copy.BorderPictureName;
        area.BorderColourClass = copy.BorderColourClass;
        // The pane's figure is the picture's height, not cut to the area's size.
        area.SetBorderWidthAsBuilt();
        steps.Rebuild = pane.paneFlags & AreaKind::RebuildOnBorderPicture;
        steps.Border = steps.Repaint = true;
    } else if (border == 3) {
        area.BorderColour = copy.BorderColour;
        steps.Border = steps.Repaint = true;
    } else if (border == 4) {
        area.BorderSpeed = copy.BorderSpeed;
    } else if (border == 6) {
        area.BorderEffect = copy.BorderEffect;
        steps.Border = true;
    }
    return true;
}

void CKORVAView::MakePaneSteps(const AreaKind& pane, CControlWindow& area, int code, const PaneSteps& steps)
{
    if (steps.Own && pane.paneSteps)
        pane.paneSteps(area, code);
    if (steps.Rebuild)
        area.RebuildPages();
    if (steps.Border)
        area.BuildFrameBitmaps();
}

void CKORVAView::RunPaneSteps(const AreaKind& pane, CControlWindow& area, int code, const PaneSteps& steps)
{
    if (steps.Own && pane.paneSteps) {
        const StallLabel doing("kind steps");
        pane.paneSteps(area, code);
    }
    if (steps.TreeLabel)
        SendTreeLabel(area);
    if (steps.Rebuild) {
        const StallLabel doing("rebuild pages");
        area.RebuildPages();
    }
    if (steps.Border) {
        const StallLabel doing("border bitmaps");
        area.BuildFrameBitmaps();
    }
    if (steps.Repaint && !(pane.paneFlags & AreaKind::TailRepaintNow))
        InvalidateCanvas();
}

void CKORVAView::OnAreaPaneChange(UINT message, int code, const CControlWindow& copy)
{
    // Only the panes that send changes have codes. One that arrives while an open
    // replaces the project was meant for an area of the project replaced, not for
    // the new area of the same key.
    const AreaKind* pane = AreaKindOfPaneMessage(message);
    if (!pane || pane->paneNameCode == 0 || Opening())
        return;
    if (paneWork_ > 0) {
        // Another edit's work runs: this one follows it, as it was sent.
        if (pane->clone)
            if (auto held = pane->clone(copy))
                waitingPaneChanges_.push_back({message, code, std::move(held), nullptr});
        return;
    }
    AreaPaneChange(*pane, code, copy);
    RunWaitingPaneChanges();
}

void CKORVAView::RunWaitingPaneChanges()
{
    while (paneWork_ == 0 && !waitingPaneChanges_.empty()) {
        WaitingPaneChange next = std::move(waitingPaneChanges_.front());
        waitingPaneChanges_.erase(waitingPaneChanges_.begin());
        if (next.Program)
            OnProgramPaneChange(next.Code, *next.Program);
        else if (next.Area)
            if (const AreaKind* pane = AreaKindOfPaneMessage(next.Message))
                AreaPaneChange(*pane, next.Code, *next.Area);
    }
}

void CKORVAView::AreaPaneChange(const AreaKind& kind, int code, const CControlWindow& copy)
{
    const AreaKind* pane = &kind;
    // A copy whose object is gone (deleted, or the project reset) changes nothing.
    CControlWindow* area = nullptr;
    for (const auto& candidate : AreaSlot(pane->slot).Array)
        if (candidate->Key == copy.Key) {
            area = candidate.get();
            break;
        }
    if (!area)
        return;
    const StallLabel doing([&] {
        return QStringLiteral("pane change %1 %2").arg(QString::fromLatin1(pane->word)).arg(code);
    });
    PaintBatch batch(*this);
    // Whatever the change tells (a text cut, pages cut, the budget's refusal) comes in
    // one message once it is done; a refusal says only that.
    HeldMessages told(dialogs_);
    struct Telling {
        HeldMessages*& slot;
        HeldMessages& told;
        HeldMessages* outer = std::exchange(slot, &told);
        ~Telling()
        {
            slot = outer;
            told.Release(true);
        }
    } telling{editMessages_, told};

    // The change is made on a candidate and judged before the area is touched; an
    // object of another class (a stand-in) takes it as it is.
    CandidateEdit edit;
    edit.Kind = pane;
    {
        const StallLabel copying("candidate");
        edit.Record = pane->clone ? pane->clone(*area) : nullptr;
    }
    edit.MakeText = UiTexts().Format(msg::ChangingArea, {area->Name});
    CControlWindow& target = edit.Record ? *edit.Record : *area;
    const bool wasLeftOut = area->CostLeftOut;
    PaneSteps steps;
    bool switchRefused = false;
    {
        const CandidateScope scope(candidate_, edit);
        const StallLabel changing("change");
        // A kind may read what its change brings in by other work, the window
        // answering: changes sent meanwhile follow this one, and a cancel leaves the
        // area as it was.
        struct Working {
            int& depth;
            bool held;
            Working(int& d, bool h) : depth(d), held(h) { depth += held; }
            ~Working() { depth -= held; }
        } working(paneWork_, edit.Record != nullptr);
        const CControlWindow* before = area;
        try {
            steps.Own = pane->paneChange && pane->paneChange(target, copy, code);
        } catch (const OpenCancelled&) {
            if (!edit.Record)
                throw;
            if (editMessages_)
                editMessages_->Drop();
            area = HeldArea(*pane, before);
            if (area)
                RefreshPane(*area, true);
            InvalidateCanvas();
            return;
        } catch (const std::bad_alloc&) {
            // What the change brings in (a file read, a picture decoded) could not get
            // memory: the candidate goes, as after a refusal.
            if (!edit.Record)
                throw;
            RefuseForMemory(HeldArea(*pane, before), copy.Name);
            return;
        }
        area = HeldArea(*pane, before);
        if (!area)
            return;
        switchRefused = !steps.Own && !ApplySharedPaneCode(*pane, target, copy, code, steps);
    }
    // A pane sends what it shows when it loads an area, and a refused switch leaves
    // the record as it was: only a change of the record is an edit. An area left out
    // of the open is never brought back by one.
    const RecordChange change = [&] {
        const StallLabel comparing("compare");
        return edit.Record ? CompareRecords(*pane, *area, *edit.Record) : RecordChange::Kept;
    }();
    // Read now: the pane shown again after a refusal holds the area's values.
    const bool switchOnAsked = code == pane->paneBorderCode && copy.BorderOn;
    if (switchRefused && (!edit.Record || change == RecordChange::None)) {
        InvalidateCanvas();
        // The pane shows the border the area kept.
        RefreshPane(*area);
        ShowPaneArea(*area);
        return;
    }
    if (change == RecordChange::None) {
        // The pane sent what the area holds, as it does whenever it loads one: nothing
        // to judge, take or make again; the tail draws the area as for any code,
        // unless the pane is loading it and the canvas shows it framed as it stands
        // (the selection that loads the pane has just drawn it).
        if (paneLoading_ == 0 || !ShowsFramed(*area))
            ShowPaneArea(*area);
        return;
    }
    if (wasLeftOut) {
        // It fits again: everything it holds is made anew.
        steps.Rebuild = steps.Border = steps.Repaint = true;
        steps.TreeLabel = true;
    }
    // What grows with the content is made on the candidate before the area takes it.
    if ((steps.Own && pane->paneSteps) || steps.Rebuild || steps.Border)
        edit.Make = [pane, code, &steps](CControlWindow& candidate) { MakePaneSteps(*pane, candidate, code, steps); };
    // A change that makes nothing of the content asks nothing of it either: a frame
    // decode cut short at the open is not tried again at every key in the name.
    edit.Prepares = static_cast<bool>(edit.Make);
    // What the area's next drawing needs for its new look (a dial's face, a text's
    // pages) is made with the rest, so that the show after the change only puts it on
    // the canvas; a look kept makes nothing here, and a kind without one hands no work
    // over for it.
    if (edit.Record && (edit.Make || edit.Record->PreparesLook()))
        edit.Make = [steps = std::move(edit.Make)](CControlWindow& candidate) {
            if (steps)
                steps(candidate);
            if (const std::function<void()> take = candidate.PrepareLook())
                take();
        };
    // The take lets the candidate go once the area has it: whether it was made there
    // is read now.
    const bool onCandidate = edit.Record != nullptr;
    const bool taken = [&] {
        const StallLabel taking("take");
        return !edit.Record || TakeCandidate(area, edit);
    }();
    if (!taken) {
        // A border switched on and refused keeps no border item (the pane asked for
        // the item first).
        if (area && switchOnAsked && !area->BorderOn && BorderItemOf(area->Key))
            OnFrameNotice(BorderOffNotice(*area));
        if (area)
            ShowPaneArea(*area);
        return;
    }
    if (change == RecordChange::Kept)
        Modified = true;
    if (area->CostLeftOut) {
        // Left out of the open it holds nothing until an edit makes it fit.
        area->ReleasePages();
        area->ReleaseFrameBitmaps();
        if (steps.TreeLabel)
            SendTreeLabel(*area);
        InvalidateCanvas();
        ShowPaneArea(*area);
        return;
    }
    if (onCandidate) {
        // Made already on the candidate: what is left is the window's.
        if (steps.TreeLabel)
            SendTreeLabel(*area);
        if ((steps.Repaint && !(pane->paneFlags & AreaKind::TailRepaintNow)) || edit.Repaint)
            InvalidateCanvas();
    } else {
        RunPaneSteps(*pane, *area, code, steps);
    }
    // What the candidate's record reported waits for the area.
    {
        const StallLabel sizing("size changed");
        AreaSizeChanged(*area);
    }
    if (edit.Reselect || switchRefused)
        RefreshPane(*area);
    if (pane->paneFlags & AreaKind::TailRepaintNow)
        InvalidateCanvas();
    ShowPaneArea(*area);
}

void CKORVAView::ShowPaneArea(CControlWindow& area)
{
    const StallLabel showing("show");
    // Only what the canvas window shows is drawn: a large screen's part beyond it was
    // written at every key. It is drawn as it scrolls into view (CanvasScrolled).
    const Rect seen = SeenPart();
    struct Limited {
        Rect& limit;
        Rect outer;
        ~Limited() { limit = outer; }
    } limited{paintLimit_, std::exchange(paintLimit_, seen)};
    const PaintOnlyWithin only(Surface, seen);
    unseenStale_ = unseenStale_ || !CoversSurface(seen);
    // What waits to be drawn first, then the area the pane shows over it with its
    // frame, as a selection in the tree shows it: drawn once, on top, not once more
    // beneath, where a large area stacked on others was drawn twice at every key.
    if (area.ProgramKey != CurrentProgramKey) {
        UpdateCanvas();
        DrawContent(area);
        return;
    }
    const QString framed = std::exchange(framedNext_, area.Key);
    UpdateCanvas();
    framedNext_ = framed;
    Select(area);
}

void CKORVAView::OnProgramPaneChange(int code, const CLEDView& copy)
{
    if (paneWork_ > 0) {
        // Another edit's work runs: this one follows it, as it was sent.
        waitingPaneChanges_.push_back({0, code, nullptr, std::make_unique<CLEDView>(copy)});
        return;
    }
    CLEDView* program = Opening() ? nullptr : FindProgram(copy.Key);
    if (!program)
        return;
    PaintBatch batch(*this);
    borderRefusedProgram_.clear();
    const bool border = code == 3133 || code == 3134 || code == 3135 || code == 3136 || code == 3138 || code == 3139;
    if (border) {
        // A refused switch leaves the program as it was, and the pane shows it so.
        if (code == 3133 && !BorderSwitchAllowed(program, program->Key, copy.BorderOn)) {
            sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROGRAM, toLParam(program));
            InvalidateCanvas();
            return;
        }
        // The border is judged on a candidate before the program takes it.
        CLEDView candidate(*program);
        TakeProgramBorder(candidate, copy, code);
        if (!ProgramBorderTaken(*program, candidate)) {
            if (code == 3133 && copy.BorderOn && !program->BorderOn)
                borderRefusedProgram_ = program->Key;
            if (dialogs_)
                dialogs_->MessageBox(ProjectTooLargeMessage(program->Name), QStringLiteral("KORVA"), MB_OK);
            // The pane shows the border the program kept.
            sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROGRAM, toLParam(program));
            InvalidateCanvas();
            return;
        }
        const auto before = ProgramPaneRecordBytes(*program);
        // A border that changed makes its pictures on the candidate by other work, the
        // window answering; Cancel leaves the program as it was. One switched off, or
        // sent as it stands, has nothing to wait for.
        const bool makes = candidate.BorderOn && !candidate.BorderLeftOut &&
                           (!before || ProgramPaneRecordBytes(candidate) != before);
        if (makes) {
            const QString key = program->Key;
            const bool made = [&] {
                const StallLabel doing("program border");
                return MakeProgramBorder(candidate);
            }();
            program = FindProgram(key);
            if (!program)
                return;
            if (!made) {
                // As a refusal: a switch asked for gets no border item, and the pane
                // shows the border the program kept.
                if (code == 3133 && copy.BorderOn && !program->BorderOn)
                    borderRefusedProgram_ = program->Key;
                sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROGRAM, toLParam(program));
                InvalidateCanvas();
                return;
            }
        }
        TakeProgramBorder(*program, copy, code);
        if (makes) {
            program->TakeFrameSteps(candidate);
        } else {
            const StallLabel doing("program border");
            program->BuildFrameBitmaps();
        }
        InvalidateCanvas();
        if (!before || ProgramPaneRecordBytes(*program) != before)
            Modified = true;
        SettleLeftOut();
        return;
    }
    // The pane sends what it shows when it loads the program: only a change of the
    // record is an edit.
    const auto before = ProgramPaneRecordBytes(*program);
    if (TakeProgramField(*program, copy, code) && (!before || ProgramPaneRecordBytes(*program) != before))
        Modified = true;
}

void CKORVAView::TakeProgramBorder(CLEDView& program, const CLEDView& copy, int code)
{
    switch (code) {
    case 3133:
        program.BorderOn = copy.BorderOn;
        program.BorderPicturePath = copy.BorderPicturePath;
        program.BorderPictureName = copy.BorderPictureName;
        program.BorderColourClass = copy.BorderColourClass;
        break;
    case 3134:
    case 3135:
    case 3138:
        program.BorderPicturePath = copy.BorderPicturePath;
        program.BorderWidth = copy.BorderWidth;
        program.BorderPictureName = copy.BorderPictureName;
        program.BorderColourClass = copy.BorderColourClass;
        break;
    case 3136:
        program.BorderColour = copy.BorderColour;
        break;
    case 3139:
        program.BorderEffect = copy.BorderEffect;
        break;
    default:
        break;
    }
}

bool CKORVAView::TakeProgramField(CLEDView& program, const CLEDView& copy, int code)
{
    switch (code) {
    case 3125:
        program.Name = copy.Name;
        SendTreeLabel(program);
        return true;
    case 3126:
        program.PlayMode = copy.PlayMode;
        NewProgramPlayMode = copy.PlayMode;
        return true;
    case 3127:
    case 3128: {
        const OleDateTime& from = code == 3127 ? copy.StartTime : copy.EndTime;
        OleDateTime time;
        if (time.SetDateTime(1899, 12, 30, from.Hour(), from.Minute(), from.Second()))
            (code == 3127 ? program.StartTime : program.EndTime) = time;
        return true;
    }
    case 3129:
        program.Weekdays = copy.Weekdays;
        return true;
    case 3130:
        // The pane reports the length on every load too: the same length is no edit.
        if (program.FixedLength == copy.FixedLength)
            return false;
        program.FixedLength = copy.FixedLength;
        return true;
    case 3131:
    case 3132: {
        const OleDateTime& from = code == 3131 ? copy.StartDate : copy.EndDate;
        OleDateTime date;
        if (date.SetDateTime(from.Year(), from.Month(), from.Day(), 0, 0, 0))
            (code == 3131 ? program.StartDate : program.EndDate) = date;
        return true;
    }
    case 3137:
        program.BorderSpeed = copy.BorderSpeed;
        return true;
    default:
        return false;
    }
}

} // namespace korva
