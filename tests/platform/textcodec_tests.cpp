#include "platform/textcodec.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace korva {
namespace {

QByteArray GbkBytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

struct KnownText {
    const char16_t* text;
    QByteArray gbk;
};

class GbkKnownTexts : public ::testing::TestWithParam<KnownText> {};

// Bytes taken from iconv's CP936 table on the command line.
INSTANTIATE_TEST_SUITE_P(
    Codec, GbkKnownTexts,
    ::testing::Values(KnownText{u"宋体", GbkBytes({0xCB, 0xCE, 0xCC, 0xE5})},
                      KnownText{u"提示", GbkBytes({0xCC, 0xE1, 0xCA, 0xBE})},
                      KnownText{u"节目", GbkBytes({0xBD, 0xDA, 0xC4, 0xBF})},
                      KnownText{u"顯示", GbkBytes({0xEF, 0x40, 0xCA, 0xBE})}, // GBK's extension
                      KnownText{u"\u3000", GbkBytes({0xA1, 0xA1})},          // full-width space
                      KnownText{u"\u2014", GbkBytes({0xA1, 0xAA})},
                      KnownText{u"é", GbkBytes({0xA8, 0xA6})},
                      KnownText{u"\u20AC", GbkBytes({0x80})},                // the one-byte euro
                      KnownText{u"乗", GbkBytes({0x81, 0x5C})},              // trail byte is '\'
                      KnownText{u"A=\\誠", GbkBytes({'A', '=', '\\', 0xD5, 0x5C})},
                      KnownText{u"", QByteArray()}));

TEST_P(GbkKnownTexts, EncodesDecodesAndCounts)
{
    const QString text = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(ToGbk(text), GetParam().gbk);
    EXPECT_EQ(FromGbk(GetParam().gbk), text);
    EXPECT_EQ(GbkLength(text), GetParam().gbk.size());
}

TEST(GbkCodec, UnmappableCharactersBecomeQuestionMarks)
{
    // Thai, Hangul, a yen sign and a character outside the BMP (one '?' for the pair);
    // a lone surrogate of either kind is one '?' as well.
    const QString text = QString::fromUtf16(u"aก한¥😀b") + QChar(0xDC00) + QChar(0xD800) + u'c';
    EXPECT_EQ(ToGbk(text), QByteArray("a????b??c"));
    EXPECT_EQ(GbkLength(text), 9);
}

TEST(GbkCodec, UserDefinedAreasRoundTrip)
{
    // Code page 936 keeps its user-defined areas in the private use area.
    const QByteArray gbk = GbkBytes({0xAA, 0xA1, 0xFE, 0xFE, 0xA1, 0x40, 0xA7, 0xA0});
    const QString text = FromGbk(gbk);
    EXPECT_EQ(text, QString::fromUtf16(u"\uE000\uE4C5\uE4C6\uE765"));
    EXPECT_EQ(ToGbk(text), gbk);
}

TEST(GbkCodec, EveryMappedPairRoundTrips)
{
    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const QByteArray pair = GbkBytes({lead, trail});
            const QString text = FromGbk(pair);
            ASSERT_EQ(text.size(), 1) << std::hex << lead << ' ' << trail;
            if (text[0] == QChar(0xFFFD))
                continue;
            ++mapped;
            EXPECT_EQ(ToGbk(text), pair) << std::hex << lead << ' ' << trail;
        }
    }
    EXPECT_GT(mapped, 21000); // GBK has about 21900 characters plus the user areas
}

struct BadInput {
    QByteArray gbk;
    const char16_t* text;
};

class GbkBadInput : public ::testing::TestWithParam<BadInput> {};

INSTANTIATE_TEST_SUITE_P(
    Codec, GbkBadInput,
    ::testing::Values(
        BadInput{GbkBytes({0xCB}), u"\uFFFD"},                          // lead byte at the end
        BadInput{GbkBytes({'a', 0xCB}), u"a\uFFFD"},
        BadInput{GbkBytes({0xCB, '"', 'x'}), u"\uFFFD\"x"},             // '"' cannot be a trail
        BadInput{GbkBytes({0xCB, '\r', '\n'}), u"\uFFFD\r\n"},
        BadInput{GbkBytes({0xCB, 0x7F}), u"\uFFFD\u007F"},
        BadInput{GbkBytes({0xFF, 'a'}), u"\uFFFDa"},
        BadInput{GbkBytes({0xCB, 0xFF}), u"\uFFFD\uFFFD"},
        BadInput{GbkBytes({0xA2, 0xAB, 0xD7, 0xFA}), u"\uFFFD\uFFFD"},      // valid pairs with no character
        BadInput{GbkBytes({0xCB, 0xCE, 0xCC}), u"宋\uFFFD"}));

TEST_P(GbkBadInput, DecodesToReplacementCharacters)
{
    EXPECT_EQ(FromGbk(GetParam().gbk), QString::fromUtf16(GetParam().text));
}

struct OneCharacter {
    QByteArray gbk; // one character's bytes (GbkCharLength of them)
    char16_t code;
};

class GbkOneCharacter : public ::testing::TestWithParam<OneCharacter> {};

INSTANTIATE_TEST_SUITE_P(Codec, GbkOneCharacter,
                         ::testing::Values(OneCharacter{GbkBytes({'A'}), u'A'},
                                           OneCharacter{GbkBytes({0xCB, 0xCE}), u'宋'},
                                           OneCharacter{GbkBytes({0x81, 0x5C}), u'乗'},
                                           OneCharacter{GbkBytes({0xEF, 0x40}), u'顯'},
                                           OneCharacter{GbkBytes({0x80}), u'\u20AC'},
                                           OneCharacter{GbkBytes({0xAA, 0xA1}), u'\uE000'},
                                           OneCharacter{GbkBytes({0xCB}), u'\uFFFD'}, // a lead byte alone
                                           OneCharacter{GbkBytes({0xFF}), u'\uFFFD'},
                                           OneCharacter{GbkBytes({0xA2, 0xAB}), u'\uFFFD'})); // no character

// One character decoded alone is what the text decoder gives for its bytes.
TEST_P(GbkOneCharacter, DecodesAsTheTextDecoderDoes)
{
    const QByteArray& gbk = GetParam().gbk;
    EXPECT_EQ(FromGbkChar(gbk.constData(), int(gbk.size())), GetParam().code);
    EXPECT_EQ(FromGbk(gbk), QString(QChar(GetParam().code)));
}

TEST(GbkCodec, OneCharacterStopsAtTheGivenSize)
{
    const char data[] = {char(0xCB), char(0xCE)};
    EXPECT_EQ(FromGbkChar(data, 1), u'\uFFFD');
    EXPECT_EQ(FromGbkChar(nullptr, 0), u'\uFFFD');
}

TEST(GbkCodec, DecodingStopsAtTheGivenSize)
{
    // The lead byte at the end must not pair with the byte after the given size.
    const char data[] = {'a', char(0xCB), char(0xCE)};
    EXPECT_EQ(FromGbk(data, 2), QString::fromUtf16(u"a\uFFFD"));
    EXPECT_EQ(FromGbk(nullptr, 0), QString());
}

TEST(GbkCodec, IsSafeToUseFromManyThreadsAtOnce)
{
    // The first use builds the tables; every thread must see them whole.
    std::vector<std::thread> threads;
    std::vector<QByteArray> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] { results[i] = ToGbk(QString::fromUtf16(u"宋体")); });
    for (auto& t : threads)
        t.join();
    for (const QByteArray& r : results)
        EXPECT_EQ(r, GbkBytes({0xCB, 0xCE, 0xCC, 0xE5}));
}

// ---- searches that respect character boundaries ---------------------------------------

TEST(GbkSearch, LastBackslashSkipsTrailBytes)
{
    // config\乗 : the last byte is the trail byte 0x5C, not a backslash.
    const QByteArray path = QByteArray("config\\") + GbkBytes({0x81, 0x5C});
    EXPECT_EQ(path.lastIndexOf('\\'), 8);
    EXPECT_EQ(GbkLastIndexOf(path, '\\'), 6);
    EXPECT_EQ(GbkLastIndexOf(GbkBytes({0xD5, 0x5C, 0x81, 0x5C}), '\\'), -1);
    EXPECT_EQ(GbkLastIndexOf(QByteArray("a\\b\\c"), '\\'), 3);
    EXPECT_EQ(GbkLastIndexOf(QByteArray(), '\\'), -1);
    // 0x5C is always a valid trail byte, so after any lead byte it belongs to the
    // lead byte's character, as the decoder sees it.
    EXPECT_EQ(GbkLastIndexOf(GbkBytes({'a', 0xCB, 0x5C}), '\\'), -1);
}

struct IndexCase {
    QByteArray haystack;
    QByteArray needle;
    qsizetype from;
    qsizetype expected;
};

class GbkIndexOfCases : public ::testing::TestWithParam<IndexCase> {};

INSTANTIATE_TEST_SUITE_P(
    Search, GbkIndexOfCases,
    ::testing::Values(
        IndexCase{"KEY = value", " = ", 0, 3},
        IndexCase{"KEY = value", " = ", 4, -1},
        IndexCase{"KEY=value", " = ", 0, -1},
        IndexCase{QByteArray("a") + GbkBytes({0x81, 0x5C}) + "\\b", "\\", 0, 3},
        IndexCase{GbkBytes({0x81, 0x5C, 0x81, 0x5C}), "\\", 0, -1},
        // "\x5C\x81" occurs across the two characters only.
        IndexCase{GbkBytes({0x81, 0x5C, 0x81, 0x5C}), GbkBytes({0x5C, 0x81}), 0, -1},
        IndexCase{GbkBytes({0x81, 0x5C, 0x81, 0x5C}), GbkBytes({0x81, 0x5C}), 1, 2},
        IndexCase{"abc", "", 0, -1},
        IndexCase{"abc", "c", 5, -1},
        IndexCase{"abc", "a", -3, 0}));

TEST_P(GbkIndexOfCases, FindsMatchesOnCharacterBoundariesOnly)
{
    const IndexCase& c = GetParam();
    EXPECT_EQ(GbkIndexOf(c.haystack, c.needle, c.from), c.expected);
    if (c.needle.size() == 1) {
        EXPECT_EQ(GbkIndexOf(c.haystack, c.needle[0], c.from), c.expected);
    }
}

} // namespace
} // namespace korva
