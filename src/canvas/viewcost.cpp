// The project's budget while it is edited: every edit is made on a candidate, a copy
// of the area's record, and judged by the function an open counts with before the
// area is touched. Nothing is taken back: a refused candidate is dropped.
#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <QBuffer>

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "content/text/textareasupport.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "platform/heldmessages.h"
#include "platform/stallwatch.h"
#include "shell/openprogress.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The room the compared records are first given, and the most they keep between edits.
constexpr qsizetype kFirstRecordRoom = 64 * 1024;
constexpr qsizetype kKeptRecordRoom = 1 << 20;

// What a candidate asks of its view while its work runs on another thread: the
// screen, the folder and the budget are read; messages, reselection and repaints are
// kept for the window's thread; what it draws goes to a surface of its own.
class CandidateWorkHost final : public AreaHost, public Dialogs {
public:
    // What the budget leaves the candidate is counted before the work begins: the
    // other areas belong to the window's thread.
    CandidateWorkHost(const AreaHost& view, const CControlWindow& candidate, std::int64_t leftForCandidate)
        : view_(view), candidate_(candidate), leftForCandidate_(leftForCandidate)
    {
    }

    const CLedParameterSet& ScreenParameters() const override { return view_.ScreenParameters(); }
    const QString& ProgramFolder() const override { return view_.ProgramFolder(); }
    Dialogs* dialogs() const override { return const_cast<CandidateWorkHost*>(this); }
    Bitmap& CanvasSurface() override { return surface_; }
    void AreaSizeChanged(CControlWindow&) override {}
    void DrawResizeBand(CControlWindow&) override {}
    void ReselectArea(CControlWindow&) override { Reselect = true; }
    void RepaintCanvas() override { Repaint = true; }
    std::int64_t CostLeftFor(const CControlWindow& area) const override
    {
        return &area == &candidate_ ? leftForCandidate_ : 0;
    }

    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
    {
        return DetailedMessageBox(text, QString(), caption, buttons, icon);
    }
    int DetailedMessageBox(const QString& text, const QString& detail, const QString& caption, int buttons,
                           int icon) override
    {
        // Nothing is asked from another thread: a question is answered as cancelled.
        if (buttons != MB_OK)
            return IDCANCEL;
        Told.push_back({text, detail, caption, icon});
        return IDOK;
    }
    std::optional<QString> OpenFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> SaveFile(const FileRequest&) override { return std::nullopt; }

    struct Message {
        QString Text;
        QString Detail;
        QString Caption;
        int Icon = MB_ICONNONE;
    };
    std::vector<Message> Told;
    bool Reselect = false;
    bool Repaint = false;

private:
    const AreaHost& view_;
    const CControlWindow& candidate_;
    const std::int64_t leftForCandidate_;
    // What is drawn there is never shown: the view draws the area once it is taken.
    Bitmap surface_{1, 1};
};

} // namespace

std::int64_t CKORVAView::CostLeftFor(const CControlWindow& area) const
{
    // What the others leave, and never less than what the area's record was judged
    // to take: a decode holds what was counted for it. A candidate stands for the
    // area it was made from, found as an object, never by its key.
    const CControlWindow* counted = &area;
    CostParts own;
    if (candidate_ && candidate_->Record.get() == &area && candidate_->Kind) {
        counted = candidate_->Live;
        own = AreaCost(*candidate_->Kind, area);
    } else {
        own = AreaCostOf(area);
    }
    const std::int64_t others = CountedCost(counted).Total();
    return std::max(ProjectBudgetBytes - others, CostOf(own));
}

CControlWindow* CKORVAView::HeldArea(const AreaKind& kind, const CControlWindow* area) const
{
    for (const auto& held : AreaSlot(kind.slot).Array)
        if (held.get() == area)
            return held.get();
    return nullptr;
}

void CKORVAView::SettleLeftOut()
{
    std::optional<OpenCount> counted;
    try {
        const StallLabel counting("count");
        counted = CountAsOpened();
    } catch (const std::bad_alloc&) {
        // Without the count nothing moves: the areas left out stay so, holding what
        // they hold, and the next edit counts again.
        QStringList out;
        for (const AreaKind* kind : AreaKinds())
            for (const auto& area : AreaSlot(kind->slot).Array)
                if (area->CostLeftOut)
                    out << area->Name;
        if (!out.isEmpty() && dialogs_)
            dialogs_->MessageBox(BringBackNoMemoryMessage(JoinedNames(out)), QStringLiteral("KORVA"), MB_OK);
        return;
    }
    const OpenCount& count = *counted;
    std::vector<std::pair<CControlWindow*, const AreaKind*>> back;
    bool changed = false;
    for (const auto& program : ProgramArray.Array) {
        const bool out = count.LeavesBorder(*program);
        if (out == program->BorderLeftOut)
            continue;
        changed = true;
        program->BorderLeftOut = out;
        program->BuildFrameBitmaps();
    }
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : AreaSlot(kind->slot).Array) {
            const bool out = count.Leaves(*area);
            if (out == area->CostLeftOut)
                continue;
            changed = true;
            if (!out) {
                back.emplace_back(area.get(), kind);
                continue;
            }
            // Past what is left once room went to an area before it: it holds
            // nothing, as at the next open.
            area->CostLeftOut = true;
            ReleaseFromPreview(area.get());
            area->ReleasePages();
            area->ReleaseFrameBitmaps();
            SendTreeLabel(*area);
        }
    // Each found again: making one may wait with the windows answering. Which come back
    // the count decided, in file order.
    for (const auto& [area, kind] : back)
        if (CControlWindow* held = HeldArea(*kind, area); held && held->CostLeftOut)
            BringBack(held, *kind);
    if (changed)
        InvalidateCanvas();
}

void CKORVAView::BringBack(CControlWindow* area, const AreaKind& kind)
{
    const StallLabel doing([&] { return QStringLiteral("bring back %1").arg(area->Key); });
    const bool drawn = !(kind.flags & AreaKind::BorderItem);
    bool made = false;
    if (kind.clone && kind.assign) {
        // Made whole on a candidate by other work, the window answering.
        CandidateEdit edit;
        edit.Kind = &kind;
        edit.Live = area;
        edit.Record = kind.clone(*area);
        if (edit.Record) {
            edit.Record->CostLeftOut = false;
            edit.MakeText = UiTexts().Format(msg::ChangingArea, {area->Name});
            // The count decided it comes back: a cancel leaves the work to end.
            edit.MakesToEnd = true;
            edit.Make = [drawn](CControlWindow& candidate) {
                if (drawn) {
                    candidate.RebuildPages();
                    candidate.BuildFrameBitmaps();
                }
            };
            try {
                made = MakeCandidate(edit, kind.prepare != nullptr, true);
            } catch (const std::bad_alloc&) {
                // It stays left out with what it holds (its stored images); the next
                // count tries again.
                const CControlWindow* wanted = area;
                area = HeldArea(kind, wanted);
                if (area && area->CostLeftOut && dialogs_)
                    dialogs_->MessageBox(BringBackNoMemoryMessage(area->Name), QStringLiteral("KORVA"), MB_OK);
                return;
            }
            area = HeldArea(kind, area);
            if (!area || !area->CostLeftOut)
                return;
            if (made) {
                kind.assign(*area, *edit.Record);
                edit.Record.reset();
                if (edit.Reselect)
                    RefreshPane(*area);
            }
        }
    }
    area->CostLeftOut = false;
    // Not made on a candidate (a kind without copies), it is counted all the same:
    // the count decided it comes back, as the next open would bring it, so it is made
    // here.
    if (!made && drawn) {
        area->RebuildPages();
        area->BuildFrameBitmaps();
    }
    SendTreeLabel(*area);
    AreaSizeChanged(*area);
}

void CKORVAView::RefuseForMemory(CControlWindow* area, const QString& name)
{
    if (editMessages_)
        editMessages_->Drop();
    if (dialogs_)
        dialogs_->MessageBox(EditNoMemoryMessage(area ? area->Name : name), QStringLiteral("KORVA"), MB_OK);
    if (area)
        RefreshPane(*area, true);
    InvalidateCanvas();
}

void CKORVAView::ReselectArea(CControlWindow& area)
{
    if (candidate_ && candidate_->Record.get() == &area) {
        candidate_->Reselect = true;
        return;
    }
    RefreshPane(area);
}

void CKORVAView::MakeRecordRoom()
{
    // Written through once, so that its pages are in memory: most records fit in it.
    for (QByteArray& room : comparedRecords_)
        if (room.capacity() < kFirstRecordRoom) {
            room = QByteArray(kFirstRecordRoom, '\0');
            room.resize(0);
        }
}

CKORVAView::RecordChange CKORVAView::CompareRecords(const AreaKind& kind, CControlWindow& a,
                                                     CControlWindow& b) const
{
    if (!kind.serialize)
        return RecordChange::Kept;
    // Field by field; what the records share and never change in place (page images,
    // kept file bytes, drawn pages, a GIF's bytes, a rich text's paragraphs) by
    // identity: an edit that left them alone shares them with the area, and one that
    // made them anew made new objects.
    struct RoomKept {
        QByteArray (&records)[2];
        ~RoomKept()
        {
            // A record this large is rare: its room goes with it.
            for (QByteArray& bytes : records)
                if (bytes.capacity() > kKeptRecordRoom)
                    bytes = QByteArray();
        }
    } room{comparedRecords_};
    // Each record's length up to what the file does not keep.
    auto record = [&](CControlWindow& area, QByteArray& bytes) {
        bytes.resize(0); // keeps its room
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Mode::Store);
        ar.SetSharedByIdentity(true);
        if ((kind.flags & AreaKind::LeadingTextColour) && kind.textColour)
            ar << *kind.textColour(area);
        kind.serialize(area, ar, VersionNumber(CurrentVersionText()));
        ar.Close();
        return ar.UnkeptAt() < 0 ? bytes.size() : ar.UnkeptAt();
    };
    try {
        QByteArray& before = comparedRecords_[0];
        QByteArray& after = comparedRecords_[1];
        const qint64 keptBefore = record(a, before);
        const qint64 keptAfter = record(b, after);
        if (QByteArrayView(before).first(keptBefore) != QByteArrayView(after).first(keptAfter))
            return RecordChange::Kept;
        return before == after ? RecordChange::None : RecordChange::Unkept;
    } catch (const ArchiveException&) {
        return RecordChange::Kept;
    }
}

bool CKORVAView::MakeCandidate(CandidateEdit& edit, bool prepare, bool make)
{
    CControlWindow& candidate = *edit.Record;
    std::int64_t left = 0;
    {
        const CandidateScope scope(candidate_, edit);
        left = CostLeftFor(candidate);
    }
    CandidateWorkHost standIn(*this, candidate, left);
    struct Working {
        int& depth;
        explicit Working(int& d) : depth(d) { ++depth; }
        ~Working() { --depth; }
    } working(paneWork_);
    try {
        const CandidateScope scope(candidate_, edit);
        const auto work = [&] {
            const WorkHostScope host(&standIn);
            if (prepare)
                edit.Kind->prepare(candidate);
            if (make)
                edit.Make(candidate);
        };
        if (edit.MakesToEnd)
            RunToEnd(edit.MakeText, work, edit.MakeText);
        else
            RunAnswering(edit.MakeText, work, edit.MakeText);
    } catch (const OpenCancelled&) {
        return false;
    }
    for (const CandidateWorkHost::Message& told : standIn.Told)
        if (Dialogs* shown = dialogs())
            shown->DetailedMessageBox(told.Text, told.Detail, told.Caption, MB_OK, told.Icon);
    edit.Reselect = edit.Reselect || standIn.Reselect;
    edit.Repaint = edit.Repaint || standIn.Repaint;
    return true;
}

bool CKORVAView::TakeCandidate(CControlWindow*& area, CandidateEdit& edit)
{
    CControlWindow& candidate = *edit.Record;
    edit.Live = area;
    // Counting the candidate measures its content (a long caption's runs): memory
    // that cannot be had there refuses the edit as the making's would.
    std::optional<CostVerdict> judged;
    try {
        const StallLabel judging("judge");
        judged = JudgeArea(area, candidate, *edit.Kind);
    } catch (const std::bad_alloc&) {
        RefuseForMemory(area, candidate.Name);
        return false;
    }
    const CostVerdict verdict = *judged;
    if (!verdict.Taken) {
        // What the refused edit told of itself does not matter now.
        if (editMessages_)
            editMessages_->Drop();
        // One too large to draw says so: no budget would take it.
        const QString notDrawable = TooLargeToDrawMessage(candidate);
        if (dialogs_)
            dialogs_->MessageBox(notDrawable.isEmpty() ? ProjectTooLargeMessage(area ? area->Name : candidate.Name)
                                                       : notDrawable,
                                 QStringLiteral("KORVA"), MB_OK);
        if (area)
            RefreshPane(*area, true);
        InvalidateCanvas();
        return false;
    }
    // What it must hold is made on the candidate, counted already; a cancel leaves
    // the area as it was.
    // With work to make, what it must hold is made there too.
    const bool prepares = verdict.Counted && edit.Kind->prepare && edit.Prepares;
    const bool prepareInWork = prepares && edit.Make;
    if (prepares && !prepareInWork) {
        const CControlWindow* before = area;
        try {
            const CandidateScope scope(candidate_, edit);
            edit.Kind->prepare(candidate);
        } catch (const OpenCancelled&) {
            if (area)
                RefreshPane(*area, true);
            InvalidateCanvas();
            return false;
        } catch (const std::bad_alloc&) {
            area = HeldArea(*edit.Kind, before);
            RefuseForMemory(area, candidate.Name);
            return false;
        }
        if (before) {
            area = HeldArea(*edit.Kind, before);
            if (!area)
                return false;
        }
    }
    // A counted area stays counted here: the settling below lets go of what it holds
    // when the count leaves it out.
    candidate.CostLeftOut = area && !area->CostLeftOut ? false : !verdict.Counted;
    if (edit.Make && (!candidate.CostLeftOut || prepareInWork)) {
        const CControlWindow* before = area;
        bool made = false;
        try {
            made = MakeCandidate(edit, prepareInWork, !candidate.CostLeftOut);
        } catch (const std::bad_alloc&) {
            // A page or drawing it could not get: the candidate goes, the area keeps
            // the pages it has.
            if (before)
                area = HeldArea(*edit.Kind, before);
            RefuseForMemory(area, candidate.Name);
            return false;
        }
        if (!made) {
            // Cancelled: the area stays as it was before the edit, pages and all.
            if (editMessages_)
                editMessages_->Drop();
            if (area)
                RefreshPane(*area, true);
            InvalidateCanvas();
            return false;
        }
        if (before) {
            area = HeldArea(*edit.Kind, before);
            if (!area)
                return false;
        }
    }
    if (area && edit.Kind->assign) {
        edit.Kind->assign(*area, candidate);
        // What the candidate shared with the area's old record goes now, before the
        // area draws what its new record asks for.
        edit.Record.reset();
    }
    // What it freed goes to the areas left out before any other, as at the next open
    // (a new area frees nothing). With none left out before or after, nothing moves.
    bool anyLeftOut = verdict.LeavesOut;
    for (const auto& program : ProgramArray.Array)
        anyLeftOut = anyLeftOut || program->BorderLeftOut;
    for (int kind = 1; kind < KindCount && !anyLeftOut; ++kind)
        for (const auto& held : AreaSlot(kind).Array)
            anyLeftOut = anyLeftOut || held->CostLeftOut;
    if (area && anyLeftOut) {
        const CControlWindow* taken = area;
        const StallLabel settling("settle left out");
        SettleLeftOut();
        area = HeldArea(*edit.Kind, taken);
        if (!area)
            return false;
    }
    return true;
}

} // namespace korva
