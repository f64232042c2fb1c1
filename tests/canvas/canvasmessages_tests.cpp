// Messages to the view: selections from the tree, the main-window choice, border
// notices and the pane protocol.
#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "content/border/framemanagecrol.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

// Builds a tree record with only its level, key and program text set; every other field keeps its
// default, so a caller sets Text itself where the view reads it. The levels used below are "one"
// for the project root, "two" for a program and "three" for an area.
TREEITEM Record(const char* level, const QString& key, const QString& programText = QString())
{
    TREEITEM r;
    r.Level = QLatin1String(level);
    r.Key = key;
    r.ProgramText = programText;
    return r;
}

// --- selection ---

TEST(CanvasSelect, ProgramOfAnotherIndexMovesTheCaretToItsInnerCorner)
{
    ViewRig rig;
    // Adding a program selects the new one, as the root case below shows with SelectedIndex 1, so
    // program 0 is no longer the current one when it is picked.
    rig.view->OnAddProgram();
    CLEDView& first = rig.Program(0);
    first.BorderOn = true;
    first.BorderWidth = 3;
    // With origin (10, 20) and a border 3 wide, the caret is expected at (18, 23): 8 right of the
    // origin's x and 3 below its y.
    first.Origin = QPoint(10, 20);
    // Clears what the frame has recorded so far, so the counts below see only the answers to this
    // selection.
    rig.frame.Clear();
    TREEITEM r = Record("two", first.Key);
    // The record goes by address in lParam; the view answers the frame with one UM_SELECTITEM
    // whose wParam says a program was chosen and whose lParam points at that program.
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&r));
    EXPECT_EQ(rig.view->ProgramArray.SelectedIndex, 0);
    EXPECT_EQ(rig.view->CurrentProgramKey, first.Key);
    EXPECT_EQ(QPoint(rig.view->CaretX, rig.view->CaretY), QPoint(18, 23));
    ASSERT_EQ(rig.frame.Count(UM_SELECTITEM), 1);
    EXPECT_EQ(rig.frame.Of(UM_SELECTITEM)[0].wParam, SELECT_PROGRAM);
    EXPECT_EQ(fromLParam<CLEDView>(rig.frame.Of(UM_SELECTITEM)[0].lParam), &first);

    // Selecting the program that is already current keeps the caret.
    rig.view->CaretX = 40;
    // The same record again, now for the current program: the caret set to 40 stays, yet the frame
    // still gets a second UM_SELECTITEM.
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&r));
    EXPECT_EQ(rig.view->CaretX, 40);
    EXPECT_EQ(rig.frame.Count(UM_SELECTITEM), 2);
}

TEST(CanvasSelect, AreaOfAnotherProgramSelectsBothNodes)
{
    ViewRig rig;
    // The area is added to program 0 before the second program exists, so selecting it later means
    // switching programs first.
    TestArea* a = rig.Add();
    rig.view->OnAddProgram();
    rig.frame.Clear();
    rig.frame.echoProgramSelection = false;
    // The program text names the area's program, which is not the selected one at this point.
    TREEITEM r = Record("three", a->Key, rig.Program(0).Key);
    r.Text = a->Name;
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&r));
    EXPECT_EQ(rig.view->ProgramArray.SelectedIndex, 0);
    EXPECT_EQ(rig.view->PreviousAreaKey, a->Key);
    // The view asks the tree to select two nodes in order: the program node first, then the area
    // node, each carrying its name as text.
    const auto trees = rig.frame.Of(UM_SELECTTREEITEM);
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0].item.Level, QStringLiteral("two"));
    EXPECT_EQ(trees[0].item.Key, rig.Program(0).Key);
    EXPECT_EQ(trees[0].item.Text, rig.Program(0).Name);
    EXPECT_EQ(trees[1].item.Key, a->Key);
    EXPECT_EQ(trees[1].item.Text, a->Name);
    // Only one selection reaches the frame, and it points at the area itself rather than its
    // program.
    const auto selections = rig.frame.Of(UM_SELECTITEM);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(fromLParam<CControlWindow>(selections[0].lParam), a);
    // Drawn selected.
    EXPECT_EQ(rig.view->Surface.GetPixel(a->ScreenPos.x() + a->Width, a->ScreenPos.y() + 5), LedYellow);
}

TEST(CanvasSelect, RootShowsTheProjectAndKeepsTheProgram)
{
    ViewRig rig;
    rig.view->OnAddProgram();
    rig.frame.Clear();
    // An empty key at the root level: the program selection stays on the last added program, and
    // the frame is shown the project's parameter set.
    TREEITEM r = Record("one", QString());
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&r));
    EXPECT_EQ(rig.view->ProgramArray.SelectedIndex, 1);
    ASSERT_EQ(rig.frame.Count(UM_SELECTITEM), 1);
    EXPECT_EQ(rig.frame.Of(UM_SELECTITEM)[0].wParam, SELECT_PROJECT);
    EXPECT_EQ(fromLParam<CLedParameterSet>(rig.frame.Of(UM_SELECTITEM)[0].lParam), &rig.view->LedParameters);
}

TEST(CanvasSelect, AreaRecordOfAnAreaThatIsGoneSelectsNothing)
{
    ViewRig rig;
    rig.frame.Clear();
    // The key names no area in the program, so the view sends no selection at all.
    TREEITEM r = Record("three", QStringLiteral("Caption,5"), rig.Program().Key);
    sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&r));
    EXPECT_EQ(rig.frame.Count(UM_SELECTITEM), 0);
}

TEST(CanvasSelect, MainWindowChoiceResetsTheOldImageFirst)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    // The first area added is expected to be the main window, since the first answer below reports
    // its key.
    TestArea* b = rig.Add(KindCaption);
    rig.frame.Clear();
    rig.view->Modified = false;
    TREEITEM r = Record("three", b->Key, rig.Program().Key);
    // The frame's answer carries the main window key that was current before the change, so the
    // old area's image can be reset.
    sendMessage(rig.view.get(), UM_MAINWINDOW, 0, toLParam(&r));
    EXPECT_EQ(rig.Program().MainWindowKey, b->Key);
    ASSERT_EQ(rig.frame.Count(UM_MAINWINDOW), 1);
    EXPECT_EQ(rig.frame.Of(UM_MAINWINDOW)[0].item.MainWindowKey, a->Key);
    EXPECT_TRUE(rig.view->Modified);
    // The same choice again still resets that key's image.
    sendMessage(rig.view.get(), UM_MAINWINDOW, 0, toLParam(&r));
    // Now b is already the main window, so the answer carries b's own key.
    EXPECT_EQ(rig.frame.Of(UM_MAINWINDOW)[1].item.MainWindowKey, b->Key);
}

TEST(CanvasSelect, ABorderItemNeverBecomesTheMainWindow)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    // The same notice AreaNotice builds, without the owner pointer, switching a border on for the
    // area.
    FRAMENOTICE notice;
    notice.Picture = QStringLiteral("a.bmp");
    notice.OwnerKey = a->Key;
    notice.Level = 1;
    notice.OwnerName = a->Name;
    notice.ProgramKey = a->ProgramKey;
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
    // The border item is the first entry in the frame-manage slot; its key is what the record
    // below tries to make the main window.
    const QString item = rig.view->AreaSlot(KindFrameManage).At(0)->Key;
    rig.frame.Clear();
    TREEITEM r = Record("three", item, rig.Program().Key);
    sendMessage(rig.view.get(), UM_MAINWINDOW, 0, toLParam(&r));
    // The main window key stays on the area and no UM_MAINWINDOW reaches the frame.
    EXPECT_EQ(rig.Program().MainWindowKey, a->Key);
    EXPECT_EQ(rig.frame.Count(UM_MAINWINDOW), 0);
}

// --- border notices ---

FRAMENOTICE AreaNotice(const CControlWindow& area, const QString& picture = QStringLiteral("a.bmp"))
{
    // A border notice for an area at level 1, with the owner's key, name and program copied from
    // it; the default picture switches the border on and NoBorderPicture() switches it off. The
    // cast only fits the non-const owner field.
    FRAMENOTICE n;
    n.Picture = picture;
    n.OwnerKey = area.Key;
    n.Level = 1;
    n.OwnerName = area.Name;
    n.ProgramKey = area.ProgramKey;
    n.OwnerArea = const_cast<CControlWindow*>(&area);
    return n;
}

TEST(CanvasBorders, OnMakesOneBorderItemInTheProgramsWindowList)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    rig.frame.Clear();
    rig.view->Modified = false;
    FRAMENOTICE n = AreaNotice(*a);
    // FRAME_CHANGE with a picture makes one border item, counted as a window of the area's
    // program, so WindowCount goes from 1 to 2 and its key is appended last.
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&n));
    ASSERT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 1);
    auto& item = static_cast<CFrameManageCrol&>(*rig.view->AreaSlot(KindFrameManage).At(0));
    // Border item keys are the kind name, a comma and a number that starts at 0.
    EXPECT_EQ(item.Key, QStringLiteral("FrameManage,0"));
    EXPECT_EQ(item.Name, a->Name + QStringLiteral("边框"));
    EXPECT_EQ(item.OwnerKey, a->Key);
    EXPECT_EQ(item.OwnerArea, a);
    EXPECT_EQ(item.Level, 1);
    EXPECT_EQ(item.ProgramKey, rig.Program().Key);
    EXPECT_EQ(item.Program, &rig.Program());
    EXPECT_EQ(rig.Program().WindowCount, 2);
    EXPECT_EQ(rig.Program().WindowKeys.last(), item.Key);
    EXPECT_TRUE(rig.view->Modified);
    // The tree is told once to add the node under the program's key and once to show its size
    // label, here the name followed by "(0.00K)".
    ASSERT_EQ(rig.frame.Count(UM_TREECOMMAND), 1);
    EXPECT_EQ(rig.frame.Of(UM_TREECOMMAND)[0].item.ProgramText, rig.Program().Key);
    ASSERT_EQ(rig.frame.Count(UM_SIZELABEL), 1);
    EXPECT_EQ(rig.frame.Of(UM_SIZELABEL)[0].item.Text, item.Name + QStringLiteral("(0.00K)"));

    // A second "on" for the same owner makes no second item.
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&n));
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 1);
    EXPECT_EQ(rig.Program().WindowCount, 2);
}

TEST(CanvasBorders, ProgramBorderItemTakesTheProgramsOwnKey)
{
    ViewRig rig;
    FRAMENOTICE n;
    n.Picture = QStringLiteral("a.bmp");
    n.OwnerKey = rig.Program().Key;
    n.Level = 0;
    n.OwnerName = rig.Program().Name;
    n.ProgramKey = QStringLiteral("LED,55"); // names no program: program 0 takes it
    // Level 0 marks a program's own border; the item takes program 0's key and points back at it
    // as its owner program.
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&n));
    auto& item = static_cast<CFrameManageCrol&>(*rig.view->AreaSlot(KindFrameManage).At(0));
    EXPECT_EQ(item.ProgramKey, rig.Program().Key);
    EXPECT_EQ(item.OwnerProgram, &rig.Program());
    EXPECT_EQ(item.Level, 0);
}

TEST(CanvasBorders, FullProgramGetsNoBorderItem)
{
    ViewRig rig(512, 64);
    std::vector<TestArea*> areas;
    // Seven areas plus the first border item make eight windows in the one program.
    for (int i = 0; i < 7; ++i)
        areas.push_back(rig.Add());
    FRAMENOTICE n = AreaNotice(*areas[0]);
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&n));
    EXPECT_EQ(rig.Program().WindowCount, 8); // the eighth window
    FRAMENOTICE second = AreaNotice(*areas[1]);
    // With eight windows the second border notice is refused: no item is made and one dialog shows
    // UI text 520.
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&second));
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 1);
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Text(520));
}

TEST(CanvasBorders, OffRemovesTheItemThroughTheTree)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    FRAMENOTICE on = AreaNotice(*a);
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&on));
    ASSERT_NE(rig.frame.NodeOf(QStringLiteral("FrameManage,0")), nullptr);
    FRAMENOTICE off = AreaNotice(*a, NoBorderPicture());
    // The off notice goes through the tree: one UM_DELETEITEMS, the node disappears and the window
    // list is back to just the area.
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&off));
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 0);
    EXPECT_EQ(rig.Program().WindowCount, 1);
    EXPECT_EQ(rig.Program().WindowKeys, QStringList{a->Key});
    EXPECT_EQ(rig.frame.Count(UM_DELETEITEMS), 1);
    EXPECT_EQ(rig.frame.NodeOf(QStringLiteral("FrameManage,0")), nullptr);
    // The key number is not given again.
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&on));
    // Numbers are not reused, so the next border item after FrameManage,0 is FrameManage,1.
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).At(0)->Key, QStringLiteral("FrameManage,1"));
    EXPECT_EQ(ViewItems(*rig.view), TreeItems(rig.frame));
}

TEST(CanvasBorders, OffRemovesTheItemEvenWhenNoTreeAnswers)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    FRAMENOTICE on = AreaNotice(*a);
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&on));
    // With no main frame no tree answers the delete, yet the view still drops the item and its
    // window place.
    rig.view->SetMainFrame(nullptr);
    FRAMENOTICE off = AreaNotice(*a, NoBorderPicture());
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&off));
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 0);
    EXPECT_EQ(rig.Program().WindowCount, 1);
}

TEST(CanvasBorders, DeletingABorderedAreaFreesBothPlaces)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    a->BorderOn = true;
    FRAMENOTICE on = AreaNotice(*a);
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&on));
    ASSERT_EQ(rig.Program().WindowCount, 2);
    rig.frame.selectedKey = a->Key;
    // Deleting the selected area also drops its border item, so both window places are freed and
    // both slots are empty; the static-text check shows Add() put the area in that slot.
    rig.view->OnDelete();
    EXPECT_EQ(rig.Program().WindowCount, 0);
    EXPECT_TRUE(rig.Program().WindowKeys.isEmpty());
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 0);
    EXPECT_EQ(rig.view->AreaSlot(KindStaticText).Size(), 0);
    EXPECT_EQ(ViewItems(*rig.view), TreeItems(rig.frame));
}

TEST(CanvasBorders, OtherLevelsAndNoticesChangeNothing)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    FRAMENOTICE n = AreaNotice(*a);
    // Level 2 with FRAME_CHANGE is ignored, and so is level 1 sent with wParam 0.
    n.Level = 2;
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&n));
    n.Level = 1;
    sendMessage(rig.view.get(), UM_FRAMENOTICE, 0, toLParam(&n));
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 0);
}

// --- pane changes ---

// A working copy of an area as a pane holds it.
TestArea CopyOf(const CControlWindow& area)
{
    // Only the CControlWindow part is assigned, so whatever TestArea adds on top keeps its default
    // in the copy.
    TestArea copy;
    static_cast<CControlWindow&>(copy) = area;
    return copy;
}

struct SharedCase {
    int code; // of the static-text pane
    // Changes the copy the pane would send; check then reads the live area after the message.
    std::function<void(TestArea&)> edit;
    std::function<void(const TestArea&)> check;
};

TEST(CanvasPane, SharedCodesCopyTheValueAndRunTheTail)
{
    // The screen is 128 wide, so x 120 with width 40 puts the right edge at 160, past it.
    ViewRig rig(128, 64);
    TestArea* a = rig.Add();
    // The cases run in order on the same area, so a later case sees what earlier ones set, as the
    // height-1000 case does with the position.
    const std::vector<SharedCase> cases = {
        {2825, [](TestArea& c) { c.Name = QStringLiteral("新名字"); },
         [](const TestArea& a) { EXPECT_EQ(a.Name, QStringLiteral("新名字")); }},
        {2826, [](TestArea& c) { c.ProgramPos.setX(24); },
         [](const TestArea& a) { EXPECT_EQ(a.ScreenPos.x(), 24); }},
        {2827, [](TestArea& c) { c.ProgramPos.setY(16); },
         [](const TestArea& a) { EXPECT_EQ(a.ScreenPos.y(), 16); }},
        {2828, [](TestArea& c) { c.Width = 40; }, [](const TestArea& a) { EXPECT_EQ(a.Width, 40); }},
        {2829, [](TestArea& c) { c.Height = 24; }, [](const TestArea& a) { EXPECT_EQ(a.Height, 24); }},
        // The view takes the pane's values as they are, even past the screen's edge;
        // only a size below 1 is raised to 1.
        {2826, [](TestArea& c) { c.ProgramPos.setX(120); },
         [](const TestArea& a) {
             // The earlier width of 40 is kept, not cut to fit the screen.
             EXPECT_EQ(a.ProgramPos.x(), 120);
             EXPECT_EQ(a.ScreenPos.x(), 120);
             EXPECT_EQ(a.Width, 40);
         }},
        {2827, [](TestArea& c) { c.ProgramPos.setY(-9); },
         [](const TestArea& a) { EXPECT_EQ(a.ScreenPos.y(), -9); }},
        {2828, [](TestArea& c) { c.Width = 0; }, [](const TestArea& a) { EXPECT_EQ(a.Width, 1); }},
        {2828, [](TestArea& c) { c.Width = -8; }, [](const TestArea& a) { EXPECT_EQ(a.Width, 1); }},
        {2829, [](TestArea& c) { c.Height = 1000; },
         [](const TestArea& a) {
             EXPECT_EQ(a.Height, 1000);
             // Position (120, -9) comes from the two earlier position cases and is not moved by a
             // large height.
             EXPECT_EQ(a.ProgramPos, QPoint(120, -9));
         }},
        {2829, [](TestArea& c) { c.Height = 0; }, [](const TestArea& a) { EXPECT_EQ(a.Height, 1); }},
        {2843, [](TestArea& c) { c.BorderSpeed = 7; }, [](const TestArea& a) { EXPECT_EQ(a.BorderSpeed, 7); }},
        {2842, [](TestArea& c) { c.BorderColour = 65280; },
         [](const TestArea& a) { EXPECT_EQ(a.BorderColour, 65280); }},
        {2845, [](TestArea& c) { c.BorderEffect = 3; }, [](const TestArea& a) { EXPECT_EQ(a.BorderEffect, 3); }},
        {2840, [](TestArea& c) { c.BorderPictureName = QStringLiteral("p"); },
         [](const TestArea& a) { EXPECT_EQ(a.BorderPictureName, QStringLiteral("p")); }},
        // A code without handling only runs the tail.
        {2830, [](TestArea& c) { c.Name = QStringLiteral("x"); },
         [](const TestArea& a) { EXPECT_NE(a.Name, QStringLiteral("x")); }},
    };
    for (const SharedCase& c : cases) {
        // A fresh copy of the current area each time, so the message differs only in the edited
        // field.
        TestArea copy = CopyOf(*a);
        c.edit(copy);
        // Each code, the unhandled 2830 as well, must redraw the area, so draws always grows.
        const int draws = a->draws;
        rig.frame.Clear();
        sendMessage(rig.view.get(), UM_STATICTEXTPRO, WPARAM(c.code), toLParam(static_cast<CControlWindow*>(&copy)));
        c.check(*a);
        EXPECT_GT(a->draws, draws) << c.code;
        // Only the name code sends a size label, here the bare name, and renames the tree node.
        if (c.code == 2825) {
            ASSERT_EQ(rig.frame.Count(UM_SIZELABEL), 1);
            EXPECT_EQ(rig.frame.Of(UM_SIZELABEL)[0].item.Text, QStringLiteral("新名字"));
            EXPECT_EQ(rig.frame.NodeOf(a->Key)->text, QStringLiteral("新名字"));
        }
    }
}

TEST(CanvasPane, WidthRebuildsPagesOnlyForPagedKinds)
{
    ViewRig rig(128, 64);
    TestArea* text = rig.Add(KindStaticText);
    TestArea* moving = rig.Add(KindMoving);
    TestArea copy = CopyOf(*text);
    copy.Width = 32;
    // A width change through the static-text pane rebuilds no pages.
    sendMessage(rig.view.get(), UM_STATICTEXTPRO, 2828, toLParam(static_cast<CControlWindow*>(&copy)));
    EXPECT_EQ(text->rebuilds, 0);
    copy = CopyOf(*moving);
    copy.Width = 32;
    // The moving kind has its own message and code for width; there the change rebuilds pages once
    // and keeps the new width.
    sendMessage(rig.view.get(), UM_MOVINGPRO, 3229, toLParam(static_cast<CControlWindow*>(&copy)));
    EXPECT_EQ(moving->rebuilds, 1);
    EXPECT_EQ(moving->Width, 32);
}

TEST(CanvasPane, CopyOfAnObjectThatIsGoneChangesNothing)
{
    ViewRig rig;
    TestArea* a = rig.Add();
    TestArea copy = CopyOf(*a);
    copy.Key = QStringLiteral("StaticText,9");
    copy.Name = QStringLiteral("else");
    // The copy's key names no area, so the live area's name stays.
    sendMessage(rig.view.get(), UM_STATICTEXTPRO, 2825, toLParam(static_cast<CControlWindow*>(&copy)));
    EXPECT_NE(a->Name, QStringLiteral("else"));
    // With an empty array as well.
    sendMessage(rig.view.get(), UM_CAPTIONPRO, 2226, toLParam(static_cast<CControlWindow*>(&copy)));
}

TEST(CanvasPane, BorderSwitchAgreesWithTheNoticeThatCameFirst)
{
    ViewRig rig(512, 64);
    std::vector<TestArea*> areas;
    for (int i = 0; i < 7; ++i)
        areas.push_back(rig.Add());
    // The area pane: the notice makes the eighth window, then the border-on code.
    FRAMENOTICE n = AreaNotice(*areas[0]);
    sendMessage(rig.view.get(), UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&n));
    TestArea copy = CopyOf(*areas[0]);
    copy.BorderOn = true;
    copy.BorderPictureName = QStringLiteral("a.bmp");
    // After the notice made the eighth window, the border-on code agrees with it and copies the
    // switch and picture.
    sendMessage(rig.view.get(), UM_STATICTEXTPRO, 2839, toLParam(static_cast<CControlWindow*>(&copy)));
    EXPECT_TRUE(areas[0]->BorderOn);
    EXPECT_EQ(areas[0]->BorderPictureName, QStringLiteral("a.bmp"));
    // A second area of the full program: its notice was refused, so is its code.
    TestArea other = CopyOf(*areas[1]);
    other.BorderOn = true;
    // The program already holds eight windows, so this area's border-on code is refused and
    // BorderOn stays false.
    sendMessage(rig.view.get(), UM_STATICTEXTPRO, 2839, toLParam(static_cast<CControlWindow*>(&other)));
    EXPECT_FALSE(areas[1]->BorderOn);
    // Switching off is always allowed.
    copy.BorderOn = false;
    // Turning the border off is accepted whatever the window count.
    sendMessage(rig.view.get(), UM_STATICTEXTPRO, 2839, toLParam(static_cast<CControlWindow*>(&copy)));
    EXPECT_FALSE(areas[0]->BorderOn);
}

TEST(CanvasPane, ProgramCodes)
{
    ViewRig rig;
    CLEDView& p = rig.Program();
    // A copy of the program by value; edits go to the copy, and each code copies only its own
    // field into the live program.
    CLEDView copy = p;
    copy.Name = QStringLiteral("早间");
    copy.PlayMode = PlayFixedLength | PlayWeekdays;
    copy.StartTime = OleDateTime(2024, 5, 6, 7, 8, 9);
    copy.EndDate = OleDateTime(2025, 1, 2, 3, 4, 5);
    copy.Weekdays = 0x55;
    copy.FixedLength = 42;
    copy.BorderSpeed = 9;
    auto send = [&](int code) { sendMessage(rig.view.get(), UM_PROGRAMPRO, WPARAM(code), toLParam(&copy)); };
    rig.frame.Clear();
    send(3125);
    EXPECT_EQ(p.Name, QStringLiteral("早间"));
    ASSERT_EQ(rig.frame.Count(UM_SIZELABEL), 1);
    EXPECT_EQ(rig.frame.Of(UM_SIZELABEL)[0].item.Level, QStringLiteral("two"));
    EXPECT_EQ(rig.frame.Of(UM_SIZELABEL)[0].item.Text, QStringLiteral("早间"));
    send(3126);
    EXPECT_EQ(p.PlayMode, PlayFixedLength | PlayWeekdays);
    // The play mode is also kept as the mode for programs added later, as the next program shows.
    EXPECT_EQ(rig.view->NewProgramPlayMode, PlayFixedLength | PlayWeekdays);
    rig.view->OnAddProgram();
    EXPECT_EQ(rig.Program(1).PlayMode, PlayFixedLength | PlayWeekdays);
    send(3127);
    // The start time code copies only the time of day: the date falls back to the OLE date base
    // year 1899 while hour 7 and second 9 survive.
    EXPECT_EQ(p.StartTime.Year(), 1899);
    EXPECT_EQ(p.StartTime.Hour(), 7);
    EXPECT_EQ(p.StartTime.Second(), 9);
    send(3132);
    EXPECT_EQ(p.EndDate.Year(), 2025);
    EXPECT_EQ(p.EndDate.Day(), 2);
    // The end date code copies only the date, so hour 5... rather hour 3 of the copy becomes 0.
    EXPECT_EQ(p.EndDate.Hour(), 0);
    send(3129);
    EXPECT_EQ(p.Weekdays, 0x55);
    send(3130);
    EXPECT_EQ(p.FixedLength, 42);
    send(3137);
    EXPECT_EQ(p.BorderSpeed, 9);
    copy.Weekdays = 1;
    send(3140); // outside the table: nothing
    // Code 3124, one below the name code, also copies nothing, so Weekdays stays 0x55 though the
    // copy holds 1.
    send(3124);
    EXPECT_EQ(p.Weekdays, 0x55);
}

TEST(CanvasPane, ProgramBorderOnFollowsTheWindowRule)
{
    ViewRig rig(512, 64);
    for (int i = 0; i < 8; ++i)
        rig.Add();
    CLEDView copy = rig.Program();
    copy.BorderOn = true;
    // Eight areas fill the program, so turning on the program border is refused.
    sendMessage(rig.view.get(), UM_PROGRAMPRO, 3133, toLParam(&copy));
    EXPECT_FALSE(rig.Program().BorderOn);
    CLEDView emptyCopy;
    emptyCopy.Key = QStringLiteral("LED,3");
    emptyCopy.BorderOn = true;
    // A copy whose key names no program changes nothing.
    sendMessage(rig.view.get(), UM_PROGRAMPRO, 3133, toLParam(&emptyCopy)); // no such program
    EXPECT_FALSE(rig.Program().BorderOn);
}

} // namespace
