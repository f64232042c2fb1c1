/*
 * Drives the whole card-data compile through the view's CompileCardData with a fake project, fake
 * sources, a scripted schedule dialog, a recording progress window and a counting pacer. Each test
 * then checks the bytes written, the messages shown and the files left in a temporary folder. The
 * fixture swaps its own CompileServices into the global DefaultCompileServices in SetUp and puts
 * the earlier ones back in TearDown, so every compile in a test sees these fakes. The cases cover
 * the exact file for a small project, cancels and refusals that must leave an older file
 * untouched, progress pacing, write failures, the size the card links can address and where the
 * file is kept.
 */
#include <csignal>
#include <sys/resource.h>

#include <algorithm>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "compiler/posterledlayout.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

#include "cardtestkit.h"
#include "support/scripteddialogs.h"

using namespace korva;
using namespace cardtest;

namespace {

// Returns an empty vector when the file cannot be opened, so a missing file compares unequal to
// any non-empty expectation.
std::vector<std::uint8_t> ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

// ASSERT_TRUE needs a void function and ends only this helper on a failed open; the calling test
// carries on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The user's answer in the schedule dialog: OK after setting a known clock value.
bool ConfirmWithFixedClock(CProjectSet& s)
{
    // The date carries midnight and the time sits on the 1899-12-30 base day, the same split the
    // header tests use, so the expected clock bytes are 05 03 18 14 09 07 0E 02.
    s.ClockDate = OleDateTime(2024, 3, 5, 0, 0, 0);
    s.ClockTime = OleDateTime(1899, 12, 30, 14, 7, 9);
    return true;
}

class CardFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTexts().SetBuiltinTexts();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("KORVAD.BIN"));
        // Every run is counted; with answer false the dialog acts as a cancel and leaves the
        // settings alone.
        services.confirmSchedule = [this](CProjectSet& s) {
            ++dialogRuns;
            return answer ? ConfirmWithFixedClock(s) : false;
        };
        services.pacer = &pacer;
        services.progress = &progress;
        services.sources = &sources;
        // The previous services must be read before they are overwritten, because TearDown
        // restores exactly this value.
        saved = DefaultCompileServices();
        DefaultCompileServices() = services;
    }
    void TearDown() override { DefaultCompileServices() = saved; }

    // One program with one 64 x 16 static text, on a one-colour screen.
    FakeArea& SmallProject()
    {
        CLEDView& p = project.AddProgram();
        FakeArea& t = project.Add(p, KindStaticText, 0, 0, 64, 16);
        t.Card.Data = Pattern(128, 9);
        return t;
    }

    QTemporaryDir dir;
    QString path;
    ScriptedDialogs dialogs;
    // The view shows its messages through dialogs, whose shown list the failure tests read.
    CKORVAView view{&dialogs};
    FakeSources sources;
    ProjectBuilder project{view};
    RecordingProgress progress;
    CountingPacer pacer;
    CompileServices services;
    CompileServices saved;
    // Read each time the dialog runs, so a test may change it after SetUp but before compiling.
    bool answer = true;
    int dialogRuns = 0;
};

TEST_F(CardFile, SmallProjectIsThe928ByteFile)
{
    FakeArea& text = SmallProject();
    view.ScanTypeName = QStringLiteral("16扫描双色16行"); // DataReverse is on by default
    view.LedParameters.ScanFrequency = 3;
    view.ProjectSchedule.PowerOnLevel = 5;
    view.ProjectSchedule.ClockSetOn = 1;
    ASSERT_TRUE(view.CompileCardData(path));

    // The 928 bytes trace as a 256-byte header, a 256-byte program table with one used entry, a
    // 256-byte area table, a 16-byte page record plus a 16-byte end record, and the 128 data
    // bytes: 256 + 256 + 256 + 32 + 128 = 928.
    std::vector<std::uint8_t> expected = Hex("4B 4F 52 56 41 43 41 52 44 44 41 54 41 00 00 00 02 0F 21 40 03");
    expected.resize(128, 0);
    // Size words 0x1E0 = 480 and 0xF0 = 240 at 128 and 132, the colour byte 01 at 136, then zeros
    // up to 144.
    expected = expected + Hex("E0 01 00 00 F0 00 00 00 01") + Zeros(7);
    // 48 half-hour slots, all at the power-on level 5 since no period is set.
    expected.insert(expected.end(), 48, 0x05);
    // Clock-set 01 at 192, three zero bytes, the eight clock bytes from the fixed dialog answer,
    // then zeros to 256.
    expected = expected + Hex("01 00 00 00 05 03 18 14 09 07 0E 02") + Zeros(52);
    // Program table: a sequential program without main window, one content area.
    expected = expected + Hex("10 01 00 00 05 03 18 14 00 1E 08 00 2C 01 00 00"
                              "00 02 00 00 1F 0C 18 14 00 2D 11 00 7F 00 00 00")
               + Zeros(7 * 32);
    // Block: the area table, the page record and end record, the data.
    expected = expected + Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                              "00 03 00 00 40 00 00 00 10 00 00 00 00 00 00 00")
               + Zeros(7 * 32)
               + Hex("01 00 00 00 00 00 00 00 88 13 00 00 20 03 00 00"
                     "FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00")
               + text.Card.Data;
    // The area entry points its page block at 0x300 = 768 with 64 and 16 at entry offsets 20 and
    // 24; the page record has a stay of 0x1388 = 5000 and data at 0x320 = 800 = 768 + 16 + 16,
    // right behind the end record.
    ASSERT_EQ(expected.size(), 928u);
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(CardFile, OrientationOtherThanOneOrTwoDoesNothing)
{
    SmallProject();
    WriteAll(path, "old card data");
    // A LedType of 3 is refused before the dialog runs or the progress window shows.
    view.LedParameters.LedType = 3;
    EXPECT_FALSE(view.CompileCardData(path));
    EXPECT_EQ(dialogRuns, 0);
    EXPECT_TRUE(progress.events.empty());
    // std::end minus one drops the literal's terminating NUL, which WriteAll never wrote.
    EXPECT_EQ(ReadAll(path), std::vector<std::uint8_t>(std::begin("old card data"), std::end("old card data") - 1));
}

TEST_F(CardFile, CancelInTheScheduleDialogLeavesTheOldFile)
{
    SmallProject();
    WriteAll(path, "old card data");
    answer = false;
    EXPECT_FALSE(view.CompileCardData(path));
    EXPECT_EQ(dialogRuns, 1);
    // The progress window is closed before the dialog, so even a cancel records exactly one close.
    EXPECT_EQ(progress.events, std::vector<std::string>{"close"});
    EXPECT_EQ(ReadAll(path), std::vector<std::uint8_t>(std::begin("old card data"), std::end("old card data") - 1));
    // Only the one file remains, so the cancel left no partial or extra file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("KORVAD.BIN")});
}

TEST_F(CardFile, CancelWithoutAnOldFileMakesNone)
{
    SmallProject();
    answer = false;
    EXPECT_FALSE(view.CompileCardData(path));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(CardFile, ScheduleDialogSeesThePresentAsClockValue)
{
    SmallProject();
    OleDateTime shownDate, shownTime;
    // Replaces the fixture's dialog for this test only; TearDown restores the services saved in
    // SetUp.
    DefaultCompileServices().confirmSchedule = [&](CProjectSet& s) {
        shownDate = s.ClockDate;
        shownTime = s.ClockTime;
        return false;
    };
    const QDate today = QDate::currentDate();
    view.CompileCardData(path);
    EXPECT_EQ(shownDate.Year(), today.year());
    EXPECT_EQ(shownDate.Day(), today.day());
    // The date part carries no time of day, and the time part sits on the 1899-12-30 base day.
    EXPECT_EQ(shownDate.Hour(), 0);
    EXPECT_EQ(shownTime.Year(), 1899);
    EXPECT_EQ(shownTime.Month(), 12);
    EXPECT_EQ(shownTime.Day(), 30);
}

// Program count and expected pace steps, 16 per program plus 4: 0, 1, 2 and 8 programs give 4, 20,
// 36 and 132.
struct PaceCase {
    int programs;
    int steps;
};

class CardFilePace : public CardFile, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(CardFilePace, StepsSixteenPerProgramAndFourMore)
{
    for (int i = 0; i < GetParam().programs; ++i)
        project.Add(project.AddProgram(), KindStaticText, 0, 0, 32, 16);
    ASSERT_TRUE(view.CompileCardData(path));
    EXPECT_EQ(progress.paceSteps, GetParam().steps);
    // Two pacer waits per step adding up to 20 per step, so one program gives 40 waits and a total
    // of 400.
    EXPECT_EQ(pacer.waits, 2 * GetParam().steps);
    EXPECT_EQ(pacer.total, 20 * GetParam().steps);
    ASSERT_GE(progress.events.size(), 3u);
    EXPECT_EQ(progress.events[0], "close");
    EXPECT_EQ(progress.events[1], "show");
    EXPECT_EQ(progress.events[2], "step 0 0");
    EXPECT_EQ(progress.events.back(), "step 1 5"); // left open for the transfer
    EXPECT_EQ(progress.lastText, UiTexts().Text(512));
}

INSTANTIATE_TEST_SUITE_P(Programs, CardFilePace,
                         ::testing::Values(PaceCase{0, 4}, PaceCase{1, 20}, PaceCase{2, 36}, PaceCase{8, 132}));

// Writing 928 bytes over a 5000-byte file must leave exactly 928, not just overwrite the start.
TEST_F(CardFile, ReplacesALongerFileWhole)
{
    SmallProject();
    WriteAll(path, QByteArray(5000, 'x'));
    ASSERT_TRUE(view.CompileCardData(path));
    EXPECT_EQ(ReadAll(path).size(), 928u);
}

// Each case builds an unwritable path in the temporary folder, names the message slot expected as
// the reason, and may lower the process file-size limit.
struct BadPath {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
    int reason; // the slot of why, as a save tells it
    rlim_t sizeLimit = RLIM_INFINITY;
};

// gtest prints a parameter through this when a case fails; the name is enough since make is a
// std::function.
void PrintTo(const BadPath& path, std::ostream* os)
{
    *os << path.name;
}

class CardFileWriteError : public CardFile, public ::testing::WithParamInterface<BadPath> {};

// Told in the language shown (here the built-in Chinese) with why, as a save tells it:
// not the framework's English "An error occurred while writing to ...".
TEST_P(CardFileWriteError, IsToldAndNotClaimedAsSuccess)
{
    SmallProject();
    const QString bad = GetParam().make(dir);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, the
    // write fails with an error instead, which the compile must report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    // The soft limit may not exceed the hard one, so the unlimited default becomes the hard limit
    // and the size case becomes 600 bytes.
    limit.rlim_cur = std::min(GetParam().sizeLimit, before.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool compiled = view.CompileCardData(bad);
    // Limit and signal handling are restored right after the compile, so none of the checks run
    // under the lowered limit.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(compiled);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Format(msg::UnableToWriteBecause, {bad, UiTexts().Text(GetParam().reason)}));
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("无法写入")));
    EXPECT_EQ(progress.events.back(), "close");
    // No regular file may be left at the bad path.
    EXPECT_FALSE(QFileInfo(bad).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CardFileWriteError,
    ::testing::Values(BadPath{"MissingFolder", [](const QTemporaryDir& d) { return d.filePath("no/such/KORVAD.BIN"); },
                              msg::WriteNoFolder},
                      BadPath{"FolderUnderAFile",
                              [](const QTemporaryDir& d) {
                                  // A plain file named plain makes plain/KORVAD.BIN a path whose
                                  // folder is a file.
                                  QFile f(d.filePath("plain"));
                                  f.open(QIODevice::WriteOnly);
                                  return d.filePath("plain/KORVAD.BIN");
                              },
                              msg::WriteNoFolder},
                      BadPath{"PathIsAFolder",
                              [](const QTemporaryDir& d) {
                                  // A folder with the file's own name makes the target path a
                                  // directory.
                                  QDir(d.path()).mkdir("KORVAD.BIN");
                                  return d.filePath("KORVAD.BIN");
                              },
                              msg::WriteIsFolder},
                      // The 928 bytes fail past the first 600: the write itself.
                      BadPath{"PastTheSizeAFileMayHave", [](const QTemporaryDir& d) { return d.filePath("KORVAD.BIN"); },
                              msg::WriteTooLarge, 600}),
    [](const ::testing::TestParamInfo<BadPath>& info) { return std::string(info.param.name); });

// Nine areas in one program overrun the eight 32-byte entries an area table holds, so the compile
// is refused with one message and the three-byte old file stays.
TEST_F(CardFile, ProjectThatDoesNotFitIsToldAndTheOldFileStays)
{
    CLEDView& p = project.AddProgram();
    for (int k = 0; k < 9; ++k)
        project.Add(p, KindStaticText, 0, 0, 32, 16);
    WriteAll(path, "old");
    EXPECT_FALSE(view.CompileCardData(path));
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(ReadAll(path).size(), 3u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// Data past what the links can address (16 MiB) stops the compile at the area that
// passes it: nothing after it is compiled, the overshoot is told, the old file stays.
TEST_F(CardFile, DataTooLargeForTheCardStopsAtOnceAndTheOldFileStays)
{
    std::vector<FakeArea*> areas;
    for (int k = 0; k < 2; ++k) {
        CLEDView& p = project.AddProgram();
        p.Name = QStringLiteral("Show %1").arg(k + 1);
        for (int a = 0; a < 4; ++a) {
            areas.push_back(&project.Add(p, KindStaticText, 0, 0, 64, 16));
            // 5 << 20 is 5 MiB; three areas total 512 + 256 + 96 + 15728640 = 15729504, still
            // under 16777215, and the fourth reaches 20972416, which is 4195201 over.
            areas.back()->Card.Data = Zeros(5 << 20);
        }
    }
    WriteAll(path, "old card data");
    EXPECT_FALSE(view.CompileCardData(path));
    std::vector<int> compiles;
    for (const FakeArea* a : areas)
        compiles.push_back(a->Compiles);
    // Only the first program's four areas are compiled; the second program's never start.
    EXPECT_EQ(compiles, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
    // Header and program table 512, area table 256, four page blocks of 32, 4 x 5 MiB.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(),
              QStringLiteral("数据太大，控制卡装不下：到%1（Show 1）时已达20972416字节，至少超出4195201字节（4.0 MB），"
                             "控制卡最多容纳16777215字节。")
                  .arg(areas[3]->Name)
                  .toStdString());
    EXPECT_EQ(ReadAll(path), std::vector<std::uint8_t>(std::begin("old card data"), std::end("old card data") - 1));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("KORVAD.BIN")});
    EXPECT_EQ(progress.events.back(), "close");
}

// The largest file the links can send still compiles; one byte more does not.
TEST_F(CardFile, LargestFileTheCardTakesIsOneByteBelow16MiB)
{
    struct Case {
        std::size_t data;
        std::size_t file; // 0: refused
    };
    // Header and program table 512, area table 256, one page record plus end record 32.
    const std::size_t overhead = 512 + 256 + 32;
    // 16777215 - 800 bytes of data fills the file to exactly 16777215; one byte more is refused
    // and reported as one byte over.
    const Case cases[] = {{16777215 - overhead, 16777215}, {16777216 - overhead, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // A fresh view per case keeps the first case's area out of the second build.
        CKORVAView local{&dialogs};
        ProjectBuilder builder{local};
        builder.Add(builder.AddProgram(), KindStaticText, 0, 0, 64, 16).Card.Data = Zeros(c.data);
        QString error;
        // BuildCard returns an empty vector on refusal, which is why file 0 marks the refused
        // case.
        EXPECT_EQ(BuildCard(local, sources, &error).size(), c.file);
        if (c.file == 0) {
            EXPECT_TRUE(error.contains(QStringLiteral("至少超出1字节"))) << error.toStdString();
        }
    }
}

// An area that cannot be compiled fails the whole file with the area's own reason, or
// with the area named when its compile found no memory: the old file stays.
TEST_F(CardFile, AreaThatCannotBeCompiledIsToldAndTheOldFileStays)
{
    CLEDView& p = project.AddProgram();
    FakeArea& clock = project.Add(p, KindDate, 0, 0, 64, 16);
    project.Add(p, KindStaticText, 0, 16, 64, 16).Card.Data = Pattern(128, 9);
    struct Case {
        const char* what;
        QString failure;
        bool noMemory;
        QString said;
    };
    const Case cases[] = {
        {"its own reason", QStringLiteral("the strip cannot be made"), false,
         QStringLiteral("the strip cannot be made")},
        {"no memory", QString(), true, UiTexts().Format(msg::CompileNoMemory, {clock.Name})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass resets the fake area's failure, flag and count and clears the shown messages,
        // so it checks one compile of the clock area and one message.
        clock.Failure = c.failure;
        clock.NoMemory = c.noMemory;
        clock.Compiles = 0;
        dialogs.shown.clear();
        WriteAll(path, "old");
        EXPECT_FALSE(view.CompileCardData(path));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, c.said);
        EXPECT_EQ(ReadAll(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        EXPECT_EQ(clock.Compiles, 1);
    }

    // Once it compiles, the file is written.
    clock.Failure.clear();
    clock.NoMemory = false;
    // With the failure cleared, the same project compiles and replaces the three-byte file.
    EXPECT_TRUE(view.CompileCardData(path));
    EXPECT_GT(ReadAll(path).size(), 3u);
}

// A border item whose packing fails in the sources refuses the compile with one message, and no
// file is created.
TEST_F(CardFile, BorderThatCannotBePackedIsTold)
{
    CLEDView& p = project.AddProgram();
    project.AddBorderItem(p, p.Key);
    sources.BorderFails = true;
    EXPECT_FALSE(view.CompileCardData(path));
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(CardFile, CompileLeavesTheProgramsAsTheyWere)
{
    FakeArea& t = SmallProject();
    // MainWindowKey points at the text area, which turns the program entry's first byte from 0x10
    // in the small-project file into 0x01.
    CLEDView& p = *view.ProgramArray.At(0);
    p.MainWindowKey = t.Key;
    view.Modified = false;
    ASSERT_TRUE(view.CompileCardData(path));
    EXPECT_EQ(ReadAll(path)[256], 0x01); // the card plays it for a fixed 10 seconds
    EXPECT_EQ(p.PlayMode, PlaySequential);
    EXPECT_EQ(p.FixedLength, 300);
    // Afterwards the program's mode and length must be unchanged and the view not marked as
    // modified.
    EXPECT_FALSE(view.Modified);
}

TEST_F(CardFile, VerticalScreenGoesThroughTheVerticalLayout)
{
    // BuildCard picks the bar layout for BarLed too, so this file is validated with the vertical
    // rules.
    view.LedParameters.LedType = BarLed;
    CLEDView& p = project.AddProgram();
    project.Add(p, KindStaticText, 0, 0, 64, 32).Card.Data = Pattern(256, 1);
    ASSERT_TRUE(view.CompileCardData(path));
    const auto file = ReadAll(path);
    // The header swaps the size words: 240 first, then 480.
    EXPECT_EQ(Slice(file, 128, 8), Hex("F0 00 00 00 E0 01 00 00"));
    // The word at offset 8 of the first area entry, which starts right after the 512 bytes of
    // header and program table.
    EXPECT_EQ(Int32At(file, 512 + 8), 416);
    // An empty text means the validator found no broken rule.
    EXPECT_EQ(ValidateCardFile(file, true), "");
}

// The card link's progress (anything with the three operations) drives the window.
struct LinkLikeProgress {
    void ShowProgress() { ++shows; }
    // Sums the first argument of every step call; the struct has no base class, only the three
    // member functions the adapter forwards to.
    void StepProgress(int total, int, const QString&) { steps += total; }
    void CloseProgress() { ++closes; }
    int shows = 0, steps = 0, closes = 0;
};

TEST_F(CardFile, AnyProgressWithTheThreeOperationsCanBeShown)
{
    SmallProject();
    LinkLikeProgress link;
    // CompileCardData gets a copy of the fixture's services whose progress is this adapter.
    CompileProgressOver<LinkLikeProgress> adapter(link);
    CompileServices s = services;
    s.progress = &adapter;
    ASSERT_TRUE(CompileCardData(view, path, s));
    EXPECT_EQ(link.shows, 1);
    EXPECT_EQ(link.closes, 1); // before the dialog
    // One program gives 20, the same figure the pace test expects for one program.
    EXPECT_EQ(link.steps, 20);
}

TEST(CardDataFilePath, IsPrivateToTheUser)
{
    // Test mode points QStandardPaths at test locations, so the user's real data is left alone; it
    // is switched off again before the checks.
    QStandardPaths::setTestModeEnabled(true);
    const QString path = CardDataFilePath();
    QStandardPaths::setTestModeEnabled(false);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/KORVAD.BIN")));
    EXPECT_FALSE(path.startsWith(QStringLiteral("/tmp/")));
    const QFileInfo folder(QFileInfo(path).path());
    EXPECT_TRUE(folder.isDir());
    EXPECT_TRUE(folder.absoluteFilePath().startsWith(QDir::homePath()));
}

} // namespace
