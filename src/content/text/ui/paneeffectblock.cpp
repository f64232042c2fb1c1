/*
 * Builds and drives the effect group of a text pane: an entry switch with effect picker, speed
 * list and stay-time edit in seconds, and an exit switch with its own picker and speed list, all
 * placed at fixed offsets inside the given frame. Start puts the controls in their default state.
 * Load copies stored settings into copy_ and shows them. Each user edit is written to the shared
 * working copy first and then reported through send_ with its code from codes_, so the receiver
 * always sees the updated copy. The speed lists' fastest and slowest entries read back as 0 and
 * 16.
 */
#include "content/text/ui/paneeffectblock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "effects/effectsettings.h"
#include "content/text/ui/panecommon.h"
#include "effects/ui/treecombobox.h"
#include "platform/atoi.h"
#include "shell/ui/widgets/placecontrol.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The entry picker starts on the continuous leftward move, the 11th name of its list.
constexpr std::size_t StartEntryIndex = 10;

} // namespace

PaneEffectBlock::PaneEffectBlock(QWidget* pane, QRect f, const Codes& codes, const Texts& texts, EffectSettings& copy,
                                 std::function<void(int)> send)
    : QObject(pane), codes_(codes), texts_(texts), copy_(copy), send_(std::move(send))
{
    const int x = f.x();
    const int y = f.y();
    frame_ = PlaceControl<QGroupBox>(pane, texts.frameId, f);
    entryOn_ = PlaceControl<QCheckBox>(pane, 1328, {x + 10, y + 16, 200, 22}, QStringLiteral("入场特技"));
    entryPicker_ = PlaceControl<CTreeComboBox>(pane, 1332, {x + 10, y + 40, f.width() - 20, 24});
    entrySpeedLabel_ = PlaceControl<QLabel>(pane, 1334, {x + 10, y + 70, 70, 20}, QStringLiteral("运行速度"));
    entrySpeed_ = PlaceControl<QComboBox>(pane, 1333, {x + 82, y + 68, f.width() - 92, 24});
    stayLabel_ = PlaceControl<QLabel>(pane, 1200, {x + 10, y + 98, 70, 20}, QStringLiteral("停留时间"));
    stay_ = PlaceControl<QLineEdit>(pane, 1044, {x + 82, y + 96, 70, 22});
    secondsLabel_ = PlaceControl<QLabel>(pane, 1202, {x + 158, y + 98, 40, 20}, QStringLiteral("秒"));
    exitOn_ = PlaceControl<QCheckBox>(pane, 1329, {x + 10, y + 124, 200, 22}, texts.exitLabel);
    exitPicker_ = PlaceControl<CTreeComboBox>(pane, texts.exitPickerId, {x + 10, y + 148, f.width() - 20, 24});
    exitSpeedLabel_ = PlaceControl<QLabel>(pane, 1331, {x + 10, y + 178, 70, 20}, QStringLiteral("运行速度"));
    exitSpeed_ = PlaceControl<QComboBox>(pane, 1330, {x + 82, y + 176, f.width() - 92, 24});
    stay_->setText(texts.stayInitial);

    // The checkboxes use clicked, the speed lists activated and the edit textEdited, which Qt
    // emits only on user action, so the setChecked, setCurrentIndex and setText calls in Start and
    // Load do not echo back through send_.
    connect(entryOn_, &QCheckBox::clicked, this, &PaneEffectBlock::OnEntryCheck);
    connect(exitOn_, &QCheckBox::clicked, this, &PaneEffectBlock::OnExitCheck);
    connect(entryPicker_, &CTreeComboBox::selectionChange, this, &PaneEffectBlock::OnEntryPicked);
    connect(exitPicker_, &CTreeComboBox::selectionChange, this, &PaneEffectBlock::OnExitPicked);
    connect(entrySpeed_, &QComboBox::activated, this, &PaneEffectBlock::OnEntrySpeed);
    connect(exitSpeed_, &QComboBox::activated, this, &PaneEffectBlock::OnExitSpeed);
    connect(stay_, &QLineEdit::textEdited, this, &PaneEffectBlock::OnStay);
}

// Fills 17 entries: index 0 is the fastest word, indices 1 to 15 the numbers 1 to 15, and index 16
// the slowest word, so setCurrentIndex(0) selects speed 0.
void PaneEffectBlock::FillSpeeds(QComboBox& list)
{
    list.clear();
    list.addItem(UiTexts().Text(texts_.fastestSlot));
    for (int i = 1; i <= 15; ++i)
        list.addItem(QString::number(i));
    list.addItem(UiTexts().Text(texts_.slowestSlot));
}

// Reverses FillSpeeds: the two word entries map to 0 and 16, and any other text is parsed as a
// number, e.g. "7" gives 7.
std::int32_t PaneEffectBlock::SpeedOf(const QString& text) const
{
    if (text == UiTexts().Text(texts_.fastestSlot))
        return 0;
    if (text == UiTexts().Text(texts_.slowestSlot))
        return 16;
    return AsciiToInt(text);
}

// Speed 0 selects the fastest word; any other speed is looked up by its decimal text, e.g. 5 as
// "5".
void PaneEffectBlock::ShowSpeed(QComboBox& list, std::int32_t speed)
{
    if (speed != 0)
        pane::ShowInList(list, QString::number(speed));
    else
        pane::ShowInList(list, UiTexts().Text(texts_.fastestSlot));
}

// Scans the picker's effect list for code and, on each match, replaces the visible items with just
// that effect's name. With no match the picker is left as it was; with several matches the last
// one remains shown.
void PaneEffectBlock::ShowCode(CTreeComboBox& picker, std::int32_t code)
{
    for (const FUCDATA& entry : picker.EffectList) {
        if (entry.EffectCode != code)
            continue;
        picker.clear();
        picker.insertItem(0, entry.EffectName);
        picker.setCurrentIndex(0);
    }
}

// An empty effect list leaves the picker untouched; otherwise the first effect is selected in the
// tree and then becomes the picker's only visible item.
void PaneEffectBlock::ShowFirst(CTreeComboBox& picker)
{
    if (picker.EffectList.empty())
        return;
    const QString first = picker.EffectList.front().EffectName;
    picker.SelectItemByText(first);
    picker.clear();
    picker.insertItem(0, first);
    picker.setCurrentIndex(0);
}

void PaneEffectBlock::Start()
{
    entryOn_->setChecked(true);
    entryPicker_->ListKind = 0;
    entryPicker_->FillEffectTree();
    entryPicker_->clear();
    // The default entry effect is chosen only when the filled list has an 11th entry; otherwise
    // the picker stays cleared.
    if (entryPicker_->EffectList.size() > StartEntryIndex)
        entryPicker_->SelectItemByText(entryPicker_->EffectList[StartEntryIndex].EffectName);
    FillSpeeds(*entrySpeed_);
    entrySpeed_->setCurrentIndex(0);
    exitPicker_->ListKind = 1;
    exitPicker_->clear();
    exitPicker_->FillEffectTree();
    exitOn_->setChecked(false);
    exitPicker_->setEnabled(false);
    exitSpeed_->setEnabled(false);
    FillSpeeds(*exitSpeed_);
    exitSpeed_->setCurrentIndex(0);
}

void PaneEffectBlock::Load(const EffectSettings& s)
{
    copy_.EntryOn = s.EntryOn;
    copy_.EntryEffect = s.EntryEffect;
    copy_.EntrySpeed = s.EntrySpeed;
    copy_.StayTime = s.StayTime;
    copy_.ExitOn = s.ExitOn;
    copy_.ExitEffect = s.ExitEffect;
    copy_.ExitSpeed = s.ExitSpeed;

    const bool entry = s.EntryOn != 0;
    entryOn_->setChecked(entry);
    for (QWidget* w : std::initializer_list<QWidget*>{entryPicker_, entrySpeed_, stay_})
        w->setEnabled(entry);
    ShowCode(*entryPicker_, s.EntryEffect);
    ShowSpeed(*entrySpeed_, s.EntrySpeed);
    // StayTime is kept in milliseconds and shown in whole seconds by integer division, e.g. 2500
    // shows as 2.
    stay_->setText(QString::number(s.StayTime / 1000));

    const bool exit = s.ExitOn != 0;
    exitOn_->setChecked(exit);
    exitPicker_->setEnabled(exit);
    exitSpeed_->setEnabled(exit);
    ShowCode(*exitPicker_, s.ExitEffect);
    ShowSpeed(*exitSpeed_, s.ExitSpeed);
}

// A slot of 0 leaves that control with the text it already has.
void PaneEffectBlock::ApplyTexts()
{
    const std::pair<QWidget*, int> texts[] = {
        {entryOn_, texts_.entrySlot}, {exitOn_, texts_.exitSlot}, {exitSpeedLabel_, texts_.exitSpeedSlot}};
    for (const auto& [control, slot] : texts)
        if (slot != 0)
            ApplyResourceText(control, slot);
}

void PaneEffectBlock::ApplyLedType(int ledType)
{
    for (CTreeComboBox* picker : {entryPicker_, exitPicker_}) {
        picker->LedType = ledType;
        picker->FillEffectTree();
    }
}

void PaneEffectBlock::OnEntryCheck()
{
    const bool on = entryOn_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{entryPicker_, entrySpeed_, stay_})
        w->setEnabled(on);
    copy_.EntryOn = on ? 1 : 0;
    // Switching entry off resets both the copy and the controls, so turning it back on starts from
    // these values.
    if (!on) {
        // Random display at the fastest speed, staying one second.
        copy_.EntryEffect = 0;
        copy_.EntrySpeed = 0;
        copy_.StayTime = 1000;
        ShowFirst(*entryPicker_);
        entrySpeed_->setCurrentIndex(0);
        stay_->setText(QStringLiteral("1"));
    }
    send_(codes_.entryOn);
}

void PaneEffectBlock::OnExitCheck()
{
    const bool on = exitOn_->isChecked();
    exitPicker_->setEnabled(on);
    exitSpeed_->setEnabled(on);
    copy_.ExitOn = on ? 1 : 0;
    if (!on) {
        copy_.ExitEffect = 0;
        copy_.ExitSpeed = 0;
        ShowFirst(*exitPicker_);
        exitSpeed_->setCurrentIndex(0);
    }
    send_(codes_.exitOn);
}

void PaneEffectBlock::OnEntryPicked()
{
    // When the shown name yields no code, copy_.EntryEffect keeps its previous value but the edit
    // is still reported.
    if (const auto code = entryPicker_->CodeOfName(entryPicker_->currentText()))
        copy_.EntryEffect = *code;
    send_(codes_.entryEffect);
}

void PaneEffectBlock::OnExitPicked()
{
    if (const auto code = exitPicker_->CodeOfName(exitPicker_->currentText()))
        copy_.ExitEffect = *code;
    send_(codes_.exitEffect);
}

void PaneEffectBlock::OnEntrySpeed()
{
    copy_.EntrySpeed = SpeedOf(entrySpeed_->currentText());
    send_(codes_.entrySpeed);
}

void PaneEffectBlock::OnExitSpeed()
{
    copy_.ExitSpeed = SpeedOf(exitSpeed_->currentText());
    send_(codes_.exitSpeed);
}

// Load shows StayTime divided by 1000, so the edited seconds are turned back into the stored unit
// before codes_.stay is sent.
void PaneEffectBlock::OnStay()
{
    copy_.StayTime = pane::SecondsToMilliseconds(pane::DigitRule(stay_->text()));
    send_(codes_.stay);
}

} // namespace korva
