/*
 * Sets up the static text property pane on top of the shared text pane. StaticTextLayout supplies
 * the message, property codes, control ids and label slots, and the constructor adds two alignment
 * lists below the common controls. The lists hold display texts. LoadKind selects the stored text
 * and falls back to the current language's word for the stored alignment. Each user choice writes
 * its text to the working copy and sends its property code.
 */
#include "content/text/ui/statictextpro.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>

#include "texts/uitexttable.h"

namespace korva {

namespace {

TextPaneLayout StaticTextLayout()
{
    TextPaneLayout s;
    s.message = UM_STATICTEXTPRO;
    s.codeName = 2825;
    s.codeX = 2826;
    s.codeY = 2827;
    s.codeWidth = 2828;
    s.codeHeight = 2829;
    s.codeFace = 2830;
    s.codeSize = 2831;
    s.codeBold = 2832;
    s.codeItalic = 2833;
    s.codeUnderline = 2834;
    s.codeText = 2835;
    s.codeColour = 2836;
    s.codeCharWidth = 2846;
    s.codeCharHeight = 2847;
    const int border[7] = {2839, 2840, 2841, 2842, 2843, 2844, 2845};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.textEditId = 1050;
    s.colourListId = 1049;
    s.faceLabelId = 1205;
    s.colourLabelId = 1245;
    s.redSlot = 447;
    s.faceSlot = 450;
    s.fileNameSlot = 438;
    // The first member of each pair is a control id; 1216 and 1294 are the alignment labels the
    // constructor places.
    s.labels = {{1182, 935}, {1183, 936}, {1184, 937}, {1204, 938}, {1186, 939}, {1187, 940},
                {1188, 941}, {1205, 942}, {1191, 943}, {1245, 944}, {1216, 945}, {1294, 946}};
    s.lengthLimits = false;
    s.halfWidthOnSize = false;
    s.characterEditsShown = false;
    return s;
}

} // namespace

CStaticTextpro::CStaticTextpro(const QString& programFolder, QWidget* parent)
    : CTextPane(StaticTextLayout(), std::make_unique<CStaticTextCrol>(), programFolder, parent)
{
    // The common controls go in editArea and the border block at (732, 2). The alignment row sits
    // 80 pixels down, with each list 58 pixels right of its label.
    const QRect editArea(206, 2, 520, 202);
    BuildCommon(editArea, {732, 2});
    const int ex = editArea.x() + 8;
    Make<QLabel>(1216, {ex, 82, 56, 20});
    horizontal_ = Make<QComboBox>(1090, {ex + 58, 80, 110, 24});
    Make<QLabel>(1294, {ex + 180, 82, 56, 20});
    vertical_ = Make<QComboBox>(1043, {ex + 238, 80, 110, 24});
    connect(horizontal_, &QComboBox::activated, this, &CStaticTextpro::OnHorizontal);
    connect(vertical_, &QComboBox::activated, this, &CStaticTextpro::OnVertical);

    ApplyTexts();
    StartBorderBlock();
}

void CStaticTextpro::ApplyKindTexts()
{
    // Each inserted at the top: the lists read top to bottom and left to right.
    vertical_->clear();
    // Inserting 439, 440 and 441 at index 0 leaves 441 first and 439 last. The list then shows
    // slot 439, and the horizontal list likewise shows slot 443.
    for (int slot : {439, 440, 441})
        vertical_->insertItem(0, UiTexts().Text(slot));
    pane::ShowInList(*vertical_, UiTexts().Text(439));
    horizontal_->clear();
    for (int slot : {443, 444, 445})
        horizontal_->insertItem(0, UiTexts().Text(slot));
    pane::ShowInList(*horizontal_, UiTexts().Text(443));
}

void CStaticTextpro::LoadKind(const CControlWindow& area)
{
    // The area must really be a CStaticTextCrol; static_cast does no check.
    const auto& text = static_cast<const CStaticTextCrol&>(area);
    // A text stored in another language shows as this language's name of its alignment.
    auto slotOf = [](CStaticTextCrol::Alignment alignment, int nearSlot, int centreSlot, int farSlot) {
        // Far maps to the far slot, Centre to the centre slot, and any other alignment to the near
        // slot; e.g. a Far horizontal alignment shows slot 445.
        return alignment == CStaticTextCrol::Alignment::Far      ? farSlot
               : alignment == CStaticTextCrol::Alignment::Centre ? centreSlot
                                                                  : nearSlot;
    };
    // The stored display text is tried first; only when pane::ShowInList reports it absent is the
    // word for the stored alignment used.
    if (!pane::ShowInList(*horizontal_, text.HorzAlign))
        pane::ShowInList(*horizontal_, UiTexts().Text(slotOf(text.HorizontalAlignment(), 445, 444, 443)));
    if (!pane::ShowInList(*vertical_, text.VertAlign))
        pane::ShowInList(*vertical_, UiTexts().Text(slotOf(text.VerticalAlignment(), 441, 440, 439)));
}

void CStaticTextpro::OnHorizontal()
{
    // The list's text, not its index, is stored, so LoadKind matches by text.
    WorkingCopy().HorzAlign = horizontal_->currentText();
    Send(2837);
}

void CStaticTextpro::OnVertical()
{
    WorkingCopy().VertAlign = vertical_->currentText();
    Send(2838);
}

} // namespace korva
