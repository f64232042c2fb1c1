/*
 * Tests for three text helpers. SamePlaceholders decides whether a translated string may stand in
 * for a reference string by comparing their printf-style conversions. FormatConversions lists a
 * string's conversions and reports a lone '%' as a failure. FormatText fills conversions from
 * QVariant arguments the way printf would. Each helper is checked against literal cases, so a
 * failure names the string that caused it.
 */
#include "texts/textformat.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace korva {
namespace {

// taken is the expected result of SamePlaceholders for this pair.
struct PlaceholderCase {
    const char16_t* reference;
    const char16_t* replacement;
    bool taken;
};

class Placeholders : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(Placeholders, ReplacementIsTakenOnlyWithTheSameConversions)
{
    const auto& c = GetParam();
    // The replacement is streamed into the failure message so the failing case can be identified.
    EXPECT_EQ(SamePlaceholders(QString::fromUtf16(c.reference), QString::fromUtf16(c.replacement)), c.taken)
        << QString::fromUtf16(c.replacement).toStdString();
}

// "%%" is a literal percent and counts as no conversion. Conversions must match in order and
// exactly, so "%.02d" and "%2d" both differ from "%.2d". A lone '%' is refused, and so is any
// conversion the reference lacks. Two empty strings match.
INSTANTIATE_TEST_SUITE_P(
    Texts, Placeholders,
    ::testing::Values(
        PlaceholderCase{u"节目%d", u"Program %d", true}, PlaceholderCase{u"节目%d", u"Program", false},
        PlaceholderCase{u"节目%d", u"Program %s", false}, PlaceholderCase{u"节目%d", u"Program %d %d", false},
        PlaceholderCase{u"节目%d", u"Program %.2d", false}, PlaceholderCase{u"节目%d", u"%d%%", true},
        PlaceholderCase{u"%.2d年%.2d月", u"%.2d/%.2d", true}, PlaceholderCase{u"%.2d年%.2d月", u"%.2d", false},
        PlaceholderCase{u"%.4d天%.2d时", u"%.2d h %.4d d", false}, // same conversions, other order
        PlaceholderCase{u"%.2d时", u"%.02d h", false}, PlaceholderCase{u"%.2d时", u"%2d h", false},
        PlaceholderCase{u"在0x%.6d地址", u"at 0x%.6d", true}, PlaceholderCase{u"在0x%.6d地址", u"at 0x%.6x", false},
        PlaceholderCase{u"提示", u"Note", true}, PlaceholderCase{u"提示", u"100%", false},
        PlaceholderCase{u"提示", u"100% sure", false}, PlaceholderCase{u"提示", u"100%% sure", true},
        PlaceholderCase{u"提示", u"%n", false}, PlaceholderCase{u"提示", u"%s", false},
        PlaceholderCase{u"提示", u"%.123d", false}, PlaceholderCase{u"提示", u"%.", false},
        PlaceholderCase{u"", u"", true}, PlaceholderCase{u"", u"x%", false},
        PlaceholderCase{u"%d  屏", u"%d  screens", true}, PlaceholderCase{u"%d  屏", u"", false}));

TEST(FormatConversions, ListsConversionsAsWritten)
{
    QStringList list;
    // "%%" is skipped, while each conversion is listed with its precision as written, in order.
    EXPECT_TRUE(FormatConversions(u"%.4d天%.2d时%%%s%.2f%f", &list));
    EXPECT_EQ(list, QStringList({"%.4d", "%.2d", "%s", "%.2f", "%f"}));
    // A '%' followed by a space is no conversion, so the call fails.
    EXPECT_FALSE(FormatConversions(u"50% off", &list));
    // The list was filled by earlier calls, yet it must end up empty for text without conversions.
    EXPECT_TRUE(FormatConversions(u"plain", &list));
    EXPECT_TRUE(list.isEmpty());
}

struct FormatCase {
    const char16_t* format;
    std::vector<QVariant> args;
    const char16_t* expected;
};

TEST(FormatText, FillsConversionsLikePrintf)
{
    // Precision counts digits and the sign goes in front: -5 gives "-05". A longer number is never
    // cut: 123456 stays whole. "%.0d" of 0 prints nothing, "%.2s" keeps two characters ("xyz"
    // becomes "xy"), and "%.2f" rounds 23.456 to 23.46. Unknown conversions such as "%q" are
    // copied as they stand, and unused arguments are ignored.
    const FormatCase cases[] = {
        {u"节目%d", {12}, u"节目12"},
        {u"%.2d:%.2d:%.2d", {7, 5, 30}, u"07:05:30"},
        {u"%.3d天", {5}, u"005天"},
        {u"%.4d-%.2d-%.2d", {2024, 1, 2}, u"2024-01-02"},
        {u"0x%.6d", {123}, u"0x000123"},
        {u"%.2d", {-5}, u"-05"},
        {u"%.2d", {123456}, u"123456"},
        {u"%d", {LLONG_MIN}, u"-9223372036854775808"},
        {u"%.0d|", {0}, u"|"},
        {u"%d  屏", {2}, u"2  屏"},
        {u"%dbytes", {1024}, u"1024bytes"},
        {u"%s=%.2s", {QStringLiteral("ab"), QStringLiteral("xyz")}, u"ab=xy"},
        {u"%.2f℃", {23.456}, u"23.46℃"},
        {u"%f", {1.5}, u"1.500000"},
        {u"100%%", {}, u"100%"},
        {u"%d and %d", {1}, u"1 and 0"},  // a missing argument is 0
        {u"50% off %d", {3}, u"50% off 3"}, // a stray '%' stays as it is
        {u"tail %", {}, u"tail %"},
        {u"%q%d", {9}, u"%q9"},
        {u"", {1}, u""},
    };
    // A std::span over each vector hands the arguments to FormatText as a view.
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf16(c.format), std::span<const QVariant>(c.args)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.format).toStdString();
}

} // namespace
} // namespace korva
