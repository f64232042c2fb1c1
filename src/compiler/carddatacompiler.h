#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

namespace korva {

struct AreaKind;
class CardLayout;
class CardSources;
class CControlWindow;
class ProjectModel;

// Lays the open project out as a card data file in memory: header, program table,
// then per program its area table, page records, paged data and clock blocks.
//
// Every area (and every border owner) is compiled once; the sizes that fix the
// offsets and the bytes written come from that one result, so the tables always
// point where the data lies even when a Compile would give another result the second
// time. The project is not changed: the play-mode rule for sequential programs is
// applied to the written entry only.
class CardDataCompiler {
public:
    CardDataCompiler(ProjectModel& view, const CardLayout& layout, CardSources& sources);

    // Called at each pace step of the build: 16 per program and 3 more.
    void SetPaceStep(std::function<void()> step) { pace_ = std::move(step); }

    // The whole file; false with the reason in error when the project does not fit
    // the file (more than 8 programs, more than 8 areas in a program, a border that
    // cannot be packed, more data than the card takes). Stops at the first area whose
    // data passes what the card takes, without compiling the rest.
    bool Build(std::vector<std::uint8_t>& out, QString* error = nullptr);

    // The number of pace steps Build makes for a project of n programs.
    static int PaceStepsFor(int programs) { return 16 * programs + 3; }

private:
    struct ProgramPlan;
    struct AreaPlan;

    bool PlanProgram(int index, std::int64_t blockStart, ProgramPlan& plan, QString* error);
    bool PlanArea(const AreaKind& kind, CControlWindow& area, AreaPlan& plan, QString* error);
    void WriteBlock(const ProgramPlan& plan, std::int64_t blockStart, std::vector<std::uint8_t>& out);
    void Pace();

    ProjectModel& view_;
    const CardLayout& layout_;
    CardSources& sources_;
    std::function<void()> pace_;
};

} // namespace korva
