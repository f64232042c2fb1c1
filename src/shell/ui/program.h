#pragma once

#include <functional>
#include <vector>

#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include "shell/records.h"
#include "shell/ui/panewindow.h"

class QLabel;

namespace korva {

class CControlWindow;
class CLEDView;
class Dialogs;

// A node of the program tree.
struct TreeNode : public QTreeWidgetItem {
    using QTreeWidgetItem::QTreeWidgetItem;
};

// The tree control of the program pane.
class CMYTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
};

// How the tree finds the view's objects: by key, at the moment it needs them, so
// that it never holds an object that a delete or a reset has freed. A lookup that
// finds nothing answers null.
struct ProjectLookup {
    std::function<CLEDView*(const QString& key)> Program;
    std::function<CControlWindow*(const QString& key)> Area;
};

// The program tree pane: the project node, a node per program and under it a node
// per area and border item, kept in step with the view by the tree messages the
// frame passes on; a selection in the tree becomes a selection in the view.
//
// The records it keeps hold keys and names only; the object pointers of a record
// it sends are looked up just before the send.
class CProgram : public PaneWindow {
    Q_OBJECT
public:
    static constexpr int SetMainWindowCommand = 1991;

    explicit CProgram(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetLookup(ProjectLookup lookup) { lookup_ = std::move(lookup); }
    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // Shows the pop-up menu of an area node at a screen point; answers the chosen
    // command or 0. Replaceable so tests can choose.
    std::function<int(QPoint globalPos)> PopupMenu;

    // A right click at a point of the tree's viewport.
    void OnRightClick(QPoint viewportPos);
    void OnPopupCommand(int commandId);

    CMYTreeCtrl* Tree() const { return tree_; }
    QLabel* Label() const { return label_; }
    TreeNode* ProjectNode = nullptr;
    std::vector<TreeNode*> ProgramNodes;
    TreeNode* CurrentProgramNode = nullptr;
    TreeNode* LastSelectedNode = nullptr;
    TreeNode* PopupNode = nullptr;
    QString EchoKey;
    std::vector<TREEITEM> TreeRecords;
    int ProgramsInserted = 0;
    MessageTarget* NotifyView = nullptr;
    MessageTarget* NotifyFrame = nullptr;

    // The node whose record has this key, or null.
    TreeNode* NodeOfKey(const QString& key) const;
    static QIcon ImageIcon(int image);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void InsertProgram(const TREEITEM& item);
    void InsertArea(const TREEITEM& item);
    void DeleteSelected(const TREEITEM& item);
    void DeleteItems(const TREEITEM& item);
    void SelectTreeItem(const TREEITEM& item);
    void SizeLabel(const TREEITEM& item);
    void SetImages(const TREEITEM& item, int image);
    void ClearTree();
    void ApplyTexts();
    void OnSelChanged(QTreeWidgetItem* current);

    int RecordOfNode(const QTreeWidgetItem* node) const;
    int RecordOfKey(const QString& key) const;
    void Select(TreeNode* node);
    void SetNodeImage(TreeNode* node, int image);
    // The record with its objects looked up, ready to send.
    TREEITEM WithObjects(const TREEITEM& record) const;
    MessageTarget* ViewOf(const TREEITEM& sent) const;
    // Removes record i and its node with everything below it; members that named
    // one of those nodes forget it.
    void RemoveRecordAndNode(int index);
    void ForgetNode(const QTreeWidgetItem* node);
    static bool IsBorderItemKey(const QString& key);

    CMYTreeCtrl* tree_ = nullptr;
    QLabel* label_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    ProjectLookup lookup_;
    bool echoing_ = false;
};

} // namespace korva
