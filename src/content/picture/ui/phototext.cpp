/*
 * Builds the text item editor on the shared photo editor dialog, giving it this editor's table of
 * text slots and messages. The constructor adds one grid row: three paragraph alignment buttons, a
 * vertical alignment list and a line spacing list. The lists stay empty until StartMore fills
 * them, selects the item's vertical alignment and makes lines wrap at the area's pixel width.
 * Alignment and spacing choices change the selected paragraphs' block format through
 * ApplyBlockFormat, while a vertical alignment choice is sent on as a message.
 */
#include "content/picture/ui/phototext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextEdit>

#include "shell/ui/widgets/controlbutton.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

PhotoEditorDialog::Texts TextTexts()
{
    // Value-initialised, so any field not set here stays zero.
    PhotoEditorDialog::Texts t{};
    t.title = 802;
    t.labels[0] = 803;
    t.labels[1] = 804;
    t.labels[2] = 805;
    t.labels[3] = 806;
    t.tips[0] = 370;
    t.tips[1] = 371;
    t.tips[2] = 372;
    t.tips[3] = 373;
    t.styleTips[0] = 375;
    t.styleTips[1] = 376;
    t.styleTips[2] = 377;
    t.openTip = 378;
    t.saveTip = 379;
    t.textColours = 383;
    t.backColours = 387;
    t.defaultFace = 394;
    t.menu = 395;
    t.changed = UM_TEXTCHANGED;
    t.init = UM_TEXTINIT;
    t.backColour = UM_TEXTBKCOLOR;
    return t;
}

} // namespace

CPhotoText::CPhotoText(Dialogs* dialogs, QWidget* parent) : PhotoEditorDialog(TextTexts(), dialogs, parent)
{
    setObjectName(QStringLiteral("167"));
    AddRows(Grid(), 2);
}

void CPhotoText::AddRows(QGridLayout& grid, int row)
{
    auto* left = MakeButton(1007, 196, 194, 205, 194, 380);
    auto* centre = MakeButton(1008, 204, 193, 203, 193, 381);
    auto* right = MakeButton(1011, 200, 191, 199, 191, 382);
    // The codes follow Align's mapping: left 1, centre 3, right 2.
    connect(left, &QAbstractButton::clicked, this, [this] { Align(1); });
    connect(centre, &QAbstractButton::clicked, this, [this] { Align(3); });
    connect(right, &QAbstractButton::clicked, this, [this] { Align(2); });
    auto* aligns = new QHBoxLayout;
    aligns->addWidget(left);
    aligns->addWidget(centre);
    aligns->addWidget(right);
    aligns->addStretch();

    valign_ = new QComboBox(this);
    valign_->setObjectName(QStringLiteral("1049"));
    spacing_ = new QComboBox(this);
    spacing_->setObjectName(QStringLiteral("1129"));
    spacing_->setProperty("tipSlot", 374);
    // Both lists react only to a user's choice (activated), not to the setCurrentIndex calls in
    // StartMore.
    connect(valign_, &QComboBox::activated, this, &CPhotoText::ChooseVAlign);
    connect(spacing_, &QComboBox::activated, this, &CPhotoText::ChooseLineSpacing);

    auto* spacingRow = new QHBoxLayout;
    spacingRow->addWidget(spacing_, 1);
    spacingRow->addWidget(MakeLabel(809));
    // The buttons span columns 0 and 1; the labels and lists take columns 2 to 5 of the same row.
    grid.addLayout(aligns, row, 0, 1, 2);
    grid.addWidget(MakeLabel(807), row, 2);
    grid.addWidget(valign_, row, 3);
    grid.addWidget(MakeLabel(808), row, 4);
    grid.addLayout(spacingRow, row, 5);
}

void CPhotoText::StartMore()
{
    const UiTextTable& t = UiTexts();
    spacing_->setToolTip(t.Text(374));
    for (int slot = 391; slot <= 393; ++slot)
        valign_->addItem(t.Text(slot));
    // VAlign 1 to 3 selects index 0 to 2 (3 gives 2); any other value leaves no entry selected.
    valign_->setCurrentIndex(VAlign >= 1 && VAlign <= 3 ? VAlign - 1 : -1);
    // Thirty entries, 0.00 to 7.25 in steps of 0.25.
    for (int i = 0; i < 30; ++i)
        spacing_->addItem(QString::asprintf("%.2f", 0.25 * i));
    spacing_->setCurrentIndex(0);
    // Lines break where they break in the area.
    text_->document()->setDocumentMargin(0);
    text_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // At least 1 pixel, so a zero or negative area width still gives a valid wrap width.
    text_->setLineWrapColumnOrWidth(std::max(AreaWidth, 1));
}

void CPhotoText::Align(int alignment)
{
    // Any code other than 3 or 2 aligns left.
    const Qt::Alignment a = alignment == 3 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    ApplyBlockFormat([a](QTextBlockFormat& f) { f.setAlignment(a); });
}

void CPhotoText::ChooseLineSpacing(int index)
{
    // An index of -1 means no entry, so nothing changes.
    if (index < 0)
        return;
    // Twentieths of a line, as the list value × 20 + 20.
    const int twentieths = int(spacing_->itemText(index).toDouble() * 20 + 20);
    ApplyBlockFormat([twentieths](QTextBlockFormat& f) {
        // Proportional height is a percentage: "0.50" gives 30 twentieths, so 150%; "0.00" gives
        // 100%.
        f.setLineHeight(twentieths * 5.0, QTextBlockFormat::ProportionalHeight);
    });
}

void CPhotoText::ChooseVAlign(int index)
{
    // Index 0 to 2 is sent as 1 to 3, matching VAlign; anything else is sent as 0.
    Send(UM_TEXTVALIGN, index >= 0 && index < 3 ? index + 1 : 0);
}

} // namespace korva
