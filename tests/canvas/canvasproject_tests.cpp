// A project as the user meets it through the file commands: what a save keeps and
// an open gives back (on the canvas and in the tree), which commands count as a
// change to save, and files whose numbers the canvas must survive.
#include <climits>
#include <functional>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "canvas/canvasedit.h"
#include "canvastestkit.h"
#include "compiler/compilecarddata.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "content/text/statictextcrol.h"
#include "shell/projectset.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

QString SavedPath(const ViewRig& rig)
{
    return rig.dir.filePath(QStringLiteral("saved.ZQ"));
}

// The pixels of the screen part of the canvas.
std::vector<ColorRef> ScreenPixels(const CKORVAView& view)
{
    std::vector<ColorRef> out;
    for (int y = 0; y < view.LedParameters.LedHeight; ++y)
        for (int x = 0; x < view.LedParameters.LedWidth; ++x)
            out.push_back(view.Surface.GetPixel(x, y));
    return out;
}

std::vector<std::pair<std::string, std::string>> NodeTexts(const TreeFrame& frame)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& node : frame.nodes)
        out.emplace_back(node.key.toStdString(), node.text.toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

bool ExitAsksToSave(ViewRig& rig)
{
    rig.dialogs.shown.clear();
    rig.dialogs.answers = {IDCANCEL};
    rig.view->OnAppExit();
    for (const auto& shown : rig.dialogs.shown)
        if (shown.text == UiTexts().Text(518))
            return true;
    return false;
}

// Two static texts, the second clicked on the canvas and deleted: the file saved
// next opens again, and the kind's selected index stays inside its array.
TEST(CanvasProject, DeletingTheClickedAreaLeavesAFileThatOpens)
{
    ViewRig rig(128, 64);
    ASSERT_TRUE(rig.view->AddAreaOfKind(KindStaticText));
    CControlWindow* second = rig.view->AddAreaOfKind(KindStaticText);
    ASSERT_TRUE(second);
    const QPoint inside = second->ScreenPos + QPoint(10, 10);
    rig.Press(inside.x(), inside.y());
    rig.Release(inside.x(), inside.y());
    ASSERT_EQ(rig.view->AreaSlot(KindStaticText).SelectedIndex, 1);
    rig.view->OnDelete();
    const auto& slot = rig.view->AreaSlot(KindStaticText);
    ASSERT_EQ(slot.Size(), 1);
    EXPECT_EQ(slot.SelectedIndex, 0);

    ASSERT_TRUE(rig.view->SaveProjectTo(SavedPath(rig)));
    ViewRig other(128, 64, false);
    ASSERT_TRUE(other.view->OpenProjectFrom(SavedPath(rig)));
    EXPECT_EQ(other.view->AreaSlot(KindStaticText).Size(), 1);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The four clock kinds, added by their commands and changed, are read back as they
// were saved: the same fields, and the same bytes when saved again.
TEST(CanvasProject, ClockAreasSurviveSaveAndOpen)
{
    ViewRig rig(256, 128);
    auto* date = dynamic_cast<CDateCrol*>(rig.view->AddAreaOfKind(KindDate));
    auto* dial = dynamic_cast<CDialCrol*>(rig.view->AddAreaOfKind(KindDial));
    auto* countdown = dynamic_cast<CCipherTimeCrol*>(rig.view->AddAreaOfKind(KindCipherTime));
    auto* temperature = dynamic_cast<CZqCrol*>(rig.view->AddAreaOfKind(KindTemperature));
    ASSERT_TRUE(date && dial && countdown && temperature);
    date->Text = QStringLiteral("Now");
    date->TimeShown = CDateCrol::ShownValue(CDateCrol::TimeElement);
    date->Alignment = 3;
    dial->ZoneSign = 1;
    dial->ZoneHours = -2;
    dial->HourHandWidth = 5;
    countdown->Target = OleDateTime(2031, 7, 4, 12, 30, 15);
    countdown->Style = 5;
    temperature->Format = 0;
    temperature->Text = QStringLiteral("T");
    // Drawn again, as the pane's changes are: the record keeps the laid-out places.
    for (CControlWindow* area : std::initializer_list<CControlWindow*>{date, dial, countdown, temperature})
        area->Draw();

    ASSERT_TRUE(rig.view->SaveProjectTo(SavedPath(rig)));
    ViewRig other(256, 128, false);
    ASSERT_TRUE(other.view->OpenProjectFrom(SavedPath(rig)));
    for (int kind : {KindDate, KindDial, KindCipherTime, KindTemperature})
        ASSERT_EQ(other.view->AreaSlot(kind).Size(), 1) << kind;
    const auto* date2 = dynamic_cast<CDateCrol*>(other.view->AreaSlot(KindDate).At(0));
    const auto* dial2 = dynamic_cast<CDialCrol*>(other.view->AreaSlot(KindDial).At(0));
    const auto* countdown2 = dynamic_cast<CCipherTimeCrol*>(other.view->AreaSlot(KindCipherTime).At(0));
    const auto* temperature2 = dynamic_cast<CZqCrol*>(other.view->AreaSlot(KindTemperature).At(0));
    ASSERT_TRUE(date2 && dial2 && countdown2 && temperature2);
    EXPECT_EQ(date2->Name, date->Name);
    EXPECT_EQ(date2->Text, QStringLiteral("Now"));
    EXPECT_EQ(date2->TimeShown, 3);
    EXPECT_EQ(date2->Alignment, 3);
    EXPECT_EQ(dial2->ZoneSign, 1);
    EXPECT_EQ(dial2->ZoneHours, -2);
    EXPECT_EQ(dial2->HourHandWidth, 5);
    EXPECT_EQ(QSize(dial2->Width, dial2->Height), QSize(dial->Width, dial->Height));
    EXPECT_TRUE(countdown2->Target == OleDateTime(2031, 7, 4, 12, 30, 15));
    EXPECT_EQ(countdown2->Style, 5);
    EXPECT_EQ(temperature2->Format, 0);
    EXPECT_EQ(temperature2->Text, QStringLiteral("T"));
    EXPECT_EQ(temperature2->ProgramPos, temperature->ProgramPos);

    // The file names its own path: both saved to the same one.
    const QString again = rig.dir.filePath(QStringLiteral("again.ZQ"));
    ASSERT_TRUE(rig.view->SaveProjectTo(again));
    const QByteArray first = FileBytes(again);
    ASSERT_TRUE(other.view->SaveProjectTo(again));
    EXPECT_EQ(FileBytes(again), first);
}

TEST(CanvasProject, DeletingAProgramKeepsTheProgramIndexInRange)
{
    ViewRig rig;
    rig.view->OnAddProgram();
    ASSERT_EQ(rig.view->ProgramArray.SelectedIndex, 1);
    TREEITEM record;
    record.Level = QStringLiteral("DELtwo");
    record.Key = QStringLiteral("LED,1");
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
    ASSERT_EQ(rig.view->ProgramArray.Size(), 1);
    EXPECT_EQ(rig.view->ProgramArray.SelectedIndex, 0);
}

// After an open the project equals its file; every command that changes what the
// file would hold makes Exit ask, and what changes nothing does not.
struct ChangeCase {
    const char* name;
    std::function<void(ViewRig&)> command;
    bool changes;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasProjectChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CanvasProjectChange, ExitAsksToSaveAfterEveryChange)
{
    const ChangeCase& c = GetParam();
    ViewRig rig(128, 64);
    ASSERT_TRUE(rig.view->AddAreaOfKind(KindStaticText));
    ASSERT_TRUE(rig.view->SaveProjectTo(SavedPath(rig)));
    ASSERT_TRUE(rig.view->OpenProjectFrom(SavedPath(rig)));
    ASSERT_FALSE(ExitAsksToSave(rig));
    rig.view->QuitPosted = false;

    c.command(rig);
    EXPECT_EQ(ExitAsksToSave(rig), c.changes);
}

CControlWindow& OnlyStaticText(ViewRig& rig)
{
    return *rig.view->AreaSlot(KindStaticText).At(0);
}

const ChangeCase kChangeCases[] = {
    {"AddProgram", [](ViewRig& r) { r.view->OnAddProgram(); }, true},
    {"AddStaticText", [](ViewRig& r) { r.view->OnAddStaticText(); }, true},
    {"AddCaption", [](ViewRig& r) { r.view->OnAddCaption(); }, true},
    {"AddMoving", [](ViewRig& r) { r.view->OnAddMoving(); }, true},
    {"Delete",
     [](ViewRig& r) {
         r.frame.selectedKey = OnlyStaticText(r).Key;
         r.view->OnDelete();
     },
     true},
    {"MouseMove",
     [](ViewRig& r) {
         const QPoint p = OnlyStaticText(r).ScreenPos + QPoint(20, 10);
         r.Drag(p, p + QPoint(16, 8));
     },
     true},
    {"PaneRename",
     [](ViewRig& r) {
         CStaticTextCrol copy = static_cast<CStaticTextCrol&>(OnlyStaticText(r));
         copy.Name = QStringLiteral("renamed");
         sendMessage(r.view.get(), UM_STATICTEXTPRO, 2825, toLParam(static_cast<CControlWindow*>(&copy)));
     },
     true},
    {"ProgramPane",
     [](ViewRig& r) {
         CLEDView copy(r.view.get());
         copy.Key = r.Program().Key;
         copy.FixedLength = 77;
         sendMessage(r.view.get(), UM_PROGRAMPRO, 3130, toLParam(&copy));
     },
     true},
    // The program pane reports the length each time it shows the program.
    {"ProgramPaneSameLength",
     [](ViewRig& r) {
         CLEDView copy(r.view.get());
         copy.Key = r.Program().Key;
         copy.FixedLength = r.Program().FixedLength;
         sendMessage(r.view.get(), UM_PROGRAMPRO, 3130, toLParam(&copy));
     },
     false},
    {"ScreenParameters",
     [](ViewRig& r) {
         CLedParameterSet screen = r.view->LedParameters;
         screen.LedWidth = 256;
         r.view->SetLedParameters(screen);
     },
     true},
    {"ScreenParametersUnchanged", [](ViewRig& r) { r.view->SetLedParameters(r.view->LedParameters); }, false},
    {"Schedule",
     [](ViewRig& r) {
         CompileServices services;
         services.confirmSchedule = [](CProjectSet& s) {
             s.PowerOnLevel = 9;
             return true;
         };
         ASSERT_TRUE(CompileCardData(*r.view, r.dir.filePath(QStringLiteral("card.bin")), services));
     },
     true},
    {"ScheduleConfirmedAsItWas",
     [](ViewRig& r) {
         CompileServices services;
         services.confirmSchedule = [](CProjectSet&) { return true; };
         ASSERT_TRUE(CompileCardData(*r.view, r.dir.filePath(QStringLiteral("card.bin")), services));
     },
     false},
    {"Language",
     [](ViewRig& r) {
         const QString folder = r.dir.filePath(QStringLiteral("config/language"));
         ASSERT_TRUE(QDir().mkpath(folder));
         QFile file(folder + QStringLiteral("/English.inf"));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("END\r\n");
         file.close();
         r.view->LanguagePath = QStringLiteral("config\\language\\SimplifiedChinese.inf");
         r.view->OnLanguage();
         r.view->OnCmdMsg(CKORVAView::LanguageCommandBase);
         UiTexts().SetBuiltinTexts();
         ASSERT_TRUE(r.view->LanguagePath.endsWith(QStringLiteral("English.inf")));
     },
     true},
    {"Grid", [](ViewRig& r) { sendMessage(r.view.get(), UM_SHOWGRID, 0, 0); }, true},
    {"ClickOnly",
     [](ViewRig& r) {
         const QPoint p = OnlyStaticText(r).ScreenPos + QPoint(20, 10);
         r.Press(p.x(), p.y());
         r.Release(p.x(), p.y());
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Commands, CanvasProjectChange, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every built kind is on the canvas right after an open, as it was before the save,
// and the tree shows the same size labels: the three text kinds, the program's
// border and an area's border with its border item.
TEST(CanvasProject, OpenShowsWhatWasSaved)
{
    ViewRig rig(192, 64);
    ViewRig other(192, 64);
    const QString picture = QStringLiteral("/config/frame/muliti_color/g.bmp");
    for (const ViewRig* r : {&rig, &other})
        WriteSolidBmp(r->dir.path() + picture, 8, 2, LedGreen);
    CLEDView& program = rig.Program();
    program.BorderOn = true;
    program.BorderColourClass = QStringLiteral("muliti_color");
    program.BorderPicturePath = rig.dir.path() + picture;
    program.BuildFrameBitmaps();
    ASSERT_TRUE(rig.view->AddAreaOfKind(KindStaticText));
    ASSERT_TRUE(rig.view->AddAreaOfKind(KindMoving));
    ASSERT_TRUE(rig.view->AddAreaOfKind(KindCaption));
    for (int kind : {KindStaticText, KindMoving, KindCaption}) {
        CControlWindow* area = rig.view->AreaSlot(kind).At(0);
        ASSERT_TRUE(area);
        // Side by side, clear of each other.
        area->ProgramPos = QPoint(2 + 60 * (kind - KindStaticText), 2);
        area->Width = 56;
        area->UpdatePosition();
    }
    CControlWindow& framed = *rig.view->AreaSlot(KindStaticText).At(0);
    FRAMENOTICE notice;
    notice.Picture = QStringLiteral("g");
    notice.OwnerKey = framed.Key;
    notice.Level = 1;
    notice.OwnerName = framed.Name;
    notice.ProgramKey = framed.ProgramKey;
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
    ASSERT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 1);
    framed.BorderOn = true;
    framed.BorderColourClass = QStringLiteral("muliti_color");
    framed.BorderPicturePath = rig.dir.path() + picture;
    framed.BuildFrameBitmaps();
    rig.view->RepaintCanvasNow();
    const std::vector<ColorRef> saved = ScreenPixels(*rig.view);
    const auto labels = NodeTexts(rig.frame);
    ASSERT_TRUE(rig.view->SaveProjectTo(SavedPath(rig)));

    ASSERT_TRUE(other.view->OpenProjectFrom(SavedPath(rig)));
    EXPECT_TRUE(ScreenPixels(*other.view) == saved);
    EXPECT_EQ(NodeTexts(other.frame), labels);
    // Something of each text and both borders was drawn at all.
    for (int x : {4, 64, 124}) {
        bool lit = false;
        for (int y = 4; y < 32 && !lit; ++y)
            for (int dx = 0; dx < 52 && !lit; ++dx)
                lit = other.view->Surface.GetPixel(x + dx, y) == LedRed;
        EXPECT_TRUE(lit) << "area at " << x;
    }
    EXPECT_EQ(other.view->Surface.GetPixel(0, 0), LedGreen);
    EXPECT_EQ(other.view->Surface.GetPixel(2, 2), LedGreen);
}

// A window count that disagrees with the window list follows the list: a full list
// lets no ninth area in, so the file saved next opens again.
TEST(CanvasProject, TheWindowCountFollowsTheWindowList)
{
    ViewRig rig(512, 64);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(rig.view->AddAreaOfKind(KindStaticText));
    rig.Program().WindowCount = 3; // as a file may say
    ASSERT_TRUE(rig.view->SaveProjectTo(SavedPath(rig)));

    ViewRig other(512, 64, false);
    ASSERT_TRUE(other.view->OpenProjectFrom(SavedPath(rig)));
    EXPECT_EQ(other.Program().WindowCount, 8);
    EXPECT_EQ(other.view->AddAreaOfKind(KindCaption), nullptr);
    EXPECT_EQ(other.Program().WindowKeys.size(), 8);
    ASSERT_TRUE(other.view->SaveProjectTo(SavedPath(rig)));
    ViewRig third(512, 64, false);
    EXPECT_TRUE(third.view->OpenProjectFrom(SavedPath(rig)));
}

// Positions, sizes and border widths from a file may lie anywhere in the int range;
// the canvas draws, hit-tests, moves, resizes, adds and deletes without a sum
// leaving it (the sanitizer build checks every sum).
TEST(CanvasProject, ExtremeNumbersFromAFileStayWithinTheSums)
{
    struct Case {
        const char* name;
        QPoint origin;
        bool programBorder;
        int programBorderWidth;
        QPoint position;
        QSize size;
        bool areaBorder;
        int areaBorderWidth;
    } cases[] = {
        {"AreaNearTheTop", {0, 0}, false, 0, {INT_MAX - 3, INT_MAX - 3}, {INT_MAX, INT_MAX}, true, INT_MAX},
        {"AreaNearTheBottom", {0, 0}, false, 0, {INT_MIN + 3, INT_MIN + 3}, {INT_MIN, INT_MIN}, true, INT_MIN},
        {"ProgramFarAway", {INT_MAX - 1, INT_MAX - 1}, true, INT_MAX, {5, 5}, {64, 32}, false, 0},
        {"ProgramBorderBelowZero", {0, 0}, true, INT_MIN + 7, {8, 8}, {32, 16}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig(128, 64);
        CControlWindow* area = rig.view->AddAreaOfKind(KindStaticText);
        ASSERT_TRUE(area);
        CLEDView& program = rig.Program();
        program.Origin = c.origin;
        program.BorderOn = c.programBorder;
        program.BorderWidth = c.programBorderWidth;
        area->ProgramPos = c.position;
        area->Width = c.size.width();
        area->Height = c.size.height();
        area->BorderOn = c.areaBorder;
        area->BorderWidth = c.areaBorderWidth;
        area->SetProgram(&program);
        rig.view->CaretX = INT_MAX - 1;
        rig.view->CaretY = INT_MIN + 1;

        rig.view->RepaintCanvasNow();
        for (QPoint p : {QPoint(0, 0), QPoint(10, 10), QPoint(127, 63), QPoint(200, 100)}) {
            rig.Move(p.x(), p.y(), 0);
            rig.Drag(p, p + QPoint(9, 9), 2);
        }
        rig.frame.selectedKey = area->Key;
        rig.view->SelectedAreaKey = area->Key;
        CStaticTextCrol copy = static_cast<CStaticTextCrol&>(*area);
        sendMessage(rig.view.get(), UM_STATICTEXTPRO, 2826, toLParam(static_cast<CControlWindow*>(&copy)));
        sendMessage(rig.view.get(), UM_STATICTEXTPRO, 2828, toLParam(static_cast<CControlWindow*>(&copy)));
        rig.view->OnAddStaticText();
        rig.view->OnAddProgram();
        rig.view->RepaintCanvasNow();
    }
}

} // namespace
