/*
 * Keeps a tree widget in step with the view: a project node at the root, program nodes under it,
 * and area and border-item nodes under a program, each non-project node paired with a TREEITEM in
 * TreeRecords that holds its level, key and name. windowProc dispatches the frame's messages to
 * insert, select, rename, re-icon, delete or clear. OnSelChanged turns a tree selection into a
 * UM_SELECTITEM for the view, with the record's objects looked up by key through lookup_ just
 * before each send. CurrentProgramNode, LastSelectedNode, PopupNode and ProgramNodes point at
 * nodes, so removals go through RemoveRecordAndNode, which forgets them first, or ClearTree, which
 * resets them. echoing_ and EchoKey keep an area selected at the view's request from being
 * reported back.
 */
#include "shell/ui/program.h"

#include <array>
#include <iterator>

#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QResizeEvent>

#include "platform/dialogs.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Values compared with TREEITEM::Level. A delete sent to the view has kDel prefixed to the
// record's level, so "three" becomes "DELthree".
const QString kOne = QStringLiteral("one");
const QString kTwo = QStringLiteral("two");
const QString kThree = QStringLiteral("three");
const QString kDel = QStringLiteral("DEL");

// Blocks the tree's selection signals for a scope.
class SignalBlock {
public:
    // blockSignals answers the previous state, and the destructor restores it, so a nested block
    // leaves an outer one still in force.
    explicit SignalBlock(QObject* o) : o_(o), was_(o->blockSignals(true)) {}
    ~SignalBlock() { o_->blockSignals(was_); }

private:
    QObject* o_;
    bool was_;
};

} // namespace

CProgram::CProgram(Dialogs* dialogs, QWidget* parent) : PaneWindow(parent), dialogs_(dialogs)
{
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("label1271"));
    label_->move(4, 5);
    // The tree must exist before OnInitDialog, which adds the project node to it.
    tree_ = new CMYTreeCtrl(this);
    tree_->setObjectName(QStringLiteral("tree1001"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setRootIsDecorated(true);
    tree_->setIconSize(QSize(16, 16));
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette pal = tree_->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 255)); // GDI 16711680: pure blue
    tree_->setPalette(pal);
    // Only the new current item is passed on; the previous one is ignored.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
    connect(tree_, &QWidget::customContextMenuRequested, this, &CProgram::OnRightClick);

    // The default menu has one entry. It answers SetMainWindowCommand only when that entry is
    // chosen, and 0 when the menu is dismissed.
    PopupMenu = [this](QPoint globalPos) {
        QMenu menu(this);
        QAction* action = menu.addAction(QStringLiteral("设为主窗口"));
        return menu.exec(globalPos) == action ? SetMainWindowCommand : 0;
    };
    OnInitDialog();
}

QIcon CProgram::ImageIcon(int image)
{
    static const char* const kFiles[] = {"config/images/xm.jpg", "config/images/jm.jpg", "config/images/clild.jpg",
                                         "config/images/photo.jpg"};
    // Only indices 0 to 3 map to the four files; image 4 or -1, for example, gets an empty icon.
    if (image < 0 || image > 3)
        return QIcon();
    // All four are read when the tree first asks for one (as it is made, at the
    // start), each once: an area's icon read at the first open held the window on a
    // busy disk, and one per node was read for every node drawn. Never let go, as
    // pictures must not outlive the application.
    static const auto* icons = [] {
        // The lambda runs once, on the first call, because it initializes a function-local static.
        auto* read = new std::array<QIcon, std::size(kFiles)>;
        for (std::size_t i = 0; i < read->size(); ++i)
            (*read)[i] = QIcon(QPixmap(ProgramDataPath(QString::fromLatin1(kFiles[i]))));
        return read;
    }();
    return (*icons)[std::size_t(image)];
}

void CProgram::OnInitDialog()
{
    label_->setText(UiTexts().Text(874));
    label_->adjustSize();
    ProjectNode = new TreeNode(tree_);
    ProjectNode->setText(0, UiTexts().Text(406));
    ProjectNode->setIcon(0, ImageIcon(0));
}

// The label takes the top 25 pixels and the tree fills the rest. std::max keeps the height from
// going negative: a pane 20 pixels high gives the tree a height of 0.
void CProgram::resizeEvent(QResizeEvent* event)
{
    PaneWindow::resizeEvent(event);
    tree_->setGeometry(0, 25, event->size().width(), std::max(0, event->size().height() - 25));
}

LRESULT CProgram::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam is read as a TREEITEM once for every message. UM_SETNOTIFYWND reads it as a
    // MessageTarget instead and ignores item.
    const TREEITEM* item = fromLParam<TREEITEM>(lParam);
    switch (message) {
    case UM_SETNOTIFYWND:
        // A frame target is taken even when lParam is null, which clears NotifyFrame. A view
        // target is taken only when lParam is non-null.
        if (wParam == NOTIFY_FROM_FRAME)
            NotifyFrame = fromLParam<MessageTarget>(lParam);
        else if (wParam == NOTIFY_FROM_VIEW && lParam)
            NotifyView = fromLParam<MessageTarget>(lParam);
        break;
    case UM_TREECOMMAND:
        if (!item)
            break;
        // The level picks the operation. Any level other than these three is ignored.
        if (item->Level == kTwo)
            InsertProgram(*item);
        else if (item->Level == kThree)
            InsertArea(*item);
        else if (item->Level == kDel)
            DeleteSelected(*item);
        break;
    case UM_SELECTTREEITEM:
        if (item)
            SelectTreeItem(*item);
        break;
    case UM_SIZELABEL:
        if (item)
            SizeLabel(*item);
        break;
    case UM_CLEARTREE:
        ClearTree();
        break;
    case UM_LANGUAGE:
        ApplyTexts();
        break;
    case UM_DELETEITEMS:
        if (item)
            DeleteItems(*item);
        break;
    // Both cases match records by the item's MainWindowKey rather than its Key, and set image 2 or
    // image 3.
    case UM_MAINWINDOW:
        if (item)
            SetImages(*item, 2);
        break;
    case UM_MAINWINDOWMARK:
        if (item)
            SetImages(*item, 3);
        break;
    default:
        break;
    }
    // Every message answers 0, whether it was handled or not.
    return 0;
}

void CProgram::ApplyTexts()
{
    label_->setText(UiTexts().Text(874));
    label_->adjustSize();
    // The project node is renamed only when it exists.
    if (ProjectNode)
        ProjectNode->setText(0, UiTexts().Text(406));
}

bool CProgram::IsBorderItemKey(const QString& key)
{
    return key.startsWith(QStringLiteral("FrameManage,"));
}

// Both lookups are linear scans that answer the first matching index, or -1. A null node always
// gives -1.
int CProgram::RecordOfNode(const QTreeWidgetItem* node) const
{
    if (!node)
        return -1;
    for (std::size_t i = 0; i < TreeRecords.size(); ++i)
        if (TreeRecords[i].Node == node)
            return int(i);
    return -1;
}

int CProgram::RecordOfKey(const QString& key) const
{
    for (std::size_t i = 0; i < TreeRecords.size(); ++i)
        if (TreeRecords[i].Key == key)
            return int(i);
    return -1;
}

TreeNode* CProgram::NodeOfKey(const QString& key) const
{
    const int i = RecordOfKey(key);
    return i < 0 ? nullptr : TreeRecords[std::size_t(i)].Node;
}

void CProgram::Select(TreeNode* node)
{
    if (node)
        tree_->setCurrentItem(node);
}

void CProgram::SetNodeImage(TreeNode* node, int image)
{
    if (node)
        node->setIcon(0, ImageIcon(image));
}

TREEITEM CProgram::WithObjects(const TREEITEM& record) const
{
    // The pointers a record carries are cleared, then filled by key. Each stays null when its
    // lookup function is unset or finds nothing.
    TREEITEM sent = record;
    sent.Area = nullptr;
    sent.Program = nullptr;
    // endsWith also accepts a level that has a prefix. For an area, the program is found by
    // ProgramText, which holds the area's program key.
    if (record.Level.endsWith(kTwo)) {
        if (lookup_.Program)
            sent.Program = lookup_.Program(record.Key);
    } else if (record.Level.endsWith(kThree)) {
        if (lookup_.Area)
            sent.Area = lookup_.Area(record.Key);
        if (lookup_.Program)
            sent.Program = lookup_.Program(record.ProgramText);
    }
    return sent;
}

MessageTarget* CProgram::ViewOf(const TREEITEM& sent) const
{
    // The area's own view is tried first, then the program's view, then NotifyView.
    if (sent.Area && sent.Area->ViewWindow)
        return sent.Area->ViewWindow;
    if (sent.Program && sent.Program->ViewWindow)
        return sent.Program->ViewWindow;
    return NotifyView;
}

void CProgram::InsertProgram(const TREEITEM& item)
{
    const CLEDView* program = item.Program;
    // Name and key come from the program object when one is passed, otherwise from the item's own
    // fields.
    const QString name = program ? program->Name : item.Text;
    const QString key = program ? program->Key : item.Key;

    auto* node = new TreeNode(ProjectNode);
    node->setText(0, name);
    node->setIcon(0, ImageIcon(item.Image));
    ProgramNodes.push_back(node);
    ProjectNode->setExpanded(true);

    TREEITEM record;
    record.Image = item.Image;
    record.Level = item.Level;
    record.Text = name;
    record.Key = key;
    record.MainWindowKey = program ? program->MainWindowKey : item.MainWindowKey;
    record.Node = node;
    // The record is pushed before Select, so the OnSelChanged that Select triggers finds it as a
    // level-two record. That sets CurrentProgramNode and reports the selection.
    TreeRecords.push_back(record);

    ++ProgramsInserted;
    // NotifyView switches to the new program's view before the selection is reported, so ViewOf
    // falls back to that view.
    if (program && program->ViewWindow)
        NotifyView = program->ViewWindow;
    Select(node);
}

void CProgram::InsertArea(const TREEITEM& item)
{
    // An area needs a program to hang under. With none, the user gets a message box and nothing is
    // inserted.
    if (ProgramNodes.empty()) {
        if (dialogs_)
            dialogs_->MessageBox(UiTexts().Text(405), QStringLiteral("KORVA"), MB_OK);
        return;
    }
    const CControlWindow* area = item.Area;
    if (!area)
        return;

    // With no current program, the area goes under the first program node.
    TreeNode* parent = CurrentProgramNode;
    if (parent)
        parent->setExpanded(true);
    else {
        parent = ProgramNodes.front();
        ProgramNodes.back()->setExpanded(true);
    }
    auto* node = new TreeNode(parent);
    node->setText(0, area->Name);
    node->setIcon(0, ImageIcon(item.Image));
    parent->setExpanded(true);

    TREEITEM record;
    record.Image = item.Image;
    record.Level = item.Level;
    record.Text = area->Name;
    record.Key = area->Key;
    record.MainWindowKey = item.MainWindowKey;
    record.ProgramText = area->ProgramKey;
    record.OwnerKey = area->OwnerKey;
    record.Node = node;

    // An owner key starting with "LED," means the border decorates a program, so the parent
    // program node is selected. Otherwise the owner's node is looked up by key, and Select ignores
    // a null result.
    if (IsBorderItemKey(area->Key)) {
        // A border item: the node of what it decorates is selected instead.
        if (area->OwnerKey.startsWith(QStringLiteral("LED,")))
            Select(static_cast<TreeNode*>(node->parent()));
        else
            Select(NodeOfKey(area->OwnerKey));
    } else {
        // Not in TreeRecords yet, so this selection tells the view nothing.
        Select(node);
    }
    TreeRecords.push_back(record);
    // The new node is what the tree shows selected, so it is what Delete removes.
    if (!IsBorderItemKey(area->Key) && tree_->currentItem() == node)
        LastSelectedNode = node;
}

// A null current item, such as the one after clear(), is ignored.
void CProgram::OnSelChanged(QTreeWidgetItem* current)
{
    if (!current)
        return;
    if (current == ProjectNode) {
        TREEITEM project;
        project.Level = kOne;
        project.Text = ProjectNode->text(0);
        // The project node has no record. It is reported as level "one" with its text, sent
        // straight to NotifyView.
        sendMessage(NotifyView, UM_SELECTITEM, 0, toLParam(&project));
        return;
    }
    const int index = RecordOfNode(current);
    if (index < 0)
        return;
    // The record is copied because the send can re-enter this pane and change TreeRecords.
    const TREEITEM record = TreeRecords[std::size_t(index)];
    if (record.Level == kTwo) {
        LastSelectedNode = CurrentProgramNode = record.Node;
        TREEITEM sent = WithObjects(record);
        sendMessage(ViewOf(sent), UM_SELECTITEM, 0, toLParam(&sent));
    } else if (IsBorderItemKey(record.Key)) {
        // Selecting a border item moves the selection to its owner, which re-enters OnSelChanged
        // and reports the owner instead.
        Select(NodeOfKey(record.OwnerKey));
    } else {
        // The node the pane selected on the view's request is not reported back.
        if (echoing_ && record.Key == EchoKey)
            return;
        LastSelectedNode = record.Node;
        EchoKey.clear();
        TREEITEM sent = WithObjects(record);
        sendMessage(ViewOf(sent), UM_SELECTITEM, 0, toLParam(&sent));
    }
}

void CProgram::SelectTreeItem(const TREEITEM& item)
{
    const QString key = item.Key;
    // Every record with the key is selected in turn, so the last match is the one left selected. A
    // program selected here is still reported, because only area selections are held back through
    // EchoKey.
    if (item.Level == kTwo) {
        for (std::size_t i = 0; i < TreeRecords.size(); ++i) {
            if (TreeRecords[i].Key != key)
                continue;
            LastSelectedNode = CurrentProgramNode = TreeRecords[i].Node;
            Select(TreeRecords[i].Node);
        }
    } else if (item.Level == kThree) {
        for (std::size_t i = 0; i < TreeRecords.size(); ++i) {
            if (TreeRecords[i].Key != key)
                continue;
            LastSelectedNode = TreeRecords[i].Node;
            EchoKey = key;
            // echoing_ is set only while Select runs. OnSelChanged, called synchronously from
            // setCurrentItem, sees it and drops the echo.
            echoing_ = true;
            Select(TreeRecords[i].Node);
            echoing_ = false;
        }
    }
}

void CProgram::SizeLabel(const TREEITEM& item)
{
    // The project node has no record, so only its text changes.
    if (item.Level == kOne) {
        if (ProjectNode)
            ProjectNode->setText(0, item.Text);
        return;
    }
    if (item.Level != kTwo && item.Level != kThree)
        return;
    // Every record carrying the key is renamed along with its node. Records with other levels are
    // left alone.
    for (TREEITEM& record : TreeRecords) {
        if (record.Key != item.Key)
            continue;
        record.Text = item.Text;
        if (record.Node)
            record.Node->setText(0, item.Text);
    }
}

void CProgram::SetImages(const TREEITEM& item, int image)
{
    // The new image is stored in the record as well as on the node.
    for (TREEITEM& record : TreeRecords)
        if (record.Key == item.MainWindowKey) {
            record.Image = image;
            SetNodeImage(record.Node, image);
        }
}

void CProgram::ForgetNode(const QTreeWidgetItem* node)
{
    // The lambda walks up the parent chain, so it is true for the node itself and for any node
    // below it. The nodes must still exist when it runs. ProjectNode is never cleared here.
    auto inside = [node](const QTreeWidgetItem* n) {
        for (; n; n = n->parent())
            if (n == node)
                return true;
        return false;
    };
    if (inside(CurrentProgramNode))
        CurrentProgramNode = nullptr;
    if (inside(LastSelectedNode))
        LastSelectedNode = nullptr;
    if (inside(PopupNode))
        PopupNode = nullptr;
    std::erase_if(ProgramNodes, [&](TreeNode* n) { return inside(n); });
    std::erase_if(TreeRecords, [&](const TREEITEM& r) { return inside(r.Node); });
}

void CProgram::RemoveRecordAndNode(int index)
{
    // An index of -1 from a failed lookup lands here and does nothing.
    if (index < 0 || index >= int(TreeRecords.size()))
        return;
    TreeNode* node = TreeRecords[std::size_t(index)].Node;
    // The record is erased first; ForgetNode then drops the records of the nodes below.
    TreeRecords.erase(TreeRecords.begin() + index);
    if (!node)
        return;
    // Records of the nodes below go with it, so no record names a deleted node.
    ForgetNode(node);
    const SignalBlock block(tree_);
    // The tree would move the selection on by itself, unreported; the caller
    // selects the node that follows, and that selection is reported.
    for (const QTreeWidgetItem* n = tree_->currentItem(); n; n = n->parent())
        if (n == node) {
            tree_->setCurrentItem(nullptr);
            break;
        }
    // Deleting a QTreeWidgetItem also removes it from the tree and deletes its children.
    delete node;
}

void CProgram::DeleteSelected(const TREEITEM& item)
{
    if (!LastSelectedNode || LastSelectedNode == ProjectNode)
        return;
    // -1 means the selected node has no record; deletion still proceeds to the confirmation.
    const int selected = RecordOfNode(LastSelectedNode);
    // Border items go only through the border switch of a property pane.
    if (selected >= 0 && IsBorderItemKey(TreeRecords[std::size_t(selected)].Key))
        return;
    // Without dialogs_ there is no question, and the delete goes ahead.
    if (dialogs_ &&
        dialogs_->MessageBox(UiTexts().Text(521), UiTexts().Text(571), MB_YESNO, MB_ICONQUESTION) != IDYES)
        return;
    // LastSelectedNode is checked again because the modal box can run messages that clear it.
    if (!LastSelectedNode)
        return;

    // The record must be the tree's current node and carry the text of LastSelectedNode. Otherwise
    // nothing is deleted.
    int index = -1;
    for (std::size_t i = 0; i < TreeRecords.size(); ++i)
        if (TreeRecords[i].Text == LastSelectedNode->text(0) && TreeRecords[i].Node == tree_->currentItem()) {
            index = int(i);
            break;
        }
    if (index < 0)
        return;
    TREEITEM record = TreeRecords[std::size_t(index)];

    if (record.Level == kTwo) {
        if (item.ProgramCount <= 0 || ProgramsInserted <= 0)
            return; // the project's only program stays
    } else if (record.Level == kThree) {
        CControlWindow* area = lookup_.Area ? lookup_.Area(record.Key) : nullptr;
        // An area whose border is on first gets a border-off notice, before the view hears of the
        // delete itself.
        if (area && area->BorderOn) {
            FRAMENOTICE notice = BorderOffNotice(*area);
            sendMessage(area->ViewWindow ? area->ViewWindow : NotifyView, UM_FRAMENOTICE, FRAME_CHANGE,
                        toLParam(&notice));
        }
    } else {
        // The project level and unknown levels are never deleted.
        return;
    }

    TREEITEM sent = WithObjects(record);
    sent.Level = kDel + record.Level;
    sendMessage(ViewOf(sent), UM_SELECTITEM, 0, toLParam(&sent));

    // The sends may have changed the records: find this one again by its node.
    index = RecordOfNode(record.Node);
    if (index < 0)
        return;
    RemoveRecordAndNode(index);
    // The record just before the removed index is selected, clamped to the end. Example: a program
    // at index 3 with two areas at 4 and 5 leaves records 0 to 2, so min(2, 2) selects record 2.
    // The signal block has ended by now, so this selection is reported.
    if (!TreeRecords.empty())
        Select(TreeRecords[std::size_t(index > 0 ? std::min<std::size_t>(std::size_t(index - 1), TreeRecords.size() - 1)
                                                 : 0)]
                   .Node);
}

void CProgram::DeleteItems(const TREEITEM& item)
{
    // Key and owner come from the area object when one is passed, otherwise from the item.
    const QString key = item.Area ? item.Area->Key : item.Key;
    const QString ownerKey = item.Area ? item.Area->OwnerKey : item.OwnerKey;
    if (key.isEmpty())
        return;
    // Every record of the border item, matched by key.
    for (std::size_t guard = TreeRecords.size(); guard > 0; --guard) {
        const int index = RecordOfKey(key);
        if (index < 0)
            break;
        const TREEITEM record = TreeRecords[std::size_t(index)];
        TREEITEM sent = WithObjects(record);
        sent.Level = kDel + record.Level;
        sendMessage(ViewOf(sent), UM_SELECTITEM, 0, toLParam(&sent));
        // The owner is selected before the removal, and that selection is reported to the view.
        Select(NodeOfKey(ownerKey));
        // The record is found again by its node, because the sends may have moved it.
        RemoveRecordAndNode(RecordOfNode(record.Node));
    }
}

void CProgram::ClearTree()
{
    // Signals are blocked so that neither the clear nor the new project node is reported as a
    // selection.
    const SignalBlock block(tree_);
    tree_->clear();
    TreeRecords.clear();
    ProgramNodes.clear();
    // The nodes are gone: nothing may name them any more.
    CurrentProgramNode = nullptr;
    LastSelectedNode = nullptr;
    PopupNode = nullptr;
    ProjectNode = new TreeNode(tree_);
    ProjectNode->setText(0, UiTexts().Text(403));
    ProjectNode->setIcon(0, ImageIcon(0));
}

void CProgram::OnRightClick(QPoint viewportPos)
{
    auto* node = static_cast<TreeNode*>(tree_->itemAt(viewportPos));
    // PopupNode is set even for a click on empty space, which clears it to null.
    PopupNode = node;
    if (!node)
        return;
    Select(node);
    const int index = RecordOfNode(node);
    // Only area nodes get a menu; the project and program nodes are just selected.
    if (index < 0 || TreeRecords[std::size_t(index)].Level != kThree)
        return;
    // A border item can never be a program's main window: it gets no menu.
    if (TreeRecords[std::size_t(index)].Key.startsWith(QStringLiteral("FrameManage,")))
        return;
    // The menu opens 5 pixels above the cursor. The viewport point is used only to find the node.
    const int chosen = PopupMenu ? PopupMenu(QCursor::pos() - QPoint(0, 5)) : 0;
    if (chosen != 0)
        OnPopupCommand(chosen);
}

void CProgram::OnPopupCommand(int commandId)
{
    // Any command other than SetMainWindowCommand is ignored. PopupNode must still be an area
    // record.
    if (commandId != SetMainWindowCommand)
        return;
    const int index = RecordOfNode(PopupNode);
    if (index < 0 || TreeRecords[std::size_t(index)].Level != kThree)
        return;
    const TREEITEM record = TreeRecords[std::size_t(index)];
    LastSelectedNode = static_cast<TreeNode*>(tree_->currentItem());
    EchoKey.clear();
    TREEITEM sent = WithObjects(record);
    sendMessage(ViewOf(sent), UM_MAINWINDOW, 0, toLParam(&sent));
    // The view may have changed the tree meanwhile: the node is found again.
    const int again = RecordOfNode(record.Node);
    if (again >= 0) {
        // The area's node is marked with image 3 in both the record and the tree.
        TreeRecords[std::size_t(again)].Image = 3;
        SetNodeImage(record.Node, 3);
    }
}

} // namespace korva
