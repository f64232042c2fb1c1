// Add and delete commands: limits and their messages, placement at the caret,
// keys and names, main windows, and the delete records from the tree.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "canvas/canvasedit.h"
#include "canvastestkit.h"
#include "content/border/framemanagecrol.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

// The fixed (background) text of a clock area.
QString FixedTextOf(const CControlWindow& area)
{
    // Checks the text-area look first, then the dial, then the temperature area; any other kind
    // gets a non-empty marker, so the emptiness check in the clock test fails instead of passing
    // by default.
    if (const auto* look = dynamic_cast<const TextLook*>(&area))
        return look->Text;
    if (const auto* dial = dynamic_cast<const CDialCrol*>(&area))
        return dial->Text;
    if (const auto* temperature = dynamic_cast<const CZqCrol*>(&area))
        return temperature->Text;
    return QStringLiteral("(not a clock area)");
}

TEST(CanvasCommands, NinthProgramIsRefusedWithItsMessage)
{
    ViewRig rig;
    // The rig starts with one program, so seven more calls reach the limit of eight without any
    // message.
    for (int i = 1; i < 8; ++i)
        rig.view->OnAddProgram();
    ASSERT_EQ(rig.view->ProgramArray.Size(), 8);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // The ninth call is refused: the size stays 8, the running number stays at 7 (the last key's
    // index), and one OK message with text 519 is shown.
    rig.view->OnAddProgram();
    EXPECT_EQ(rig.view->ProgramArray.Size(), 8);
    EXPECT_EQ(rig.view->ProgramArray.RunningNumber, 7);
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Text(519));
    EXPECT_EQ(rig.dialogs.shown[0].buttons, int(MB_OK));
    // Names count from 0, keys too.
    EXPECT_EQ(rig.Program(0).Key, QStringLiteral("LED,0"));
    // The last program's name is slot 473 formatted with its index 7, the same number its key
    // carries.
    EXPECT_EQ(rig.Program(7).Name, UiTexts().Format(473, {7}));
}

TEST(CanvasCommands, NinthWindowIsRefusedWithItsMessage)
{
    ViewRig rig(512, 64);
    // A 512-pixel-wide screen leaves room for eight areas, which fill the program's window count.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(rig.Add()) << i;
    EXPECT_EQ(rig.Program().WindowCount, 8);
    // The refused add returns null and leaves the caption slot empty with running number -1, so no
    // key number is used up by the refusal.
    EXPECT_EQ(rig.view->AddArea(KindCaption, TestKind()), nullptr);
    EXPECT_EQ(rig.view->AreaSlot(KindCaption).Size(), 0);
    EXPECT_EQ(rig.view->AreaSlot(KindCaption).RunningNumber, -1);
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Text(520));
    EXPECT_EQ(rig.Program().WindowCount, 8);
}

// One placement run: the screen size, how many areas to add, the expected position of each, the
// size every area gets, and where the caret ends.
struct PlaceCase {
    QSize screen;
    int areas;
    std::vector<QPoint> positions;
    QSize size;
    QPoint caret;
};

class CanvasPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(CanvasPlacement, AreasGoToTheCaretAndTheCaretAdvances)
{
    const PlaceCase c = GetParam();
    ViewRig rig(c.screen.width(), c.screen.height());
    for (int i = 0; i < c.areas; ++i) {
        TestArea* a = rig.Add();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->ProgramPos, c.positions[std::size_t(i)]) << i;
        // The screen position must match the program position for every added area.
        EXPECT_EQ(a->ScreenPos, a->ProgramPos);
        EXPECT_EQ(QSize(a->Width, a->Height), c.size);
    }
    EXPECT_EQ(QPoint(rig.view->CaretX, rig.view->CaretY), c.caret);
    EXPECT_EQ(rig.view->CaretShownAt, c.caret);
}

// Worked case: on 128 x 64 the areas are 64 x 32 and stack downwards; the third would start at y
// 64, so it is placed at 64 - 32 = 32 and the caret stays at (0, 64).
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasPlacement,
    ::testing::Values(
        // 16 pixels high: side by side along the top.
        PlaceCase{{256, 16}, 3, {{0, 0}, {64, 0}, {128, 0}}, {64, 16}, {192, 0}},
        // 64 high: stacked; the third would pass the bottom, so it ends at the caret.
        PlaceCase{{128, 64}, 3, {{0, 0}, {0, 32}, {0, 32}}, {64, 32}, {0, 64}},
        // Narrower than the default width: the screen's width.
        PlaceCase{{48, 64}, 1, {{0, 0}}, {48, 32}, {0, 32}},
        // A full row: the next one ends at the caret, which stays.
        PlaceCase{{128, 16}, 3, {{0, 0}, {64, 0}, {64, 0}}, {64, 16}, {128, 0}}));

TEST(CanvasCommands, ClockKindsAreDrawnFirstAndKeptInsideTheBorder)
{
    ViewRig rig(128, 64);
    CLEDView& p = rig.Program();
    // A border of 8 on a 128 x 64 screen leaves 112 x 48 for areas.
    p.BorderOn = true;
    p.BorderWidth = 8; // available 112 x 48
    rig.view->CaretX = 8;
    rig.view->CaretY = 8;
    // A kind with the clock-fit flag is drawn before its size is fitted and kept inside the
    // border, so it lands at x 0.
    TestArea* clock = rig.Add(KindDate, TestKind(AreaKind::AddClockFit, 120, 16));
    ASSERT_TRUE(clock);
    EXPECT_GE(clock->draws, 2); // before the fit, and drawn selected
    EXPECT_EQ(clock->ProgramPos, QPoint(0, 8));
    // Without the clamp the same area is placed to end at the caret.
    rig.view->CaretX = 8;
    TestArea* other = rig.Add(KindCaption, TestKind(0, 120, 16));
    // The same 120-wide area without the flag is placed to end at caret x 8, giving 8 - 120 =
    // -112.
    EXPECT_EQ(other->ProgramPos.x(), 8 - 120);
}

TEST(CanvasCommands, FirstAreaIsTheMainWindow)
{
    ViewRig rig;
    TestArea* first = rig.Add();
    TestArea* second = rig.Add(KindCaption);
    EXPECT_EQ(rig.Program().MainWindowKey, first->Key);
    // One tree add for the program and one per area; the main window gets image 3 and any other
    // area image 2.
    const auto adds = rig.frame.Of(UM_TREECOMMAND);
    ASSERT_EQ(adds.size(), 3u); // the program, then the two areas
    EXPECT_EQ(adds[1].item.Image, 3);
    EXPECT_EQ(adds[1].item.Key, first->Key);
    EXPECT_EQ(adds[2].item.Image, 2);
    EXPECT_EQ(adds[2].item.Key, second->Key);
    EXPECT_EQ(rig.frame.NodeOf(first->Key)->image, 3);
}

TEST(CanvasCommands, KeysGrowAndNamesFollowTheIndex)
{
    ViewRig rig(512, 64);
    std::vector<TestArea*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(rig.Add());
    EXPECT_EQ(made[3]->Key, QStringLiteral("StaticText,3"));
    EXPECT_EQ(made[3]->Name, UiTexts().Format(474, {3}));
    // A DELthree record sent as UM_SELECTITEM deletes the area and leaves its Level with the DEL
    // prefix removed.
    TREEITEM record;
    record.Level = QStringLiteral("DELthree");
    record.Key = made[3]->Key;
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
    EXPECT_EQ(record.Level, QStringLiteral("three"));
    // Keys never reuse a number, so the next key is 4; the name follows the area's index in its
    // slot, which is 3 again after the delete.
    TestArea* next = rig.Add();
    EXPECT_EQ(next->Key, QStringLiteral("StaticText,4"));
    EXPECT_EQ(next->Name, UiTexts().Format(474, {3}));
}

TEST(CanvasCommands, SelectedAreaKeyFollowsTheKindsFlag)
{
    ViewRig rig;
    TestArea* a = rig.Add(KindCaption);
    EXPECT_EQ(rig.view->SelectedAreaKey, a->Key);
    // With AddKeepsSelectedArea the new area does not take the selection, which stays on the
    // caption.
    rig.Add(KindStaticText, TestKind(AreaKind::AddKeepsSelectedArea));
    EXPECT_EQ(rig.view->SelectedAreaKey, a->Key);
}

TEST(CanvasCommands, SizeNoticeOnlyWhenTheKindAsksForIt)
{
    ViewRig rig;
    rig.frame.Clear();
    TestArea* a = rig.Add(KindCaption, TestKind(AreaKind::AddSizeNotice));
    a->DataSize = 0;
    ASSERT_EQ(rig.frame.Count(UM_SIZELABEL), 1);
    // The label text is the area's name followed by its size in K with two decimals.
    EXPECT_EQ(rig.frame.Of(UM_SIZELABEL)[0].item.Text, a->Name + QStringLiteral("(0.00K)"));
    rig.frame.Clear();
    rig.Add(KindDate, TestKind(AreaKind::AddClockFit));
    // A kind without the size-notice flag sends no size label at all.
    EXPECT_EQ(rig.frame.Count(UM_SIZELABEL), 0);
}

TEST(CanvasCommands, AddedAreaIsSelectedInTheFramesPane)
{
    ViewRig rig;
    rig.frame.Clear();
    TestArea* a = rig.Add();
    const auto selections = rig.frame.Of(UM_SELECTITEM);
    // Exactly one selection message goes to the frames pane, with wParam 0 and the new area itself
    // as lParam.
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].wParam, WPARAM(0));
    EXPECT_EQ(fromLParam<CControlWindow>(selections[0].lParam), a);
    EXPECT_EQ(a->ViewWindow, rig.view.get());
    EXPECT_EQ(a->ProgramKey, rig.Program().Key);
    EXPECT_EQ(rig.Program().WindowKeys, QStringList{a->Key});
}

// The nine commands make their kind once its class is built, at the default size of
// the menu's table; until then they make nothing.
struct CommandCase {
    // The kind the command makes, the view's handler called directly, the menu command id routed
    // through OnEditCommand, and the size the area is expected to get.
    int kind;
    void (CKORVAView::*command)();
    int commandId;
    QSize size;
};

class CanvasAddCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CanvasAddCommand, MakesItsKindOnceBuilt)
{
    const CommandCase c = GetParam();
    ViewRig rig(256, 128);
    EXPECT_TRUE(CKORVAView::HandlesEditCommand(c.commandId));
    // OnEditCommand reports the id as handled even when the kind's class is not built and nothing
    // is made.
    ASSERT_TRUE(rig.view->OnEditCommand(c.commandId));
    const AreaKind* ops = AreaKindOf(c.kind);
    // A kind with no operations, or with no name slot, is treated as not built: the command makes
    // no area and the window count stays 0.
    if (!ops || ops->addNameSlot == 0) {
        EXPECT_EQ(rig.view->AreaSlot(c.kind).Size(), 0);
        EXPECT_EQ(rig.Program().WindowCount, 0);
        return;
    }
    ASSERT_EQ(rig.view->AreaSlot(c.kind).Size(), 1);
    const CControlWindow* a = rig.view->AreaSlot(c.kind).At(0);
    EXPECT_EQ(QSize(a->Width, a->Height), c.size);
    EXPECT_EQ(a->Key, QLatin1String(KindWord(c.kind)) + QStringLiteral("0"));
    (rig.view.get()->*c.command)();
    EXPECT_EQ(rig.view->AreaSlot(c.kind).Size(), 2);
}

// Clock kinds get their own sizes: date 112 x 32, dial 64 x 64, cipher time 112 x 16, temperature
// 64 x 16; every other kind gets 64 x 32.
INSTANTIATE_TEST_SUITE_P(
    Menu, CanvasAddCommand,
    ::testing::Values(CommandCase{KindStaticText, &CKORVAView::OnAddStaticText, 32873, {64, 32}},
                      CommandCase{KindCaption, &CKORVAView::OnAddCaption, 32874, {64, 32}},
                      CommandCase{KindMoving, &CKORVAView::OnAddMoving, 32875, {64, 32}},
                      CommandCase{KindPhoto, &CKORVAView::OnAddPhoto, 32876, {64, 32}},
                      CommandCase{KindFlash, &CKORVAView::OnAddFlash, 32877, {64, 32}},
                      CommandCase{KindDate, &CKORVAView::OnAddDate, 32878, {112, 32}},
                      CommandCase{KindDial, &CKORVAView::OnAddDial, 32773, {64, 64}},
                      CommandCase{KindCipherTime, &CKORVAView::OnAddCipherTime, 32880, {112, 16}},
                      CommandCase{KindTemperature, &CKORVAView::OnAddTemperature, 32879, {64, 16}}));

// A clock area from its command: named by its kind's format, without fixed text,
// drawn before the fit and selected.
TEST(CanvasCommands, ClockAreasComeNamedAndWithoutFixedText)
{
    struct Case {
        int kind;
        int nameSlot;
    };
    const Case cases[] = {
        {KindDate, CDateCrol::NameSlot},
        {KindDial, CDialCrol::NameSlot},
        {KindCipherTime, CCipherTimeCrol::NameSlot},
        {KindTemperature, CZqCrol::NameSlot},
    };
    for (const Case& c : cases) {
        ViewRig rig(256, 128);
        CControlWindow* a = rig.view->AddAreaOfKind(c.kind);
        ASSERT_NE(a, nullptr) << c.kind;
        // The first area of each kind is named with its kind's slot and index 0, and the second
        // with index 1.
        EXPECT_EQ(a->Name, UiTexts().Format(c.nameSlot, {0})) << c.kind;
        EXPECT_EQ(rig.view->SelectedAreaKey, a->Key) << c.kind;
        EXPECT_TRUE(FixedTextOf(*a).isEmpty()) << c.kind;
        EXPECT_TRUE(rig.view->Modified);
        // A second one takes the next name.
        CControlWindow* b = rig.view->AddAreaOfKind(c.kind);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Name, UiTexts().Format(c.nameSlot, {1})) << c.kind;
    }
}

TEST(CanvasCommands, OtherCommandsAreNotTheCanvasesOwn)
{
    ViewRig rig;
    // 57603 is not one of the canvas's ids, and OnEditCommand returns false for 32872.
    EXPECT_FALSE(CKORVAView::HandlesEditCommand(57603));
    EXPECT_FALSE(rig.view->OnEditCommand(32872));
    // These ids are handled by the canvas even though they are not in the add-command table above.
    for (int id : {32881, 32838, 32839, 32841, 32861})
        EXPECT_TRUE(CKORVAView::HandlesEditCommand(id)) << id;
}

// --- delete records ---

TEST(CanvasCommands, DeletingAnAreaLowersItsOwnProgramsCount)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    rig.view->OnAddProgram(); // another program is current now
    ASSERT_EQ(rig.view->ProgramArray.SelectedIndex, 1);
    rig.Add();
    // Cleared so the check at the end shows that the delete itself marks the project modified.
    rig.view->Modified = false;
    TREEITEM record;
    record.Level = QStringLiteral("DELthree");
    record.Key = a->Key;
    record.Area = a;
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
    // The deleted area belonged to program 0, so program 0's count and key list shrink even though
    // program 1 is current.
    EXPECT_EQ(rig.Program(0).WindowCount, 0);
    EXPECT_TRUE(rig.Program(0).WindowKeys.isEmpty());
    EXPECT_EQ(rig.Program(1).WindowCount, 1);
    EXPECT_EQ(rig.view->AreaSlot(KindStaticText).Size(), 1);
    EXPECT_EQ(rig.view->AreaSlot(KindStaticText).HighestIndex, 0);
    EXPECT_TRUE(rig.view->Modified);
}

TEST(CanvasCommands, MainWindowPassesToTheNextAreaNeverToABorderItem)
{
    ViewRig rig;
    // The program's own border first: its item heads the window list.
    FRAMENOTICE notice;
    notice.Picture = QStringLiteral("a.bmp");
    notice.OwnerKey = rig.Program().Key;
    notice.Level = 0;
    notice.OwnerName = rig.Program().Name;
    notice.ProgramKey = rig.Program().Key;
    // A FRAME_CHANGE notice at level 0 puts the program's border item at the head of its window
    // list.
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
    ASSERT_EQ(rig.Program().WindowKeys.size(), 1);
    TestArea* a = rig.Add();
    TestArea* b = rig.Add(KindCaption);
    // No main window yet, so the first area takes it although it is the second window.
    EXPECT_EQ(rig.Program().MainWindowKey, a->Key);
    const QString bKey = b->Key;
    rig.frame.Clear();
    TREEITEM record;
    record.Level = QStringLiteral("DELthree");
    record.Key = a->Key;
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
    // Deleting the main window hands it to the next area, sends one main-window mark and writes
    // the new key back into the record.
    EXPECT_EQ(rig.Program().MainWindowKey, bKey);
    ASSERT_EQ(rig.frame.Count(UM_MAINWINDOWMARK), 1);
    EXPECT_EQ(rig.frame.Of(UM_MAINWINDOWMARK)[0].item.MainWindowKey, bKey);
    EXPECT_EQ(record.MainWindowKey, bKey);

    // The last area goes: only the border item is left, and it does not take over.
    record = TREEITEM();
    record.Level = QStringLiteral("DELthree");
    record.Key = bKey;
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
    // With only the border item left, the main-window key keeps the deleted area's key and no
    // further mark is sent.
    EXPECT_EQ(rig.Program().MainWindowKey, bKey);
    EXPECT_EQ(rig.frame.Count(UM_MAINWINDOWMARK), 1);
    // A new area becomes the main window again.
    TestArea* c = rig.Add();
    EXPECT_EQ(rig.Program().MainWindowKey, c->Key);
}

TEST(CanvasCommands, DeletingAProgramTakesItsAreasAndBorderItems)
{
    ViewRig rig;
    rig.Add();
    rig.view->OnAddProgram();
    TestArea* keep = rig.Add();
    rig.view->ProgramArray.SelectedIndex = 0;
    rig.view->CurrentProgramKey = rig.Program(0).Key;
    rig.Add(KindCaption);
    FRAMENOTICE notice;
    notice.Picture = QStringLiteral("a.bmp");
    notice.OwnerKey = rig.Program(0).Key;
    notice.Level = 0;
    notice.ProgramKey = rig.Program(0).Key;
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
    ASSERT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 1);
    // The program's 1000 come off the total of 5000, leaving 4000.
    rig.view->TotalDataSize = 5000;
    rig.Program(0).DataSize = 1000;

    TREEITEM record;
    record.Level = QStringLiteral("DELtwo");
    record.Key = rig.Program(0).Key;
    record.Program = &rig.Program(0);
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
    ASSERT_EQ(rig.view->ProgramArray.Size(), 1);
    EXPECT_EQ(rig.view->ProgramArray.HighestIndex, 0);
    // The running number keeps counting after the delete, while the highest index drops to 0 for
    // the one program left.
    EXPECT_EQ(rig.view->ProgramArray.RunningNumber, 1);
    EXPECT_EQ(rig.view->AreaSlot(KindStaticText).Size(), 1);
    EXPECT_EQ(rig.view->AreaSlot(KindStaticText).At(0), keep);
    EXPECT_EQ(rig.view->AreaSlot(KindCaption).Size(), 0);
    EXPECT_EQ(rig.view->AreaSlot(KindCaption).HighestIndex, -1);
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 0);
    EXPECT_EQ(rig.view->TotalDataSize, 4000);
    const auto labels = rig.frame.Of(UM_SIZELABEL);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back().item.Level, QStringLiteral("one"));
    // The program label at level one shows text 406 with 4000 / 1024 = 3.906, rounded to 3.91K.
    EXPECT_EQ(labels.back().item.Text, UiTexts().Text(406) + QStringLiteral("(3.91K)"));
}

// Sizes come from the file as they were stored: what a delete takes off them stops
// at the int's ends, as the sizes an edit changes do.
TEST(CanvasCommands, ADeleteTakesSizesOffWithoutWrappingThem)
{
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    struct SizeCase {
        const char* what;
        bool program; // delete the program, or its area
        std::int32_t total, programSize, areaSize;
        std::int32_t totalAfter, programAfter;
    };
    // Worked case: a total of lo + 5 minus an area of 10 would be lo - 5, so it stops at lo; a
    // negative size -10 taken from hi - 5 would pass hi, so it stops at hi.
    const SizeCase cases[] = {
        {"an area past the lowest", false, lo + 5, lo + 7, 10, lo, lo},
        {"an area below zero past the highest", false, hi - 5, hi - 7, -10, hi, hi},
        {"a program past the lowest", true, lo + 5, 10, 0, lo, 0},
        {"a program below zero past the highest", true, hi - 5, -10, 0, hi, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig rig;
        TestArea* area = rig.Add();
        rig.view->OnAddProgram();
        rig.view->TotalDataSize = c.total;
        rig.Program(0).DataSize = c.programSize;
        area->DataSize = c.areaSize;
        TREEITEM record;
        // DELtwo removes the program and DELthree the area, each keyed by the record's Key.
        record.Level = c.program ? QStringLiteral("DELtwo") : QStringLiteral("DELthree");
        record.Key = c.program ? rig.Program(0).Key : area->Key;
        sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
        EXPECT_EQ(rig.view->TotalDataSize, c.totalAfter);
        if (!c.program) {
            EXPECT_EQ(rig.view->AreaSlot(KindStaticText).Size(), 0);
            EXPECT_EQ(rig.Program(0).DataSize, c.programAfter);
        } else {
            EXPECT_EQ(rig.view->ProgramArray.Size(), 1);
        }
    }
}

TEST(CanvasCommands, TheTreeKeepsTheLastProgram)
{
    ViewRig rig;
    rig.frame.selectedKey = rig.Program().Key;
    // OnDelete acts on the key selected in the tree; deleting the only program is refused and
    // leaves one program.
    rig.view->OnDelete();
    EXPECT_EQ(rig.view->ProgramArray.Size(), 1);
    rig.view->OnAddProgram();
    rig.view->OnDelete(); // the new program is selected in the tree
    EXPECT_EQ(rig.view->ProgramArray.Size(), 1);
    EXPECT_EQ(rig.Program(0).Key, QStringLiteral("LED,0"));
    // After the deletes, the view's items and the tree's items must still list the same entries.
    EXPECT_EQ(ViewItems(*rig.view), TreeItems(rig.frame));
}

TEST(CanvasCommands, DeleteRecordsOfUnknownKeysChangeNothing)
{
    ViewRig rig;
    rig.Add();
    // Each delete level with a key that names no item must leave programs and areas unchanged.
    for (const char* level : {"DELthree", "DELtwo", "DELfour"}) {
        TREEITEM record;
        record.Level = QLatin1String(level);
        record.Key = QStringLiteral("Caption,44");
        sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
    }
    EXPECT_EQ(rig.view->ProgramArray.Size(), 1);
    EXPECT_EQ(rig.Program().WindowCount, 1);
}

} // namespace
