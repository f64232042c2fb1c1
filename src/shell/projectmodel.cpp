/*
 * Keeps one project's programs and areas in kind slots. Each slot has counters that hand out keys
 * such as "Caption,3", and lookups find an object by its key. ResetProject replaces the whole
 * state and either frees the old one or moves it into setAside_ for an open under way. The cost
 * functions count what programs' borders and areas declare against ProjectBudgetBytes, and
 * JudgeArea and ProgramBorderTaken decide edits from the count an open would make. The left-out
 * queries feed the tree's names and size labels, which are sent to MainFrame as messages.
 */
#include "shell/projectmodel.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/dialogs.h"
#include "platform/freedmemory.h"
#include "platform/intmath.h"
#include "shell/records.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

ProjectModel::ProjectModel(Dialogs* dialogs, MessageTarget* mainFrame) : MainFrame(mainFrame), dialogs_(dialogs)
{
    // A fresh model carries the current version text, which ResetProject then copies into every
    // later project.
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
    // By this point the move-assignment has destroyed the old objects, unless they were moved
    // aside just above.
    if (!aside)
        ReturnFreedMemory();
    // PreviewRunning is atomic because preview players read it off the UI thread.
    PreviewRunning = false;
    sendMessage(MainFrame, UM_CLEARTREE, 0, 0);
}

std::int32_t& ProjectModel::HighestIndex(int kind)
{
    // Slot 0 is the programs; any other kind maps to AreaSlots[kind - 1], so kind must lie in
    // 0..KindCount-1.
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

bool ProjectModel::KeyLeft(int kind) const
{
    // MaxKeyNumber is one below the int32 maximum, so the increment in NewKey can never overflow.
    return (kind == KindProgram ? ProgramArray.RunningNumber : AreaSlot(kind).RunningNumber) < MaxKeyNumber;
}

bool ProjectModel::CheckKeyLeft(int kind)
{
    if (KeyLeft(kind))
        return true;
    if (dialogs_)
        dialogs_->MessageBox(UiTexts().Text(msg::NoKeyLeft), QStringLiteral("KORVA"), MB_OK);
    return false;
}

QString ProjectModel::NewKey(int kind)
{
    // Same bound as KeyLeft. On an empty slot RunningNumber is -1, so the first key ends in 0, and
    // the last key ever given ends in MaxKeyNumber.
    if (RunningNumber(kind) >= MaxKeyNumber)
        return QString();
    // Both counters advance together; the slot's HighestIndex becomes the index the new object is
    // expected to take.
    ++HighestIndex(kind);
    ++RunningNumber(kind);
    // KindWord already ends in the comma, as the comparison in KindOfKey shows: the number follows
    // it directly.
    return QLatin1String(KindWord(kind)) + QString::number(RunningNumber(kind));
}

int ProjectModel::KindOfKey(const QString& key)
{
    // The kind word is everything up to and including the first comma. For example, "Caption,3" is
    // compared as "Caption,". A key with no comma, or a word that no kind uses, gives -1.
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
    // Rejects both unknown keys (-1) and program keys before AreaSlot would index slot kind - 1.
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
    // An unknown kind word yields empty parts, so the area costs nothing.
    return kind ? AreaCost(*kind, area) : CostParts{};
}

CostTally ProjectModel::CountedCost(const CControlWindow* without, const CLEDView* withoutProgram) const
{
    CostTally tally;
    for (const auto& program : ProgramArray.Array) {
        // A border that the open left out holds nothing, so it is not counted. `withoutProgram` is
        // matched by pointer.
        if (program.get() == withoutProgram || program->BorderLeftOut)
            continue;
        CostParts parts;
        program->BorderCost(parts);
        tally.Add(parts);
    }
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : AreaSlot(kind->slot).Array)
            if (!area->CostLeftOut && area.get() != without)
                tally.Add(AreaCost(*kind, *area));
    return tally;
}

bool ProjectModel::OpenCount::Leaves(const CControlWindow& area) const
{
    return std::find(LeftOut.begin(), LeftOut.end(), &area) != LeftOut.end();
}

bool ProjectModel::OpenCount::LeavesBorder(const CLEDView& program) const
{
    return std::find(BordersLeftOut.begin(), BordersLeftOut.end(), &program) != BordersLeftOut.end();
}

bool ProjectModel::OpenCount::LeavesCounted(const ProjectModel& project) const
{
    for (const CLEDView* program : BordersLeftOut)
        for (const auto& held : project.ProgramArray.Array)
            if (held.get() == program && !program->BorderLeftOut)
                return true;
    for (const CControlWindow* area : LeftOut)
        for (const AreaKind* kind : AreaKinds())
            for (const auto& held : project.AreaSlot(kind->slot).Array)
                if (held.get() == area && !area->CostLeftOut)
                    return true;
    return false;
}

ProjectModel::CostVerdict ProjectModel::JudgeArea(const CControlWindow* live, const CControlWindow& candidate,
                                                  const AreaKind& kind) const
{
    CostChange change;
    change.Live = live;
    change.Record = &candidate;
    change.RecordKind = &kind;
    // Counts the saved project as the next open would, with the candidate standing in for `live`.
    const OpenCount count = CountAsOpened(change);
    const bool counted = !count.Leaves(candidate);
    const bool leavesOut = !count.LeftOut.empty() || !count.BordersLeftOut.empty();
    // An area already left out takes any edit; Counted reports whether the open would bring it
    // back.
    if (live && live->CostLeftOut)
        return {true, counted, leavesOut};
    // Accepted outright when the candidate itself is counted, nothing counted now is pushed out,
    // and the total stays within budget.
    if (counted && !count.LeavesCounted(*this) && count.Total <= ProjectBudgetBytes)
        return {true, true, leavesOut};
    // Smaller, renamed or the same: never refused, whatever the project holds; what
    // it frees goes first to the areas left out before the ones it would leave out,
    // and the area itself is left out where the next open would leave it out.
    if (live && CountedCost(live).With(AreaCost(kind, candidate)) <= ProjectCost())
        return {true, counted, leavesOut || !counted};
    // Refused: the edit would raise the cost past what the project may take.
    return {false, true, leavesOut};
}

bool ProjectModel::ProgramBorderTaken(const CLEDView& live, const CLEDView& candidate) const
{
    CostChange change;
    change.Program = &live;
    change.ProgramRecord = &candidate;
    // One left out holds nothing whatever it becomes; settling brings it back once it
    // fits.
    if (live.BorderLeftOut)
        return true;
    const OpenCount count = CountAsOpened(change);
    if (!count.LeavesBorder(live) && !count.LeavesCounted(*this) && count.Total <= ProjectBudgetBytes)
        return true;
    // Smaller or the same: taken, the room it frees settled as an area's edit is.
    CostParts parts;
    candidate.BorderCost(parts);
    // Accepted when swapping the old border's parts for the candidate's does not raise the current
    // project cost.
    return CountedCost(nullptr, &live).With(parts) <= ProjectCost();
}

bool ProjectModel::HasContent() const
{
    // One program with no window keys counts as an empty project.
    if (ProgramArray.Size() > 1)
        return true;
    return ProgramArray.Size() == 1 && !ProgramArray.Array.front()->WindowKeys.isEmpty();
}

CLEDView* ProjectModel::CurrentProgram() const
{
    // HighestIndex -1 means there are no programs; At also returns null for a negative
    // SelectedIndex.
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

QString ProjectModel::BorderItemName(const QString& ownerName)
{
    // The owner's name followed by the fixed border suffix.
    return QStringLiteral("%1边框").arg(ownerName);
}

QString ProjectModel::ProgramBorderName(const CLEDView& program) const
{
    const CControlWindow* item = BorderItemOf(program.Key);
    return item ? item->Name : BorderItemName(program.Name);
}

QString ProjectModel::TreeName(const CControlWindow& area)
{
    return area.CostLeftOut ? UiTexts().Format(msg::AreaLeftOutMark, {area.Name}) : area.Name;
}

QStringList ProjectModel::LeftOutNames() const
{
    QStringList names;
    // Starting at 1 skips the program slot; the names come out in slot order, then in creation
    // order.
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : AreaSlot(kind).Array)
            if (area->CostLeftOut)
                names << area->Name;
    // A border left out whose item is gone (or never was) is named all the same.
    for (const auto& program : ProgramArray.Array)
        if (program->BorderLeftOut && !BorderItemOf(program->Key))
            names << ProgramBorderName(*program);
    return names;
}

std::int64_t ProjectModel::LeftOutSize(const CLEDView* program) const
{
    std::int64_t size = 0;
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : AreaSlot(kind).Array)
            if (area->CostLeftOut && (!program || area->ProgramKey == program->Key))
                size += area->ReportedSize;
    return size;
}

QStringList ProjectModel::LeftOutKeys() const
{
    QStringList keys;
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : AreaSlot(kind).Array)
            if (area->CostLeftOut)
                keys << area->Key;
    for (const auto& program : ProgramArray.Array)
        if (program->BorderLeftOut)
            keys << program->Key;
    return keys;
}

void ProjectModel::SendProjectSizeLabel()
{
    TREEITEM item;
    item.Level = QStringLiteral("one");
    // The subtraction is done in 64 bits and saturated to int32. For example, a total of 1280 with
    // 300 left out shows 980.
    item.Text = SizeLabel(UiTexts().Text(406), SaturateToInt32(std::int64_t(TotalDataSize) - LeftOutSize(nullptr)));
    sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
}

void ProjectModel::SendProgramSizeLabel(const CLEDView& program)
{
    TREEITEM item;
    item.Level = QStringLiteral("two");
    // The same as the project label, at level "two" and tagged with the program's key so the tree
    // finds its item.
    item.Text = SizeLabel(program.Name, SaturateToInt32(std::int64_t(program.DataSize) - LeftOutSize(&program)));
    item.Key = program.Key;
    sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
}

void ProjectModel::FollowLeftOutTotals()
{
    QStringList keys = LeftOutKeys();
    // The lists are compared in order. A first call with nothing left out sends nothing, because
    // totalsLeftOut_ starts empty.
    if (keys == totalsLeftOut_)
        return;
    totalsLeftOut_ = std::move(keys);
    SendProjectSizeLabel();
    // Once the set changes, every program's label is sent, since the change may touch any of them.
    for (const auto& program : ProgramArray.Array)
        SendProgramSizeLabel(*program);
}

int ProjectModel::LanguageIndexOf(QString text)
{
    // `text` is taken by value, so the removals leave the caller's string untouched. For example,
    // "config\language\TraditionalChinese.inf" gives 1.
    text.remove(QStringLiteral(".inf"));
    text.remove(QStringLiteral("config\\language\\"));
    if (text.contains(QStringLiteral("SimplifiedChinese")))
        return 0;
    if (text.contains(QStringLiteral("TraditionalChinese")))
        return 1;
    return 2;
}

void ProjectModel::ShowError(const QString& text, const QString& detail)
{
    // Without dialogs the error is dropped silently, as CheckKeyLeft does with its message.
    if (dialogs_)
        dialogs_->DetailedMessageBox(text, detail, QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
}

} // namespace korva
