#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korva {

class CColorSelectComboBox;
class CControlButton;
class Dialogs;

// The table settings dialog ("单元格设置"): whether and how the title is shown, the
// grid-line and cell background colours and the table's alignment on a page. Every
// choice is held as the text its list shows; the editor turns names into values.
// Controls carry their dialog ids as object names ("1019" ...).
class CPhotoTableSet : public QDialog {
    Q_OBJECT
public:
    explicit CPhotoTableSet(Dialogs* dialogs, QWidget* parent = nullptr);

    // Fills the controls from the members (the dialog's start); exec() runs it first.
    void Start();
    int exec() override;
    // OK: takes every control into the members and closes, unless the title cannot
    // stand in a table file (then a message, and the dialog stays).
    void accept() override;
    void ApplyTexts();

    QString GridColour;
    QString BackgroundColour;
    QString TableAlign;
    bool ShowTitle = false;
    QString Title;
    QString Face;
    QString Size = QStringLiteral("13");
    QString TitleColour;
    QString TitleAlign;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

private:
    void EnableTitleControls();
    void ShowStyleButtons();

    Dialogs* dialogs_;
    QGroupBox* group_ = nullptr;
    QCheckBox* showTitle_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLabel* faceLabel_ = nullptr;
    QComboBox* face_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QComboBox* size_ = nullptr;
    QLabel* colourLabel_ = nullptr;
    CColorSelectComboBox* titleColour_ = nullptr;
    CControlButton* bold_ = nullptr;
    CControlButton* italic_ = nullptr;
    CControlButton* underline_ = nullptr;
    QLabel* titleAlignLabel_ = nullptr;
    QComboBox* titleAlign_ = nullptr;
    QLabel* gridLabel_ = nullptr;
    CColorSelectComboBox* grid_ = nullptr;
    QLabel* backgroundLabel_ = nullptr;
    CColorSelectComboBox* background_ = nullptr;
    QLabel* tableAlignLabel_ = nullptr;
    QComboBox* tableAlign_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace korva
