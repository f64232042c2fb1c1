/*
 * Places and drives the border block of a text pane. It writes the border fields of the working
 * copy it is given and reports each change through the send hook with the matching code from its
 * Codes. Switching the border on or off also builds a FRAMENOTICE for the sendNotice hook. The
 * pane calls ApplyTexts to fill the lists, Start for the start state, and Load each time an area
 * is shown; Load copies the area's border fields into the working copy before showing them. The
 * controls are children of the pane, not of the block.
 */
#include "content/text/ui/paneborderblock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "content/text/ui/panecommon.h"
#include "platform/atoi.h"
#include "shell/controlwindow.h"
#include "shell/records.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/framepicturelist.h"
#include "shell/ui/widgets/placecontrol.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Index i names one class everywhere: radios_[i], lists_[i] and the code picked in OnClass and
// OnPicture all follow this order.
constexpr const char* kClasses[3] = {OneColorClass, MultiColorClass, CustomColorClass};

} // namespace

QStringList PaneBorderBlock::EffectNames()
{
    return BorderEffectNames();
}

PaneBorderBlock::PaneBorderBlock(QWidget* pane, QPoint o, const Codes& codes, CControlWindow& copy, Hooks hooks,
                                 const QString& programFolder)
    : QObject(pane), codes_(codes), copy_(copy), hooks_(std::move(hooks)), programFolder_(programFolder)
{
    const int x = o.x();
    const int y = o.y();
    // Frames first, so the controls over them stay on top.
    frame_ = PlaceControl<QGroupBox>(pane, 1308, {x, y, 264, 202});
    // The class frame has no id (-1) and only groups the three class rows.
    classFrame_ = PlaceControl<QGroupBox>(pane, -1, {x + 8, y + 42, 248, 92});
    enable_ = PlaceControl<QCheckBox>(pane, 1154, {x + 10, y + 16, 240, 22}, QStringLiteral("启用边框效果"));
    radios_[0] = PlaceControl<QRadioButton>(pane, 1320, {x + 16, y + 56, 66, 22}, QStringLiteral("单色"));
    radios_[1] = PlaceControl<QRadioButton>(pane, 1321, {x + 16, y + 82, 66, 22}, QStringLiteral("彩色"));
    radios_[2] = PlaceControl<QRadioButton>(pane, 1322, {x + 16, y + 108, 66, 22}, QStringLiteral("自定义"));
    lists_[0] = PlaceControl<FramePictureList>(pane, 1155, {x + 84, y + 55, 164, 24});
    lists_[1] = PlaceControl<FramePictureList>(pane, 1157, {x + 84, y + 81, 164, 24});
    lists_[2] = PlaceControl<FramePictureList>(pane, 1159, {x + 84, y + 107, 114, 24});
    define_ = PlaceControl<QPushButton>(pane, 1319, {x + 202, y + 107, 46, 24}, QStringLiteral("定义"));
    colourLabel_ = PlaceControl<QLabel>(pane, 1335, {x + 10, y + 142, 44, 20}, QStringLiteral("颜色"));
    colour_ = PlaceControl<CColorSelectComboBox>(pane, 1158, {x + 56, y + 140, 200, 24});
    speedLabel_ = PlaceControl<QLabel>(pane, 1326, {x + 10, y + 172, 44, 20}, QStringLiteral("速度："));
    speed_ = PlaceControl<QComboBox>(pane, 1160, {x + 56, y + 170, 56, 24});
    effectLabel_ = PlaceControl<QLabel>(pane, 1327, {x + 118, y + 172, 44, 20}, QStringLiteral("特技："));
    effect_ = PlaceControl<QComboBox>(pane, 1161, {x + 162, y + 170, 94, 24});

    // Each list is bound to its class name and to that class's picture folder. The radio and the
    // list of each row pass their index to the shared handlers.
    for (int i = 0; i < 3; ++i) {
        lists_[i]->Picker.ColourClass = QString::fromLatin1(kClasses[i]);
        lists_[i]->Picker.Folder = FrameFolderOf(lists_[i]->Picker.ColourClass);
        connect(radios_[i], &QRadioButton::clicked, this, [this, i] { OnClass(i); });
        connect(lists_[i], &QComboBox::activated, this, [this, i] { OnPicture(i); });
    }
    connect(enable_, &QCheckBox::clicked, this, &PaneBorderBlock::OnFrameEnable);
    connect(colour_, &QComboBox::activated, this, &PaneBorderBlock::OnColour);
    connect(speed_, &QComboBox::activated, this, &PaneBorderBlock::OnSpeed);
    connect(effect_, &QComboBox::activated, this, &PaneBorderBlock::OnEffect);
}

void PaneBorderBlock::Start()
{
    // The labels and the class frame are not in this list, so they stay enabled.
    radios_[0]->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{radios_[0], radios_[1], radios_[2], lists_[0], lists_[1], colour_,
                                                      lists_[2], speed_, effect_, frame_, define_})
        w->setEnabled(false);
    enable_->setEnabled(true);
    enable_->setChecked(false);
}

void PaneBorderBlock::ApplyTexts()
{
    // The block's texts are applied to its parent pane, because that is where its controls live.
    if (auto* pane = qobject_cast<QWidget*>(parent()))
        ApplyResourceTexts(*pane, BorderBlockTextSlots());
    // Each list is refilled from the program folder and shows its first picture whose name begins
    // with "1".
    for (int i : {1, 0, 2}) {
        lists_[i]->FillPictures(programFolder_);
        pane::ShowInList(*lists_[i], QStringLiteral("1"));
    }
    speed_->clear();
    // There are eleven speeds, 0 to 10, and 1 is shown.
    for (int i = 0; i <= 10; ++i)
        speed_->addItem(QString::number(i));
    pane::ShowInList(*speed_, QStringLiteral("1"));
    effect_->clear();
    effect_->addItems(EffectNames());
    // Effect index 1 starts selected.
    effect_->setCurrentIndex(1);
    FillColorCombo(*colour_);
    // Slot 418 is also the first of the three colour slots OnColour matches against.
    pane::ShowInList(*colour_, UiTexts().Text(418));
}

void PaneBorderBlock::EnableClass(int which)
{
    lists_[0]->setEnabled(which == 0);
    colour_->setEnabled(which == 0);
    lists_[1]->setEnabled(which == 1);
    lists_[2]->setEnabled(which == 2);
    define_->setEnabled(which == 2);
}

void PaneBorderBlock::Load(const CControlWindow& area)
{
    // All eight border fields are copied first, so the working copy matches the area even in the
    // fields the controls cannot show.
    copy_.BorderOn = area.BorderOn;
    copy_.BorderColour = area.BorderColour;
    copy_.BorderPictureName = area.BorderPictureName;
    copy_.BorderPicturePath = area.BorderPicturePath;
    copy_.BorderSpeed = area.BorderSpeed;
    copy_.BorderWidth = area.BorderWidth;
    copy_.BorderEffect = area.BorderEffect;
    copy_.BorderColourClass = area.BorderColourClass;

    const bool on = area.BorderOn;
    // The radios, effect, speed and frame follow the switch. The lists, the define button and the
    // colour are all disabled here, and below only the row of the area's class is enabled again.
    for (QWidget* w : std::initializer_list<QWidget*>{radios_[0], radios_[1], radios_[2], effect_, speed_, frame_})
        w->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{lists_[1], lists_[2], define_, lists_[0], colour_})
        w->setEnabled(false);
    enable_->setChecked(on);
    if (on) {
        for (int i = 0; i < 3; ++i) {
            // If the area's class matches none of the three, no radio is newly checked and every
            // list stays disabled.
            if (area.BorderColourClass != QLatin1String(kClasses[i]))
                continue;
            radios_[i]->setChecked(true);
            EnableClass(i);
            pane::ShowInList(*lists_[i], area.BorderPictureName);
            // The colour list is set only for the one-colour class and only for the three LED
            // colours; any other value leaves it as it was.
            if (i == 0 && (area.BorderColour == LedRed || area.BorderColour == LedGreen || area.BorderColour == LedYellow))
                colour_->SelectColour(ColorRef(area.BorderColour));
        }
    }
    // An effect number outside the names is not shown. The speed list shows the first item that
    // begins with the number, so 7 shows "7".
    if (area.BorderEffect >= 0 && area.BorderEffect < EffectNames().size())
        effect_->setCurrentIndex(area.BorderEffect);
    pane::ShowInList(*speed_, QString::number(area.BorderSpeed));
}

void PaneBorderBlock::OnFrameEnable()
{
    FRAMENOTICE notice;
    // The notice names its owner by the working copy's key, name and program key, at level 1.
    notice.OwnerKey = copy_.Key;
    notice.Level = 1;
    notice.OwnerName = copy_.Name;
    notice.ProgramKey = copy_.ProgramKey;
    if (enable_->isChecked()) {
        // The second one-colour picture; the only one when the folder holds one. With
        // none there is nothing to draw a border with: the switch stays off.
        const std::vector<FRAME_PIC>& pictures = lists_[0]->Picker.Pictures;
        // For example, with three pictures the second is taken, and with one the first.
        const FRAME_PIC* picture = pictures.size() >= 2 ? &pictures[1] : pictures.empty() ? nullptr : &pictures[0];
        if (!picture) {
            enable_->setChecked(false);
            return;
        }
        copy_.BorderOn = true;
        // Turning the border on enables the one-colour list and colour, the row the picture was
        // taken from. The multi-colour and custom rows stay disabled until their radio is clicked.
        for (QWidget* w : std::initializer_list<QWidget*>{radios_[0], radios_[1], radios_[2], effect_, lists_[0],
                                                          colour_, speed_, frame_})
            w->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{lists_[1], lists_[2], define_})
            w->setEnabled(false);
        copy_.BorderPicturePath = picture->Path;
        copy_.BorderPictureName = picture->Name;
        notice.Picture = picture->Name;
        // Only the on notice carries the owning area, and only when the loadedArea hook is set.
        // The off branch leaves OwnerArea untouched and names NoBorderPicture() instead.
        notice.OwnerArea = hooks_.loadedArea ? hooks_.loadedArea() : nullptr;
    } else {
        copy_.BorderOn = false;
        for (QWidget* w : std::initializer_list<QWidget*>{radios_[0], radios_[1], radios_[2], lists_[1], lists_[2],
                                                          effect_, define_, lists_[0], colour_, speed_, frame_})
            w->setEnabled(false);
        notice.Picture = NoBorderPicture();
    }
    if (hooks_.sendNotice)
        hooks_.sendNotice(notice);
    hooks_.send(codes_.on);
}

// The chosen name is looked up in the list's picture set; with no entry nothing is written and
// false comes back. Otherwise the name and path are taken, the width follows the picture height
// when it is positive, and the class is taken only when setClass is true.
bool PaneBorderBlock::TakePicture(int which, bool setClass)
{
    FramePictureList* list = lists_[which];
    const FRAME_PIC* entry = list->Picker.Find(list->currentText());
    if (!entry)
        return false;
    copy_.BorderPictureName = list->currentText();
    copy_.BorderPicturePath = entry->Path;
    // The border is as thick as its picture is high.
    if (const int height = list->PictureHeight(); height > 0)
        copy_.BorderWidth = height;
    if (setClass)
        copy_.BorderColourClass = list->Picker.ColourClass;
    return true;
}

void PaneBorderBlock::OnClass(int which)
{
    // A class click enables that row and takes its picture together with the class. The class's
    // code is sent even when no picture was found.
    EnableClass(which);
    TakePicture(which, true);
    const int codes[3] = {codes_.oneColour, codes_.multiColour, codes_.custom};
    hooks_.send(codes[which]);
}

void PaneBorderBlock::OnPicture(int which)
{
    // A picture chosen in a list keeps the stored class, so only the name, path and width can
    // change.
    TakePicture(which, false);
    const int codes[3] = {codes_.oneColour, codes_.multiColour, codes_.custom};
    hooks_.send(codes[which]);
}

void PaneBorderBlock::OnColour()
{
    const QString text = colour_->currentText();
    const ColorRef colours[3] = {LedRed, LedGreen, LedYellow};
    // Slots 418 to 420 name red, green and yellow. A match stores that colour and passes it to the
    // one-colour list. When nothing matches, nothing changes, but the colour code still goes out.
    for (int i = 0; i < 3; ++i)
        if (text == UiTexts().Text(418 + i)) {
            copy_.BorderColour = std::int32_t(colours[i]);
            lists_[0]->SetColour(colours[i]);
        }
    hooks_.send(codes_.colour);
}

void PaneBorderBlock::OnSpeed()
{
    // The list holds only "0" to "10", so the stored speed is one of those numbers.
    copy_.BorderSpeed = AsciiToInt(speed_->currentText());
    hooks_.send(codes_.speed);
}

void PaneBorderBlock::OnEffect()
{
    // The effect is stored as its position in EffectNames. A text not found there keeps the old
    // effect.
    const int index = EffectNames().indexOf(effect_->currentText());
    if (index >= 0)
        copy_.BorderEffect = index;
    hooks_.send(codes_.effect);
}

} // namespace korva
