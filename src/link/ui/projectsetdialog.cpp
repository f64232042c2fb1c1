/*
 * Edits a CProjectSet schedule record: the display off and on periods, the brightness periods with
 * their levels, and the card's clock. The constructor builds the pickers, fills them from the
 * record with WriteControls and enables the rows. After that the record is kept in step with the
 * controls: ReadControls copies them back before each change is applied, and the level lists write
 * straight into their own record fields. The filling_ flag marks updates made by code, so the
 * change handlers do not write back into the record. RunProjectSetDialog runs the dialog modally,
 * and InstallProjectSetDialog registers it as the compile services' schedule confirmation.
 */
#include "link/ui/projectsetdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "compiler/compilecarddata.h"
#include "shell/projectset.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Label text comes from a text slot; an id of 0 leaves the object name unset, as for the row
// labels between the pickers.
QLabel* Label(int slot, QWidget* parent, int id = 0)
{
    auto* label = new QLabel(SlotText(slot), parent);
    if (id)
        label->setObjectName(QString::number(id));
    return label;
}

// Hours and minutes are stored as time-only OleDateTime values on a fixed base date, so only the
// hour or the minute part carries the setting.
OleDateTime HourValue(int hour) { return OleDateTime(1899, 12, 30, hour, 0, 0); }
OleDateTime MinuteValue(int minute) { return OleDateTime(1899, 12, 30, 0, minute, 0); }

// An invalid value (from a project file) shows as 0 until it is edited.
int Shown(int part) { return part < 0 ? 0 : part; }

} // namespace

// Only three minutes give :00 and every other minute gives :30. Stepping up from :00 gives 01 and
// so :30. Stepping up from :30 gives 31 and so :00, and stepping down from :30 gives 29 and so
// :00. A typed 45 becomes :30, so the picker moves between the two half hours.
int CProjectSetDialog::SnapMinute(int minute)
{
    return minute == 0 || minute == 29 || minute == 31 ? 0 : 30;
}

QTimeEdit* CProjectSetDialog::MakeHourPicker(int id)
{
    auto* picker = new QTimeEdit(this);
    picker->setObjectName(QString::number(id));
    picker->setDisplayFormat(QStringLiteral("HH"));
    picker->setWrapping(true);
    return picker;
}

QTimeEdit* CProjectSetDialog::MakeMinutePicker(int id)
{
    auto* picker = new QTimeEdit(this);
    picker->setObjectName(QString::number(id));
    picker->setDisplayFormat(QStringLiteral("mm"));
    // Stepping down from :00 reaches :59 and so :30.
    picker->setWrapping(true);
    // A typed minute counts when it is finished, not digit by digit.
    picker->setKeyboardTracking(false);
    connect(picker, &QTimeEdit::timeChanged, this, [this, picker] { OnMinuteChanged(picker); });
    return picker;
}

// Lists 0 to items-1 and selects *level. A level that is not in the list, such as 9 in a nine-item
// list, finds index -1 and leaves nothing selected, which the handler ignores.
QComboBox* CProjectSetDialog::MakeLevelList(int id, int items, std::int32_t* level)
{
    auto* list = new QComboBox(this);
    list->setObjectName(QString::number(id));
    for (int i = 0; i < items; ++i)
        list->addItem(QString::number(i));
    list->setCurrentIndex(list->findText(QString::number(*level)));
    // The handler refreshes the record from the other controls first, then writes the chosen level
    // straight into the record field it was made for; that pointer into record_ must stay valid
    // for as long as the list exists.
    connect(list, &QComboBox::currentIndexChanged, this, [this, list, level](int index) {
        if (filling_ || index < 0)
            return;
        ReadControls();
        *level = list->itemText(index).toInt();
    });
    return list;
}

CProjectSetDialog::CProjectSetDialog(CProjectSet& record, QWidget* parent) : QDialog(parent), record_(record)
{
    // filling_ stays set through construction, so the picker updates made by WriteControls below
    // run no change handlers.
    filling_ = true;
    setObjectName(QStringLiteral("169"));
    setWindowTitle(SlotText(884));

    auto* root = new QVBoxLayout(this);
    root->addWidget(Label(885, this, 1059));

    // One: display off and on again.
    auto* displayGroup = new QGroupBox(SlotText(886), this);
    displayGroup->setObjectName(QStringLiteral("1060"));
    auto* display = new QGridLayout(displayGroup);
    display->addWidget(Label(887, displayGroup, 1061), 0, 1, 1, 4, Qt::AlignCenter);
    display->addWidget(Label(888, displayGroup, 1062), 0, 5, 1, 4, Qt::AlignCenter);
    for (int k = 0; k < 4; ++k) {
        // Each display row uses five text slots, one for the check box and four for the labels
        // between the pickers, so row k starts at slot 889 + 5k; for example, the third row starts
        // at 899.
        const int slot = 889 + 5 * k;
        displayOn_[std::size_t(k)] = new QCheckBox(SlotText(slot), displayGroup);
        displayOn_[std::size_t(k)]->setObjectName(QString::number(1019 + k));
        displayOff_[std::size_t(k)] = {MakeHourPicker(1121 + k), MakeMinutePicker(1125 + k)};
        displayOnAt_[std::size_t(k)] = {MakeHourPicker(1129 + k), MakeMinutePicker(1133 + k)};
        const int row = k + 1;
        display->addWidget(displayOn_[std::size_t(k)], row, 0);
        display->addWidget(displayOff_[std::size_t(k)].hour, row, 1);
        display->addWidget(Label(slot + 1, displayGroup), row, 2);
        display->addWidget(displayOff_[std::size_t(k)].minute, row, 3);
        display->addWidget(Label(slot + 2, displayGroup), row, 4);
        display->addWidget(displayOnAt_[std::size_t(k)].hour, row, 5);
        display->addWidget(Label(slot + 3, displayGroup), row, 6);
        display->addWidget(displayOnAt_[std::size_t(k)].minute, row, 7);
        display->addWidget(Label(slot + 4, displayGroup), row, 8);
    }
    display->setColumnStretch(9, 1);
    root->addWidget(displayGroup);

    // Two: brightness at power-on and by the time of day.
    auto* brightGroup = new QGroupBox(SlotText(909), this);
    brightGroup->setObjectName(QStringLiteral("1063"));
    auto* bright = new QGridLayout(brightGroup);
    auto* powerOnRow = new QHBoxLayout;
    powerOnRow->addWidget(Label(910, brightGroup, 1064));
    powerOnLevel_ = MakeLevelList(1039, 10, &record_.PowerOnLevel);
    powerOnRow->addWidget(powerOnLevel_);
    powerOnRow->addWidget(Label(911, brightGroup, 1068));
    powerOnRow->addSpacing(16);
    powerOnRow->addWidget(Label(912, brightGroup, 1289));
    powerOnRow->addStretch();
    bright->addLayout(powerOnRow, 0, 0, 1, 7);
    bright->addWidget(Label(913, brightGroup, 1065), 1, 1, 1, 4, Qt::AlignCenter);
    bright->addWidget(Label(914, brightGroup, 1066), 1, 5, 1, 2, Qt::AlignCenter);
    for (int k = 0; k < 4; ++k) {
        // Four slots per brightness row: one for the check box, then labels after the hour picker,
        // the minute picker and the level list.
        const int slot = 915 + 4 * k;
        brightOn_[std::size_t(k)] = new QCheckBox(SlotText(slot), brightGroup);
        brightOn_[std::size_t(k)]->setObjectName(QString::number(1031 + k));
        brightStart_[std::size_t(k)] = {MakeHourPicker(1137 + k), MakeMinutePicker(1141 + k)};
        // The first period's list stops at 8.
        brightLevel_[std::size_t(k)] = MakeLevelList(1035 + k, k == 0 ? 9 : 10, &record_.BrightLevel[std::size_t(k)]);
        const int row = k + 2;
        bright->addWidget(brightOn_[std::size_t(k)], row, 0);
        bright->addWidget(brightStart_[std::size_t(k)].hour, row, 1);
        bright->addWidget(Label(slot + 1, brightGroup), row, 2);
        bright->addWidget(brightStart_[std::size_t(k)].minute, row, 3);
        bright->addWidget(Label(slot + 2, brightGroup), row, 4);
        bright->addWidget(brightLevel_[std::size_t(k)], row, 5);
        bright->addWidget(Label(slot + 3, brightGroup), row, 6);
    }
    bright->setColumnStretch(7, 1);
    root->addWidget(brightGroup);

    // Three: the card's clock, set when the file reaches the card on a U-disk.
    auto* clockGroup = new QGroupBox(SlotText(931), this);
    clockGroup->setObjectName(QStringLiteral("1067"));
    auto* clock = new QHBoxLayout(clockGroup);
    clockSetOn_ = new QCheckBox(SlotText(932), clockGroup);
    clockSetOn_->setObjectName(QStringLiteral("1042"));
    clockDate_ = new QDateEdit(clockGroup);
    clockDate_->setObjectName(QStringLiteral("1040"));
    clockDate_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    clockTime_ = new QTimeEdit(clockGroup);
    clockTime_->setObjectName(QStringLiteral("1041"));
    clockTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    clock->addWidget(clockSetOn_);
    clock->addWidget(clockDate_);
    clock->addWidget(clockTime_);
    clock->addStretch();
    root->addWidget(clockGroup);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(SlotText(933), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(SlotText(934), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CProjectSetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);

    // All nine check boxes: four for display, four for brightness and one for the clock. clicked
    // fires only on user action, so a click copies the controls into the record and then enables
    // the rows from it.
    std::array<QCheckBox*, 9> switches{};
    std::copy(displayOn_.begin(), displayOn_.end(), switches.begin());
    std::copy(brightOn_.begin(), brightOn_.end(), switches.begin() + 4);
    switches[8] = clockSetOn_;
    for (QCheckBox* box : switches)
        connect(box, &QCheckBox::clicked, this, [this] {
            ReadControls();
            EnableRows();
        });

    // Fill first, then clear filling_, then enable the rows from the record's period switches.
    WriteControls();
    filling_ = false;
    EnableRows();
}

// Copies every picker and check box into the record; the level lists are left out because their
// handlers write their values directly.
void CProjectSetDialog::ReadControls()
{
    for (std::size_t k = 0; k < 4; ++k) {
        record_.DisplayPeriodOn[k] = displayOn_[k]->isChecked() ? 1 : 0;
        record_.DisplayOffHour[k] = HourValue(displayOff_[k].hour->time().hour());
        record_.DisplayOffMinute[k] = MinuteValue(displayOff_[k].minute->time().minute());
        record_.DisplayOnHour[k] = HourValue(displayOnAt_[k].hour->time().hour());
        record_.DisplayOnMinute[k] = MinuteValue(displayOnAt_[k].minute->time().minute());
        record_.BrightPeriodOn[k] = brightOn_[k]->isChecked() ? 1 : 0;
        record_.BrightStartHour[k] = HourValue(brightStart_[k].hour->time().hour());
        record_.BrightStartMinute[k] = MinuteValue(brightStart_[k].minute->time().minute());
    }
    record_.ClockSetOn = clockSetOn_->isChecked() ? 1 : 0;
    const QDate d = clockDate_->date();
    // The date goes in at midnight and the time on the base date, so the two parts are kept in
    // separate fields.
    record_.ClockDate = OleDateTime(d.year(), d.month(), d.day(), 0, 0, 0);
    const QTime t = clockTime_->time();
    record_.ClockTime = OleDateTime(1899, 12, 30, t.hour(), t.minute(), t.second());
}

// Saves and restores filling_ rather than clearing it, so a call during construction or from
// OnMinuteChanged leaves the flag as the caller had it. While the flag is set, the timeChanged
// signals from setTime return early in OnMinuteChanged.
void CProjectSetDialog::WriteControls()
{
    const bool wasFilling = filling_;
    filling_ = true;
    auto setHour = [](QTimeEdit* picker, const OleDateTime& v) { picker->setTime(QTime(Shown(v.Hour()), 0)); };
    auto setMinute = [](QTimeEdit* picker, const OleDateTime& v) { picker->setTime(QTime(0, Shown(v.Minute()))); };
    for (std::size_t k = 0; k < 4; ++k) {
        displayOn_[k]->setChecked(record_.DisplayPeriodOn[k] != 0);
        setHour(displayOff_[k].hour, record_.DisplayOffHour[k]);
        setMinute(displayOff_[k].minute, record_.DisplayOffMinute[k]);
        setHour(displayOnAt_[k].hour, record_.DisplayOnHour[k]);
        setMinute(displayOnAt_[k].minute, record_.DisplayOnMinute[k]);
        brightOn_[k]->setChecked(record_.BrightPeriodOn[k] != 0);
        setHour(brightStart_[k].hour, record_.BrightStartHour[k]);
        setMinute(brightStart_[k].minute, record_.BrightStartMinute[k]);
    }
    clockSetOn_->setChecked(record_.ClockSetOn != 0);
    // An invalid clock date leaves the date picker at whatever it shows; the time parts pass
    // through Shown, so a negative part shows as 0.
    if (record_.ClockDate.IsValid())
        clockDate_->setDate(QDate(record_.ClockDate.Year(), record_.ClockDate.Month(), record_.ClockDate.Day()));
    clockTime_->setTime(QTime(Shown(record_.ClockTime.Hour()), Shown(record_.ClockTime.Minute()),
                              Shown(record_.ClockTime.Second())));
    filling_ = wasFilling;
}

// Enabling follows the record, not the check boxes, so callers copy the controls into the record
// first.
void CProjectSetDialog::EnableRows()
{
    for (std::size_t k = 0; k < 4; ++k) {
        const bool display = record_.DisplayPeriodOn[k] != 0;
        for (QWidget* w : {static_cast<QWidget*>(displayOff_[k].hour), static_cast<QWidget*>(displayOff_[k].minute),
                           static_cast<QWidget*>(displayOnAt_[k].hour), static_cast<QWidget*>(displayOnAt_[k].minute)})
            w->setEnabled(display);
        const bool bright = record_.BrightPeriodOn[k] != 0;
        brightStart_[k].hour->setEnabled(bright);
        brightStart_[k].minute->setEnabled(bright);
        brightLevel_[k]->setEnabled(bright);
    }
    clockDate_->setEnabled(record_.ClockSetOn != 0);
    clockTime_->setEnabled(record_.ClockSetOn != 0);
}

// A changed minute is snapped: the controls are first read into the record, the snapped value
// replaces only the field of the picker that changed, and WriteControls then shows it, with its
// own timeChanged ignored through filling_.
void CProjectSetDialog::OnMinuteChanged(QTimeEdit* picker)
{
    if (filling_)
        return;
    ReadControls();
    const OleDateTime snapped = MinuteValue(SnapMinute(picker->time().minute()));
    for (std::size_t k = 0; k < 4; ++k) {
        if (picker == displayOff_[k].minute)
            record_.DisplayOffMinute[k] = snapped;
        else if (picker == displayOnAt_[k].minute)
            record_.DisplayOnMinute[k] = snapped;
        else if (picker == brightStart_[k].minute)
            record_.BrightStartMinute[k] = snapped;
    }
    WriteControls();
}

// Reads the controls one last time so the record holds what is shown when OK closes the dialog.
void CProjectSetDialog::accept()
{
    ReadControls();
    QDialog::accept();
}

// The record is edited in place; returns true when the dialog closed with OK.
bool RunProjectSetDialog(CProjectSet& record, QWidget* parent)
{
    CProjectSetDialog dialog(record, parent);
    return dialog.exec() == QDialog::Accepted;
}

void InstallProjectSetDialog(QWidget* parent)
{
    // QPointer lets the owner be deleted before the hook runs: data() then gives null, and the
    // dialog opens without a parent.
    DefaultCompileServices().confirmSchedule = [owner = QPointer<QWidget>(parent)](CProjectSet& record) {
        return RunProjectSetDialog(record, owner.data());
    };
}

} // namespace korva
