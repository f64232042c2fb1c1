/*
 * A property pane for one program: its name, its play mode (sequential, fixed length, or timed by
 * date range, weekdays and time of day), and a border picture with a colour class, colour, speed
 * and effect. Load copies a CLEDView into WorkingCopy and writes the controls while loading_ is
 * set. Each handler for a user action changes one part of WorkingCopy and sends the whole copy to
 * the program's view as UM_PROGRAMPRO, with a code naming the change. Visibility of each section
 * goes through the Show functions. Handlers whose signals also fire when the program writes the
 * control return early while loading_ is set.
 */
#include "shell/ui/programpro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include "platform/atoi.h"
#include "shell/records.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/framepicturelist.h"
#include "shell/ui/widgets/placecontrol.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

QDate DateOf(const OleDateTime& d)
{
    // An invalid date falls back to today, and an invalid time (below) to midnight.
    return d.IsValid() ? QDate(d.Year(), d.Month(), d.Day()) : QDate::currentDate();
}

QTime TimeOf(const OleDateTime& t)
{
    return t.IsValid() ? QTime(t.Hour(), t.Minute(), t.Second()) : QTime(0, 0, 0);
}

} // namespace

QStringList CProgrampro::EffectNames()
{
    // The same list fills effect_, bounds the effect index in Load, and maps the chosen text back
    // to an index in OnEffect.
    return BorderEffectNames();
}

template <typename T>
T* CProgrampro::Make(int id)
{
    return NameControl<T>(this, id);
}

QWidget* CProgrampro::Control(int id) const
{
    // Finds a child by the name "c" followed by the id, or answers null when there is none.
    return findChild<QWidget*>(QStringLiteral("c%1").arg(id));
}

CProgrampro::CProgrampro(const QString& programFolder, QWidget* parent)
    : PaneWindow(parent),
      programFolder_(programFolder.isEmpty() && QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                                              : programFolder)
{
    // Group frames first, so the controls over them stay on top.
    playGroup_ = Make<QGroupBox>(1309);
    playGroup_->setGeometry(8, 58, 170, 100);
    timingGroup_ = Make<QGroupBox>(1307);
    timingGroup_->setGeometry(190, 4, 440, 84);
    dateGroup_ = Make<QGroupBox>(1304);
    dateGroup_->setGeometry(190, 92, 216, 62);
    timeGroup_ = Make<QGroupBox>(1306);
    timeGroup_->setGeometry(414, 92, 216, 62);
    weekdayGroup_ = Make<QGroupBox>(1059);
    weekdayGroup_->setGeometry(190, 158, 440, 62);
    fixedGroup_ = Make<QGroupBox>(1305);
    // The fixed-length group sits at the timing group's corner. The handlers and Load show only
    // one of the two at a time.
    fixedGroup_->setGeometry(190, 4, 300, 76);
    pictureGroup_ = Make<QGroupBox>(1303);
    pictureGroup_->setGeometry(642, 4, 300, 112);
    settingsGroup_ = Make<QGroupBox>(1308);
    settingsGroup_->setGeometry(950, 4, 230, 112);

    nameLabel_ = Make<QLabel>(1183);
    nameLabel_->setGeometry(10, 8, 168, 18);
    name_ = Make<QLineEdit>(1034);
    name_->setGeometry(10, 28, 168, 22);

    sequential_ = Make<QRadioButton>(1156);
    sequential_->setGeometry(18, 76, 156, 22);
    fixed_ = Make<QRadioButton>(1153);
    fixed_->setGeometry(18, 102, 156, 22);
    timed_ = Make<QRadioButton>(1302);
    timed_->setGeometry(18, 128, 156, 22);

    dateBox_ = Make<QCheckBox>(1023);
    dateBox_->setGeometry(200, 12, 140, 20);
    weekdayBox_ = Make<QCheckBox>(1024);
    weekdayBox_->setGeometry(344, 12, 140, 20);
    timeBox_ = Make<QCheckBox>(1152);
    timeBox_->setGeometry(488, 12, 140, 20);
    timingNote_ = Make<QLabel>(1257);
    timingNote_->setGeometry(200, 32, 424, 50);
    timingNote_->setWordWrap(true);
    timingNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    startDateLabel_ = Make<QLabel>(1261);
    startDateLabel_->setGeometry(198, 100, 84, 20);
    endDateLabel_ = Make<QLabel>(1262);
    endDateLabel_->setGeometry(198, 126, 84, 20);
    startDate_ = Make<QDateEdit>(1074);
    startDate_->setGeometry(284, 100, 114, 22);
    endDate_ = Make<QDateEdit>(1075);
    endDate_->setGeometry(284, 126, 114, 22);
    for (QDateEdit* d : {startDate_, endDate_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }

    startTimeLabel_ = Make<QLabel>(1263);
    startTimeLabel_->setGeometry(422, 100, 84, 20);
    endTimeLabel_ = Make<QLabel>(1264);
    endTimeLabel_->setGeometry(422, 126, 84, 20);
    startTime_ = Make<QTimeEdit>(1082);
    startTime_->setGeometry(508, 100, 114, 22);
    endTime_ = Make<QTimeEdit>(1083);
    endTime_->setGeometry(508, 126, 114, 22);

    // Each weekday box carries one bit, and the seven bits add up to 127. Boxes are laid out four
    // per row, so slots 0 to 3 form the first row and 4 to 6 the second. allWeekdays_ takes the
    // free fourth column of that second row, at y 166 + 26 = 192.
    const std::pair<int, std::int32_t> days[] = {{1080, 2},  {1019, 4},  {1018, 8}, {1017, 16},
                                                 {1020, 32}, {1021, 64}, {1022, 1}};
    int slot = 0;
    for (const auto& [id, value] : days) {
        QCheckBox* box = Make<QCheckBox>(id);
        box->setGeometry(198 + (slot % 4) * 108, 166 + (slot / 4) * 26, 104, 20);
        weekdays_.emplace_back(box, value);
        ++slot;
    }
    allWeekdays_ = Make<QCheckBox>(1025);
    allWeekdays_->setGeometry(198 + 3 * 108, 192, 104, 20);

    fixedNote_ = Make<QLabel>(1266);
    fixedNote_->setGeometry(200, 16, 280, 20);
    fixedLength_ = Make<QLineEdit>(1077);
    fixedLength_->setGeometry(200, 44, 90, 22);
    secondsLabel_ = Make<QLabel>(1202);
    secondsLabel_->setGeometry(296, 46, 40, 20);

    border_ = Make<QCheckBox>(1154);
    border_->setGeometry(10, 168, 168, 22);

    oneColour_ = Make<QRadioButton>(1320);
    oneColour_->setGeometry(652, 14, 80, 22);
    multiColour_ = Make<QRadioButton>(1321);
    multiColour_->setGeometry(652, 46, 80, 22);
    customColour_ = Make<QRadioButton>(1322);
    customColour_->setGeometry(652, 78, 80, 22);
    oneList_ = Make<FramePictureList>(1155);
    oneList_->setGeometry(734, 14, 150, 24);
    multiList_ = Make<FramePictureList>(1157);
    multiList_->setGeometry(734, 46, 150, 24);
    customList_ = Make<FramePictureList>(1159);
    customList_->setGeometry(734, 78, 150, 24);
    define_ = Make<QPushButton>(1319);
    define_->setGeometry(888, 78, 48, 24);

    colourLabel_ = Make<QLabel>(1190);
    colourLabel_->setGeometry(960, 16, 56, 20);
    colour_ = Make<CColorSelectComboBox>(1158);
    colour_->setGeometry(1018, 14, 154, 24);
    speedLabel_ = Make<QLabel>(1326);
    speedLabel_->setGeometry(960, 48, 56, 20);
    speed_ = Make<QComboBox>(1160);
    speed_->setGeometry(1018, 46, 154, 24);
    effectLabel_ = Make<QLabel>(1327);
    effectLabel_->setGeometry(960, 80, 56, 20);
    effect_ = Make<QComboBox>(1161);
    effect_->setGeometry(1018, 78, 154, 24);

    // The resource texts that no section of a language file replaces (ApplyTexts
    // shows them in the language shown where the table has their words).
    oneColour_->setText(QStringLiteral("单色"));
    multiColour_->setText(QStringLiteral("彩色"));
    customColour_->setText(QStringLiteral("自定义"));
    define_->setText(QStringLiteral("定义"));
    speedLabel_->setText(QStringLiteral("速度："));
    effectLabel_->setText(QStringLiteral("特技："));
    colourLabel_->setText(QStringLiteral("颜色"));

    // User actions only: a load writes the controls without sending anything, but
    // the fixed-length edit reports every change of its text.
    connect(name_, &QLineEdit::textEdited, this, &CProgrampro::OnName);
    connect(sequential_, &QRadioButton::clicked, this, &CProgrampro::OnSequential);
    connect(fixed_, &QRadioButton::clicked, this, &CProgrampro::OnFixedLength);
    connect(timed_, &QRadioButton::clicked, this, &CProgrampro::OnTimed);
    connect(dateBox_, &QCheckBox::clicked, this, [this] { OnTimingBox(dateBox_, PlayDateRange, &CProgrampro::ShowDates); });
    connect(weekdayBox_, &QCheckBox::clicked, this,
            [this] { OnTimingBox(weekdayBox_, PlayWeekdays, &CProgrampro::ShowWeekdays); });
    connect(timeBox_, &QCheckBox::clicked, this, [this] { OnTimingBox(timeBox_, PlayTimeRange, &CProgrampro::ShowTimes); });
    // dateChanged and timeChanged also fire on setDate and setTime, so OnDate and OnTime return
    // while loading_ is set.
    connect(startDate_, &QDateEdit::dateChanged, this, [this] { OnDate(true); });
    connect(endDate_, &QDateEdit::dateChanged, this, [this] { OnDate(false); });
    connect(startTime_, &QTimeEdit::timeChanged, this, [this] { OnTime(true); });
    connect(endTime_, &QTimeEdit::timeChanged, this, [this] { OnTime(false); });
    for (const auto& [box, value] : weekdays_)
        connect(box, &QCheckBox::clicked, this, [this, b = box, v = value] { OnWeekday(b, v); });
    connect(allWeekdays_, &QCheckBox::clicked, this, &CProgrampro::OnAllWeekdays);
    connect(fixedLength_, &QLineEdit::textChanged, this, &CProgrampro::OnFixedLengthText);
    connect(border_, &QCheckBox::clicked, this, &CProgrampro::OnBorder);
    connect(oneList_, &QComboBox::activated, this, [this] { OnPictureList(oneList_, CodeOneColourPicture); });
    connect(multiList_, &QComboBox::activated, this, [this] { OnPictureList(multiList_, CodeMultiColourPicture); });
    connect(customList_, &QComboBox::activated, this, [this] { OnPictureList(customList_, CodeCustomPicture); });
    connect(oneColour_, &QRadioButton::clicked, this, [this] { OnClassRadio(0); });
    connect(multiColour_, &QRadioButton::clicked, this, [this] { OnClassRadio(1); });
    connect(customColour_, &QRadioButton::clicked, this, [this] { OnClassRadio(2); });
    connect(colour_, &QComboBox::activated, this, &CProgrampro::OnColour);
    connect(speed_, &QComboBox::activated, this, &CProgrampro::OnSpeed);
    connect(effect_, &QComboBox::activated, this, &CProgrampro::OnEffect);

    OnInitDialog();
}

void CProgrampro::OnInitDialog()
{
    // loading_ is set across the whole setup, so the handlers that check it send nothing.
    loading_ = true;
    ApplyTexts();
    oneColour_->setChecked(true);
    multiList_->setEnabled(false);
    customList_->setEnabled(false);
    define_->setEnabled(false);
    startTime_->setDisplayFormat(QStringLiteral("HH : mm"));
    endTime_->setDisplayFormat(QStringLiteral("HH : mm"));
    // A checked button in an auto-exclusive group cannot be unchecked by setChecked(false), so
    // exclusivity is lifted around the unchecking.
    sequential_->setAutoExclusive(false);
    sequential_->setChecked(false);
    fixed_->setChecked(false);
    sequential_->setAutoExclusive(true);
    for (const auto& [box, value] : weekdays_)
        box->setChecked(value == 2);
    ShowTiming(false);
    ShowDates(false);
    ShowWeekdays(false);
    ShowTimes(false);
    ShowFixed(false);
    ShowBorder(false);
    colourLabel_->hide();
    loading_ = false;
}

void CProgrampro::ApplyTexts()
{
    const std::pair<QWidget*, int> texts[] = {
        {nameLabel_, 841},   {sequential_, 873},  {fixed_, 860},          {timed_, 842},
        {dateBox_, 843},     {weekdayBox_, 846},  {timeBox_, 855},        {timingNote_, 858},
        {startDateLabel_, 844}, {endDateLabel_, 845}, {startTimeLabel_, 856}, {endTimeLabel_, 857},
        {allWeekdays_, 854}, {secondsLabel_, 861}, {fixedNote_, 862},     {border_, 864},
    };
    // qobject_cast picks the setter: QLabel for labels, QAbstractButton for the check boxes and
    // radio buttons.
    for (const auto& [widget, slot] : texts) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(UiTexts().Text(slot));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(UiTexts().Text(slot));
    }
    // The border switch has a slot of its own (864 above); the colour label is 1190.
    for (const auto& [id, slot] : BorderBlockTextSlots())
        if (id != 1154)
            ApplyResourceText(Control(id), slot);
    ApplyResourceText(colourLabel_, BorderColourLabelSlot);
    playGroup_->setTitle(UiTexts().Text(872));
    // Slots run from 847 upward in weekdays_ order, so the box with bit 1, last in the list, takes
    // 853.
    for (std::size_t i = 0; i < weekdays_.size(); ++i)
        weekdays_[i].first->setText(UiTexts().Text(847 + int(i)));

    const std::pair<FramePictureList*, const char*> lists[] = {
        {multiList_, MultiColorClass}, {oneList_, OneColorClass}, {customList_, CustomColorClass}};
    // Each list is refilled from the folder of its colour class under programFolder_, and its
    // entry starting with "1" is selected.
    for (const auto& [list, colourClass] : lists) {
        list->Picker.ColourClass = QString::fromLatin1(colourClass);
        list->Picker.Folder = FrameFolderOf(list->Picker.ColourClass);
        list->FillPictures(programFolder_);
        list->SelectPrefix(QStringLiteral("1"));
    }

    speed_->clear();
    // Speeds are the texts "0" to "10". Index 1 selects "1", and effect index 1 is likewise the
    // default.
    for (int i = 0; i <= 10; ++i)
        speed_->addItem(QString::number(i));
    speed_->setCurrentIndex(1);
    effect_->clear();
    effect_->addItems(EffectNames());
    effect_->setCurrentIndex(1);
    FillColorCombo(*colour_);
    colour_->SelectColour(LedRed);
    // This runs last, once every text above is in place.
    FitLabelsToTexts();
}

LRESULT CProgrampro::windowProc(UINT message, WPARAM, LPARAM lParam)
{
    if (message == UM_PROGRAMPRO) {
        // A null program is ignored.
        if (const CLEDView* program = fromLParam<CLEDView>(lParam))
            Load(*program);
    } else if (message == UM_LANGUAGE) {
        // The picker lists and combos are refilled here, under loading_.
        loading_ = true;
        ApplyTexts();
        loading_ = false;
    }
    return 0;
}

void CProgrampro::Send(WPARAM code)
{
    // The whole working copy is sent to the loaded program's view. The code tells which field
    // changed.
    sendMessage(WorkingCopy.ViewWindow, UM_PROGRAMPRO, code, toLParam(&WorkingCopy));
}

void CProgrampro::ShowTiming(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{timingGroup_, dateBox_, weekdayBox_, timeBox_, timingNote_})
        w->setVisible(show);
}

void CProgrampro::ShowDates(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{dateGroup_, startDateLabel_, endDateLabel_, startDate_, endDate_})
        w->setVisible(show);
}

void CProgrampro::ShowWeekdays(bool show)
{
    weekdayGroup_->setVisible(show);
    allWeekdays_->setVisible(show);
    for (const auto& [box, value] : weekdays_)
        box->setVisible(show);
}

void CProgrampro::ShowTimes(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{timeGroup_, startTimeLabel_, endTimeLabel_, startTime_, endTime_})
        w->setVisible(show);
}

void CProgrampro::ShowFixed(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{fixedGroup_, fixedLength_, secondsLabel_, fixedNote_})
        w->setVisible(show);
}

void CProgrampro::ShowBorder(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{oneColour_, multiColour_, customColour_, effectLabel_, speedLabel_,
                                                      colourLabel_, oneList_, multiList_, customList_, colour_, speed_,
                                                      effect_, define_, pictureGroup_, settingsGroup_})
        w->setVisible(show);
}

void CProgrampro::Load(const CLEDView& program)
{
    loading_ = true;
    // OnBorder uses this key to find the loaded program again.
    LoadedProgramKey = program.Key;
    name_->setText(program.Name);

    WorkingCopy.Key = program.Key;
    WorkingCopy.ViewWindow = program.ViewWindow;
    WorkingCopy.PlayMode = program.PlayMode;
    WorkingCopy.Weekdays = program.Weekdays;
    WorkingCopy.Name = program.Name;
    // Dates are kept at midnight. Times are put on 1899-12-30, the zero day of OLE dates, so only
    // the time of day counts.
    WorkingCopy.StartDate = OleDateTime(program.StartDate.Year(), program.StartDate.Month(), program.StartDate.Day(), 0, 0, 0);
    WorkingCopy.EndDate = OleDateTime(program.EndDate.Year(), program.EndDate.Month(), program.EndDate.Day(), 0, 0, 0);
    WorkingCopy.StartTime = OleDateTime(1899, 12, 30, program.StartTime.Hour(), program.StartTime.Minute(),
                                        program.StartTime.Second());
    WorkingCopy.EndTime =
        OleDateTime(1899, 12, 30, program.EndTime.Hour(), program.EndTime.Minute(), program.EndTime.Second());
    startDate_->setDate(DateOf(program.StartDate));
    endDate_->setDate(DateOf(program.EndDate));
    startTime_->setTime(TimeOf(program.StartTime));
    endTime_->setTime(TimeOf(program.EndTime));

    // Exclusivity is lifted on all three radios so each can be cleared and then set from the mode
    // bits; it comes back at the end of this block.
    sequential_->setAutoExclusive(false);
    fixed_->setAutoExclusive(false);
    timed_->setAutoExclusive(false);
    sequential_->setChecked(false);
    fixed_->setChecked(false);
    timed_->setChecked(false);

    const std::int32_t mode = program.PlayMode;
    if (mode & PlaySequential) {
        ShowTiming(false);
        ShowDates(false);
        ShowWeekdays(false);
        ShowTimes(false);
        ShowFixed(false);
        sequential_->setChecked(true);
    }
    if (mode & (PlayDateRange | PlayTimeRange | PlayWeekdays)) {
        timed_->setChecked(true);
        ShowTiming(true);
        dateBox_->setChecked(mode & PlayDateRange);
        ShowDates(mode & PlayDateRange);
        weekdayBox_->setChecked(mode & PlayWeekdays);
        ShowWeekdays(mode & PlayWeekdays);
        timeBox_->setChecked(mode & PlayTimeRange);
        ShowTimes(mode & PlayTimeRange);
    }
    // The fixed-length bit is tested last, so when it is set it hides the timing sections that the
    // timed bits may have shown.
    if (mode & PlayFixedLength) {
        fixed_->setChecked(true);
        ShowTiming(false);
        ShowDates(false);
        ShowWeekdays(false);
        ShowTimes(false);
        ShowFixed(true);
    } else {
        fixed_->setChecked(false);
        ShowFixed(false);
    }
    sequential_->setAutoExclusive(true);
    fixed_->setAutoExclusive(true);
    timed_->setAutoExclusive(true);

    // Saturday down to Monday by subtraction; Sunday takes what is left.
    std::int32_t rest = program.Weekdays;
    // Indices 5 down to 0 hold bits 64 down to 2, each taken when it still fits. Example: Weekdays
    // 7 gives 64 to 8 off, 4 on (rest 3), 2 on (rest 1), and the last box, for bit 1, on.
    for (int i = 5; i >= 0; --i) {
        auto& [box, value] = weekdays_[std::size_t(i)];
        const bool on = rest - value >= 0;
        box->setChecked(on);
        if (on)
            rest -= value;
    }
    weekdays_[6].first->setChecked(rest >= 1);

    WorkingCopy.BorderOn = program.BorderOn;
    WorkingCopy.BorderColour = program.BorderColour;
    WorkingCopy.BorderPictureName = program.BorderPictureName;
    WorkingCopy.BorderPicturePath = program.BorderPicturePath;
    WorkingCopy.BorderSpeed = program.BorderSpeed;
    WorkingCopy.BorderWidth = program.BorderWidth;
    WorkingCopy.BorderEffect = program.BorderEffect;
    WorkingCopy.BorderColourClass = program.BorderColourClass;

    border_->setChecked(program.BorderOn);
    ShowBorder(program.BorderOn);
    SelectClass(program.BorderColourClass);
    // Only the one-colour class loads a colour into the colour combo.
    if (program.BorderColourClass == QLatin1String(OneColorClass)) {
        oneList_->SelectName(program.BorderPictureName);
        colour_->SelectColour(ColorRef(program.BorderColour));
    } else if (program.BorderColourClass == QLatin1String(MultiColorClass)) {
        multiList_->SelectName(program.BorderPictureName);
    } else if (program.BorderColourClass == QLatin1String(CustomColorClass)) {
        customList_->SelectName(program.BorderPictureName);
    }
    // An effect outside the list leaves the combo as it was.
    if (program.BorderEffect >= 0 && program.BorderEffect < int(EffectNames().size()))
        effect_->setCurrentIndex(program.BorderEffect);
    // The speed is matched by exact text: 5 finds "5", while 12 is not found and the combo keeps
    // its current entry.
    const int speed = speed_->findText(QString::number(program.BorderSpeed), Qt::MatchExactly);
    if (speed >= 0)
        speed_->setCurrentIndex(speed);
    // loading_ is cleared first, so that the explicit OnFixedLengthText call below sends. The
    // signal is blocked while writing, so the load sends exactly one CodeFixedLength.
    loading_ = false;

    // The fixed-length edit reports its text whenever it is written, the load's too.
    {
        const QSignalBlocker block(fixedLength_);
        fixedLength_->setText(QString::number(program.FixedLength));
    }
    OnFixedLengthText();
}

void CProgrampro::SelectClass(const QString& colourClass)
{
    // An unknown class changes nothing. The colour combo is enabled only for one colour, and the
    // define button only for custom.
    if (colourClass == QLatin1String(OneColorClass)) {
        oneColour_->setChecked(true);
        oneList_->setEnabled(true);
        colour_->setEnabled(true);
        multiList_->setEnabled(false);
        customList_->setEnabled(false);
        define_->setEnabled(false);
    } else if (colourClass == QLatin1String(MultiColorClass)) {
        multiColour_->setChecked(true);
        oneList_->setEnabled(false);
        colour_->setEnabled(false);
        multiList_->setEnabled(true);
        customList_->setEnabled(false);
        define_->setEnabled(false);
    } else if (colourClass == QLatin1String(CustomColorClass)) {
        customColour_->setChecked(true);
        oneList_->setEnabled(false);
        colour_->setEnabled(false);
        multiList_->setEnabled(false);
        customList_->setEnabled(true);
        define_->setEnabled(true);
    }
}

void CProgrampro::OnName()
{
    // Connected to textEdited, so only typing sends the name.
    WorkingCopy.Name = name_->text();
    Send(CodeName);
}

void CProgrampro::OnSequential()
{
    ShowTiming(false);
    ShowDates(false);
    ShowWeekdays(false);
    ShowTimes(false);
    ShowFixed(false);
    // The whole mode is replaced, dropping any timed bits. The timing check boxes keep their
    // state, and OnTimed rebuilds the mode from them.
    WorkingCopy.PlayMode = PlaySequential;
    Send(CodePlayMode);
}

void CProgrampro::OnFixedLength()
{
    ShowTiming(false);
    ShowDates(false);
    ShowWeekdays(false);
    ShowTimes(false);
    ShowFixed(true);
    WorkingCopy.PlayMode = PlayFixedLength;
    Send(CodePlayMode);
}

void CProgrampro::OnTimed()
{
    // The mode is built from the three timing check boxes.
    std::int32_t mode = 0;
    ShowTiming(true);
    if (dateBox_->isChecked()) {
        mode |= PlayDateRange;
        ShowDates(true);
    }
    if (weekdayBox_->isChecked()) {
        mode |= PlayWeekdays;
        ShowWeekdays(true);
    }
    if (timeBox_->isChecked()) {
        mode |= PlayTimeRange;
        ShowTimes(true);
    }
    // With none checked, timed play falls back to the time of day and checks its box.
    if (mode == 0) {
        timeBox_->setChecked(true);
        mode = PlayTimeRange;
        ShowTimes(true);
    }
    ShowFixed(false);
    WorkingCopy.PlayMode = mode;
    Send(CodePlayMode);
}

// Sets or clears one timing bit and shows or hides that bit's section through the member function
// passed in.
void CProgrampro::OnTimingBox(QCheckBox* box, std::int32_t bit, void (CProgrampro::*show)(bool))
{
    const bool on = box->isChecked();
    if (on)
        WorkingCopy.PlayMode |= bit;
    else
        WorkingCopy.PlayMode &= ~bit;
    (this->*show)(on);
    // Timed play keeps at least the time of day.
    if (WorkingCopy.PlayMode == 0) {
        WorkingCopy.PlayMode = PlayTimeRange;
        timeBox_->setChecked(true);
        ShowTimes(true);
    }
    Send(CodePlayMode);
}

void CProgrampro::OnDate(bool start)
{
    if (loading_)
        return;
    const QDate d = (start ? startDate_ : endDate_)->date();
    (start ? WorkingCopy.StartDate : WorkingCopy.EndDate) = OleDateTime(d.year(), d.month(), d.day(), 0, 0, 0);
    Send(start ? CodeStartDate : CodeEndDate);
}

void CProgrampro::OnTime(bool start)
{
    if (loading_)
        return;
    const QTime t = (start ? startTime_ : endTime_)->time();
    (start ? WorkingCopy.StartTime : WorkingCopy.EndTime) = OleDateTime(1899, 12, 30, t.hour(), t.minute(), t.second());
    Send(start ? CodeStartTime : CodeEndTime);
}

void CProgrampro::OnWeekday(QCheckBox* box, std::int32_t value)
{
    // Only this box's bit changes. allWeekdays_ is not updated to match.
    if (box->isChecked())
        WorkingCopy.Weekdays |= value;
    else
        WorkingCopy.Weekdays &= ~value;
    Send(CodeWeekdays);
}

void CProgrampro::OnAllWeekdays()
{
    const bool on = allWeekdays_->isChecked();
    // 127 sets all seven day bits.
    WorkingCopy.Weekdays = on ? 127 : 0;
    for (const auto& [box, value] : weekdays_)
        box->setChecked(on);
    Send(CodeWeekdays);
}

void CProgrampro::OnFixedLengthText()
{
    if (loading_)
        return;
    QString digits = fixedLength_->text();
    // Every non-digit becomes '0' before conversion, so "1a5" becomes "105".
    for (QChar& c : digits)
        if (c < u'0' || c > u'9')
            c = u'0';
    WorkingCopy.FixedLength = AsciiToInt(digits);
    Send(CodeFixedLength);
}

void CProgrampro::OnBorder()
{
    const bool on = border_->isChecked();
    // The picture is taken from the one-colour list whatever class is selected.
    const std::vector<FRAME_PIC>& pictures = oneList_->Picker.Pictures;
    // The second one-colour picture, or the only one; with none there is nothing
    // to draw a border with and the switch stays off.
    const FRAME_PIC* picture = pictures.size() >= 2 ? &pictures[1] : pictures.empty() ? nullptr : &pictures[0];
    if (on && !picture) {
        border_->setChecked(false);
        WorkingCopy.BorderOn = false;
        ShowBorder(false);
        return;
    }
    WorkingCopy.BorderOn = on;
    ShowBorder(on);
    if (on) {
        WorkingCopy.BorderPicturePath = picture->Path;
        WorkingCopy.BorderPictureName = picture->Name;
    }
    // CodeBorderOn goes out before the frame notice that describes the change.
    Send(CodeBorderOn);

    FRAMENOTICE notice;
    notice.ProgramKey = WorkingCopy.Key;
    notice.OwnerKey = WorkingCopy.Key;
    // The program owns its own border: owner and program share the key, at level 0.
    notice.Level = 0;
    notice.OwnerName = WorkingCopy.Name;
    if (on) {
        notice.Picture = picture->Name;
        // OwnerProgram stays null when FindProgram is not set.
        notice.OwnerProgram = FindProgram ? FindProgram(LoadedProgramKey) : nullptr;
    } else {
        notice.Picture = NoBorderPicture();
    }
    sendMessage(WorkingCopy.ViewWindow, UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
}

void CProgrampro::OnPictureList(FramePictureList* list, WPARAM code)
{
    // A text the picker does not know leaves the picture fields unchanged, but the code is still
    // sent.
    if (const FRAME_PIC* entry = list->Picker.Find(list->currentText())) {
        WorkingCopy.BorderPictureName = list->currentText();
        WorkingCopy.BorderPicturePath = entry->Path;
        // The border width is taken from the picture's height.
        WorkingCopy.BorderWidth = list->PictureHeight();
    }
    Send(code);
}

void CProgrampro::OnClassRadio(int which)
{
    // which indexes these three parallel arrays: 0 for one colour, 1 for multicolour, 2 for
    // custom.
    FramePictureList* lists[] = {oneList_, multiList_, customList_};
    const char* classes[] = {OneColorClass, MultiColorClass, CustomColorClass};
    const WPARAM codes[] = {CodeOneColourPicture, CodeMultiColourPicture, CodeCustomPicture};
    SelectClass(QString::fromLatin1(classes[which]));
    FramePictureList* list = lists[which];
    if (const FRAME_PIC* entry = list->Picker.Find(list->currentText())) {
        WorkingCopy.BorderPictureName = list->currentText();
        WorkingCopy.BorderPicturePath = entry->Path;
        WorkingCopy.BorderWidth = list->PictureHeight();
        // The colour class changes only when the list's current entry is found.
        WorkingCopy.BorderColourClass = list->Picker.ColourClass;
    }
    Send(codes[which]);
}

void CProgrampro::OnColour()
{
    const qint64 colour = colour_->ItemColour(colour_->currentIndex());
    // Only the three LED colours are stored and applied to the one-colour pictures. Any other
    // colour still sends the code with the stored colour unchanged.
    if (colour == LedRed || colour == LedGreen || colour == LedYellow) {
        WorkingCopy.BorderColour = std::int32_t(colour);
        oneList_->SetColour(ColorRef(colour));
    }
    Send(CodeBorderColour);
}

void CProgrampro::OnSpeed()
{
    // The combo's texts are the numbers themselves, so "7" is stored as speed 7.
    WorkingCopy.BorderSpeed = AsciiToInt(speed_->currentText());
    Send(CodeBorderSpeed);
}

void CProgrampro::OnEffect()
{
    // The effect is matched by its text, not by the combo's index. An unknown text keeps the old
    // effect but still sends the code.
    const int index = EffectNames().indexOf(effect_->currentText());
    if (index >= 0)
        WorkingCopy.BorderEffect = index;
    Send(CodeBorderEffect);
}

} // namespace korva
