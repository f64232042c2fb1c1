#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "content/clock/ui/clockpane.h"
#include "content/picture/photocrol.h"
#include "effects/effectsettings.h"

class QCheckBox;
class QDialog;
class QLineEdit;
class QListWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korva {

class PaneEffectBlock;

// The property pane of picture-text areas: the area's items in play order with the
// buttons that add, change, remove and order them, the pages of the current item
// with their effect settings, the character spacing of captions and texts, and the
// border block. It changes nothing itself: every edit goes to the view as
// UM_PHOTOPRO (codes 2725-2822) with the working copy, and the view reselects the
// area so the pane shows the result. The caption, text and table editors run
// modally on the item's file in the private item folder; the rich-text editors'
// messages are relayed to the view while they run.
class CPhotopro : public CClockPane {
    Q_OBJECT
public:
    // Runs an editor that is set up and ready; exec() unless tests drive it.
    using EditorRunner = std::function<void(QDialog& editor)>;
    // The pause between writing an item's file back and opening its editor.
    using Wait = std::function<void(int ms)>;

    explicit CPhotopro(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~CPhotopro() override;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ApplyLedType(int ledType) override;

    CPhotoCrol& WorkingCopy() { return static_cast<CPhotoCrol&>(Copy()); }

    void SetEditorRunner(EditorRunner runner) { runEditor_ = std::move(runner); }
    void SetModifyWait(Wait wait) { wait_ = std::move(wait); }
    // Whether the view's preview runs; by default asked of the view in the copy.
    std::function<bool()> PreviewRunning;

    // The buttons' commands.
    void OnAddCaption();
    void OnAddText();
    void OnAddTable();
    void OnAddPicture();
    void OnModify();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnStayArrow(int step);
    void OnSpacingArrow(int step);

    // The kind of an item name: the array that holds it in the loaded area, else
    // its kind word.
    PhotoItemKind KindOf(const QString& itemName) const;

protected:
    void LoadKind(const CControlWindow& area) override;
    void ApplyKindTexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildEditArea();
    void BuildPageList();
    void StartEffects();
    // The values the effect controls show go with every effect code.
    void SendEffect(int code);
    void ShowPage(const PINGDATA& page);
    void FillPageRows(std::shared_ptr<const ItemPageList> pages, std::size_t shown,
                      const std::vector<std::int32_t>& ticked);
    void FitNumberColumn();
    QString TickedPages() const;
    void OnItemSelected();
    void OnPageChanged(QTreeWidgetItem* row);
    void OnAllPages();
    void OnSpacing();
    void EnableItemButtons(bool enable);
    void SetSpacingEnabled(bool enable);
    bool IsPreviewRunning() const;
    // A new item's name from its format slot and counter; the counter steps on.
    QString NextName(int formatSlot, int& counter);
    void AppendAndSelect(const QString& name);
    void AddPicture(const QString& path);
    // A new caption (or text) item: named, given its file, edited, then sent.
    void AddRichTextItem(PhotoItemKind kind);
    // Runs the editor of a caption (or text) item on the copy's file.
    void RunRichTextEditor(PhotoItemKind kind, bool modify);
    void RunTableEditor(bool modify);
    void Relay(int code);

    EditorRunner runEditor_;
    Wait wait_;
    PaneEffectBlock* effects_ = nullptr;
    EffectSettings shown_;

    // The loaded area's items by name, and the kinds of items added since.
    std::map<QString, PhotoItemKind> kinds_;
    int captionCounter_ = 0;
    int textCounter_ = 0;
    int pictureCounter_ = 0;
    int tableCounter_ = 0;
    QString lastSelected_;
    QString tickedPages_;
    int spacingCounter_ = 0;
    // The pages of the current item, shared with it; the page list shows the first
    // rowCount_ of them.
    std::shared_ptr<const ItemPageList> rows_;
    std::size_t rowCount_ = 0;
    std::int32_t loadedPage_ = -1;
    bool quietLists_ = false;

    QListWidget* items_ = nullptr;
    QTreeWidget* pages_ = nullptr;
    QCheckBox* allPages_ = nullptr;
    QLineEdit* spacing_ = nullptr;
    QToolButton* spacingUp_ = nullptr;
    QToolButton* spacingDown_ = nullptr;
    QToolButton* stayUp_ = nullptr;
    QToolButton* stayDown_ = nullptr;
};

} // namespace korva
