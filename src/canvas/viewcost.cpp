// The project's budget while it is edited: every edit that makes an area hold more
// is counted as an open counts it, and one that would pass the budget is taken back.
#include <algorithm>
#include <array>
#include <memory>
#include <typeinfo>

#include <QBuffer>

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "platform/archive.h"
#include "platform/costbudget.h"
#include "platform/dialogs.h"

namespace korva {

namespace {

// The class a kind makes its objects of, found once: a snapshot is taken on every
// pane change.
const std::type_info* OwnClassOf(const AreaKind& ops)
{
    static std::array<const std::type_info*, KindCount> classes{};
    const std::type_info*& own = classes[ops.slot];
    if (!own) {
        const std::unique_ptr<CControlWindow> object = ops.create();
        const CControlWindow& made = *object;
        own = &typeid(made);
    }
    return own;
}

} // namespace

std::int64_t CKORVAView::CostLeftFor(const CControlWindow& area) const
{
    // An open counts its areas one by one as it rebuilds them.
    if (rebuildBudget_)
        return rebuildBudget_->Left();
    return std::max<std::int64_t>(0, ProjectBudgetBytes - ProjectCost(&area));
}

CKORVAView::AreaSnapshot CKORVAView::SnapshotArea(CControlWindow& area) const
{
    AreaSnapshot snapshot;
    const AreaKind* ops = AreaKindOf(KindOfKey(area.Key));
    // Only an object of the kind's own class has the kind's record.
    if (!ops || !ops->serialize || !ops->create || typeid(area) != *OwnClassOf(*ops))
        return snapshot;
    QBuffer buffer(&snapshot.Record);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    ops->serialize(area, ar, VersionNumber(CurrentVersionText()));
    ar.Close();
    if ((ops->flags & AreaKind::LeadingTextColour) && ops->textColour)
        snapshot.TextColour = *ops->textColour(area);
    return snapshot;
}

bool CKORVAView::ComesBackWithinBudget(CControlWindow& area)
{
    // An area left out of the open let go of its border: it counts with it again.
    if (area.CostLeftOut && area.BorderOn && !area.CurrentFrameSteps())
        area.BuildFrameBitmaps();
    return AreaFits(area);
}

bool CKORVAView::KeepWithinBudget(CControlWindow& area, const AreaSnapshot& before)
{
    if (ComesBackWithinBudget(area)) {
        area.CostLeftOut = false;
        return true;
    }
    const AreaKind* ops = AreaKindOf(KindOfKey(area.Key));
    const QString refusal = ProjectTooLargeMessage(area.Name);
    if (ops && ops->serialize && !before.Record.isEmpty()) {
        // The record read back into the area gives it what it held before the edit.
        area.ReleasePages();
        QByteArray record = before.Record;
        QBuffer buffer(&record);
        buffer.open(QIODevice::ReadOnly);
        Archive ar(&buffer, Archive::Mode::Load);
        try {
            ops->serialize(area, ar, VersionNumber(CurrentVersionText()));
        } catch (const ArchiveException&) {
            // Written a moment ago by the same code: cannot be damaged.
        }
        if ((ops->flags & AreaKind::LeadingTextColour) && ops->textColour)
            *ops->textColour(area) = before.TextColour;
        area.UpdatePosition();
        area.RebuildPages();
        area.BuildFrameBitmaps();
    }
    // One still left out holds nothing.
    if (area.CostLeftOut) {
        area.ReleasePages();
        area.ReleaseFrameBitmaps();
    }
    if (dialogs_)
        dialogs_->MessageBox(refusal, QStringLiteral("KORVA"), MB_OK);
    RefreshPane(area);
    return false;
}

} // namespace korva
