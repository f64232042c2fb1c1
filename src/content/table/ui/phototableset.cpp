/*
 * Builds and runs the table settings dialog. The constructor creates every control under its
 * dialog id, lays the controls out and wires OK, Cancel and the toggles. Start fills the lists
 * from the public members and selects their texts, and accept checks the title and copies the
 * chosen texts back. exec always runs Start first, so a caller sets the members, calls exec and
 * reads the members after Accepted. The bold, italic and underline flags live only in the members
 * and are shown as button pictures from TableButtonBitmap.
 */
#include "content/table/ui/phototableset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "content/table/tablefile.h"
#include "content/table/ui/tablebuttonart.h"
#include "platform/dialogs.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Gives a widget its dialog id as object name and hands the same pointer back, so creating and
// naming fit in one expression.
template <typename W>
W* TableSetNamed(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// Selects the item showing text; a colour list keeps its first entry when there is
// none, any other list is left with no selection.
void SelectText(QComboBox& list, const QString& text, bool keepFirst)
{
    // For example a Size of "200" is not among 5 to 123, so the size list ends at index -1 and its
    // currentText() is then empty; a missing colour leaves a colour list at whatever entry it
    // already showed.
    const int index = list.findText(text, Qt::MatchExactly);
    if (index >= 0 || !keepFirst)
        list.setCurrentIndex(index);
}

// When on, every state gets the pressed picture, so the button looks held down; when off, hover,
// normal, pressed and normal again are passed in that order.
void SetStyleBitmaps(CControlButton& button, bool on, int hover, int normal, int pressed)
{
    if (on)
        button.SetBitmaps(TableButtonBitmap(pressed), TableButtonBitmap(pressed), TableButtonBitmap(pressed),
                          TableButtonBitmap(pressed));
    else
        button.SetBitmaps(TableButtonBitmap(hover), TableButtonBitmap(normal), TableButtonBitmap(pressed),
                          TableButtonBitmap(normal));
}

} // namespace

// The colour, alignment and face members start from text slots and Size from "13", so the members
// hold texts before any caller sets them.
CPhotoTableSet::CPhotoTableSet(Dialogs* dialogs, QWidget* parent)
    : QDialog(parent),
      GridColour(SlotText(346)),
      BackgroundColour(SlotText(345)),
      TableAlign(SlotText(347)),
      Face(SlotText(348)),
      TitleColour(SlotText(350)),
      TitleAlign(SlotText(351)),
      dialogs_(dialogs)
{
    setObjectName(QStringLiteral("190"));
    group_ = TableSetNamed(new QGroupBox(this), 1248);
    showTitle_ = TableSetNamed(new QCheckBox(group_), 1019);
    titleLabel_ = TableSetNamed(new QLabel(group_), 1249);
    title_ = TableSetNamed(new QLineEdit(group_), 1148);
    faceLabel_ = TableSetNamed(new QLabel(group_), 1205);
    face_ = TableSetNamed(new QComboBox(group_), 1173);
    sizeLabel_ = TableSetNamed(new QLabel(group_), 1191);
    size_ = TableSetNamed(new QComboBox(group_), 1174);
    colourLabel_ = TableSetNamed(new QLabel(group_), 1245);
    titleColour_ = TableSetNamed(new CColorSelectComboBox(group_), 1175);
    bold_ = TableSetNamed(new CControlButton(group_), 1176);
    italic_ = TableSetNamed(new CControlButton(group_), 1177);
    underline_ = TableSetNamed(new CControlButton(group_), 1178);
    titleAlignLabel_ = TableSetNamed(new QLabel(group_), 1250);
    titleAlign_ = TableSetNamed(new QComboBox(group_), 1165);
    gridLabel_ = TableSetNamed(new QLabel(this), 1251);
    grid_ = TableSetNamed(new CColorSelectComboBox(this), 1149);
    backgroundLabel_ = TableSetNamed(new QLabel(this), 1246);
    background_ = TableSetNamed(new CColorSelectComboBox(this), 1150);
    tableAlignLabel_ = TableSetNamed(new QLabel(this), 1252);
    tableAlign_ = TableSetNamed(new QComboBox(this), 1164);
    ok_ = TableSetNamed(new QPushButton(this), 1);
    cancel_ = TableSetNamed(new QPushButton(this), 2);
    face_->setMinimumWidth(140);
    for (QComboBox* list : std::initializer_list<QComboBox*>{titleColour_, grid_, background_})
        list->setMinimumWidth(110);

    // Inside the group box, the check box and the title edit span the full width, and the three
    // style buttons share row 3 with the colour list.
    auto* titleGrid = new QGridLayout(group_);
    titleGrid->addWidget(showTitle_, 0, 0, 1, 4);
    titleGrid->addWidget(titleLabel_, 1, 0);
    titleGrid->addWidget(title_, 1, 1, 1, 3);
    titleGrid->addWidget(faceLabel_, 2, 0);
    titleGrid->addWidget(face_, 2, 1);
    titleGrid->addWidget(sizeLabel_, 2, 2);
    titleGrid->addWidget(size_, 2, 3);
    titleGrid->addWidget(colourLabel_, 3, 0);
    titleGrid->addWidget(titleColour_, 3, 1);
    auto* styles = new QHBoxLayout;
    styles->addWidget(bold_);
    styles->addWidget(italic_);
    styles->addWidget(underline_);
    styles->addStretch();
    titleGrid->addLayout(styles, 3, 2, 1, 2);
    titleGrid->addWidget(titleAlignLabel_, 4, 0);
    titleGrid->addWidget(titleAlign_, 4, 1);

    auto* tableGrid = new QGridLayout;
    tableGrid->addWidget(gridLabel_, 0, 0);
    tableGrid->addWidget(grid_, 0, 1);
    tableGrid->addWidget(backgroundLabel_, 0, 2);
    tableGrid->addWidget(background_, 0, 3);
    tableGrid->addWidget(tableAlignLabel_, 1, 0);
    tableGrid->addWidget(tableAlign_, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group_);
    layout->addLayout(tableGrid);
    layout->addLayout(buttons);

    // OK is the default button, so Enter runs accept and its title check.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CPhotoTableSet::accept);
    connect(cancel_, &QPushButton::clicked, this, &CPhotoTableSet::reject);
    // The toggle flips the member rather than reading the box, which keeps the title controls'
    // enabled state in step while the dialog is open; accept then takes ShowTitle from the box
    // itself.
    connect(showTitle_, &QCheckBox::clicked, this, [this] {
        ShowTitle = !ShowTitle;
        EnableTitleControls();
    });
    // The style flags exist only as members: each click changes them at once and redraws the
    // pictures, and accept reads no style from the controls.
    connect(bold_, &CControlButton::clicked, this, [this] {
        Bold = !Bold;
        ShowStyleButtons();
    });
    connect(italic_, &CControlButton::clicked, this, [this] {
        Italic = !Italic;
        ShowStyleButtons();
    });
    connect(underline_, &CControlButton::clicked, this, [this] {
        Underline = !Underline;
        ShowStyleButtons();
    });
    // Texts are set here for a dialog that is never started; Start sets them again.
    ApplyTexts();
}

void CPhotoTableSet::ApplyTexts()
{
    setWindowTitle(SlotText(789));
    group_->setTitle(SlotText(790));
    showTitle_->setText(SlotText(791));
    titleLabel_->setText(SlotText(792));
    faceLabel_->setText(SlotText(793));
    sizeLabel_->setText(SlotText(794));
    colourLabel_->setText(SlotText(795));
    titleAlignLabel_->setText(SlotText(796));
    gridLabel_->setText(SlotText(797));
    backgroundLabel_->setText(SlotText(798));
    tableAlignLabel_->setText(SlotText(799));
    ok_->setText(SlotText(800));
    cancel_->setText(SlotText(801));
}

// Every list is cleared before it is filled, so a second Start does not add entries twice, and
// each selection comes after its fill.
void CPhotoTableSet::Start()
{
    ApplyTexts();
    FillColorComboWithBlack(*grid_, SlotText(355));
    SelectText(*grid_, GridColour, true);
    FillColorComboWithBlack(*background_, SlotText(356));
    SelectText(*background_, BackgroundColour, true);
    tableAlign_->clear();
    tableAlign_->addItems({SlotText(360), SlotText(361), SlotText(362)});
    SelectText(*tableAlign_, TableAlign, false);
    // The box is set first because EnableTitleControls reads the member, not the box.
    showTitle_->setChecked(ShowTitle);
    EnableTitleControls();
    ShowStyleButtons();
    titleAlign_->clear();
    titleAlign_->addItems({SlotText(363), SlotText(364), SlotText(365)});
    SelectText(*titleAlign_, TitleAlign, false);
    FillColorCombo(*titleColour_);
    SelectText(*titleColour_, TitleColour, true);
    size_->clear();
    // Sizes 5 to 123 give 119 entries, the default "13" among them.
    for (int s = 5; s <= 123; ++s)
        size_->addItem(QString::number(s));
    SelectText(*size_, Size, false);
    face_->clear();
    face_->addItems(TableFaceNames());
    SelectText(*face_, Face, false);
    title_->setText(Title);
}

int CPhotoTableSet::exec()
{
    // Running Start here lets members set after construction reach the controls on every run.
    Start();
    return QDialog::exec();
}

void CPhotoTableSet::accept()
{
    // The title is checked before any member changes, so a refused OK leaves every member as it
    // was; without dialogs_ no message appears, but the dialog still stays open with focus on the
    // title.
    const QString problem = TitleTextProblem(title_->text());
    if (!problem.isEmpty()) {
        if (dialogs_)
            dialogs_->MessageBox(problem, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
        title_->setFocus();
        return;
    }
    // Only texts are taken: each list's current text, which is empty for a list with no selection.
    Title = title_->text();
    ShowTitle = showTitle_->isChecked();
    GridColour = grid_->currentText();
    BackgroundColour = background_->currentText();
    TableAlign = tableAlign_->currentText();
    Face = face_->currentText();
    Size = size_->currentText();
    TitleColour = titleColour_->currentText();
    TitleAlign = titleAlign_->currentText();
    QDialog::accept();
}

// The check box itself stays enabled so the title can be switched back on.
void CPhotoTableSet::EnableTitleControls()
{
    for (QWidget* w : std::initializer_list<QWidget*>{title_, bold_, italic_, underline_, face_, size_, titleColour_,
                                                      titleAlign_})
        w->setEnabled(ShowTitle);
}

void CPhotoTableSet::ShowStyleButtons()
{
    // Each button's picture numbers are passed as hover, normal and pressed, in that order.
    SetStyleBitmaps(*bold_, Bold, 181, 179, 182);
    SetStyleBitmaps(*italic_, Italic, 186, 178, 185);
    SetStyleBitmaps(*underline_, Underline, 184, 180, 183);
}

} // namespace korva
