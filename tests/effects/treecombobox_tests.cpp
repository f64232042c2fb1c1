/*
 * Checks the effect picker, a combo box whose drop-down is a tree of effect groups and leaves, by
 * driving it as the pane and the operator would. PickerRig shows one picker in a frameless window
 * at a known screen place, fills its tree for a list kind and LED type, and logs the closeUp and
 * selectionChange notifications in the order they arrive. Helpers send mouse and key events
 * straight to the picker or to its tree's viewport. The tests cover what a fill builds, where the
 * drop-down opens, what hovering, releasing, keys and outside clicks do, and how names map to
 * codes.
 */
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "effects/ui/combotreectrl.h"
#include "effects/effectcodes.h"
#include "effects/ui/treecombobox.h"

namespace korva {
namespace {

// A pane stand-in: one picker in a frameless window at a known place, with its
// notifications logged in order.
struct PickerRig {
    // Defaults give the entry list on LED type 1, the case most tests use.
    explicit PickerRig(int listKind = 0, int ledType = 1)
    {
        host.setWindowFlags(Qt::FramelessWindowHint);
        picker = new CTreeComboBox(&host);
        picker->setGeometry(0, 0, 160, 24);
        host.resize(160, 24);
        // The window has no frame, so the picker's top-left maps to exactly (100, 600) on screen,
        // which the drop-down placement test relies on.
        host.move(100, 600);
        picker->ListKind = listKind;
        picker->LedType = ledType;
        // The fill runs before the connections are made, so nothing it emits reaches the log.
        picker->FillEffectTree();
        QObject::connect(picker, &CTreeComboBox::closeUp, [this] { log.push_back("closeUp"); });
        QObject::connect(picker, &CTreeComboBox::selectionChange,
                         [this] { log.push_back("selectionChange:" + picker->currentText().toStdString()); });
        host.show();
        // Lets the show take effect before any test measures or clicks.
        QApplication::processEvents();
    }
    // Hides the drop tree through the owner's path before the host and the picker are destroyed.
    ~PickerRig() { picker->DropTree->HideForOwner(); }

    QTreeWidgetItem* Item(const QString& text) const
    {
        // Searches groups and leaves alike, and returns the first match or null.
        const auto found = picker->DropTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        QWidget* vp = picker->DropTree->viewport();
        // A release carries no held buttons, since the button is already up; a move or press
        // carries the given button.
        QMouseEvent e(type, QPointF(at), QPointF(vp->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    // What the operator does: point at an item, release the button over it.
    void ReleaseOn(const QString& text)
    {
        QTreeWidgetItem* item = Item(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        // Scrolled into view first, because the rectangle of an item outside the viewport cannot
        // be pointed at.
        picker->DropTree->scrollToItem(item);
        const QPoint at = picker->DropTree->visualItemRect(item).center();
        // The move comes first: hovering is what makes the item current before the release reads
        // it.
        Mouse(QEvent::MouseMove, at);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    void Key(QWidget* target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    void ClickCombo()
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(picker->mapToGlobal(QPoint(5, 5))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picker, &e);
    }

    QWidget host;
    CTreeComboBox* picker = nullptr;
    std::vector<std::string> log;
};

// Counts the top-level items that have children, and expects every such group to be shown
// expanded.
int GroupCount(const QTreeWidget* tree)
{
    int groups = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->childCount() > 0) {
            ++groups;
            EXPECT_TRUE(tree->topLevelItem(i)->isExpanded()) << tree->topLevelItem(i)->text(0).toStdString();
        }
    return groups;
}

// One fill case: the list kind, the LED type, the expected number of list entries and the expected
// number of groups.
struct FillCase {
    int listKind;
    int ledType;
    std::size_t entries;
    int groups;
};

class PickerFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(PickerFillTest, ListAndTreeHoldTheLeavesOfTheTable)
{
    const FillCase& p = GetParam();
    PickerRig rig(p.listKind, p.ledType);
    CTreeComboBox& picker = *rig.picker;
    ASSERT_EQ(picker.EffectList.size(), p.entries);
    EXPECT_EQ(GroupCount(picker.DropTree), p.groups);
    EXPECT_EQ(picker.EffectList[0].EffectName, QStringLiteral("随机显示"));
    EXPECT_EQ(picker.EffectList[0].EffectCode, 0);
    EXPECT_EQ(picker.DropTree->currentItem(), picker.EffectList[0].ItemHandle);
    // Only kinds 0 and 1 are compared leaf by leaf with the table; other kinds yield just the
    // first entry.
    if (p.listKind == 0 || p.listKind == 1) {
        const auto leaves = EffectLeaves(EffectTableFor(p.ledType),
                                         p.listKind == 1 ? EffectListKind::Exit : EffectListKind::Entry);
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            EXPECT_EQ(picker.EffectList[i].EffectName, leaves[i].Name) << i;
            EXPECT_EQ(picker.EffectList[i].EffectCode, leaves[i].Code) << i;
            EXPECT_EQ(picker.EffectList[i].ItemHandle->text(0), leaves[i].Name) << i;
            EXPECT_EQ(picker.EffectList[i].ItemHandle->childCount(), 0);
        }
    }
    // A fill leaves the combo box alone.
    EXPECT_EQ(picker.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, PickerFillTest,
                         ::testing::Values(FillCase{0, 1, 63, 15}, FillCase{0, 2, 63, 15}, FillCase{1, 1, 54, 13},
                                           FillCase{1, 2, 54, 13}, FillCase{0, 0, 63, 15}, FillCase{3, 1, 1, 0},
                                           FillCase{-1, 2, 1, 0}));

// The same name sits at index 10 on both LED types but carries code 17 on type 1 and code 11 on
// type 2.
TEST(PickerTest, EntryTenIsTheContinuousLeftMoveOfTheTable)
{
    PickerRig poster(0, 1), bar(0, 2);
    EXPECT_EQ(poster.picker->EffectList[10].EffectName, QStringLiteral("向左连移"));
    EXPECT_EQ(poster.picker->EffectList[10].EffectCode, 17);
    EXPECT_EQ(bar.picker->EffectList[10].EffectName, QStringLiteral("向左连移"));
    EXPECT_EQ(bar.picker->EffectList[10].EffectCode, 11);
}

TEST(PickerTest, RefillRebuildsTheListOnTheNewTree)
{
    PickerRig rig;
    CTreeComboBox& picker = *rig.picker;
    picker.SetShownText(QStringLiteral("向上连移"));
    picker.FillEffectTree();
    ASSERT_EQ(picker.EffectList.size(), 63u);
    // Every item in the new tree, groups included: 63 leaves plus 15 groups means nothing of the
    // old tree remains, and every list handle must point into this set.
    std::set<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(picker.DropTree); *it; ++it)
        items.insert(*it);
    EXPECT_EQ(items.size(), 63u + 15u);
    for (const FUCDATA& entry : picker.EffectList)
        EXPECT_TRUE(items.count(entry.ItemHandle)) << entry.EffectName.toStdString();
    // A refill keeps the text already shown in the combo box.
    EXPECT_EQ(picker.currentText(), QStringLiteral("向上连移"));
}

TEST(PickerTest, DropDownOpensAboveTheComboBox)
{
    // Traced: the rectangle starts at y 179 and is 420 tall, so its last row is 598, just above
    // the combo box's top at 600; it is 200 wide, not the combo box's 120.
    EXPECT_EQ(CTreeComboBox::DropDownRect(QRect(100, 600, 120, 22), 600), QRect(100, 179, 200, 420));

    PickerRig rig;
    ASSERT_EQ(rig.picker->mapToGlobal(QPoint(0, 0)), QPoint(100, 600));
    rig.picker->ShowDropDown();
    EXPECT_TRUE(rig.picker->DropTree->isVisible());
    EXPECT_EQ(rig.picker->DropTree->geometry(), QRect(100, 179, 200, 420));
    EXPECT_EQ(rig.picker->DropOpen, 0); // only clicks change it
    EXPECT_TRUE(rig.log.empty());
}

TEST(PickerTest, HoveringSelectsTheItemUnderThePointer)
{
    PickerRig rig;
    rig.picker->ShowDropDown();
    QTreeWidgetItem* item = rig.Item(QStringLiteral("冒泡入"));
    rig.Mouse(QEvent::MouseMove, rig.picker->DropTree->visualItemRect(item).center());
    EXPECT_EQ(rig.picker->DropTree->currentItem(), item);
    // Above the viewport there is no item, so hovering there clears the current item.
    rig.Mouse(QEvent::MouseMove, QPoint(5, -40)); // above every item
    EXPECT_EQ(rig.picker->DropTree->currentItem(), nullptr);
}

TEST(PickerTest, ReleasingOnAGroupPicksNothing)
{
    PickerRig rig(0, 2);
    rig.picker->SetShownText(QStringLiteral("冒泡入"));
    rig.picker->ShowDropDown();
    rig.ReleaseOn(QStringLiteral("连移"));
    QApplication::processEvents();
    EXPECT_TRUE(rig.log.empty());
    // The group's text is recorded as picked, but nothing is emitted, the shown text stays and the
    // tree stays open.
    EXPECT_EQ(rig.picker->DropTree->PickedText, QStringLiteral("连移"));
    EXPECT_EQ(rig.picker->count(), 1);
    EXPECT_EQ(rig.picker->currentText(), QStringLiteral("冒泡入"));
    EXPECT_TRUE(rig.picker->DropTree->isVisible());
}

TEST(PickerTest, PickingALeafShowsItClosesNotifiesAndOpensAgain)
{
    PickerRig rig(0, 2);
    rig.picker->SetShownText(QStringLiteral("冒泡入"));
    rig.picker->ShowDropDown();
    rig.ReleaseOn(QStringLiteral("向上连移"));
    QApplication::processEvents();
    // closeUp is emitted before selectionChange, and the handler already sees the new text.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"closeUp", "selectionChange:向上连移"}));
    EXPECT_EQ(rig.picker->count(), 1);
    EXPECT_EQ(rig.picker->currentText(), QStringLiteral("向上连移"));
    // After the pick the tree is shown again, with the picked leaf current.
    EXPECT_TRUE(rig.picker->DropTree->isVisible());
    EXPECT_EQ(rig.picker->DropTree->currentItem()->text(0), QStringLiteral("向上连移"));
    // What the pane reads in its handler.
    EXPECT_EQ(rig.picker->CodeOfName(rig.picker->currentText()), 19);
}

TEST(PickerTest, EnterOrEscClosesWithoutPicking)
{
    // Each key gets a fresh rig, so each close starts from an open drop-down.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        PickerRig rig;
        rig.picker->SetShownText(QStringLiteral("冒泡入"));
        rig.ClickCombo();
        ASSERT_EQ(rig.picker->DropOpen, 1);
        rig.picker->DropTree->setCurrentItem(rig.Item(QStringLiteral("自上移入")));
        rig.Key(rig.picker->DropTree, key);
        // Nothing is emitted during the key press itself; the close arrives only once events are
        // processed.
        EXPECT_TRUE(rig.log.empty()) << "the close is posted";
        QApplication::processEvents();
        EXPECT_EQ(rig.log, std::vector<std::string>{"closeUp"}) << key;
        EXPECT_FALSE(rig.picker->DropTree->isVisible());
        EXPECT_EQ(rig.picker->DropOpen, 0);
        // The item made current before the key is not picked: the shown text stays.
        EXPECT_EQ(rig.picker->currentText(), QStringLiteral("冒泡入"));
    }
}

TEST(PickerTest, ClosedByTheWindowSystemNotifiesOnce)
{
    PickerRig rig;
    rig.ClickCombo();
    ASSERT_TRUE(rig.picker->DropTree->isVisible());
    // Closing the pop-up directly must still reset DropOpen, or the next click would be taken as a
    // close.
    rig.picker->DropTree->close(); // what a click elsewhere does to a pop-up
    QApplication::processEvents();
    EXPECT_EQ(rig.log, std::vector<std::string>{"closeUp"});
    EXPECT_EQ(rig.picker->DropOpen, 0);
    // The next click opens it again.
    rig.ClickCombo();
    EXPECT_EQ(rig.picker->DropOpen, 1);
    EXPECT_TRUE(rig.picker->DropTree->isVisible());
}

TEST(PickerTest, AClickElsewhereClosesItAClickOnTheComboBoxToo)
{
    PickerRig rig;
    QWidget other(&rig.host);
    other.setGeometry(120, 0, 40, 24);
    other.show();
    // One click lands on the other widget, the second on the combo box itself; each closes the
    // open tree with one closeUp.
    for (QPoint at : {QPoint(130, 10), QPoint(5, 5)}) {
        rig.log.clear();
        rig.ClickCombo();
        ASSERT_TRUE(rig.picker->DropTree->isVisible());
        // Through the window system, as a user's click arrives: the open pop-up sees it first.
        QTest::mouseClick(rig.host.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        EXPECT_FALSE(rig.picker->DropTree->isVisible()) << at.x();
        EXPECT_EQ(rig.log, std::vector<std::string>{"closeUp"}) << at.x();
        EXPECT_EQ(rig.picker->DropOpen, 0);
    }
}

TEST(PickerTest, ClicksToggleAndTheDownKeyOpens)
{
    PickerRig rig;
    rig.ClickCombo();
    EXPECT_EQ(rig.picker->DropOpen, 1);
    EXPECT_TRUE(rig.picker->DropTree->isVisible());
    rig.ClickCombo();
    // A second click closes the tree and resets the flag.
    EXPECT_EQ(rig.picker->DropOpen, 0);

    PickerRig keyed;
    keyed.Key(keyed.picker, Qt::Key_Down);
    EXPECT_TRUE(keyed.picker->DropTree->isVisible());
    // The Down key opens the tree without setting DropOpen.
    EXPECT_EQ(keyed.picker->DropOpen, 0);
    // The combo box's own list never opens: its pop-up request opens the tree.
    keyed.picker->DropTree->HideForOwner();
    keyed.picker->showPopup();
    EXPECT_TRUE(keyed.picker->DropTree->isVisible());
}

TEST(PickerTest, CloseMessageAnswersOne)
{
    PickerRig rig;
    rig.picker->ShowDropDown();
    // The close message answers 1, hides the tree and emits closeUp, like any other close.
    EXPECT_EQ(sendMessage(rig.picker, UM_CLOSEDROPDOWN), 1);
    EXPECT_FALSE(rig.picker->DropTree->isVisible());
    EXPECT_EQ(rig.log, std::vector<std::string>{"closeUp"});
}

TEST(PickerTest, SetShownTextOnlyFillsAnEmptyComboBox)
{
    PickerRig rig;
    rig.picker->SetShownText(QStringLiteral("随机显示"));
    // The combo box already holds one item, so this second call is ignored.
    rig.picker->SetShownText(QStringLiteral("冒泡入"));
    EXPECT_EQ(rig.picker->count(), 1);
    EXPECT_EQ(rig.picker->currentText(), QStringLiteral("随机显示"));
    EXPECT_EQ(rig.picker->DropTree->currentItem()->text(0), QStringLiteral("随机显示"));

    PickerRig empty;
    empty.picker->SetShownText(QStringLiteral("冒泡入"));
    EXPECT_EQ(empty.picker->currentText(), QStringLiteral("冒泡入"));
    EXPECT_EQ(empty.picker->DropTree->currentItem()->text(0), QStringLiteral("冒泡入"));
    // A text no entry has selects nothing new.
    empty.picker->SelectItemByText(QStringLiteral("冒泡"));
    EXPECT_EQ(empty.picker->DropTree->currentItem()->text(0), QStringLiteral("冒泡入"));
}

TEST(PickerTest, RefillForVerticalScreensKeepsTheShownNameWithItsNewCode)
{
    PickerRig rig(0, 1);
    rig.picker->SetShownText(QStringLiteral("向上连移"));
    // On LED type 1 this name has code 9; after switching to type 2 and refilling, the same name
    // maps to 19, code 9 names another entry, and code 2 names none.
    EXPECT_EQ(rig.picker->CodeOfName(rig.picker->currentText()), 9);
    rig.picker->LedType = 2;
    rig.picker->FillEffectTree();
    EXPECT_EQ(rig.picker->currentText(), QStringLiteral("向上连移"));
    EXPECT_EQ(rig.picker->CodeOfName(rig.picker->currentText()), 19);
    EXPECT_EQ(rig.picker->NameOfCode(9), QStringLiteral("向右连移"));
    EXPECT_FALSE(rig.picker->NameOfCode(2).has_value());
}

TEST(PickerTest, StraightLineExitNamesAppearOnceAndPickTheirOwnCodes)
{
    // Each exit name must occur once in the exit list and pick its own code, 62 and 64.
    const std::pair<const char16_t*, int> names[] = {{u"向右上划出（直线）", 62}, {u"向右下划出（直线）", 64}};
    for (auto [name, code] : names) {
        PickerRig rig(1, 1);
        const QString text = QString::fromUtf16(name);
        EXPECT_EQ(rig.picker->DropTree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
        rig.picker->ShowDropDown();
        rig.ReleaseOn(text);
        EXPECT_EQ(rig.picker->CodeOfName(rig.picker->currentText()), code);
    }
}

} // namespace
} // namespace korva
