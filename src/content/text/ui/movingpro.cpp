/*
 * Builds the multi-line text's property pane on the common text pane. It adds its layout of codes,
 * ids and slots, a row of horizontal alignment, character spacing, line spacing and vertical
 * alignment under the style buttons, and the effect block. The constructor places everything
 * before ApplyTexts fills the lists, then puts the border and effect blocks in their start state.
 * Each of its own controls writes one field of the working copy and sends its code, and LoadKind
 * shows those fields when an area is loaded.
 */
#include "content/text/ui/movingpro.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "content/text/ui/paneeffectblock.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The vertical alignments, stored as 1, 2 and 3: the resource's texts, in the
// language shown where the table's slots of the same words have it.
QStringList VerticalNames()
{
    return {ShownResourceText(QStringLiteral("顶部"), 215), ShownResourceText(QStringLiteral("垂直居中"), 216),
            ShownResourceText(QStringLiteral("底部"), 217)};
}

// In this pane the character height code comes before the width code, the reverse of the caption
// pane's order; Load and the handlers only ever use the two fields by name.
TextPaneLayout MovingLayout()
{
    TextPaneLayout s;
    s.message = UM_MOVINGPRO;
    s.codeText = 3225;
    s.codeName = 3226;
    s.codeX = 3227;
    s.codeY = 3228;
    s.codeWidth = 3229;
    s.codeHeight = 3230;
    s.codeFace = 3231;
    s.codeSize = 3232;
    s.codeColour = 3233;
    s.codeBold = 3237;
    s.codeItalic = 3238;
    s.codeUnderline = 3239;
    s.codeCharHeight = 3243;
    s.codeCharWidth = 3244;
    const int border[7] = {3245, 3246, 3247, 3248, 3249, 3250, 3251};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.textEditId = 1033;
    s.colourListId = 1041;
    s.faceLabelId = 1205;
    s.colourLabelId = 1190;
    s.redSlot = 208;
    s.faceSlot = 214;
    s.fileNameSlot = 186;
    s.labels = {{1182, 733}, {1183, 734}, {1184, 735}, {1204, 736}, {1186, 737}, {1187, 738},
                {1188, 739}, {1205, 740}, {1190, 741}, {1191, 742}, {1193, 744}, {1194, 745},
                {1195, 746}, {1196, 747}, {1240, 748}, {1334, 750}, {1200, 751}, {1202, 752},
                {1216, 753}, {1242, 754}, {1203, 755}, {1241, 756}, {1243, 757}};
    return s;
}

} // namespace

CMovingPro::CMovingPro(const QString& programFolder, QWidget* parent)
    : CTextPane(MovingLayout(), std::make_unique<CMovingCrol>(), programFolder, parent)
{
    const QRect editArea(206, 2, 520, 202);
    BuildCommon(editArea, {958, 2});
    // The pane's own row sits at y 80, between the style buttons at y 50 and the text box at y
    // 110. It runs left to right from the edit block's inner edge.
    const int ex = editArea.x() + 8;
    Make<QLabel>(1216, {ex, 82, 56, 20});
    horizontal_ = Make<QComboBox>(1090, {ex + 58, 80, 80, 24});
    Make<QLabel>(1242, {ex + 146, 82, 30, 20});
    spacing_ = Make<QLineEdit>(1096, {ex + 178, 80, 36, 22});
    Make<QLabel>(1203, {ex + 216, 82, 16, 20});
    Make<QLabel>(1241, {ex + 238, 82, 30, 20});
    lineSpacing_ = Make<QLineEdit>(1085, {ex + 270, 80, 36, 22});
    Make<QLabel>(1243, {ex + 308, 82, 16, 20});
    // This label is not in the layout's labels. It starts with the literal given here and gets
    // slot 758's text in ApplyKindTexts.
    Make<QLabel>(1245, {ex + 330, 82, 64, 20}, QStringLiteral("垂直对齐:"));
    vertical_ = Make<QComboBox>(1049, {ex + 396, 80, 108, 24});

    PaneEffectBlock::Codes codes{3234, 3235, 3246, 3252, 3253, 3254, 3255};
    PaneEffectBlock::Texts texts;
    texts.frameId = 1240;
    texts.exitPickerId = 1336;
    texts.fastestSlot = 207;
    texts.slowestSlot = 206;
    texts.exitLabel = QStringLiteral("退出特技");
    texts.entrySlot = 759;
    texts.exitSlot = 760;
    texts.exitSpeedSlot = 750;
    // The stay time starts at "2000" in this pane; the caption pane leaves stayInitial unset.
    texts.stayInitial = QStringLiteral("2000");
    effects_ = new PaneEffectBlock(this, {732, 2, 220, 202}, codes, texts, WorkingCopy(),
                                   [this](int code) { Send(code); });

    connect(spacing_, &QLineEdit::textEdited, this, &CMovingPro::OnSpacing);
    connect(lineSpacing_, &QLineEdit::textEdited, this, &CMovingPro::OnLineSpacing);
    connect(horizontal_, &QComboBox::activated, this, &CMovingPro::OnHorizontal);
    connect(vertical_, &QComboBox::activated, this, &CMovingPro::OnVertical);

    ApplyTexts();
    StartBorderBlock();
    effects_->Start();
}

void CMovingPro::ApplyLedType(int ledType)
{
    effects_->ApplyLedType(ledType);
}

void CMovingPro::ApplyKindTexts()
{
    // At every language change the horizontal list is refilled and set back to its first entry,
    // whatever it showed before. The next Load shows the area's own alignment again.
    horizontal_->clear();
    for (int slot : {211, 212, 213})
        horizontal_->addItem(UiTexts().Text(slot));
    pane::ShowInList(*horizontal_, UiTexts().Text(211));
    ApplyResourceText(Control(1245), 758);
    // The alignment shown stays, in the new words.
    const int vertical = std::max(0, vertical_->currentIndex());
    vertical_->clear();
    vertical_->addItems(VerticalNames());
    vertical_->setCurrentIndex(vertical);
    if (effects_)
        effects_->ApplyTexts();
}

void CMovingPro::LoadKind(const CControlWindow& area)
{
    const auto& text = static_cast<const CMovingCrol&>(area);
    spacing_->setText(QString::number(text.CharSpacing));
    lineSpacing_->setText(QString::number(text.LineSpacing));
    // HorzAlign 0 to 2 maps to slots 211 to 213, so 1 shows slot 212's text. Values outside that
    // range leave the list as it was.
    if (text.HorzAlign >= 0 && text.HorzAlign <= 2)
        pane::ShowInList(*horizontal_, UiTexts().Text(211 + text.HorzAlign));
    // VertAlign counts from 1, so 3 shows the third name ("bottom" position in VerticalNames).
    // Values outside 1 to 3 leave the list as it was.
    if (text.VertAlign >= 1 && text.VertAlign <= 3)
        pane::ShowInList(*vertical_, VerticalNames()[text.VertAlign - 1]);
    effects_->Load(text);
}

void CMovingPro::OnSpacing()
{
    // Non-digits count as 0, as in every spacing edit; the same holds for the line spacing below.
    WorkingCopy().CharSpacing = pane::DigitRule(spacing_->text());
    Send(3240);
}

void CMovingPro::OnLineSpacing()
{
    WorkingCopy().LineSpacing = pane::DigitRule(lineSpacing_->text());
    Send(3241);
}

void CMovingPro::OnHorizontal()
{
    const QString text = horizontal_->currentText();
    // The index whose text equals the chosen one becomes HorzAlign. When nothing matches, the old
    // value stays, but the code is still sent.
    for (int i = 0; i < 3; ++i)
        if (text == UiTexts().Text(211 + i))
            WorkingCopy().HorzAlign = i;
    Send(3242);
}

void CMovingPro::OnVertical()
{
    // The second name, at index 1, stores VertAlign 2. A text not in the list keeps the old
    // alignment, and the code still goes out.
    const int index = VerticalNames().indexOf(vertical_->currentText());
    if (index >= 0)
        WorkingCopy().VertAlign = index + 1;
    Send(3256);
}

} // namespace korva
