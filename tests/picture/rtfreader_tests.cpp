/*
 * Tests the rich-text reader by wrapping RTF bodies in a fixed head and tail, parsing them, and
 * checking the paragraphs and runs that result. Most checks go through Parse, which loads the
 * built-in UI texts and calls ParseBytes, and Describe, which flattens a document into one
 * comparable string. The cases cover tokens and the formatting state each run takes, font and
 * colour tables, input that is refused and the message it shows, the file size limit, the unit
 * budget shared by runs and paragraphs, and the spare capacity each paragraph's run vector may
 * keep. The last test checks that storage for a large text's runs goes back to a pool of kept
 * mappings and is taken again by the next large parse.
 */
#include <climits>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/picture/rtfreader.h"
#include "platform/costbudget.h"
#include "platform/ownedbuffer.h"
#include "picturetestkit.h"
#include "support/scripteddialogs.h"

using namespace korva;
using namespace korva::picturekit;

namespace {

// What the editor writes before the body: one font (宋体 as escapes), a second one,
// and two colours.
const char* const kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\r\n"
    "\\viewkind4\\uc1";
// What follows the last backslash is not read.
const char* const kTail = "\\par\r\n}\r\n";

// Lets a case give only its body. The head supplies font entries 0 and 1 and colour entries 1 and
// 2, so bodies can use \f0, \f1, \cf1 and \cf2. The tail's \par closes the last paragraph.
QByteArray Rtf(const QByteArray& body)
{
    return QByteArray(kHead) + body + kTail;
}

// A document as text: each paragraph "[align,spacing]" and its runs joined by '·'.
QString Describe(const CRtfDoc& doc)
{
    // Paragraphs are written one after another with no separator; only their "[align,spacing]"
    // brackets show where each begins. Runs are turned from GBK back to text and joined by '·', so
    // "[0,0.00]a·b" is one paragraph of two one-character runs. An empty paragraph appears as its
    // bracket alone.
    QString out;
    for (const CRtfParagraph& p : doc.Paragraphs) {
        out += QStringLiteral("[%1,%2]").arg(p.Align).arg(QString::fromLatin1(p.LineSpacing));
        for (std::size_t i = 0; i < p.Runs.size(); ++i) {
            if (i)
                out += QChar(u'·');
            out += FromGbk(p.Runs[i].Text);
        }
    }
    return out;
}

// Built-in texts are loaded first because the reader takes its fallback face and its messages from
// UiTexts. ok receives ParseBytes' result only when a pointer is given. The document is returned
// by value, even after a failed parse.
CRtfDoc Parse(const QByteArray& rtf, ScriptedDialogs* dialogs = nullptr, bool* ok = nullptr)
{
    UiTexts().SetBuiltinTexts();
    CRtfReader reader;
    const bool result = reader.ParseBytes(rtf, dialogs);
    if (ok)
        *ok = result;
    return reader.Doc;
}

struct TokenCase {
    const char* name;
    const char* body;
    // The expected string is UTF-8 in the source and is decoded with fromUtf8 before it is
    // compared.
    const char* expected; // Describe() of the document, UTF-8
};

class RtfTokens : public ::testing::TestWithParam<TokenCase> {};

// The case name is streamed into the failure message, so a failing row can be identified.
TEST_P(RtfTokens, BodyBecomesParagraphsAndRuns)
{
    const TokenCase& c = GetParam();
    EXPECT_EQ(Describe(Parse(Rtf(c.body))), QString::fromUtf8(c.expected)) << c.name;
}

// The expected strings show that each plain character becomes a run of its own, and a pair of
// escapes becomes one run. A control word followed directly by letters, as in \fs24ab, swallows
// them, so no run results. In the \bin case the huge length skips no bytes, so "ab" is kept, while
// \picw is an unknown word and its text "cd" goes with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtfTokens,
    ::testing::Values(
        TokenCase{"escapes_spell_two_characters",
                  "\\pard\\cf1\\lang2052\\f0\\fs18 \\'d6\\'d0\\'ce\\'c4", "[0,0.00]中·文"},
        TokenCase{"text_after_the_first_space", "\\fs24 ab", "[0,0.00]a·b"},
        TokenCase{"spaces_and_line_breaks_are_runs", "\\b bo ld\r\n", "[0,0.00]b·o· ·l·d·\r·\n"},
        TokenCase{"face_word_keeps_its_text", "\\f1 fifty", "[0,0.00]f·i·f·t·y"},
        TokenCase{"word_without_space_keeps_no_text", "\\fs24ab", "[0,0.00]"},
        TokenCase{"tab_is_four_ideographic_spaces", "\\tab x", "[0,0.00]\u3000\u3000\u3000\u3000·x"},
        TokenCase{"unknown_words_go_with_their_text", "\\lang1033 gone\\cf1 kept", "[0,0.00]k·e·p·t"},
        TokenCase{"binary_length_reads_nothing", "\\bin2147483647 ab\\picw99999999 cd", "[0,0.00]a·b"},
        TokenCase{"braces_are_text", "\\f0 {a}\\}\\{", "[0,0.00]{·a·}·}·{"},
        TokenCase{"escaped_backslash", "\\f0 a\\\\b", "[0,0.00]a·\\·b"},
        TokenCase{"quotes_and_dash", "\\ldblquote Hi\\rdblquote\\lquote\\rquote\\emdash x",
                  "[0,0.00]“· ·H·i·”·‘·’·—· ·x"},
        TokenCase{"paragraph_text_from_its_sixth_character", "\\f0 a\\par\r\nbc", "[0,0.00]a[0,0.00]b·c"},
        TokenCase{"short_par_gives_no_text", "\\f0 a\\par\r\\f0 b", "[0,0.00]a[0,0.00]b"},
        TokenCase{"single_escape_then_par_adds_nothing", "\\'d6\\par\r\n\\'d0\\'ce\\'c4",
                  "[0,0.00][0,0.00]中·文"},
        TokenCase{"centred_and_right", "\\qc\\f0 a\\par\r\n\\qr\\f0 b", "[1,0.00]a[2,0.00]b"},
        TokenCase{"line_spacing", "\\sl360\\slmult1\\f0 a\\par\r\n\\pard\\f0 b", "[0,0.50]a[0,0.00]b"},
        TokenCase{"spacing_of_new_paragraph", "\\sl480\\slmult1\\f0 a\\par\r\nb", "[0,1.00]a[0,1.00]b"}));

// One test for a long chain of state changes: each run carries the size, bold, italic, underline,
// colour and face that were in force when its text was read.
TEST(RtfReader, RunsTakeTheStateOfTheirToken)
{
    const CRtfDoc doc = Parse(Rtf("\\pard\\cf1\\lang2052\\f0\\fs18 \\'d6\\'d0\\fs25 x\\b bold\\b0 y\\i\\ul z"
                                  "\\ulnone\\i0\\cf2\\f1 q\\cf0 r\\cf9 s\\f7 t"));
    ASSERT_EQ(doc.Paragraphs.size(), 1u);
    const auto& runs = doc.Paragraphs[0].Runs;
    // Twelve runs: one for the escape pair, one for x, four for "bold", then y, z, q, r, s and t.
    ASSERT_EQ(runs.size(), 12u);
    const QByteArray song = Bytes({0xCB, 0xCE, 0xCC, 0xE5});
    // 中: face 宋体 (936 bytes), size 18 / 1.5, colour 1 of the table.
    EXPECT_EQ(runs[0].Face, song);
    EXPECT_EQ(runs[0].Size, 12);
    EXPECT_EQ(runs[0].TextColor, 255);
    EXPECT_EQ(runs[0].NominalHeight, 16);
    EXPECT_EQ(runs[0].Reserved, 0);
    EXPECT_EQ(runs[1].Size, 16); // 25 half-points: 16.67, fraction dropped
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(runs[i].Bold, 1) << i; // b, o, l, d
    EXPECT_EQ(runs[6].Bold, 0);          // y
    EXPECT_EQ(runs[7].Italic, 1);        // z
    EXPECT_EQ(runs[7].Underline, 1);
    EXPECT_EQ(runs[8].Italic, 0);  // q
    EXPECT_EQ(runs[8].Underline, 0);
    // \f1 picks the second entry of the head's font table.
    EXPECT_EQ(runs[8].Face, QByteArray("Arial"));
    EXPECT_EQ(runs[8].TextColor, std::int32_t(RGBColor(0, 255, 0)));
    EXPECT_EQ(runs[9].TextColor, 255); // \cf0: the default
    EXPECT_EQ(runs[10].TextColor, 255); // past the table: the default
    // \f7 is beyond the table, so the face falls back to a built-in UI text.
    EXPECT_EQ(runs[11].Face, ToGbk(UiTexts().Text(427))); // \f7: no such font
}

// Escapes are paired across the body and never borrow a digit from the next token.
TEST(RtfReader, EscapesPairOverTheWholeBodyAndStopAtTheirToken)
{
    // A lone apostrophe reads no digit from the next token: its byte is 0.
    const CRtfDoc parsed = Parse(Rtf("\\'\\'d6\\par\r\n\\'d0\\'c"));
    const auto& runs = parsed.Paragraphs;
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].Runs.size(), 1u);
    // The lone apostrophe gives 0x00, and the following escape supplies the second byte of the
    // same run.
    EXPECT_EQ(runs[0].Runs[0].Text, Bytes({0x00, 0xD6}));
    ASSERT_EQ(runs[1].Runs.size(), 1u);
    // \'c has a single digit, and the test expects 0xC0: the c is taken as the high half and the
    // low half counts as zero.
    EXPECT_EQ(runs[1].Runs[0].Text, Bytes({0xD0, 0xC0}));
}

TEST(RtfReader, TrailByteBackslashIsNotAToken)
{
    // 0x81 0x5C is one character: its second byte is no backslash.
    const QByteArray wide = Bytes({0x81, 0x5C});
    // If 0x5C were read as a backslash, "a\f0" would be taken as a control word and the 'a' run
    // would be lost.
    const CRtfDoc parsed = Parse(Rtf("\\f0 " + wide + "a\\f0 b"));
    const auto& runs = parsed.Paragraphs.at(0).Runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Text, wide);
    EXPECT_EQ(runs[1].Text, QByteArray("a"));
    EXPECT_EQ(runs[2].Text, QByteArray("b"));
}

// Numbers too large for an int clamp rather than wrap. Size is the clamped half-point value times
// 2/3.
TEST(RtfReader, NumbersSaturate)
{
    const CRtfDoc doc = Parse(Rtf("\\fs99999999999999 a\\cf-99999999999 b"));
    ASSERT_EQ(doc.Paragraphs.at(0).Runs.size(), 2u);
    // The expectation is computed in 64 bits so that INT_MAX * 2 does not overflow.
    EXPECT_EQ(doc.Paragraphs[0].Runs[0].Size, std::int32_t(std::int64_t(INT_MAX) * 2 / 3));
    // A hugely negative colour index clamps and then falls back to the default colour.
    EXPECT_EQ(doc.Paragraphs[0].Runs[1].TextColor, 255);
}

// \fN selects a font by its place in the table, not by the number the entry declares. \f0
// therefore picks the entry declared as \f5.
TEST(RtfReader, FontsAreNumberedByTheirPlaceInTheTable)
{
    const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f5\\fnil A;}{\\f2\\fnil @\\'cb\\'cebc;}"
                           "{\\f9\\fnil \\'cb\\'ce\\'cc\\'e5;}}\\viewkind4\\f0 a\\f1 b\\f2 c\\par }";
    const CRtfDoc doc = Parse(rtf);
    const auto& runs = doc.Paragraphs.at(0).Runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Face, QByteArray("A"));
    // Plain text before and after the escapes stays where it is.
    EXPECT_EQ(runs[1].Face, QByteArray("@") + Bytes({0xCB, 0xCE}) + "bc");
    EXPECT_EQ(runs[2].Face, Bytes({0xCB, 0xCE, 0xCC, 0xE5}));
}

TEST(RtfReader, ColourEntries)
{
    // The first entry is the empty one before the first ';'. \cf1 then refers to an empty entry,
    // and \cf3 to an entry that gives only blue, whose red and green come out as 0.
    const QByteArray rtf = "{\\rtf1{\\colortbl ;;\\red1\\green2\\blue3;\\blue7;}\\viewkind4\\cf1 a\\cf2 b\\cf3 c\\par }";
    const CRtfDoc parsed = Parse(rtf);
    const auto& runs = parsed.Paragraphs.at(0).Runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].TextColor, std::int32_t(RGBColor(255, 255, 255))); // no backslash
    EXPECT_EQ(runs[1].TextColor, std::int32_t(RGBColor(1, 2, 3)));
    EXPECT_EQ(runs[2].TextColor, std::int32_t(RGBColor(0, 0, 7)));
}

TEST(RtfReader, ColourTableAfterTheBodyStartIsIgnored)
{
    // The colour table appears after \viewkind4, so it is not read and \cf1 gives the default
    // colour.
    const QByteArray rtf = "{\\rtf1\\viewkind4{\\colortbl ;\\red0\\green0\\blue9;}\\cf1 a\\par }";
    const CRtfDoc parsed = Parse(rtf);
    const auto& runs = parsed.Paragraphs.at(0).Runs;
    EXPECT_EQ(runs.at(runs.size() - 1).TextColor, 255);
}

// The header must start within the first ten bytes: offset 9 is accepted, while offset 10 and
// empty input are refused with message 220. A header without a body, or a body with no backslash
// after \viewkind4, is accepted but yields no paragraphs. A zero byte ends the input.
TEST(RtfReader, RefusesWhatIsNotRtf)
{
    struct Case {
        QByteArray bytes;
        bool ok;
        std::size_t paragraphs;
        bool message;
    };
    const Case cases[] = {
        {"0123456789{\\rtf1\\viewkind4\\f0 a\\par}", false, 0, true}, // starts at 10
        {"012345678{\\rtf1\\viewkind4\\f0 a\\par}", true, 1, false},  // starts at 9
        {"{\\rtf1 plain text, no body", true, 0, false},
        {"{\\rtf1\\viewkind4 no backslash after it", true, 0, false},
        {QByteArray("{\\rtf1\\viewkind4\\f0 a\0\\f0 b\\par}", 32), true, 1, false}, // up to the zero byte
        {"", false, 0, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own recorder, so the message count belongs to that case alone.
        ScriptedDialogs dialogs;
        bool ok = false;
        const CRtfDoc doc = Parse(c.bytes, &dialogs, &ok);
        EXPECT_EQ(ok, c.ok) << c.bytes.constData();
        EXPECT_EQ(doc.Paragraphs.size(), c.paragraphs) << c.bytes.constData();
        ASSERT_EQ(dialogs.shown.size(), c.message ? 1u : 0u) << c.bytes.constData();
        if (c.message) {
            EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(220));
        }
    }
}

TEST(RtfReader, FilesThatCannotBeOpenedOrAreTooLarge)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    CRtfReader reader;
    // Doc is filled beforehand so the test can show that a failed open clears it.
    reader.Doc.Paragraphs.resize(3);
    EXPECT_FALSE(reader.ParseRtf(dir.filePath(QStringLiteral("missing.rtf")), &dialogs));
    EXPECT_TRUE(reader.Doc.Paragraphs.empty());
    EXPECT_TRUE(dialogs.shown.empty()); // silently

    const QString big = dir.filePath(QStringLiteral("big.rtf"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the size matters here: a file one byte over the limit is refused without its
        // contents mattering.
        ASSERT_TRUE(f.resize(CRtfReader::MaxFileBytes + 1));
    }
    EXPECT_FALSE(reader.ParseRtf(big, &dialogs));
    EXPECT_EQ(dialogs.shown.size(), 1u);

    const QString good = dir.filePath(QStringLiteral("good.rtf"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Rtf("\\f0 ok"));
    }
    // The same reader is reused after two failures and still parses normally.
    EXPECT_TRUE(reader.ParseRtf(good, &dialogs));
    EXPECT_EQ(Describe(reader.Doc), QStringLiteral("[0,0.00]o·k"));
}

TEST(RtfReader, StopsAtTheRunBudgetAndKeepsWhatItRead)
{
    ScriptedDialogs dialogs;
    CRtfReader reader;
    reader.UnitLimit = 7; // five runs and two paragraphs
    EXPECT_TRUE(reader.ParseBytes(Rtf("\\f0 abc\\par\r\ndefgh"), &dialogs));
    // Trace with a limit of 7: a, b and c take 3 units, the first paragraph takes 1, d and e take
    // 2, and the second paragraph takes the 7th. f, g and h are dropped, yet ParseBytes still
    // returns true.
    EXPECT_EQ(Describe(reader.Doc), QStringLiteral("[0,0.00]a·b·c[0,0.00]d·e"));
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// Paragraphs count in the same budget as runs: a file of empty paragraphs stops
// there with the message, keeping the paragraphs read.
TEST(RtfReader, ParagraphsCountInTheBudget)
{
    struct Case {
        std::int64_t limit;
        QByteArray body;
        const char* expected;
        bool told;
    };
    // With limit 4, "a\par b\par c" uses a, paragraph, b, paragraph, so c is dropped. With limit
    // 6, all three runs and three paragraphs fit exactly and no message is shown. With limit 1,
    // the single unit goes to the paragraph and no run is kept.
    const Case cases[] = {
        {4, QByteArray("\\par ").repeated(10), "[0,0.00][0,0.00][0,0.00][0,0.00]", true},
        {4, "\\f0 a\\par\r\nb\\par\r\nc", "[0,0.00]a[0,0.00]b", true},
        {6, "\\f0 a\\par\r\nb\\par\r\nc", "[0,0.00]a[0,0.00]b[0,0.00]c", false},
        {1, "\\f0 ab", "[0,0.00]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        ScriptedDialogs dialogs;
        CRtfReader reader;
        reader.UnitLimit = c.limit;
        EXPECT_TRUE(reader.ParseBytes(Rtf(c.body), &dialogs));
        EXPECT_EQ(Describe(reader.Doc), QString::fromUtf8(c.expected));
        ASSERT_EQ(dialogs.shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            // The message states the limit that was reached.
            EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("富文本太长：只读入前%1个字符和段落。").arg(c.limit));
        }
    }

    // The shared budget, unlowered: 4 MB of "\par" gives 2^20 paragraphs, not 2^20 + 16.
    ScriptedDialogs dialogs;
    CRtfReader reader;
    // The body holds the budget plus 16 \par tokens, and the tail adds one more; the paragraph
    // count still stops at the budget.
    EXPECT_TRUE(reader.ParseBytes(Rtf(QByteArray("\\par").repeated(CostBudget::RichTextUnits + 16)), &dialogs));
    EXPECT_EQ(std::int64_t(reader.Doc.Paragraphs.size()), CostBudget::RichTextUnits);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// A document of 100,000 runs is held many times over (items, editors, copies for an
// edit): a paragraph's runs take the room they need and no more, also the last one and
// one cut short by the budget. A very long paragraph may keep the room it grew in, but
// never twice its runs.
TEST(RtfReader, ParagraphsHoldTheirRunsWithoutRoomToSpare)
{
    struct Case {
        const char* name;
        QByteArray body;
        std::int64_t limit;
        std::vector<std::size_t> runs; // of each paragraph
    };
    const QByteArray hanzi = "\\'b0\\'a1"; // 啊 as the editor escapes it
    const Case cases[] = {
        {"three paragraphs", "\\f0 abc\\par\r\nde\\par\r\nfghij", CostBudget::RichTextUnits, {3, 2, 5}},
        {"escaped characters", "\\f0 " + hanzi.repeated(3) + "\\par\r\n" + hanzi.repeated(5),
         CostBudget::RichTextUnits, {3, 5}},
        {"cut short by the budget", "\\f0 abc\\par\r\ndefgh", 7, {3, 2}},
        {"3,000 characters, then three", "\\f0 " + QByteArray(3000, 'x') + "\\par\r\nabc",
         CostBudget::RichTextUnits, {3000, 3}},
        {"9,000 characters, then three", "\\f0 " + QByteArray(9000, 'x') + "\\par\r\nabc",
         CostBudget::RichTextUnits, {9000, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiTexts().SetBuiltinTexts();
        ScriptedDialogs dialogs;
        CRtfReader reader;
        reader.UnitLimit = c.limit;
        ASSERT_TRUE(reader.ParseBytes(Rtf(c.body), &dialogs));
        ASSERT_EQ(reader.Doc.Paragraphs.size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const CRtfRuns& runs = reader.Doc.Paragraphs[i].Runs;
            ASSERT_EQ(runs.size(), c.runs[i]) << "paragraph " << i;
            // Up to 4096 runs, capacity must equal size exactly; beyond that it must stay below
            // twice the size. The 9,000-character case exercises the second branch.
            if (runs.size() <= 4096)
                EXPECT_EQ(runs.capacity(), runs.size()) << "paragraph " << i;
            else
                EXPECT_LT(runs.capacity(), 2 * runs.size()) << "paragraph " << i;
        }
    }
}

// A large text's runs are laid in storage that goes back as kept mappings with the
// document and is taken again by the next large text, so reading one text after
// another does not fault in fresh pages for every run. Copies are of their own.
TEST(RtfReader, ALargeTextLaysItsRunsInStorageTheNextTakesAgain)
{
    UiTexts().SetBuiltinTexts();
    // 40000 copies of "ab\par\r\n", then "cd" closed by the tail's \par, give 40001 paragraphs of
    // two runs each.
    const QByteArray rtf = Rtf("\\f0 " + QByteArray("ab\\par\r\n").repeated(40000) + "cd");
    // Guards that the input is large enough to take mapped storage at all.
    ASSERT_GE(rtf.size(), qsizetype(OwnedBuffer::MappedFromBytes));
    // Empties the pool so the byte counts below start from zero.
    ReturnKeptMappings();
    {
        CRtfReader reader;
        ASSERT_TRUE(reader.ParseBytes(rtf));
        const CRtfDoc& doc = reader.Doc;
        ASSERT_EQ(doc.Paragraphs.size(), 40001u);
        for (std::size_t i = 0; i < doc.Paragraphs.size(); ++i) {
            const auto& runs = doc.Paragraphs[i].Runs;
            ASSERT_EQ(runs.size(), 2u) << "paragraph " << i;
            EXPECT_EQ(runs[0].Text, i + 1 < doc.Paragraphs.size() ? "a" : "c") << "paragraph " << i;
            EXPECT_EQ(runs[1].Text, i + 1 < doc.Paragraphs.size() ? "b" : "d") << "paragraph " << i;
        }
        // The copy is edited in place and grown; the original must keep its text and its size.
        CRtfDoc copy = doc;
        copy.Paragraphs[5].Runs[0].Text = "z";
        copy.Paragraphs[5].Runs.push_back(copy.Paragraphs[5].Runs[1]);
        EXPECT_EQ(doc.Paragraphs[5].Runs[0].Text, "a");
        EXPECT_EQ(doc.Paragraphs[5].Runs.size(), 2u);
        // While the document lives, its storage is in use, so nothing is kept.
        EXPECT_EQ(KeptMappingBytes(), 0u);
    }
    // Once the reader is gone, its run storage sits in the pool.
    EXPECT_GE(KeptMappingBytes(), OwnedBuffer::MappedFromBytes);
    {
        CRtfReader reader;
        ASSERT_TRUE(reader.ParseBytes(rtf));
        // The second large parse takes the pooled storage back, leaving none kept.
        EXPECT_EQ(KeptMappingBytes(), 0u);
        EXPECT_EQ(reader.Doc.Paragraphs.size(), 40001u);
    }
    // Leaves the pool empty for the tests that follow.
    ReturnKeptMappings();
}

} // namespace
