#pragma once

#include "content/picture/ui/photoeditordialog.h"

namespace korva {

// The text editor: the multi-line rich text of one text item, with paragraph
// alignment, line spacing, the item's vertical alignment and lines that break at the
// area's width.
class CPhotoText : public PhotoEditorDialog {
    Q_OBJECT
public:
    explicit CPhotoText(Dialogs* dialogs, QWidget* parent = nullptr);

    // Set by the opener for an existing item: 1 top, 2 centre, 3 bottom.
    int VAlign = 1;

    // 1 left, 3 centre, 2 right.
    void Align(int alignment);
    void ChooseLineSpacing(int index);
    void ChooseVAlign(int index);

    QComboBox* LineSpacingList() const { return spacing_; }
    QComboBox* VAlignList() const { return valign_; }

protected:
    void StartMore() override;

private:
    void AddRows(QGridLayout& grid, int row);
    QComboBox* spacing_ = nullptr;
    QComboBox* valign_ = nullptr;
};

} // namespace korva
