#include "platform/costbudget.h"

#include "platform/archive.h"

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
    return QStringLiteral("%1 is too large: the project would need more than %2 million pixels in all.")
        .arg(what)
        .arg(CostBudget::ProjectPixels / 1000000);
}

void TakeProjectPixels(std::int64_t pixels, const QString& what)
{
    CostBudget* budget = currentProject;
    if (budget && !budget->Take(pixels))
        throw ArchiveException(ArchiveException::Cause::BadFormat, ProjectTooLargeMessage(what));
}

} // namespace korva
