#pragma once

// What a project may hold, set for a scope: tests make the budget small enough for a
// few areas to pass it. It is put back at the end of the scope, also when a test
// leaves early, so no later test runs with it.

#include <cstdint>

#include "shell/projectmodel.h"

namespace korva::test {

class ProjectBudgetScope {
public:
    explicit ProjectBudgetScope(std::int64_t bytes) { ProjectModel::ProjectBudgetBytes = bytes; }
    ~ProjectBudgetScope() { ProjectModel::ProjectBudgetBytes = before_; }
    ProjectBudgetScope(const ProjectBudgetScope&) = delete;
    ProjectBudgetScope& operator=(const ProjectBudgetScope&) = delete;

private:
    const std::int64_t before_ = ProjectModel::ProjectBudgetBytes;
};

} // namespace korva::test
