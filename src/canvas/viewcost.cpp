// The project's budget while it is edited: every edit is made on a candidate, a copy
// of the area's record, and judged by the function an open counts with before the
// area is touched. Nothing is taken back: a refused candidate is dropped.
#include <algorithm>
#include <utility>

#include <QCryptographicHash>
#include <QIODevice>

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "shell/openprogress.h"
#include "texts/costtexts.h"

namespace korva {

std::int64_t CKORVAView::CostLeftFor(const CControlWindow& area) const
{
    // What the others leave, and never less than what the area's record was judged
    // to take: a decode holds what was counted for it.
    const std::int64_t others = CountedCost(&area).Total();
    return std::max(ProjectBudgetBytes - others, CostOf(AreaCostOf(area)));
}

void CKORVAView::ReselectArea(CControlWindow& area)
{
    if (candidate_ && candidate_->Record.get() == &area) {
        candidate_->Reselect = true;
        return;
    }
    RefreshPane(area);
}

namespace {

// A record written into a digest, never held whole: the record of an area left out
// of an open may hold hundreds of MB of stored pages.
class RecordDigestDevice : public QIODevice {
public:
    RecordDigestDevice() : hash_(QCryptographicHash::Sha256) { open(QIODevice::WriteOnly); }
    QByteArray Digest() const { return hash_.result() + QByteArray::number(size_); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        hash_.addData(QByteArrayView(data, len));
        size_ += len;
        return len;
    }

private:
    QCryptographicHash hash_;
    qint64 size_ = 0;
};

} // namespace

bool CKORVAView::SameRecord(const AreaKind& kind, CControlWindow& a, CControlWindow& b) const
{
    if (!kind.serialize)
        return false;
    auto record = [&](CControlWindow& area) {
        RecordDigestDevice digest;
        Archive ar(&digest, Archive::Mode::Store);
        if ((kind.flags & AreaKind::LeadingTextColour) && kind.textColour)
            ar << *kind.textColour(area);
        kind.serialize(area, ar, VersionNumber(CurrentVersionText()));
        ar.Close();
        return digest.Digest();
    };
    try {
        return record(a) == record(b);
    } catch (const ArchiveException&) {
        return false;
    }
}

bool CKORVAView::TakeCandidate(CControlWindow*& area, CandidateEdit& edit)
{
    CControlWindow& candidate = *edit.Record;
    const CostVerdict verdict = JudgeArea(area, candidate);
    if (!verdict.Taken) {
        if (dialogs_)
            dialogs_->MessageBox(ProjectTooLargeMessage(area ? area->Name : candidate.Name), QStringLiteral("KORVA"),
                                 MB_OK);
        if (area)
            RefreshPane(*area);
        InvalidateCanvas();
        return false;
    }
    // What it must hold is made on the candidate, counted already; a cancel leaves
    // the area as it was.
    if (verdict.Counted && edit.Kind->prepare) {
        const CControlWindow* before = area;
        try {
            const CandidateScope scope(candidate_, edit);
            edit.Kind->prepare(candidate);
        } catch (const OpenCancelled&) {
            if (area)
                RefreshPane(*area);
            InvalidateCanvas();
            return false;
        }
        if (before) {
            area = nullptr;
            for (const auto& still : AreaSlot(edit.Kind->slot).Array)
                if (still.get() == before)
                    area = still.get();
            if (!area)
                return false;
        }
    }
    candidate.CostLeftOut = !verdict.Counted;
    if (area && edit.Kind->assign) {
        edit.Kind->assign(*area, candidate);
        // What the candidate shared with the area's old record goes now, before the
        // area draws what its new record asks for.
        edit.Record.reset();
    }
    return true;
}

} // namespace korva
