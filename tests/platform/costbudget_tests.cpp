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

TEST(CostBudget, SharedPartsCountOnceAndPicturesAtFourBytesAPixel)
{
    CostShares shares;
    int parts[2] = {};
    EXPECT_TRUE(shares.FirstOf(&parts[0]));
    EXPECT_FALSE(shares.FirstOf(&parts[0]));
    EXPECT_TRUE(shares.FirstOf(&parts[1]));
    EXPECT_TRUE(shares.FirstOf(nullptr)); // nothing shared: always counted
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
