#include "platform/costbudget.h"
#include "texts/costtexts.h"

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

TEST(CostBudget, SharedPartsCountOnceWhateverTheOrderAndPicturesAtFourBytesAPixel)
{
    const CostParts a = {{0, 10}, {7, 100}};
    const CostParts b = {{0, 20}, {7, 100}, {9, 1000}};
    CostTally first;
    first.Add(a);
    EXPECT_EQ(first.With(b), 1130); // the part both hold, once
    EXPECT_EQ(first.Total(), 110);  // With leaves the tally as it was
    first.Add(b);
    CostTally second;
    second.Add(b);
    second.Add(a);
    EXPECT_EQ(first.Total(), second.Total());
    EXPECT_EQ(CostOf({{3, 5}, {3, 5}, {0, 5}, {0, 5}}), 15); // own parts always count
    EXPECT_EQ(CostOf({{0, INT64_MAX}, {0, 1}}), INT64_MAX);  // held at the range
    EXPECT_EQ(PictureBytes(1920, 1080), 8294400);
    EXPECT_EQ(PictureBytes(0, 5), 0);
    EXPECT_EQ(PictureBytes(-3, 5), 0);
    // What 2^27 pixels of pages took before.
    EXPECT_EQ(CostBudget::ProjectBytes, PictureBytes(1 << 27, 1));
    EXPECT_TRUE(ProjectTooLargeMessage(QStringLiteral("a.gif")).startsWith(QStringLiteral("a.gif 太大")));
    EXPECT_TRUE(ProjectTooLargeMessage(QStringLiteral("a.gif")).contains(QStringLiteral("512 MB")));
}

} // namespace
} // namespace korva
