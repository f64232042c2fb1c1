#include "shell/projectmodel.h"

#include <cstdint>
#include <utility>

#include "platform/dialogs.h"
#include "platform/freedmemory.h"
#include "shell/records.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

ProjectModel::ProjectModel(Dialogs* dialogs, MessageTarget* mainFrame) : MainFrame(mainFrame), dialogs_(dialogs)
{
    ProjectVersion = CurrentVersionText();
}

ProjectModel::~ProjectModel() = default;

void ProjectModel::ResetProject()
{
    // A new project keeps the screen, the schedule's times, the version and language
    // the program speaks and the information pane's file name; everything else starts
    // afresh.
    ProjectState fresh;
    fresh.ProjectVersion = ProjectVersion;
    fresh.LanguagePath = LanguagePath;
    fresh.LedParameters = LedParameters;
    fresh.PlayFileText = PlayFileText;
    fresh.ProjectSchedule = ProjectSchedule;
    fresh.ProjectSchedule.ClearSchedule();
    // An open keeps the project it replaces, whole, until the new one stands;
    // otherwise the old programs and areas are freed here (page bitmaps are shared
    // pointers owned by their objects, so each is released exactly once).
    ProjectModel* aside = std::exchange(setAside_, nullptr);
    if (aside)
        aside->State() = std::move(State());
    State() = std::move(fresh);
    if (!aside)
        ReturnFreedMemory();
    PreviewRunning = false;
    sendMessage(MainFrame, UM_CLEARTREE, 0, 0);
}

std::int32_t& ProjectModel::HighestIndex(int kind)
{
    return kind == KindProgram ? ProgramArray.HighestIndex : AreaSlot(kind).HighestIndex;
}

std::int32_t& ProjectModel::RunningNumber(int kind)
{
    return kind == KindProgram ? ProgramArray.RunningNumber : AreaSlot(kind).RunningNumber;
}

std::int32_t& ProjectModel::SelectedIndex(int kind)
{
    return kind == KindProgram ? ProgramArray.SelectedIndex : AreaSlot(kind).SelectedIndex;
}

QString ProjectModel::NewKey(int kind)
{
    ++HighestIndex(kind);
    ++RunningNumber(kind);
    return QLatin1String(KindWord(kind)) + QString::number(RunningNumber(kind));
}

int ProjectModel::KindOfKey(const QString& key)
{
    const qsizetype comma = key.indexOf(QLatin1Char(','));
    if (comma < 0)
        return -1;
    const QStringView word = QStringView(key).left(comma + 1);
    for (int k = 0; k < KindCount; ++k)
        if (word == QLatin1String(KindWord(k)))
            return k;
    return -1;
}

CLEDView* ProjectModel::FindProgram(const QString& key) const
{
    for (const auto& p : ProgramArray.Array)
        if (p->Key == key)
            return p.get();
    return nullptr;
}

CControlWindow* ProjectModel::FindArea(const QString& key) const
{
    const int kind = KindOfKey(key);
    if (kind <= KindProgram)
        return nullptr;
    for (const auto& a : AreaSlot(kind).Array)
        if (a->Key == key)
            return a.get();
    return nullptr;
}

CostParts ProjectModel::AreaCostOf(const CControlWindow& area)
{
    const AreaKind* kind = AreaKindOf(KindOfKey(area.Key));
    return kind ? AreaCost(*kind, area) : CostParts{};
}

CostTally ProjectModel::CountedCost(const CControlWindow* without, const CLEDView* withoutProgram) const
{
    CostTally tally;
    for (const auto& program : ProgramArray.Array) {
        if (program.get() == withoutProgram)
            continue;
        CostParts parts;
        program->BorderCost(parts);
        tally.Add(parts);
    }
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : AreaSlot(kind->slot).Array)
            if (!area->CostLeftOut && !(without && (area.get() == without || area->Key == without->Key)))
                tally.Add(AreaCost(*kind, *area));
    return tally;
}

ProjectModel::CostVerdict ProjectModel::JudgeArea(const CControlWindow* live, const CControlWindow& candidate) const
{
    const std::int64_t with = CountedCost(live ? live : &candidate).With(AreaCostOf(candidate));
    if (live && live->CostLeftOut)
        return {true, with <= ProjectBudgetBytes};
    if (with <= ProjectBudgetBytes)
        return {true, true};
    // Smaller, renamed or the same: never refused, whatever the project holds.
    if (live && with <= ProjectCost())
        return {true, true};
    return {false, true};
}

bool ProjectModel::ProgramBorderTaken(const CLEDView& live, const CLEDView& candidate) const
{
    CostParts parts;
    candidate.BorderCost(parts);
    const std::int64_t with = CountedCost(nullptr, &live).With(parts);
    return with <= ProjectBudgetBytes || with <= ProjectCost();
}

bool ProjectModel::HasContent() const
{
    if (ProgramArray.Size() > 1)
        return true;
    return ProgramArray.Size() == 1 && !ProgramArray.Array.front()->WindowKeys.isEmpty();
}

CLEDView* ProjectModel::CurrentProgram() const
{
    if (ProgramArray.HighestIndex < 0 || ProgramArray.SelectedIndex > ProgramArray.HighestIndex)
        return nullptr;
    return ProgramArray.At(ProgramArray.SelectedIndex);
}

std::vector<CControlWindow*> ProjectModel::AreasOf(const QString& programKey, bool withBorderItems) const
{
    std::vector<CControlWindow*> out;
    for (const AreaKind* kind : AreaKinds()) {
        if ((kind->flags & AreaKind::BorderItem) && !withBorderItems)
            continue;
        for (const auto& area : AreaSlot(kind->slot).Array)
            if (area->ProgramKey == programKey)
                out.push_back(area.get());
    }
    return out;
}

CControlWindow* ProjectModel::BorderItemOf(const QString& ownerKey) const
{
    for (const auto& item : AreaSlot(KindFrameManage).Array)
        if (item->OwnerKey == ownerKey)
            return item.get();
    return nullptr;
}

QString ProjectModel::TreeName(const CControlWindow& area)
{
    return area.CostLeftOut ? UiTexts().Format(msg::AreaLeftOutMark, {area.Name}) : area.Name;
}

void ProjectModel::SendProjectSizeLabel()
{
    TREEITEM item;
    item.Level = QStringLiteral("one");
    item.Text = SizeLabel(UiTexts().Text(406), TotalDataSize);
    sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
}

int ProjectModel::LanguageIndexOf(QString text)
{
    text.remove(QStringLiteral(".inf"));
    text.remove(QStringLiteral("config\\language\\"));
    if (text.contains(QStringLiteral("SimplifiedChinese")))
        return 0;
    if (text.contains(QStringLiteral("TraditionalChinese")))
        return 1;
    return 2;
}

void ProjectModel::ShowError(const QString& text)
{
    if (dialogs_)
        dialogs_->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
}

} // namespace korva
