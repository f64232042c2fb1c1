/*
 * Builds the caption editor as a PhotoEditorDialog with the caption text slots, menu slots and
 * view messages; all behaviour comes from the dialog.
 */
#include "content/picture/ui/photocaption.h"

namespace korva {

namespace {

PhotoEditorDialog::Texts CaptionTexts()
{
    // The braces zero every slot this function does not set.
    PhotoEditorDialog::Texts t{};
    t.title = 775;
    t.labels[0] = 776;
    t.labels[1] = 777;
    t.labels[2] = 778;
    t.labels[3] = 779;
    t.tips[0] = 223;
    t.tips[1] = 224;
    t.tips[2] = 225;
    t.tips[3] = 226;
    t.styleTips[0] = 228;
    t.styleTips[1] = 229;
    t.styleTips[2] = 230;
    t.openTip = 231;
    t.saveTip = 232;
    t.textColours = 236;
    t.backColours = 240;
    t.defaultFace = 244;
    t.menu = 245;
    t.changed = UM_CAPTIONCHANGED;
    t.init = UM_CAPTIONINIT;
    t.backColour = UM_CAPTIONBKCOLOR;
    return t;
}

} // namespace

CPhotoCaption::CPhotoCaption(Dialogs* dialogs, QWidget* parent) : PhotoEditorDialog(CaptionTexts(), dialogs, parent)
{
    setObjectName(QStringLiteral("208"));
}

} // namespace korva
