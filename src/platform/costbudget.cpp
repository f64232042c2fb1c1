#include "platform/costbudget.h"

#include "platform/archive.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {
thread_local CostBudget* currentProject = nullptr;
}

CostBudget* CurrentProjectBudget()
{
    return currentProject;
}

ProjectBudgetScope::ProjectBudgetScope(CostBudget& budget) : outer_(currentProject)
{
    currentProject = &budget;
}

ProjectBudgetScope::~ProjectBudgetScope()
{
    currentProject = outer_;
}

QString ProjectTooLargeMessage(const QString& what)
{
    return UiTexts().Format(msg::ProjectTooLarge, {what.isEmpty() ? UiTexts().Text(msg::TheProject) : what,
                                                   qint64(CostBudget::ProjectPixels / 1000000)});
}

void TakeProjectPixels(std::int64_t pixels, const QString& what)
{
    CostBudget* budget = currentProject;
    if (budget && !budget->Take(pixels))
        throw ArchiveException(ArchiveException::Cause::BadFormat, ProjectTooLargeMessage(what));
}

} // namespace korva
