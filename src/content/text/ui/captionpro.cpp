/*
 * Builds the single-line caption's property pane on the common text pane: its layout of change
 * codes, control ids and text slots, a character spacing edit, and the effect block beside the
 * edit block. The constructor places the common controls and then its own, and only then applies
 * the texts and puts the border and effect blocks in their start state. Each user edit writes the
 * working copy and sends its code to the view.
 */
#include "content/text/ui/captionpro.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>

#include "content/text/ui/paneeffectblock.h"

namespace korva {

namespace {

// These are the codes the view receives for a caption. Each label pair maps a control id to its
// text slot, and the pairs are applied again at every language change.
TextPaneLayout CaptionLayout()
{
    TextPaneLayout s;
    s.message = UM_CAPTIONPRO;
    s.codeText = 2225;
    s.codeName = 2226;
    s.codeX = 2227;
    s.codeY = 2228;
    s.codeWidth = 2229;
    s.codeHeight = 2230;
    s.codeFace = 2231;
    s.codeSize = 2232;
    s.codeColour = 2233;
    s.codeBold = 2237;
    s.codeItalic = 2238;
    s.codeUnderline = 2239;
    s.codeCharWidth = 2241;
    s.codeCharHeight = 2242;
    const int border[7] = {2243, 2244, 2245, 2246, 2247, 2248, 2249};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.textEditId = 1033;
    s.colourListId = 1041;
    s.faceLabelId = 1189;
    s.colourLabelId = 1190;
    s.redSlot = 28;
    s.faceSlot = 31;
    s.fileNameSlot = 0;
    s.labels = {{1182, 586}, {1183, 587}, {1184, 588}, {1204, 589}, {1186, 590}, {1187, 591}, {1188, 592},
                {1189, 593}, {1190, 594}, {1191, 595}, {1193, 597}, {1194, 598}, {1195, 599}, {1196, 600},
                {1197, 601}, {1334, 603}, {1200, 604}, {1201, 605}, {1202, 606}, {1203, 607}};
    return s;
}

} // namespace

CCaptionPro::CCaptionPro(const QString& programFolder, QWidget* parent)
    : CTextPane(CaptionLayout(), std::make_unique<CCaptionCrol>(), programFolder, parent)
{
    // The edit block spans x 206 to 726, the effect block starts at x 732 and the border block at
    // x 958, so the three sit side by side.
    const QRect editArea(206, 2, 520, 202);
    BuildCommon(editArea, {958, 2});
    const int ex = editArea.x() + 8;
    Make<QLabel>(1201, {ex, 82, 60, 20});
    spacing_ = Make<QLineEdit>(1096, {ex + 62, 80, 40, 22});
    Make<QLabel>(1203, {ex + 104, 82, 18, 20});

    PaneEffectBlock::Codes codes{2234, 2235, 2236, 2250, 2251, 2252, 2253};
    PaneEffectBlock::Texts texts;
    texts.frameId = 1197;
    texts.exitPickerId = 1043;
    texts.fastestSlot = 27;
    texts.slowestSlot = 26;
    texts.exitLabel = QStringLiteral("退场特技");
    texts.entrySlot = 608;
    texts.exitSlot = 609;
    texts.exitSpeedSlot = 603;
    effects_ = new PaneEffectBlock(this, {732, 2, 220, 202}, codes, texts, WorkingCopy(),
                                   [this](int code) { Send(code); });
    connect(spacing_, &QLineEdit::textEdited, this, &CCaptionPro::OnSpacing);

    ApplyTexts();
    StartBorderBlock();
    effects_->Start();
}

void CCaptionPro::ApplyLedType(int ledType)
{
    effects_->ApplyLedType(ledType);
}

void CCaptionPro::ApplyKindTexts()
{
    if (effects_)
        effects_->ApplyTexts();
}

void CCaptionPro::LoadKind(const CControlWindow& area)
{
    // The cast relies on Load, which passes on only an area whose type is exactly that of the
    // working copy.
    const auto& caption = static_cast<const CCaptionCrol&>(area);
    spacing_->setText(QString::number(caption.CharSpacing));
    effects_->Load(caption);
}

void CCaptionPro::OnSpacing()
{
    // Each non-digit counts as 0, so a typed "1a" sets a spacing of 10.
    WorkingCopy().CharSpacing = pane::DigitRule(spacing_->text());
    Send(2240);
}

} // namespace korva
