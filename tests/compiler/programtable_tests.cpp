/*
 * Checks the 32-byte program entries that BuildCard writes from offset 256, one for each of eight
 * program slots, together with the program blocks they point to. The fixture builds a project
 * through ProjectBuilder and FakeSources. Entry(i) rebuilds the whole card on every call and keeps
 * the bytes in `file`, so a test that reads `file` directly must call Entry first. The tests cover
 * zeroed slots, block offsets, marked invalid dates, the rule that makes a sequential program's
 * written entry a fixed 10-second play, and how the main window's position byte is counted.
 */
#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "texts/uitexttable.h"

#include "cardtestkit.h"

using namespace korva;
using namespace cardtest;

namespace {

class ProgramTable : public ::testing::Test {
protected:
    // Resets the built-in texts so a text change made by another test does not carry over.
    void SetUp() override { UiTexts().SetBuiltinTexts(); }

    FakeArea& StaticText(CLEDView& p, int x = 0, int y = 0)
    {
        // Each call adds a 64 x 16 static text with 128 card bytes, which sets the block sizes
        // that later offset checks rely on.
        FakeArea& a = project.Add(p, KindStaticText, x, y, 64, 16);
        a.Card.Data = Pattern(128, 1);
        return a;
    }
    std::vector<std::uint8_t> Entry(int i)
    {
        // Built again on each call, so changes made to the project after an earlier Entry still
        // show up.
        file = BuildCard(view, sources);
        // Entry i starts at 256 + 32 * i; for example, entry 1 covers bytes 288 to 319.
        return Slice(file, std::size_t(256 + 32 * i), 32);
    }

    CKORVAView view;
    FakeSources sources;
    ProjectBuilder project{view};
    std::vector<std::uint8_t> file;
};

TEST_F(ProgramTable, EntryIsEveryFieldByteForByte)
{
    CLEDView& p = project.AddProgram();
    StaticText(p);
    // Bytes 16 to 19 hold the block offset 512, the first byte after the 256-byte header and the
    // eight 32-byte entries.
    EXPECT_EQ(Entry(0), Hex("10 01 00 00  05 03 18 14  00 1E 08 00  2C 01 00 00"
                            "00 02 00 00  1F 0C 18 14  00 2D 11 00  7F 00 00 00"));
}

TEST_F(ProgramTable, EntriesOfMissingProgramsAreZero)
{
    for (int i = 0; i < 3; ++i)
        StaticText(project.AddProgram());
    // The first block starts right after the table, at 512.
    EXPECT_EQ(Slice(Entry(0), 16, 4), Hex("00 02 00 00"));
    // Slots 3 to 7 have no program, so all 32 bytes of each are zero.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(Slice(file, std::size_t(256 + 32 * i), 32), Zeros(32)) << i;
    // Each later block starts where the one before ends: 256 + 32 + 128 bytes.
    EXPECT_EQ(Int32At(file, 256 + 32 + 16), 512 + 416);
    EXPECT_EQ(Int32At(file, 256 + 64 + 16), 512 + 2 * 416);
    // 512 + 3 * 416 = 1760, so nothing follows the last block.
    EXPECT_EQ(file.size(), std::size_t(512 + 3 * 416));
}

TEST_F(ProgramTable, InvalidDatesAndTimesAreMarked)
{
    CLEDView& p = project.AddProgram();
    p.StartDate = OleDateTime(-1, -1, -1, -1, -1, -1);
    p.EndTime = OleDateTime(-1, -1, -1, -1, -1, -1);
    const auto e = Entry(0);
    // Compared with the default entry, an invalid start date turns bytes 4 to 6 into FF and byte 7
    // into 00, while the start time bytes 9 and 10 keep their defaults.
    EXPECT_EQ(Slice(e, 4, 4), Hex("FF FF FF 00"));
    EXPECT_EQ(Slice(e, 9, 2), Hex("1E 08"));
    EXPECT_EQ(Slice(e, 20, 4), Hex("1F 0C 18 14"));
    // An invalid end time marks only bytes 25 and 26, and the end date bytes 20 to 23 keep their
    // defaults.
    EXPECT_EQ(Slice(e, 25, 2), Hex("FF FF"));
}

struct MainWindowCase {
    int kind;
    bool becomesFixed;
};

class SequentialRule : public ProgramTable, public ::testing::WithParamInterface<MainWindowCase> {};

// The card gets a fixed 10 seconds; the program record keeps its own settings.
TEST_P(SequentialRule, AppliesToTheWrittenEntryOnly)
{
    CLEDView& p = project.AddProgram();
    FakeArea& main = project.Add(p, GetParam().kind, 0, 0, 64, 32);
    main.Card.Data = Pattern(256, 2);
    p.MainWindowKey = main.Key;
    const auto e = Entry(0);
    // The main window is the only area, so its position in the scan order is 0.
    EXPECT_EQ(e[1], 0);
    if (GetParam().becomesFixed) {
        EXPECT_EQ(e[0], 0x01);
        EXPECT_EQ(Slice(e, 12, 4), Hex("0A 00 00 00"));
    } else {
        EXPECT_EQ(e[0], 0x10);
        EXPECT_EQ(Slice(e, 12, 4), Hex("2C 01 00 00"));
    }
    // The rule changes only the bytes written; the program's PlayMode and its FixedLength of 300
    // stay as they were.
    EXPECT_EQ(p.PlayMode, PlaySequential);
    EXPECT_EQ(p.FixedLength, 300);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindowKinds, SequentialRule,
    ::testing::Values(MainWindowCase{KindStaticText, true}, MainWindowCase{KindTemperature, true},
                      MainWindowCase{KindDate, true}, MainWindowCase{KindDial, true},
                      MainWindowCase{KindCipherTime, true}, MainWindowCase{KindMoving, false},
                      MainWindowCase{KindCaption, false}, MainWindowCase{KindPhoto, false},
                      MainWindowCase{KindFlash, false}));

TEST_F(ProgramTable, HumidityOrNoiseMainWindowEndsSequentialPlay)
{
    for (int kind : {KindHumidity, KindNoise}) {
        // Each kind gets a fresh view and builder, so the two runs share nothing but the sources.
        CKORVAView v;
        ProjectBuilder b(v);
        CLEDView& p = b.AddProgram();
        // Both branches are cast to CControlWindow so the conditional has one type.
        auto& main = kind == KindHumidity ? static_cast<CControlWindow&>(b.AddPlaceholder<CHumidityCrol>(p, kind, 0, 0, 32, 16))
                                          : static_cast<CControlWindow&>(b.AddPlaceholder<CNoiseCrol>(p, kind, 0, 0, 32, 16));
        p.MainWindowKey = main.Key;
        const auto f = BuildCard(v, sources);
        // f[256] is byte 0 of entry 0, and bytes 268 to 271 hold the fixed length.
        EXPECT_EQ(f[256], 0x01) << kind;
        EXPECT_EQ(Int32At(f, 256 + 12), 10) << kind;
    }
}

TEST_F(ProgramTable, OnlyExactlySequentialModeChanges)
{
    CLEDView& p = project.AddProgram();
    p.MainWindowKey = StaticText(p).Key;
    p.PlayMode = PlaySequential | PlayTimeRange;
    const auto e = Entry(0);
    // Sequential combined with another mode is not plain sequential, so byte 0 is not replaced and
    // the length stays 300.
    EXPECT_EQ(e[0], 0x12);
    EXPECT_EQ(Slice(e, 12, 4), Hex("2C 01 00 00"));
}

TEST_F(ProgramTable, WithoutMainWindowPositionCountsContentAreasButNotBorders)
{
    CLEDView& p = project.AddProgram();
    StaticText(p);
    StaticText(p, 64);
    project.Add(p, KindCaption, 0, 16, 64, 16);
    project.AddBorderItem(p, p.Key);
    const auto e = Entry(0);
    EXPECT_EQ(e[0], 0x10);
    // Without a main window, byte 1 counts the two static texts and the caption, which gives 3;
    // the border item adds nothing.
    EXPECT_EQ(e[1], 3);
}

TEST_F(ProgramTable, PositionFollowsTheScanOrder)
{
    CLEDView& p = project.AddProgram();
    // Made in another order than the scan order.
    FakeArea& countdown = project.Add(p, KindCipherTime, 0, 16, 64, 16);
    project.Add(p, KindCaption, 64, 0, 64, 16);
    StaticText(p);
    StaticText(p, 128);
    p.MainWindowKey = countdown.Key;
    // The three areas on the top row come first in the scan order, so the countdown at y 16 is at
    // index 3.
    EXPECT_EQ(Entry(0)[1], 3);
}

TEST_F(ProgramTable, KeyComparisonIsExact)
{
    CLEDView& p = project.AddProgram();
    FakeArea& a = StaticText(p);
    // A lowercased copy of the key finds no area, so the program is treated as having no main
    // window.
    p.MainWindowKey = a.Key.toLower();
    const auto e = Entry(0);
    // Byte 1 then counts the single content area, and byte 0 keeps its unchanged value.
    EXPECT_EQ(e[1], 1);
    EXPECT_EQ(e[0], 0x10);
}

} // namespace
