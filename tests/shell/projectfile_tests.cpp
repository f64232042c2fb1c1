#include <climits>
#include <limits>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "content/sensor/sensorcrol.h"
#include "content/text/statictextcrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/damagingview.h"
#include "support/scripteddialogs.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"
#include "bytes.h"
#include "projectio.h"
#include "recordingframe.h"

using namespace korva;

namespace {

// Fixed dates so the program record is the same on every run.
void FixDates(CLEDView& p)
{
    p.StartDate = OleDateTime(2024, 3, 1, 0, 0, 0);
    p.StartTime = OleDateTime(1899, 12, 30, 8, 30, 0);
    p.EndDate = OleDateTime(2024, 12, 31, 0, 0, 0);
    p.EndTime = OleDateTime(1899, 12, 30, 18, 0, 0);
}

const QByteArray kProgram0Name = QByteArray::fromHex("BDDAC4BF") + "0"; // "节目0"
const QByteArray kNone = QByteArray::fromHex("CEDE");                    // "无"

void ProgramRecord(Bytes& b, const QByteArray& key, const QByteArray& name, const QStringList& windows = {});

// The header of a fresh view with one program "LED,0" and a given language path.
Bytes FreshHeader(const QByteArray& languagePath, const std::vector<int>& highest,
                  const std::vector<int>& running, const QByteArray& selectedArea = "NULL")
{
    Bytes b;
    b.str("Version:3.0.4.0").str(languagePath);
    b.ints({1, 240, 480, 1, 0, 1, 0});                  // screen parameters
    b.repeat(0, 14).ints({1899, 12, 30, 0, 0, 0}).repeat(0, 24); // schedule
    for (int v : highest)
        b.i32(v);
    for (int v : running)
        b.i32(v);
    b.repeat(0, 13);                                  // selected indexes
    b.str("LED,0").str("LED,0").str(selectedArea);
    b.pt(0, 0).pt(0, 0);                              // ProgramRect
    b.str("").str("").str("");                        // MouseMode, ResizeEdge, SpareText
    b.pt(0, 0);                                       // caret
    b.str("");                                        // ProjectPath
    b.b(true).b(true);                                // Modified, GridOn
    b.str("");                                        // PreviousAreaKey
    b.b(true).i32(0).str("NULL");                     // TrackLeave, AnswerCounter, LinkState
    b.ints({-1, 0, -1});                              // preview counters
    b.b(true).b(true).b(true);
    b.i32(1280).pt(0, 0);
    return b;
}

// The file of a fresh view with one empty program: header, program, twelve -1.
Bytes EmptyProjectFile(const QByteArray& programName = kProgram0Name)
{
    Bytes b = FreshHeader("config\\language\\English.inf", {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                          {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    ProgramRecord(b, "LED,0", programName);
    b.repeat(-1, 12);
    return b;
}

void ProgramRecord(Bytes& b, const QByteArray& key, const QByteArray& name, const QStringList& windows)
{
    b.pt(0, 0).pt(0, 0).str(key).str("LED").i32(0).str(name);
    b.ints({16, 1, 300}).pt(0, 0).pt(0, 0).b(false);
    b.i32(int(windows.size())).b(true).str("");
    b.i32(int(windows.size()));
    for (const QString& w : windows)
        b.str(w.toLatin1());
    b.ints({2024, 3, 1, 8, 30, 0, 2024, 12, 31, 18, 0, 0});
    b.b(false).ints({1, 1, 255}).b(true).i32(0).str(kNone).str(kNone).i32(1).str("one_color").i32(0);
}

void BaseRecord(Bytes& b, const QByteArray& key, const QByteArray& programKey)
{
    b.pt(8, 4).pt(8, 4).ints({64, 32}).pt(0, 0);
    b.str(key).str("").str("").i32(0).str("Move");
    b.pt(0, 0).pt(0, 0).b(false).pt(0, 0).pt(0, 0).pt(0, 0).str("NULL").b(false);
    b.str(programKey).ints({10, 0, 0});
    b.b(false).i32(1).str(kNone).str(kNone).ints({1, 255, 1}).str("one_color");
}

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTexts().SetBuiltinTexts();
        view.LanguagePath = QStringLiteral("config\\language\\English.inf");
        view.SetProgramFolder(dir.path());
    }
    CLEDView& AddProgram()
    {
        view.OnAddProgram();
        CLEDView& p = *view.ProgramArray.Array.back();
        FixDates(p);
        return p;
    }
    CHumidityCrol& AddHumidity(CLEDView& program, int number)
    {
        auto area = std::make_unique<CHumidityCrol>();
        area->Key = QStringLiteral("Humidity,%1").arg(number);
        area->ProgramKey = program.Key;
        area->ProgramPos = QPoint(8, 4);
        area->Width = 64;
        area->Height = 32;
        area->SetProgram(&program);
        program.WindowKeys.append(area->Key);
        program.WindowCount = int(program.WindowKeys.size());
        auto& slot = view.AreaSlot(KindHumidity);
        slot.Array.push_back(std::move(area));
        slot.HighestIndex = slot.Size() - 1;
        slot.RunningNumber = number;
        return static_cast<CHumidityCrol&>(*slot.Array.back());
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingFrame frame;
    CKORVAView view{&dialogs, &frame};
};

TEST_F(ProjectFile, EmptyProjectWritesHeaderProgramAndTwelveMinusOnes)
{
    AddProgram();
    Bytes expected = FreshHeader("config\\language\\English.inf", {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                 {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    ProgramRecord(expected, "LED,0", kProgram0Name);
    expected.repeat(-1, 12);
    EXPECT_EQ(StoreProjectBytes(view).toHex(' '), expected.data().toHex(' '));
}

TEST_F(ProjectFile, EmptyLanguagePathIsTakenFromTheLanguageIndex)
{
    AddProgram();
    view.LanguagePath.clear();
    UiTexts().SetCurrentLanguageIndex(2);
    const QByteArray bytes = StoreProjectBytes(view);
    UiTexts().SetCurrentLanguageIndex(0);
    EXPECT_EQ(view.LanguagePath, QStringLiteral("config\\language\\English.inf"));
    EXPECT_TRUE(bytes.contains(QByteArray("\x1b" "config\\language\\English.inf")));
}

TEST_F(ProjectFile, AreaOfTheSecondProgramIsWrittenInItsBlockOnly)
{
    AddProgram();
    CLEDView& second = AddProgram();
    AddHumidity(second, 0);
    second.Name = QStringLiteral("P");
    view.CurrentProgramKey = view.SelectedProgramKey = QStringLiteral("LED,0");

    Bytes expected = FreshHeader("config\\language\\English.inf",
                                 {1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1},
                                 {1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1});
    // The selected index of programs is 1 after the second add.
    QByteArray header = expected.data();
    ProgramRecord(expected, "LED,0", kProgram0Name);
    expected.repeat(-1, 12);
    ProgramRecord(expected, "LED,1", "P", {QStringLiteral("Humidity,0")});
    expected.repeat(-1, 9).i32(0);
    BaseRecord(expected, "Humidity,0", "LED,1");
    expected.repeat(-1, 2);

    QByteArray want = expected.data();
    // Patch the programs' selected index (first of the 13 selected indexes).
    const int selectedAt = int(header.indexOf(QByteArray("\x05" "LED,0"))) - 13 * 4;
    want[selectedAt] = 1;
    EXPECT_EQ(StoreProjectBytes(view).toHex(' '), want.toHex(' '));
}

TEST_F(ProjectFile, RoundTripRestoresProgramsAreasAndCounters)
{
    AddProgram();
    CLEDView& second = AddProgram();
    AddHumidity(second, 3).Name = QStringLiteral("湿度");
    second.MainWindowKey = QStringLiteral("Humidity,3");
    view.GridOn = false;
    const QByteArray bytes = StoreProjectBytes(view);

    ScriptedDialogs otherDialogs;
    RecordingFrame otherFrame;
    CKORVAView loaded(&otherDialogs, &otherFrame);
    loaded.SetProgramFolder(dir.path());
    ASSERT_TRUE(LoadProjectBytes(loaded, bytes));
    ASSERT_EQ(loaded.ProgramArray.Size(), 2);
    ASSERT_EQ(loaded.AreaSlot(KindHumidity).Size(), 1);
    CControlWindow* area = loaded.FindArea(QStringLiteral("Humidity,3"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Name, QStringLiteral("湿度"));
    EXPECT_EQ(area->Program, loaded.FindProgram(QStringLiteral("LED,1")));
    EXPECT_EQ(area->ScreenPos, QPoint(8, 4));
    EXPECT_EQ(area->ViewWindow, &loaded);
    EXPECT_EQ(loaded.RunningNumber(KindHumidity), 3); // new keys continue after the file's
    EXPECT_FALSE(loaded.GridOn);
    EXPECT_EQ(StoreProjectBytes(loaded), bytes);

    // Tree notices: clear, program, program, area with the main-window image.
    std::vector<TREEITEM> notices;
    for (const auto& s : otherFrame.sent)
        if (s.message == UM_TREECOMMAND)
            notices.push_back(s.item);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].Level, QStringLiteral("two"));
    EXPECT_EQ(notices[2].Level, QStringLiteral("three"));
    EXPECT_EQ(notices[2].Image, 3);
    EXPECT_GE(otherFrame.Count(UM_CLEARTREE), 1);
}

// An open that fails while it rebuilds brings back the open project whole: every
// field its file keeps and those it does not, not only its programs and areas.
TEST_F(ProjectFile, AFailedRebuildBringsBackTheWholeProject)
{
    AddProgram();
    AddHumidity(*view.ProgramArray.At(0), 0);
    const QByteArray incoming = StoreProjectBytes(view);

    ScriptedDialogs otherDialogs;
    RecordingFrame otherFrame;
    DamagingView open(&otherDialogs, &otherFrame);
    open.SetProgramFolder(dir.path());
    open.LanguagePath = QStringLiteral("config\\language\\English.inf");
    open.OnAddProgram();
    FixDates(*open.ProgramArray.At(0));
    open.OnAddProgram();
    FixDates(*open.ProgramArray.At(1));
    // Every field away from what a fresh project has.
    open.ProjectSchedule.PowerOnLevel = 3;
    open.ProjectSchedule.BrightLevel = {1, 2, 3, 4};
    open.CurrentProgramKey = QStringLiteral("LED,1");
    open.SelectedAreaKey = QStringLiteral("Humidity,9");
    open.PreviousAreaKey = QStringLiteral("Humidity,8");
    open.ProgramRect = {1, 2, 3, 4};
    open.MouseMode = QStringLiteral("move");
    open.ResizeEdge = QStringLiteral("left");
    open.SpareText = QStringLiteral("spare");
    open.CaretX = 7;
    open.CaretY = 9;
    open.Modified = false;
    open.GridOn = false;
    open.TrackLeave = false;
    open.AnswerCounter = 5;
    open.LinkState = QStringLiteral("COM1");
    open.PreviewCountdown = 4;
    open.PreviewProgram = 1;
    open.LastPreviewProgram = 0;
    open.PreviewStartFlags = {false, true, false};
    open.TotalDataSize = 4096;
    open.ScrollX = 11;
    open.ScrollY = 13;
    open.ProjectPath = QStringLiteral("/signs/old.ZQ");
    open.PlayFileText = QStringLiteral("old.ZQ");
    open.NewProgramPlayMode = PlaySequential + 1;
    const QDateTime started = open.PreviewStartTime.addSecs(-60);
    open.PreviewStartTime = started;
    const CLEDView* first = open.ProgramArray.At(0);
    const QByteArray before = StoreProjectBytes(open);

    EXPECT_FALSE(LoadProjectBytes(open, incoming));
    EXPECT_EQ(StoreProjectBytes(open), before);
    EXPECT_EQ(open.ProgramArray.At(0), first);
    EXPECT_EQ(open.ProjectPath, QStringLiteral("/signs/old.ZQ"));
    EXPECT_EQ(open.PlayFileText, QStringLiteral("old.ZQ"));
    EXPECT_EQ(open.NewProgramPlayMode, PlaySequential + 1);
    EXPECT_EQ(open.PreviewStartTime, started);
}

TEST(ProjectVersion, NumberFromText)
{
    struct Case {
        const char* text;
        int number;
    } cases[] = {
        {"Version:3.0.4.0", 3040}, {"Version:3.0.5.0", 3050}, {"Version:3.0.4.0a", 3040},
        {"Version:2.6.0", 260},    {"Version:2.5.0", 250},    {"Version:", 0},
        {"Version:x1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKORVAView::VersionNumber(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST_F(ProjectFile, RefusedVersionsLeaveTheProjectAlone)
{
    AddProgram();
    AddHumidity(*view.ProgramArray.At(0), 0);
    const QByteArray before = StoreProjectBytes(view);

    struct Case {
        QByteArray version;
        int slot;
    } cases[] = {{"Version3.0.4.0", 580}, {"Version:3.0.5.0", 581}};
    for (const auto& c : cases) {
        dialogs.shown.clear();
        EXPECT_FALSE(LoadProjectBytes(view, Bytes().str(c.version).data()));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(c.slot));
        EXPECT_EQ(view.ProgramArray.Size(), 1);
        EXPECT_EQ(view.AreaSlot(KindHumidity).Size(), 1);
    }
    view.ProjectVersion = CKORVAView::CurrentVersionText();
    EXPECT_EQ(StoreProjectBytes(view), before);
}

// Files of older versions lack the language path (below 260) and the main-window
// key (below 280).
TEST_F(ProjectFile, OlderVersionsLackTheirItems)
{
    for (const char* version : {"Version:2.6.0", "Version:2.5.0"}) {
        const bool hasLanguage = QByteArray(version) == "Version:2.6.0";
        Bytes file;
        file.str(version);
        if (hasLanguage)
            file.str("config\\language\\English.inf");
        QByteArray header = FreshHeader("", {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                        {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1})
                                .data();
        header = header.mid(1 + 15 + 1); // without version text and (empty) language path
        file.raw(header);
        // Program record without the main-window key.
        file.pt(0, 0).pt(0, 0).str("LED,0").str("LED").i32(0).str("old");
        file.ints({16, 1, 300}).pt(0, 0).pt(0, 0).b(false).i32(0).b(true);
        file.i32(0).ints({2024, 3, 1, 8, 30, 0, 2024, 12, 31, 18, 0, 0});
        file.b(false).ints({1, 1, 255}).b(true).i32(0).str(kNone).str(kNone).i32(1).str("one_color").i32(0);
        file.repeat(-1, 12);

        CKORVAView fresh(&dialogs, &frame);
        fresh.SetProgramFolder(dir.path());
        ASSERT_TRUE(LoadProjectBytes(fresh, file.data())) << version;
        ASSERT_EQ(fresh.ProgramArray.Size(), 1);
        EXPECT_EQ(fresh.ProgramArray.At(0)->Name, QStringLiteral("old"));
        EXPECT_TRUE(fresh.ProgramArray.At(0)->MainWindowKey.isEmpty());
        EXPECT_EQ(fresh.LanguagePath.isEmpty(), !hasLanguage) << version;
    }
}

// A file cut anywhere, or one whose counts run past what a project holds, is
// refused with the framework's message and leaves the open project as it was.
TEST_F(ProjectFile, DamagedFilesAreRefusedWhole)
{
    AddProgram();
    CLEDView& second = AddProgram();
    AddHumidity(second, 0);
    const QByteArray good = StoreProjectBytes(view);

    CKORVAView target(&dialogs, &frame);
    target.SetProgramFolder(dir.path());
    target.OnAddProgram();
    FixDates(*target.ProgramArray.At(0));
    target.LanguagePath = view.LanguagePath;
    const QByteArray targetBefore = StoreProjectBytes(target);

    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        dialogs.shown.clear();
        ASSERT_FALSE(LoadProjectBytes(target, good.left(cut))) << "cut at " << cut;
        ASSERT_EQ(dialogs.shown.size(), 1u);
    }
    EXPECT_EQ(StoreProjectBytes(target), targetBefore);

    // Nine programs.
    QByteArray nine = good;
    const int programsHighest = 1 + 15 + 1 + 27 + 28 + 176;
    nine[programsHighest] = 8;
    EXPECT_FALSE(LoadProjectBytes(target, nine));
    EXPECT_EQ(target.ProgramArray.Size(), 1);
    EXPECT_EQ(dialogs.shown.back().text, QString::fromUtf16(u"test.ZQ的文件格式不正确。"));
}

// A cut file is refused in the window's language: the end reached, or a string that
// runs past it, told in the words of the language shown.
TEST_F(ProjectFile, ACutFileIsToldInTheWindowsLanguage)
{
    AddProgram();
    CLEDView& second = AddProgram();
    AddHumidity(second, 0);
    const QByteArray good = StoreProjectBytes(view);
    struct LanguageCase {
        const char* file; // none: the built-in texts
        const char16_t* pastEnd;
    };
    const LanguageCase languages[] = {
        {nullptr, u"访问test.ZQ时超出了文件末尾。"},
        {"TraditionalChinese.inf", u"存取test.ZQ時超出了檔案結尾。"},
        {"English.inf", u"An attempt was made to access test.ZQ past its end."},
    };
    for (const LanguageCase& language : languages) {
        SCOPED_TRACE(language.file ? language.file : "built-in");
        UiTexts().SetBuiltinTexts();
        if (language.file) {
            ASSERT_TRUE(UiTexts().LoadLanguageFile(QStringLiteral(KORVA_TEST_DATA "/../../config/language/") +
                                                   QLatin1String(language.file)));
        }
        CKORVAView target(&dialogs, &frame);
        target.SetProgramFolder(dir.path());
        target.OnAddProgram();
        for (const qsizetype cut : {qsizetype(0), qsizetype(5), good.size() / 2, good.size() - 1}) {
            dialogs.shown.clear();
            ASSERT_FALSE(LoadProjectBytes(target, good.left(cut))) << "cut at " << cut;
            ASSERT_EQ(dialogs.shown.size(), 1u) << "cut at " << cut;
            EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf16(language.pastEnd)) << "cut at " << cut;
        }
    }
    UiTexts().SetBuiltinTexts();
}

// Found by fuzzing: an area stored in one program's block whose program key names
// no program was read, then left out of the next save while the counters still
// counted it, so the saved file was refused. Such a file is refused at once.
TEST_F(ProjectFile, AreaWhoseProgramKeyIsNotItsBlocksIsRefused)
{
    auto file = [](const QByteArray& areaProgramKey) {
        Bytes b = FreshHeader("config\\language\\English.inf", {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1},
                              {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1});
        ProgramRecord(b, "LED,0", kProgram0Name, {QStringLiteral("Humidity,0")});
        b.repeat(-1, 9).i32(0);
        BaseRecord(b, "Humidity,0", areaProgramKey);
        b.repeat(-1, 2);
        return b.data();
    };
    CKORVAView reader(&dialogs);
    ASSERT_TRUE(LoadProjectBytes(reader, file("LED,0")));
    EXPECT_EQ(reader.AreaSlot(KindHumidity).Size(), 1);

    dialogs.shown.clear();
    CKORVAView refusing(&dialogs);
    EXPECT_FALSE(LoadProjectBytes(refusing, file("LED,1")));
    EXPECT_EQ(refusing.ProgramArray.Size(), 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("test.ZQ")));
}

// Found by fuzzing as well: with two programs of one key, the area of the second
// was written into both blocks on the next save and that file was refused.
TEST_F(ProjectFile, TwoProgramsOfOneKeyAreRefused)
{
    auto file = [](const QByteArray& secondKey) {
        Bytes b = FreshHeader("config\\language\\English.inf", {1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1},
                              {1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1});
        ProgramRecord(b, "LED,0", kProgram0Name);
        b.repeat(-1, 12);
        ProgramRecord(b, secondKey, "P", {QStringLiteral("Humidity,0")});
        b.repeat(-1, 9).i32(0);
        BaseRecord(b, "Humidity,0", secondKey);
        b.repeat(-1, 2);
        return b.data();
    };
    CKORVAView reader(&dialogs);
    ASSERT_TRUE(LoadProjectBytes(reader, file("LED,1")));
    EXPECT_EQ(reader.ProgramArray.Size(), 2);

    CKORVAView refusing(&dialogs);
    EXPECT_FALSE(LoadProjectBytes(refusing, file("LED,0")));
    EXPECT_EQ(refusing.ProgramArray.Size(), 0);
}

// Two areas of one key: the pane, a resize and a delete find an area by its key, so
// the second would be edited through the first. Such a file is refused as damaged,
// as two programs of one key are; keys of different kinds never meet.
TEST_F(ProjectFile, TwoAreasOfOneKeyAreRefused)
{
    struct KeysCase {
        const char* what;
        QStringList first, second; // the areas of LED,0 and of LED,1
        bool opens;
    };
    const KeysCase cases[] = {
        {"two keys in one program", {"Humidity,0", "Humidity,1"}, {}, true},
        {"one key twice in one program", {"Humidity,0", "Humidity,0"}, {}, false},
        {"one key in two programs", {"Humidity,0"}, {"Humidity,0"}, false},
        {"one number in two kinds", {"Humidity,0", "Noise,0"}, {}, true},
        {"the same number written two ways", {"Humidity,1", "Humidity,01"}, {}, true},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ofKind = [](const QStringList& keys, const char* word) {
            QStringList of;
            for (const QString& key : keys)
                if (key.startsWith(QLatin1String(word)))
                    of << key;
            return of;
        };
        const qsizetype humidity = ofKind(c.first, "Humidity,").size() + ofKind(c.second, "Humidity,").size();
        const qsizetype noise = ofKind(c.first, "Noise,").size() + ofKind(c.second, "Noise,").size();
        const int programs = c.second.isEmpty() ? 1 : 2;
        const std::vector<int> counters = {programs - 1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           int(humidity) - 1, int(noise) - 1, -1};
        Bytes b = FreshHeader("config\\language\\English.inf", counters, counters);
        for (int p = 0; p < programs; ++p) {
            const QByteArray key = "LED," + QByteArray::number(p);
            const QStringList& areas = p == 0 ? c.first : c.second;
            ProgramRecord(b, key, p == 0 ? kProgram0Name : QByteArray("P"), areas);
            b.repeat(-1, 9);
            for (const char* word : {"Humidity,", "Noise,"}) {
                const QStringList keys = ofKind(areas, word);
                b.i32(int(keys.size()) - 1);
                for (const QString& area : keys)
                    BaseRecord(b, area.toLatin1(), key);
            }
            b.i32(-1);
        }

        CKORVAView target(&dialogs, &frame);
        target.SetProgramFolder(dir.path());
        target.OnAddProgram();
        dialogs.shown.clear();
        EXPECT_EQ(LoadProjectBytes(target, b.data()), c.opens);
        if (c.opens) {
            EXPECT_EQ(target.AreaSlot(KindHumidity).Size(), humidity);
        } else {
            // The open project stays.
            EXPECT_EQ(target.ProgramArray.Size(), 1);
            EXPECT_EQ(target.AreaSlot(KindHumidity).Size(), 0);
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf16(u"test.ZQ的文件格式不正确。"));
        }
    }
}

// An open takes running numbers up to one below the int's largest, so that one more key
// fits. The editor gives keys up to that number and no further: a key or counter that
// reached it (from a file, its keys past its counters) refuses the next add with a
// message, and what it saves opens again. Programs, areas and border items alike.
TEST_F(ProjectFile, KeysStopAtTheLastNumberAnOpenTakes)
{
    constexpr std::int32_t last = std::numeric_limits<std::int32_t>::max() - 1;
    struct KeyCase {
        const char* what;
        int kind;
    };
    const KeyCase cases[] = {{"programs", KindProgram}, {"static texts", KindStaticText}, {"border items", KindFrameManage}};
    for (const KeyCase& c : cases) {
        for (const std::int32_t start : {last - 1, last}) {
            SCOPED_TRACE(testing::Message() << c.what << " from " << start);
            CKORVAView source(&dialogs, &frame);
            source.SetProgramFolder(dir.path());
            source.LanguagePath = view.LanguagePath;
            source.OnAddProgram();
            CControlWindow* first = source.AddAreaOfKind(KindStaticText);
            CControlWindow* second = source.AddAreaOfKind(KindStaticText);
            ASSERT_TRUE(first && second);
            if (c.kind == KindStaticText) {
                // A key past the file's counter: the open takes the key's number.
                const QString old = first->Key;
                const QString key = QStringLiteral("StaticText,%1").arg(start);
                CLEDView& program = *source.ProgramArray.At(0);
                program.WindowKeys.replaceInStrings(old, key);
                if (program.MainWindowKey == old)
                    program.MainWindowKey = key;
                if (source.SelectedAreaKey == old)
                    source.SelectedAreaKey = key;
                first->Key = key;
            } else {
                source.RunningNumber(c.kind) = start;
            }
            const QByteArray saved = StoreProjectBytes(source);

            CKORVAView loaded(&dialogs, &frame);
            loaded.SetProgramFolder(dir.path());
            ASSERT_TRUE(LoadProjectBytes(loaded, saved));
            ASSERT_EQ(loaded.RunningNumber(c.kind), start);
            const auto keysOf = [&loaded](int kind) {
                QStringList keys;
                if (kind == KindProgram) {
                    for (const auto& program : loaded.ProgramArray.Array)
                        keys << program->Key;
                } else {
                    for (const auto& area : loaded.AreaSlot(kind).Array)
                        keys << area->Key;
                }
                return keys;
            };
            const auto add = [&](int attempt) {
                if (c.kind == KindProgram) {
                    loaded.OnAddProgram();
                } else if (c.kind == KindStaticText) {
                    loaded.CurrentProgramKey = loaded.ProgramArray.At(0)->Key;
                    loaded.AddAreaOfKind(KindStaticText);
                } else {
                    // A border for each of the two areas, one after the other.
                    const CControlWindow& owner = *loaded.AreaSlot(KindStaticText).At(attempt);
                    FRAMENOTICE notice;
                    notice.Picture = QStringLiteral("a.bmp");
                    notice.OwnerKey = owner.Key;
                    notice.Level = 1;
                    notice.OwnerName = owner.Name;
                    notice.ProgramKey = owner.ProgramKey;
                    loaded.OnFrameNotice(notice);
                }
            };
            int made = 0;
            for (int attempt = 0; attempt < 2; ++attempt) {
                const QStringList before = keysOf(c.kind);
                dialogs.shown.clear();
                add(attempt);
                const QStringList after = keysOf(c.kind);
                if (after.size() > before.size()) {
                    ++made;
                    EXPECT_EQ(after.back(), QLatin1String(KindWord(c.kind)) + QString::number(last));
                } else {
                    EXPECT_EQ(after, before);
                    ASSERT_EQ(dialogs.shown.size(), 1u);
                    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(msg::NoKeyLeft));
                }
            }
            EXPECT_EQ(made, start == last ? 0 : 1);
            EXPECT_EQ(loaded.RunningNumber(c.kind), last);

            CKORVAView again(&dialogs, &frame);
            again.SetProgramFolder(dir.path());
            EXPECT_TRUE(LoadProjectBytes(again, StoreProjectBytes(loaded)));
            EXPECT_EQ(again.RunningNumber(c.kind), last);
        }
    }
}

// Where the header's blocks of 13 counters start: after the version text, the
// language path, the 28 bytes of screen parameters and the 176 of the schedule.
constexpr int kScreenAt = 1 + 15 + 1 + 27;
constexpr int kHighestAt = kScreenAt + 28 + 176;
constexpr int kSelectedAt = kHighestAt + 2 * 13 * 4;

void PutInt(QByteArray& bytes, int at, std::int32_t v)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((std::uint32_t(v) >> (8 * k)) & 0xFF);
}

// A selected index past its kind's array (as deleting left it in files already
// saved) reads as none.
TEST_F(ProjectFile, SelectedIndexesOutOfRangeReadAsNone)
{
    AddProgram();
    AddHumidity(*view.ProgramArray.At(0), 0);
    QByteArray bytes = StoreProjectBytes(view);
    PutInt(bytes, kSelectedAt + 10 * 4, 1); // humidity: one object, index 1
    PutInt(bytes, kSelectedAt + 2 * 4, 3);  // static text: none at all
    PutInt(bytes, kSelectedAt + 5 * 4, -1); // animation

    CKORVAView loaded(&dialogs, &frame);
    loaded.SetProgramFolder(dir.path());
    ASSERT_TRUE(LoadProjectBytes(loaded, bytes));
    EXPECT_EQ(loaded.SelectedIndex(KindHumidity), 0);
    EXPECT_EQ(loaded.SelectedIndex(KindStaticText), 0);
    EXPECT_EQ(loaded.SelectedIndex(KindFlash), 0);
    EXPECT_EQ(loaded.AreaSlot(KindHumidity).Size(), 1);
}

// A kind block of -2 (or less) holds no object, as -1 does.
TEST_F(ProjectFile, KindBlockBelowMinusOneHoldsNoObject)
{
    for (std::int32_t last : {-2, INT_MIN}) {
        QByteArray bytes = EmptyProjectFile().data();
        PutInt(bytes, int(bytes.size()) - 12 * 4 + 4, last); // multi-line text
        CKORVAView loaded(&dialogs, &frame);
        loaded.SetProgramFolder(dir.path());
        ASSERT_TRUE(LoadProjectBytes(loaded, bytes)) << last;
        EXPECT_EQ(loaded.ProgramArray.Size(), 1);
        EXPECT_EQ(loaded.AreaSlot(KindMoving).Size(), 0);
    }
}

// Strings are kept byte for byte, also bytes that are no character of code page 936.
TEST_F(ProjectFile, BytesOutsideTheCodePageSurviveALoadAndASave)
{
    const QByteArray names[] = {
        QByteArray("A\xFF" "B"),            // never a lead byte
        QByteArray::fromHex("41A2AB42"),   // a pair with no character
        QByteArray("C\xCB"),               // a lead byte at the end
        QByteArray("\xCB\"x"),             // a lead byte before a byte that cannot follow it
        QByteArray::fromHex("80818283"),
    };
    for (const QByteArray& name : names) {
        const QByteArray file = EmptyProjectFile(name).data();
        CKORVAView loaded(&dialogs, &frame);
        loaded.SetProgramFolder(dir.path());
        ASSERT_TRUE(LoadProjectBytes(loaded, file)) << name.toHex().constData();
        EXPECT_EQ(StoreProjectBytes(loaded).toHex(' '), file.toHex(' ')) << name.toHex().constData();
    }
}

// A screen that cannot be drawn (zero, negative, past what the canvas renders) is a
// value the reader does not take: the screen in memory stays.
TEST_F(ProjectFile, UndrawableScreenSizesAreNotTaken)
{
    const int widthAt = kScreenAt + 8;
    const int heightAt = kScreenAt + 4;
    struct Case {
        std::int32_t width, height;
        int wantWidth, wantHeight;
    } cases[] = {
        {0, 240, 480, 240},
        {-64, 240, 480, 240},
        {INT_MAX, INT_MAX, 480, 240},
        {4097, 16, 480, 16},
        {4096, 4096, 4096, 4096},
        {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        QByteArray bytes = EmptyProjectFile().data();
        PutInt(bytes, widthAt, c.width);
        PutInt(bytes, heightAt, c.height);
        CKORVAView loaded(&dialogs, &frame);
        loaded.SetProgramFolder(dir.path());
        ASSERT_TRUE(LoadProjectBytes(loaded, bytes)) << c.width << " x " << c.height;
        EXPECT_EQ(loaded.LedParameters.LedWidth, c.wantWidth) << c.width;
        EXPECT_EQ(loaded.LedParameters.LedHeight, c.wantHeight) << c.height;
    }
}

// An area text in a file is held to what a text file opened into a pane may hold,
// cut at a whole character; the cut project differs from its file.
TEST_F(ProjectFile, AreaTextsAreCutToWhatAPaneTakes)
{
    AddProgram();
    CControlWindow* area = view.AddAreaOfKind(KindStaticText);
    ASSERT_TRUE(area);
    auto& text = static_cast<CStaticTextCrol&>(*area);
    const int limit = 1 << 20;
    text.Text = QString(limit - 1, QLatin1Char('a')) + QStringLiteral("汉字") + QString(64, QLatin1Char('b'));
    const QByteArray bytes = StoreProjectBytes(view);

    CKORVAView loaded(&dialogs, &frame);
    loaded.SetProgramFolder(dir.path());
    dialogs.shown.clear();
    ASSERT_TRUE(LoadProjectBytes(loaded, bytes));
    const auto& cut = static_cast<CStaticTextCrol&>(*loaded.AreaSlot(KindStaticText).At(0));
    EXPECT_EQ(cut.Text, QString(limit - 1, QLatin1Char('a')));
    EXPECT_TRUE(loaded.Modified);
    // Told once (beside the missing language file of this folder).
    EXPECT_EQ(std::count_if(dialogs.shown.begin(), dialogs.shown.end(),
                            [](const auto& shown) { return shown.text != UiTexts().Text(579); }),
              1);
}

} // namespace

namespace {

// Saving refuses a project that holds an area of a kind without a record, so a file
// that cannot be read back is never written. Every kind has its record now: an area
// of each is written, and the file reads back whole.
TEST_F(ProjectFile, AreaOfEveryKindIsWrittenAndReadBack)
{
    for (const AreaKind* kind : AreaKinds()) {
        ASSERT_TRUE(kind->Built()) << kind->word;
        ASSERT_NE(kind->serialize, nullptr) << kind->word;
        if (!(kind->flags & AreaKind::BorderItem) && kind->addNameSlot != 0) {
            AddProgram(); // a program holds only so many windows
            ASSERT_NE(view.AddAreaOfKind(kind->slot), nullptr) << kind->word;
        }
    }
    const QString path = dir.path() + QStringLiteral("/every.ZQ");
    ASSERT_TRUE(view.SaveProjectTo(path));
    ASSERT_TRUE(view.OpenProjectFrom(path));
    for (const AreaKind* kind : AreaKinds()) {
        if (!(kind->flags & AreaKind::BorderItem) && kind->addNameSlot != 0) {
            EXPECT_EQ(view.AreaSlot(kind->slot).Size(), 1) << kind->word;
        }
    }
}

} // namespace
