/*
 * GoogleTest checks of the entry and exit effect tables. They check the shape of each list tree
 * and that each table names every offered code exactly once. They also check that the bar-LED
 * table is the poster table with fixed pairs of codes exchanged, and that name-to-code lookups
 * agree in both directions and match names exactly. The list tree is read as a flat sequence: a
 * group node opens a run of leaves that lasts until the next group node.
 */
#include <map>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "effects/effectcodes.h"

namespace korva {
namespace {

// Expected counts for one list: all leaves, leaves before the first group, and groups.
struct ListShape {
    EffectListKind kind;
    int leaves;
    int topLevelLeaves;
    int groups;
};

class EffectListShapeTest : public ::testing::TestWithParam<ListShape> {};

TEST_P(EffectListShapeTest, LeavesAndGroupsCount)
{
    const ListShape& p = GetParam();
    int leaves = 0, top = 0, groups = 0;
    bool inGroup = false;
    int leavesInGroup = 0;
    // Leaves seen before any group count as top level; after a group, they count toward that
    // group's run. For the entry list this must give 63 leaves, 6 of them top level, in 15 groups.
    for (const EffectListNode& node : EffectListTree(p.kind)) {
        if (node.IsGroup) {
            if (inGroup) {
                // A run is checked only when the next group closes it, so the last group's run is
                // never tested for emptiness.
                EXPECT_GT(leavesInGroup, 0) << "empty group before " << node.NameText().toStdString();
            }
            ++groups;
            inGroup = true;
            leavesInGroup = 0;
            continue;
        }
        ++leaves;
        inGroup ? ++leavesInGroup : ++top;
    }
    EXPECT_EQ(leaves, p.leaves);
    EXPECT_EQ(top, p.topLevelLeaves);
    EXPECT_EQ(groups, p.groups);
    // Both lists start with the random-display leaf, which the lookups below give code 0.
    EXPECT_FALSE(EffectListTree(p.kind)[0].IsGroup);
    EXPECT_EQ(EffectListTree(p.kind)[0].NameText(), QStringLiteral("随机显示"));
}

INSTANTIATE_TEST_SUITE_P(Lists, EffectListShapeTest,
                         ::testing::Values(ListShape{EffectListKind::Entry, 63, 6, 15},
                                           ListShape{EffectListKind::Exit, 54, 3, 13}));

// Every list names each code once and each name once, in both tables.
TEST(EffectCodesTest, NamesAndCodesAreUniqueAndOffersAreExact)
{
    for (EffectTable table : {EffectTable::PosterLed, EffectTable::BarLed}) {
        for (EffectListKind kind : {EffectListKind::Entry, EffectListKind::Exit}) {
            std::set<int> codes;
            std::set<QString> names;
            for (const EffectLeaf& leaf : EffectLeaves(table, kind)) {
                EXPECT_TRUE(codes.insert(leaf.Code).second) << leaf.Code;
                EXPECT_TRUE(names.insert(leaf.Name).second) << leaf.Name.toStdString();
            }
            // Code 0 is offered in both lists. Entry adds the odd codes 1 to 123: 62 codes plus 0
            // gives 63, matching the entry leaf count. Exit adds the even codes 2 to 124 except
            // nine unnamed ones: 62 - 9 + 0's one gives 54, matching the exit leaf count.
            std::set<int> offered{0};
            if (kind == EffectListKind::Entry) {
                for (int c = 1; c <= 123; c += 2)
                    offered.insert(c);
            } else {
                // These nine exit codes have no name; the test further down checks both tables
                // return nothing for them.
                const std::set<int> unnamed{4, 10, 12, 18, 20, 50, 52, 54, 56};
                for (int c = 2; c <= 124; c += 2)
                    if (!unnamed.count(c))
                        offered.insert(c);
            }
            EXPECT_EQ(codes, offered);
        }
    }
}

// The vertical table is the horizontal one with these pairs exchanged.
TEST(EffectCodesTest, BarLedSwapsExactlyTheListedPairs)
{
    const std::pair<int, int> entryPairs[] = {{5, 15},  {7, 13},  {9, 19},  {11, 17}, {21, 27}, {23, 25}, {29, 33},
                                              {31, 35}, {37, 39}, {41, 45}, {43, 47}, {49, 51}, {57, 63}, {59, 61},
                                              {65, 71}, {67, 69}, {85, 89}, {87, 91}, {95, 97}};
    const std::pair<int, int> exitPairs[] = {{6, 14},  {8, 16},  {22, 28}, {24, 26}, {30, 34}, {32, 36},
                                             {38, 40}, {42, 48}, {44, 46}, {58, 64}, {60, 62}, {66, 72},
                                             {68, 70}, {86, 90}, {88, 92}, {96, 98}};
    // Builds a two-way swap map; a size of exactly twice the pair count proves no code sits in two
    // pairs. Each leaf's BarCode must equal its PosterCode or, for a paired code, its partner.
    // Exactly twice the pair count of leaves must be swapped, so each paired code appears once as
    // a leaf.
    auto check = [](EffectListKind kind, auto& pairs, int expectedPairs) {
        std::map<int, int> swap;
        for (auto [a, b] : pairs) {
            swap[a] = b;
            swap[b] = a;
        }
        EXPECT_EQ(int(swap.size()), 2 * expectedPairs);
        int swapped = 0;
        for (const EffectListNode& node : EffectListTree(kind)) {
            if (node.IsGroup)
                continue;
            auto it = swap.find(node.PosterCode);
            const int expected = it == swap.end() ? node.PosterCode : it->second;
            EXPECT_EQ(node.BarCode, expected) << node.NameText().toStdString();
            // The comparison adds 1 when the leaf's code is one of the swapped ones.
            swapped += it != swap.end();
        }
        EXPECT_EQ(swapped, 2 * expectedPairs);
    };
    check(EffectListKind::Entry, entryPairs, 19);
    check(EffectListKind::Exit, exitPairs, 16);
}

TEST(EffectCodesTest, ExitCodesWithoutNameHaveNoneInEitherTable)
{
    for (int code : {4, 10, 12, 18, 20, 50, 52, 54, 56})
        for (EffectTable table : {EffectTable::PosterLed, EffectTable::BarLed})
            EXPECT_FALSE(EffectNameOfCode(table, EffectListKind::Exit, code).has_value()) << code;
}

struct Lookup {
    int ledType;
    EffectListKind kind;
    const char16_t* name;
    int code;
};

class EffectLookupTest : public ::testing::TestWithParam<Lookup> {};

TEST_P(EffectLookupTest, NameAndCodeMatchBothWays)
{
    const Lookup& p = GetParam();
    // Per the note among the values below, led type 2 reads the vertical table and every other
    // type the horizontal one. So 向左连移 is 17 for type 1 and 11 for type 2, the entry pair {11,
    // 17}.
    const EffectTable table = EffectTableFor(p.ledType);
    const QString name = QString::fromUtf16(p.name);
    // Both lookups return an optional; the comparison checks it holds the expected value.
    EXPECT_EQ(EffectCodeOfName(table, p.kind, name), p.code);
    EXPECT_EQ(EffectNameOfCode(table, p.kind, p.code), name);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, EffectLookupTest,
    ::testing::Values(Lookup{1, EffectListKind::Entry, u"向左连移", 17}, Lookup{2, EffectListKind::Entry, u"向左连移", 11},
                      Lookup{1, EffectListKind::Entry, u"向上连移", 9}, Lookup{2, EffectListKind::Entry, u"向上连移", 19},
                      Lookup{2, EffectListKind::Entry, u"向右连移", 9},
                      Lookup{1, EffectListKind::Exit, u"向右上划出（直线）", 62},
                      Lookup{1, EffectListKind::Exit, u"向右下划出（直线）", 64},
                      Lookup{1, EffectListKind::Entry, u"随机显示", 0}, Lookup{2, EffectListKind::Exit, u"随机显示", 0},
                      Lookup{1, EffectListKind::Entry, u"立即显示", 1}, Lookup{2, EffectListKind::Entry, u"立即显示", 1},
                      Lookup{1, EffectListKind::Exit, u"快速切换出(清屏)", 2},
                      Lookup{2, EffectListKind::Exit, u"快速切换出(清屏)", 2},
                      // Orientations other than 2 read the horizontal table.
                      Lookup{0, EffectListKind::Entry, u"向左连移", 17}, Lookup{3, EffectListKind::Entry, u"自上移入", 5},
                      Lookup{2, EffectListKind::Entry, u"自上移入", 15}, Lookup{1, EffectListKind::Entry, u"下上扇形向外划入", 105}));

TEST(EffectCodesTest, NamesCompareExactly)
{
    const EffectTable t = EffectTable::PosterLed;
    // Full-width parentheses where the name has ASCII ones, and the reverse.
    EXPECT_FALSE(EffectCodeOfName(t, EffectListKind::Exit, QStringLiteral("快速切换出（清屏）")));
    EXPECT_FALSE(EffectCodeOfName(t, EffectListKind::Exit, QStringLiteral("向右上划出(直线)")));
    EXPECT_FALSE(EffectCodeOfName(t, EffectListKind::Entry, QStringLiteral("向左连移 ")));
    EXPECT_FALSE(EffectCodeOfName(t, EffectListKind::Entry, QString()));
    // A name of the other list is not found in this one.
    EXPECT_FALSE(EffectCodeOfName(t, EffectListKind::Entry, QStringLiteral("画卷闭合")));
    // Groups are no effects.
    EXPECT_FALSE(EffectCodeOfName(t, EffectListKind::Entry, QStringLiteral("连移")));
    // Code 2 is an exit code, 125 lies past the last entry code, and -2 is negative, so none of
    // them has a name here.
    EXPECT_FALSE(EffectNameOfCode(t, EffectListKind::Entry, 2));
    EXPECT_FALSE(EffectNameOfCode(t, EffectListKind::Entry, 125));
    EXPECT_FALSE(EffectNameOfCode(t, EffectListKind::Exit, -2));
}

} // namespace
} // namespace korva
