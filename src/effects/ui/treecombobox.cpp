/*
 * A combo box that shows at most one text and, in place of its own list, opens a CComboTreeCtrl
 * pop-up it creates and deletes itself. FillEffectTree builds the tree items and the EffectList
 * entries together, so SelectItemByText, CodeOfName and NameOfCode all work through those entries
 * and their item handles. The drop-down talks back through windowProc messages: UM_PICKITEM goes
 * to PickItem, which sets the shown text, closes the drop-down, emits selectionChange and opens it
 * again, and UM_CLOSEDROPDOWN only closes it.
 */
#include "effects/ui/treecombobox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "effects/ui/combotreectrl.h"

namespace korva {

namespace {

// Fixed, whatever the combo box's own width.
constexpr int DropWidth = 200;

} // namespace

CTreeComboBox::CTreeComboBox(QWidget* parent) : QComboBox(parent)
{
    // A click does not give the combo box the focus: its clicks only toggle the drop-down.
    setFocusPolicy(Qt::TabFocus);
    // Created hidden; it only shows through ShowDropDown.
    DropTree = new CComboTreeCtrl(this);
    DropTree->hide();
}

CTreeComboBox::~CTreeComboBox()
{
    // Hidden the owner's way first, so that hiding it does not ask this combo box, already being
    // destroyed, to close it.
    DropTree->HideForOwner();
    delete DropTree;
    DropTree = nullptr;
}

void CTreeComboBox::FillEffectTree()
{
    // Tree and list are cleared together, so no EffectList handle outlives its item.
    DropTree->clear();
    EffectList.clear();

    const EffectTable table = EffectTableFor(LedType);
    // Any other ListKind still takes the entry tree, but only its first row is added.
    const bool known = ListKind == 0 || ListKind == 1;
    const auto tree = EffectListTree(ListKind == 1 ? EffectListKind::Exit : EffectListKind::Entry);

    // The tree must have at least one node: row 0 is always the top-level random row, with code
    // RandomEffect.
    auto* random = new QTreeWidgetItem(DropTree, QStringList{tree[0].NameText()});
    EffectList.push_back({tree[0].NameText(), RandomEffect, random});

    if (known) {
        QTreeWidgetItem* group = nullptr;
        for (std::size_t i = 1; i < tree.size(); ++i) {
            const EffectListNode& node = tree[i];
            // Groups get no EffectList entry; each new group expands the one before it.
            if (node.IsGroup) {
                if (group)
                    group->setExpanded(true);
                group = new QTreeWidgetItem(DropTree, QStringList{node.NameText()});
                continue;
            }
            // Leaves before the first group go to the top level.
            QTreeWidgetItem* item = group ? new QTreeWidgetItem(group, QStringList{node.NameText()})
                                          : new QTreeWidgetItem(DropTree, QStringList{node.NameText()});
            EffectList.push_back({node.NameText(), node.CodeIn(table), item});
        }
        // The loop never reaches a next group for the last one, so it is expanded here.
        if (group)
            group->setExpanded(true);
    }
    // Selects the random row in the tree; the combo box's shown text is left alone.
    SelectItemByText(EffectList.front().EffectName);
}

void CTreeComboBox::SelectItemByText(const QString& text)
{
    // There is no break, so with duplicate names the last match stays selected.
    for (const FUCDATA& entry : EffectList) {
        if (entry.EffectName == text) {
            DropTree->setCurrentItem(entry.ItemHandle);
            DropTree->scrollToItem(entry.ItemHandle);
        }
    }
}

void CTreeComboBox::SetShownText(const QString& text)
{
    // When the combo box already holds a text, only index 0 is set again, and neither text nor
    // tree selection changes.
    if (count() > 0) {
        setCurrentIndex(0);
        return;
    }
    clear();
    addItem(text);
    setCurrentIndex(0);
    SelectItemByText(text);
}

QRect CTreeComboBox::DropDownRect(const QRect& comboScreenRect, int heightBase)
{
    // Example: a height base of 600 and a combo box top of 500 give a height of 420 and a top of
    // 79, covering rows 79 to 498.
    const int height = heightBase * 7 / 10;
    return QRect(comboScreenRect.left(), comboScreenRect.top() - height - 1, DropWidth, height);
}

void CTreeComboBox::ShowDropDown()
{
    // The combo box's rectangle in screen coordinates, which DropDownRect measures from.
    const QRect comboRect(mapToGlobal(QPoint(0, 0)), size());
    DropTree->setGeometry(DropDownRect(comboRect, DropHeightBase));
    DropTree->ShowForOwner();
    if (count() > 0)
        setCurrentIndex(0);
}

void CTreeComboBox::CloseDropDown()
{
    // closeUp is emitted only when the combo box has a parent widget.
    if (parentWidget())
        emit closeUp();
    DropTree->HideForOwner();
    // Resets the click toggle so that the next click opens the drop-down.
    DropOpen = 0;
    if (count() > 0)
        setCurrentIndex(0);
    update();
}

std::optional<std::int32_t> CTreeComboBox::CodeOfName(const QString& name) const
{
    std::optional<std::int32_t> code;
    for (const FUCDATA& entry : EffectList)
        if (entry.EffectName == name)
            code = entry.EffectCode;
    return code;
}

std::optional<QString> CTreeComboBox::NameOfCode(std::int32_t code) const
{
    std::optional<QString> name;
    for (const FUCDATA& entry : EffectList)
        if (entry.EffectCode == code)
            name = entry.EffectName;
    return name;
}

// After this the combo box holds only the picked name at index 0; closeUp comes before
// selectionChange.
void CTreeComboBox::PickItem(const QString& text)
{
    clear();
    insertItem(0, text);
    setCurrentIndex(findText(text, Qt::MatchExactly));
    CloseDropDown();
    emit selectionChange();
    // Open again where it was, the picked item still selected.
    ShowDropDown();
}

// lParam points to text that is only valid during the call; only a close returns 1.
LRESULT CTreeComboBox::windowProc(UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case UM_PICKITEM:
        if (const QString* text = fromLParam<const QString>(lParam))
            PickItem(*text);
        return 0;
    case UM_CLOSEDROPDOWN:
        CloseDropDown();
        return 1;
    default:
        return 0;
    }
}

// The combo box's own keys that would open its list land here.
void CTreeComboBox::showPopup()
{
    ShowDropDown();
}

void CTreeComboBox::ToggleByClick()
{
    // A click while DropOpen is 1 only sets it to 0 and shows nothing.
    DropOpen = DropOpen == 0 ? 1 : 0;
    if (DropOpen == 1)
        ShowDropDown();
}

void CTreeComboBox::mousePressEvent(QMouseEvent* event)
{
    // Other buttons propagate to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    ToggleByClick();
    event->accept();
}

void CTreeComboBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as one more press, so it toggles again.
    mousePressEvent(event);
}

void CTreeComboBox::keyPressEvent(QKeyEvent* event)
{
    // Down with a modifier goes to QComboBox, which can still reach showPopup.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        ShowDropDown();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CTreeComboBox::focusOutEvent(QFocusEvent* event)
{
    // Leaving the combo box within its window opens the drop-down; its own opening
    // and a switch to another window do not.
    const Qt::FocusReason reason = event->reason();
    // Skips opening when the drop-down is already visible, so it is never placed twice.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !DropTree->isVisible())
        ShowDropDown();
    QComboBox::focusOutEvent(event);
}

} // namespace korva
