/*
 * Drives a CProgram tree pane from the outside, by sending it the same messages the view sends and
 * by selecting its nodes, and checks what it echoes back to a recording view and what dialogs it
 * raises through scripted dialogs. The fixture owns the program and area objects in key-indexed
 * maps and gives the tree lookup functions over them, so the tree resolves keys to objects only
 * when it sends. Each test builds a small project (a program at level "two", areas at level
 * "three" and border items whose owner key names an area or program), clears the recorded
 * messages, and then checks the order and content of what the tree sent. Tests that change the
 * shared text table restore it with ResetTexts.
 */
#include <map>
#include <memory>

#include <QLabel>

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "shell/ui/program.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// A tree pane over a small project: programs and areas by key, as the view keeps them.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text table is shared by every test, so it is reset here as well, and each test
        // starts from the default texts even if an earlier test stopped before its own ResetTexts.
        ResetTexts();
        tree = std::make_unique<CProgram>(&dialogs);
        // Gives the pane a definite size before any nodes exist, so item geometry is the same in
        // every test.
        tree->resize(275, 300);
        ProjectLookup lookup;
        // Both lambdas look the key up at call time rather than caching pointers, so erasing an
        // object from the maps makes the tree see nullptr
        // (RecordsOfDeletedObjectsSendNoStalePointers relies on this).
        lookup.Program = [this](const QString& key) -> CLEDView* {
            auto it = programs.find(key);
            return it == programs.end() ? nullptr : it->second.get();
        };
        lookup.Area = [this](const QString& key) -> CControlWindow* {
            auto it = areas.find(key);
            return it == areas.end() ? nullptr : it->second.get();
        };
        tree->SetLookup(lookup);
    }

    // Creates and owns a program, then inserts it as a level "two" node with image 1. The tests
    // expect the tree to select it and report the selection to the view.
    CLEDView* AddProgram(const QString& key, const QString& name)
    {
        auto p = std::make_unique<CLEDView>();
        p->Key = key;
        p->Name = name;
        p->ViewWindow = &view;
        CLEDView* raw = p.get();
        programs[key] = std::move(p);
        TREEITEM item;
        item.Image = 1;
        item.Level = QStringLiteral("two");
        item.Key = key;
        item.Program = raw;
        // The item lives on the stack only for this call, so the tree must copy what it keeps;
        // InsertingAProgramSelectsItAndTellsTheView checks that the stored record drops the
        // Program pointer.
        tree->windowProc(UM_TREECOMMAND, 0, toLParam(&item));
        return raw;
    }

    // Ordinary areas pass the literal owner key "NULL". Border items pass the key of the area or
    // program they decorate, which makes the tree treat them as border items.
    CControlWindow* AddArea(const QString& key, const QString& name, const QString& programKey,
                            const QString& ownerKey = QStringLiteral("NULL"), int image = 2)
    {
        auto a = std::make_unique<CControlWindow>();
        a->Key = key;
        a->Name = name;
        a->ProgramKey = programKey;
        a->OwnerKey = ownerKey;
        a->ViewWindow = &view;
        CControlWindow* raw = a.get();
        areas[key] = std::move(a);
        Insert(raw, image);
        return raw;
    }

    // Sends an already-owned area as a level "three" insert; it is called directly to add a second
    // record for the same object.
    void Insert(CControlWindow* area, int image = 2)
    {
        TREEITEM item;
        item.Image = image;
        item.Level = QStringLiteral("three");
        item.Area = area;
        tree->windowProc(UM_TREECOMMAND, 0, toLParam(&item));
    }

    // Builds a bare item carrying only level, key and text, which is what UM_SELECTTREEITEM and
    // UM_SIZELABEL requests need.
    void SendTree(UINT message, const QString& level, const QString& key, const QString& text = QString())
    {
        TREEITEM item;
        item.Level = level;
        item.Key = key;
        item.Text = text;
        tree->windowProc(message, 0, toLParam(&item));
    }

    // Sends the "DEL" command and carries the highest program index in ProgramCount. The tests
    // pass 0 with one program and 1 with two.
    void Delete(int programHighestIndex)
    {
        TREEITEM item;
        item.Level = QStringLiteral("DEL");
        item.ProgramCount = programHighestIndex;
        tree->windowProc(UM_TREECOMMAND, 0, toLParam(&item));
    }

    // Setting the current item stands in for a user click. Qt raises no change signal when the
    // item is already current, so tests first click a different node before clicking the one they
    // want reported.
    void ClickNode(const QString& key)
    {
        tree->Tree()->setCurrentItem(tree->NodeOfKey(key));
    }

    // Returns an empty string when nothing is current, so comparisons never dereference a null
    // item.
    QString CurrentText() const
    {
        return tree->Tree()->currentItem() ? tree->Tree()->currentItem()->text(0) : QString();
    }

    // Members are destroyed in reverse order, so the tree goes first while the view, dialogs and
    // owned objects it points at are still alive.
    RecordingView view;
    ScriptedDialogs dialogs;
    std::map<QString, std::unique_ptr<CLEDView>> programs;
    std::map<QString, std::unique_ptr<CControlWindow>> areas;
    std::unique_ptr<CProgram> tree;
};

TEST_F(TreeTest, StartsWithTheProjectNodeAndLabel)
{
    // A fresh pane holds only the project node, titled from text 406, with the label text and blue
    // item text checked alongside.
    EXPECT_EQ(tree->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(tree->ProjectNode->text(0), UiTexts().Text(406));
    EXPECT_EQ(tree->Label()->text(), QStringLiteral("节目管理："));
    EXPECT_EQ(tree->Tree()->palette().color(QPalette::Text), QColor(0, 0, 255));
}

TEST_F(TreeTest, InsertingAProgramSelectsItAndTellsTheView)
{
    CLEDView* program = AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    ASSERT_EQ(tree->ProjectNode->childCount(), 1);
    EXPECT_EQ(tree->ProjectNode->child(0)->text(0), QStringLiteral("节目0"));
    EXPECT_EQ(tree->ProgramsInserted, 1);
    EXPECT_EQ(tree->NotifyView, &view);
    EXPECT_EQ(tree->CurrentProgramNode, tree->ProjectNode->child(0));
    ASSERT_EQ(tree->TreeRecords.size(), 1u);
    EXPECT_EQ(tree->TreeRecords[0].Key, QStringLiteral("LED,0"));
    EXPECT_EQ(tree->TreeRecords[0].Program, nullptr); // stored records keep no pointers

    // Only this send carries a Program pointer, resolved through the lookup at send time even
    // though the stored record holds none.
    const auto selections = view.Of(UM_SELECTITEM);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].item.Level, QStringLiteral("two"));
    EXPECT_EQ(selections[0].item.Key, QStringLiteral("LED,0"));
    EXPECT_EQ(selections[0].item.Program, program); // looked up for the send
}

TEST_F(TreeTest, AnAreaNeedsAProgramFirst)
{
    // The area is a local that is not in the fixture maps; it is rejected before any lookup
    // because no program exists yet.
    CControlWindow area;
    area.Key = QStringLiteral("Caption,0");
    Insert(&area);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(405));
    EXPECT_TRUE(tree->TreeRecords.empty());
    EXPECT_EQ(tree->ProjectNode->childCount(), 0);
}

TEST_F(TreeTest, InsertingAnAreaSelectsItWithoutTellingTheView)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    // The program insert's own selection message is cleared, so the check below sees only what the
    // area insert sent.
    view.sent.clear();
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("单行字幕0"), QStringLiteral("LED,0"));
    EXPECT_TRUE(view.Of(UM_SELECTITEM).empty());
    EXPECT_EQ(CurrentText(), QStringLiteral("单行字幕0"));
    EXPECT_EQ(tree->ProjectNode->child(0)->childCount(), 1);
    ASSERT_EQ(tree->TreeRecords.size(), 2u);
    EXPECT_EQ(tree->TreeRecords[1].ProgramText, QStringLiteral("LED,0"));
}

TEST_F(TreeTest, AreasGoUnderTheProgramLastSelected)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddProgram(QStringLiteral("LED,1"), QStringLiteral("节目1"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,1"));
    // The view's request re-selects the first program, so the second area lands under node 0 and
    // each program ends with one child.
    SendTree(UM_SELECTTREEITEM, QStringLiteral("two"), QStringLiteral("LED,0"));
    AddArea(QStringLiteral("Caption,1"), QStringLiteral("b"), QStringLiteral("LED,0"));
    EXPECT_EQ(tree->ProjectNode->child(0)->childCount(), 1);
    EXPECT_EQ(tree->ProjectNode->child(1)->childCount(), 1);
    EXPECT_EQ(tree->ProjectNode->child(0)->child(0)->text(0), QStringLiteral("b"));
}

TEST_F(TreeTest, ASelectionTheViewAskedForIsNotEchoedButALaterClickIs)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    AddArea(QStringLiteral("Caption,1"), QStringLiteral("b"), QStringLiteral("LED,0"));
    view.sent.clear();

    // A selection the view itself requested is applied but not reported back; the tree only
    // remembers it as the last selected node.
    SendTree(UM_SELECTTREEITEM, QStringLiteral("three"), QStringLiteral("Caption,0"));
    EXPECT_EQ(CurrentText(), QStringLiteral("a"));
    EXPECT_TRUE(view.Of(UM_SELECTITEM).empty());
    EXPECT_EQ(tree->LastSelectedNode, tree->NodeOfKey(QStringLiteral("Caption,0")));

    // The user clicks the program, then the same area: the view hears of both.
    ClickNode(QStringLiteral("LED,0"));
    ClickNode(QStringLiteral("Caption,0"));
    const auto selections = view.Of(UM_SELECTITEM);
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[0].item.Level, QStringLiteral("two"));
    EXPECT_EQ(selections[1].item.Level, QStringLiteral("three"));
    EXPECT_EQ(selections[1].item.Key, QStringLiteral("Caption,0"));
    EXPECT_EQ(selections[1].item.Area, areas[QStringLiteral("Caption,0")].get());
    EXPECT_EQ(selections[1].item.Program, programs[QStringLiteral("LED,0")].get());
    EXPECT_TRUE(tree->EchoKey.isEmpty());
}

TEST_F(TreeTest, ViewAnsweringASelectionWithTreeRequestsDoesNotLoop)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddProgram(QStringLiteral("LED,1"), QStringLiteral("节目1"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    ClickNode(QStringLiteral("LED,1"));
    view.sent.clear();
    // The view makes the area's program current: program node, then area node.
    view.react = [this](const RecordingView::Sent& s) {
        if (s.message == UM_SELECTITEM && s.item.Level == QStringLiteral("three") && view.sent.size() == 1) {
            SendTree(UM_SELECTTREEITEM, QStringLiteral("two"), QStringLiteral("LED,0"));
            SendTree(UM_SELECTTREEITEM, QStringLiteral("three"), QStringLiteral("Caption,0"));
        }
    };
    ClickNode(QStringLiteral("Caption,0"));
    view.react = nullptr;
    const auto selections = view.Of(UM_SELECTITEM);
    // The view's program request is reported because the program was not current, while its area
    // request matches what is already current and is suppressed.
    ASSERT_EQ(selections.size(), 2u); // the area, then the program; the area's echo is not sent
    EXPECT_EQ(selections[0].item.Key, QStringLiteral("Caption,0"));
    EXPECT_EQ(selections[1].item.Key, QStringLiteral("LED,0"));
    EXPECT_EQ(CurrentText(), QStringLiteral("a"));
}

TEST_F(TreeTest, TheProjectNodeReportsEvenWithASizeLabel)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    // A level "one" size label renames the project node, and the new text is what a later project
    // selection reports.
    SendTree(UM_SIZELABEL, QStringLiteral("one"), QString(), QStringLiteral("显示屏项目0(1.25K)"));
    EXPECT_EQ(tree->ProjectNode->text(0), QStringLiteral("显示屏项目0(1.25K)"));
    view.sent.clear();
    tree->Tree()->setCurrentItem(tree->ProjectNode);
    const auto selections = view.Of(UM_SELECTITEM);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].item.Level, QStringLiteral("one"));
    EXPECT_EQ(selections[0].item.Text, QStringLiteral("显示屏项目0(1.25K)"));
}

TEST_F(TreeTest, SizeLabelsRenameByKey)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    CControlWindow* area = AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    // With two records for "Caption,0", the rename below must update both nodes. The label for the
    // unknown key "Caption,9" and the one at level "four" must change nothing, so the program
    // keeps "新名" rather than "y".
    Insert(area); // a second record with the same key (never expected): both follow
    SendTree(UM_SIZELABEL, QStringLiteral("three"), QStringLiteral("Caption,0"), QStringLiteral("a(0.50K)"));
    SendTree(UM_SIZELABEL, QStringLiteral("two"), QStringLiteral("LED,0"), QStringLiteral("新名"));
    SendTree(UM_SIZELABEL, QStringLiteral("three"), QStringLiteral("Caption,9"), QStringLiteral("x"));
    SendTree(UM_SIZELABEL, QStringLiteral("four"), QStringLiteral("LED,0"), QStringLiteral("y"));
    QTreeWidgetItem* programNode = tree->ProjectNode->child(0);
    EXPECT_EQ(programNode->text(0), QStringLiteral("新名"));
    ASSERT_EQ(programNode->childCount(), 2);
    EXPECT_EQ(programNode->child(0)->text(0), QStringLiteral("a(0.50K)"));
    EXPECT_EQ(programNode->child(1)->text(0), QStringLiteral("a(0.50K)"));
    EXPECT_EQ(tree->TreeRecords[1].Text, QStringLiteral("a(0.50K)"));
}

TEST_F(TreeTest, ClearLeavesOnlyTheProjectNode)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    // The cleared project node takes its title from text 403, which is replaced here so the check
    // can see which text was used.
    UiTexts().SetText(403, QStringLiteral("清空后的项目"));
    view.sent.clear();
    // The clear must also reset the current program and last selected node to null, and it must
    // send nothing to the view.
    tree->windowProc(UM_CLEARTREE, 0, 0);
    EXPECT_EQ(tree->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(tree->ProjectNode->childCount(), 0);
    EXPECT_EQ(tree->ProjectNode->text(0), QStringLiteral("清空后的项目"));
    EXPECT_TRUE(tree->TreeRecords.empty());
    EXPECT_TRUE(tree->ProgramNodes.empty());
    EXPECT_EQ(tree->CurrentProgramNode, nullptr);
    EXPECT_EQ(tree->LastSelectedNode, nullptr);
    EXPECT_TRUE(view.sent.empty());
    ResetTexts();

    // A new project fills it again under the new program.
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    // A new area goes under the new program node, which shows that no pointer to the cleared nodes
    // survives.
    AddArea(QStringLiteral("Caption,1"), QStringLiteral("b"), QStringLiteral("LED,0"));
    EXPECT_EQ(tree->ProjectNode->child(0)->childCount(), 1);
}

TEST_F(TreeTest, DeleteDoesNothingOnTheProjectOrABorderItem)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    AddArea(QStringLiteral("FrameManage,0"), QStringLiteral("a边框"), QStringLiteral("LED,0"), QStringLiteral("Caption,0"));
    tree->Tree()->setCurrentItem(tree->ProjectNode);
    // LastSelectedNode is set directly because delete acts on it. Neither the project node nor a
    // border item may raise a dialog or remove a record.
    tree->LastSelectedNode = tree->ProjectNode;
    Delete(1);
    tree->LastSelectedNode = tree->NodeOfKey(QStringLiteral("FrameManage,0"));
    Delete(1);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(tree->TreeRecords.size(), 3u);
}

TEST_F(TreeTest, TheOnlyProgramIsAskedAboutButStays)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    view.sent.clear();
    // With one program, index 0, the tree asks with texts 521 and 571 but must neither delete nor
    // tell the view.
    Delete(0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(521));
    EXPECT_EQ(dialogs.shown[0].caption, UiTexts().Text(571));
    EXPECT_TRUE(view.sent.empty());
    EXPECT_EQ(tree->ProjectNode->childCount(), 1);
}

TEST_F(TreeTest, DeletingAnAreaWithABorderSwitchesTheBorderOffFirst)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    CControlWindow* b = AddArea(QStringLiteral("Caption,1"), QStringLiteral("b"), QStringLiteral("LED,0"));
    b->BorderOn = true;
    // Clicking "Caption,0" first makes "Caption,1" a real change, so it becomes the last selected
    // node that delete acts on.
    ClickNode(QStringLiteral("Caption,0"));
    ClickNode(QStringLiteral("Caption,1"));
    view.sent.clear();

    // A "no" answer must leave the view untouched; the same delete is then repeated with "yes".
    dialogs.answers = {IDNO};
    Delete(0);
    EXPECT_TRUE(view.sent.empty());

    dialogs.answers = {IDYES};
    Delete(0);
    // The order is fixed: the border switch-off notice for "b", then the "DELthree" delete of "b",
    // then the selection of the record before it, "Caption,0".
    ASSERT_EQ(view.sent.size(), 3u);
    EXPECT_EQ(view.sent[0].message, UM_FRAMENOTICE);
    EXPECT_EQ(view.sent[0].wParam, FRAME_CHANGE);
    EXPECT_TRUE(view.sent[0].notice.SwitchesOff());
    EXPECT_EQ(view.sent[0].notice.OwnerKey, QStringLiteral("Caption,1"));
    EXPECT_EQ(view.sent[0].notice.Level, 1);
    EXPECT_EQ(view.sent[0].notice.OwnerName, QStringLiteral("b"));
    EXPECT_EQ(view.sent[0].notice.ProgramKey, QStringLiteral("LED,0"));
    EXPECT_EQ(view.sent[1].message, UM_SELECTITEM);
    EXPECT_EQ(view.sent[1].item.Level, QStringLiteral("DELthree"));
    EXPECT_EQ(view.sent[1].item.Area, b);
    // The previous record's node is selected afterwards (and reported).
    EXPECT_EQ(view.sent[2].item.Key, QStringLiteral("Caption,0"));
    EXPECT_EQ(tree->NodeOfKey(QStringLiteral("Caption,1")), nullptr);
    EXPECT_EQ(CurrentText(), QStringLiteral("a"));
}

TEST_F(TreeTest, DeleteRightAfterAddingTakesTheNewArea)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    CControlWindow* a = AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    ASSERT_EQ(CurrentText(), QStringLiteral("a"));
    view.sent.clear();
    // The new area is current right after AddArea, so delete takes it without any click. No answer
    // is scripted here, yet the test still expects the delete to proceed, with the program's node
    // selected afterwards.
    Delete(0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    ASSERT_FALSE(view.sent.empty());
    EXPECT_EQ(view.sent[0].item.Level, QStringLiteral("DELthree"));
    EXPECT_EQ(view.sent[0].item.Area, a);
    EXPECT_EQ(tree->NodeOfKey(QStringLiteral("Caption,0")), nullptr);
    EXPECT_EQ(CurrentText(), QStringLiteral("节目0"));
}

TEST_F(TreeTest, DeletingAProgramTakesItsAreaRecordsAlong)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddProgram(QStringLiteral("LED,1"), QStringLiteral("节目1"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,1"));
    ClickNode(QStringLiteral("LED,1"));
    view.sent.clear();
    // Index 1 with two programs: deleting "LED,1" must drop its "Caption,0" record as well,
    // leaving one record and one program node.
    Delete(1);
    ASSERT_GE(view.sent.size(), 1u);
    EXPECT_EQ(view.sent[0].item.Level, QStringLiteral("DELtwo"));
    EXPECT_EQ(view.sent[0].item.Key, QStringLiteral("LED,1"));
    EXPECT_EQ(tree->ProjectNode->childCount(), 1);
    ASSERT_EQ(tree->TreeRecords.size(), 1u);
    EXPECT_EQ(tree->TreeRecords[0].Key, QStringLiteral("LED,0"));
    EXPECT_EQ(tree->ProgramNodes.size(), 1u);
    EXPECT_EQ(CurrentText(), QStringLiteral("节目0"));
    // Nothing names the deleted nodes: a new area goes under the remaining program.
    AddArea(QStringLiteral("Caption,1"), QStringLiteral("b"), QStringLiteral("LED,0"));
    EXPECT_EQ(tree->ProjectNode->child(0)->childCount(), 1);
}

TEST_F(TreeTest, BorderItemsSelectWhatTheyDecorate)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    AddArea(QStringLiteral("Caption,1"), QStringLiteral("b"), QStringLiteral("LED,0"));
    view.sent.clear();
    // A border item's insert selects its owner, here the area "a". The next border, owned by
    // "LED,0", selects the program instead.
    AddArea(QStringLiteral("FrameManage,0"), QStringLiteral("a边框"), QStringLiteral("LED,0"), QStringLiteral("Caption,0"));
    EXPECT_EQ(CurrentText(), QStringLiteral("a"));
    AddArea(QStringLiteral("FrameManage,1"), QStringLiteral("节目0边框"), QStringLiteral("LED,0"), QStringLiteral("LED,0"));
    EXPECT_EQ(CurrentText(), QStringLiteral("节目0"));

    // Clicking a border item's node selects its owner instead.
    view.sent.clear();
    // The click on the border node moves the current item to its owner, and only the owner's key
    // is reported, once.
    ClickNode(QStringLiteral("FrameManage,0"));
    EXPECT_EQ(CurrentText(), QStringLiteral("a"));
    ASSERT_EQ(view.Of(UM_SELECTITEM).size(), 1u);
    EXPECT_EQ(view.Of(UM_SELECTITEM)[0].item.Key, QStringLiteral("Caption,0"));
}

TEST_F(TreeTest, AnAreaWhoseNameSaysBorderIsAnOrdinaryArea)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    // The name contains the same characters as border names, but the owner key is "NULL". It is
    // therefore selected, reported and deleted like any area.
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("左边框说明"), QStringLiteral("LED,0"));
    EXPECT_EQ(CurrentText(), QStringLiteral("左边框说明"));
    ClickNode(QStringLiteral("LED,0"));
    view.sent.clear();
    ClickNode(QStringLiteral("Caption,0"));
    ASSERT_EQ(view.Of(UM_SELECTITEM).size(), 1u);
    dialogs.answers = {IDYES};
    Delete(0);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(tree->NodeOfKey(QStringLiteral("Caption,0")), nullptr);
}

TEST_F(TreeTest, DeleteItemsMatchesBorderItemsByKey)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("X"), QStringLiteral("LED,0"));
    CControlWindow* border =
        AddArea(QStringLiteral("FrameManage,0"), QStringLiteral("X边框"), QStringLiteral("LED,0"), QStringLiteral("Caption,0"));
    // Two records in a row for the same border. Both must go, so two "DELthree" messages are
    // expected.
    Insert(border); // two records in a row for one border item
    // This area's name begins with the border's name. It must survive, which shows that matching
    // is by key and not by text; the size label below also changes the border's text before the
    // delete.
    AddArea(QStringLiteral("Caption,1"), QStringLiteral("X边框文字"), QStringLiteral("LED,0"));
    SendTree(UM_SIZELABEL, QStringLiteral("three"), QStringLiteral("FrameManage,0"), QStringLiteral("X边框(0.10K)"));
    view.sent.clear();

    TREEITEM item;
    item.Area = border;
    tree->windowProc(UM_DELETEITEMS, 0, toLParam(&item));

    int deletes = 0;
    for (const auto& s : view.Of(UM_SELECTITEM))
        if (s.item.Level == QStringLiteral("DELthree")) {
            ++deletes;
            EXPECT_EQ(s.item.Key, QStringLiteral("FrameManage,0"));
            EXPECT_EQ(s.item.Area, border);
        }
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(tree->NodeOfKey(QStringLiteral("FrameManage,0")), nullptr);
    EXPECT_NE(tree->NodeOfKey(QStringLiteral("Caption,1")), nullptr); // its name only begins like the border's
    EXPECT_EQ(CurrentText(), QStringLiteral("X"));
}

// "Caption,1" is inserted with image 3 as the current main window. Choosing the menu command
// should move image 3 to "Caption,0" and give 2 back to "Caption,1".
TEST_F(TreeTest, PopupMakesAnAreaTheMainWindow)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    AddArea(QStringLiteral("Caption,1"), QStringLiteral("b"), QStringLiteral("LED,0"), QStringLiteral("NULL"), 3);
    // The pane is shown so that visualItemRect returns the laid-out rectangles whose centres are
    // used as click points.
    tree->show();
    int popups = 0;
    // Replaces the real context menu with a counter that always picks the main-window command, so
    // the test can tell whether a menu was offered.
    tree->PopupMenu = [&](QPoint) {
        ++popups;
        return CProgram::SetMainWindowCommand;
    };
    // The view answers with the former main window, which gets the area image back.
    view.react = [this](const RecordingView::Sent& s) {
        if (s.message == UM_MAINWINDOW) {
            TREEITEM former;
            former.MainWindowKey = QStringLiteral("Caption,1");
            tree->windowProc(UM_MAINWINDOW, 0, toLParam(&former));
        }
    };

    // A right click on a program node selects it and shows no menu.
    const QRect programRect = tree->Tree()->visualItemRect(tree->NodeOfKey(QStringLiteral("LED,0")));
    tree->OnRightClick(programRect.center());
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(CurrentText(), QStringLiteral("节目0"));

    view.sent.clear();
    const QRect areaRect = tree->Tree()->visualItemRect(tree->NodeOfKey(QStringLiteral("Caption,0")));
    tree->OnRightClick(areaRect.center());
    view.react = nullptr;
    EXPECT_EQ(popups, 1);
    const auto mains = view.Of(UM_MAINWINDOW);
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(mains[0].item.Key, QStringLiteral("Caption,0"));
    EXPECT_EQ(mains[0].item.ProgramText, QStringLiteral("LED,0"));
    EXPECT_EQ(tree->TreeRecords[1].Image, 3);
    EXPECT_EQ(tree->TreeRecords[2].Image, 2);

    // After a delete the view marks the new main window.
    TREEITEM mark;
    mark.MainWindowKey = QStringLiteral("Caption,1");
    // Marking a key must set that record's image to 3 without any menu or prior command.
    tree->windowProc(UM_MAINWINDOWMARK, 0, toLParam(&mark));
    EXPECT_EQ(tree->TreeRecords[2].Image, 3);

    // A border item offers no main-window menu.
    AddArea(QStringLiteral("FrameManage,0"), QStringLiteral("a边框"), QStringLiteral("LED,0"), QStringLiteral("Caption,0"));
    const QRect borderRect = tree->Tree()->visualItemRect(tree->NodeOfKey(QStringLiteral("FrameManage,0")));
    tree->OnRightClick(borderRect.center());
    EXPECT_EQ(popups, 1);
}

TEST_F(TreeTest, RecordsOfDeletedObjectsSendNoStalePointers)
{
    AddProgram(QStringLiteral("LED,0"), QStringLiteral("节目0"));
    AddArea(QStringLiteral("Caption,0"), QStringLiteral("a"), QStringLiteral("LED,0"));
    // Erasing the owned area makes the lookup return nullptr. The record still exists, so the
    // click must report the key with a null Area.
    areas.clear(); // the view freed the area (a reset not yet told to the tree)
    ClickNode(QStringLiteral("LED,0"));
    view.sent.clear();
    ClickNode(QStringLiteral("Caption,0"));
    const auto selections = view.Of(UM_SELECTITEM);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].item.Area, nullptr);
    EXPECT_EQ(selections[0].item.Key, QStringLiteral("Caption,0"));
}

TEST_F(TreeTest, LanguageReappliesTheLabelAndProjectText)
{
    UiTexts().SetText(874, QStringLiteral("Programs:"));
    UiTexts().SetText(406, QStringLiteral("Project 0"));
    // The language message must reapply both the label (text 874) and the project node title (text
    // 406) from the current text table.
    tree->windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_EQ(tree->Label()->text(), QStringLiteral("Programs:"));
    EXPECT_EQ(tree->ProjectNode->text(0), QStringLiteral("Project 0"));
    ResetTexts();
}

} // namespace
