#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QRect>
#include <QString>

#include "effects/effectcodes.h"
#include "platform/messages.h"

class QTreeWidgetItem;

namespace korva {

class CComboTreeCtrl;

// One leaf of a picker's list: the name as the tree shows it, its code in the
// picker's table and the tree item that shows it.
struct FUCDATA {
    QString EffectName;
    std::int32_t EffectCode = 0;
    QTreeWidgetItem* ItemHandle = nullptr;
};

// The effect picker: a combo box that holds at most the one name last picked or
// shown, and opens a pop-up tree of the effect names of one list of one code table
// in place of its own list. EffectList holds the tree's leaves in tree order; the
// owning pane turns names into codes and back with it.
//
// Notifications to the pane: closeUp() every time the drop-down closes, and
// selectionChange() after a pick, when the combo box already shows the picked name.
class CTreeComboBox : public QComboBox, public MessageTarget {
    Q_OBJECT
public:
    explicit CTreeComboBox(QWidget* parent = nullptr);
    ~CTreeComboBox() override;

    std::int32_t DropOpen = 0;
    std::vector<FUCDATA> EffectList;
    std::int32_t ListKind = 0; // 0 entry list, 1 exit list
    std::int32_t LedType = 1;  // 2 the vertical screens' table, anything else the horizontal one
    std::int32_t DropHeightBase = 600;
    CComboTreeCtrl* DropTree = nullptr;

    // Rebuilds the tree and the list from LedType and ListKind; the combo box
    // keeps what it shows.
    void FillEffectTree();
    void SelectItemByText(const QString& text);
    void SetShownText(const QString& text);
    void ShowDropDown();
    void CloseDropDown();

    // The drop-down's place for a combo box at comboScreenRect: 200 wide, 70 % of
    // the height base high, its bottom one pixel above the combo box.
    static QRect DropDownRect(const QRect& comboScreenRect, int heightBase);

    // The owners' lookups over EffectList; the last match counts.
    std::optional<std::int32_t> CodeOfName(const QString& name) const;
    std::optional<QString> NameOfCode(std::int32_t code) const;

    // UM_PICKITEM (lParam: the picked text, read during the send) and UM_CLOSEDROPDOWN.
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The combo box's own list never opens; its keys open the drop-down instead.
    void showPopup() override;
    void hidePopup() override {}

signals:
    void closeUp();
    void selectionChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ToggleByClick();
    void PickItem(const QString& text);
};

} // namespace korva
