#include "platform/costbudget.h"

#include <gtest/gtest.h>

#include "platform/archive.h"

namespace korva {
namespace {

TEST(CostBudget, TakesUpToItsLimitAndRefusesWholeRequestsPastIt)
{
    CostBudget budget(100);
    EXPECT_TRUE(budget.Take(60));
    EXPECT_FALSE(budget.Take(41)); // refused whole: nothing counted
    EXPECT_EQ(budget.Used(), 60);
    EXPECT_TRUE(budget.Take(40));
    EXPECT_FALSE(budget.Take(1));
    EXPECT_FALSE(budget.Take(-5));
    budget.Give(30);
    EXPECT_EQ(budget.Left(), 30);
    EXPECT_FALSE(budget.Take(INT64_MAX)); // no overflow in the sum
}

TEST(CostBudget, ProjectPixelsCountOnlyInsideAScopeAndRaiseWithTheName)
{
    TakeProjectPixels(INT64_MAX, QStringLiteral("none")); // no load under way: nothing counted
    CostBudget outer(10);
    ProjectBudgetScope scope(outer);
    TakeProjectPixels(6, QStringLiteral("a.gif"));
    {
        CostBudget inner(1000);
        ProjectBudgetScope nested(inner);
        TakeProjectPixels(500, QStringLiteral("b.gif"));
        EXPECT_EQ(inner.Used(), 500);
    }
    EXPECT_EQ(CurrentProjectBudget(), &outer);
    try {
        TakeProjectPixels(5, QStringLiteral("big.gif"));
        FAIL() << "no error past the budget";
    } catch (const ArchiveException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("big.gif 太大"))) << e.message().toStdString();
    }
    EXPECT_EQ(outer.Used(), 6);
}

} // namespace
} // namespace korva
