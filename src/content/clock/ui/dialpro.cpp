/*
 * Builds and drives the property pane of the dial kind on top of CClockPane. It covers mark radii
 * and hand widths, the colours of the marks and hands, a background text with its font, position
 * and colour, and a time difference that is shown but disabled. Each control writes into the
 * CDialCrol working copy and sends its code. ColourList records tie each colour list to its text
 * slots and to the values stored for them, so ColourOf and ShowValue can convert between list text
 * and stored value. Because the layout sets echoLoads, a load that changes the text of a radius,
 * width, hours, minutes or background text edit reports that value back with the edit's code.
 */
#include "content/clock/ui/dialpro.h"

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "content/text/ui/panecommon.h"
#include "platform/atoi.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The change codes the handlers pass to Send; the border block's codes, 3351 to 3357, come from
// the layout.
constexpr int QuarterRadiusCode = 3330;
constexpr int QuarterColourCode = 3331;
constexpr int HourRadiusCode = 3332;
constexpr int HourMarkColourCode = 3333;
constexpr int HourWidthCode = 3334;
constexpr int MinuteWidthCode = 3335;
constexpr int HourHandCode = 3336;
constexpr int MinuteHandCode = 3337;
constexpr int SecondHandCode = 3338;
constexpr int DialHoursCode = 3339;
constexpr int DialSignCode = 3340;
constexpr int DialMinutesCode = 3341;
constexpr int DialFaceCode = 3342;
constexpr int DialSizeCode = 3343;
constexpr int TextOnCode = 3344;
constexpr int DialBoldCode = 3345;
constexpr int DialItalicCode = 3346;
constexpr int DialUnderlineCode = 3347;
constexpr int TextPosCode = 3348;
constexpr int DialTextCode = 3349;
constexpr int DialTextColourCode = 3350;

// TextOnSlot labels the text check box (1016) in the layout's label list.
constexpr int DialFaceSlot = 137;
constexpr int TextOnSlot = 670;

// The sign list's items. ReadTimeDifference and LoadKind compare against these same strings.
const QString& DialPlus()
{
    static const QString s = QStringLiteral("+");
    return s;
}

const QString& Minus()
{
    static const QString s = QStringLiteral("-");
    return s;
}

// The dial's property edits use their own ids. Its y edit reacts to every change, and its loads
// are echoed.
ClockPaneLayout DialLayout()
{
    ClockPaneLayout s;
    s.message = UM_DIALPRO;
    s.nameId = 1034;
    s.xId = 1035;
    s.yId = 1036;
    s.widthId = 1037;
    s.heightId = 1048;
    s.yOnChange = true;
    s.echoLoads = true;
    const int border[7] = {3351, 3352, 3353, 3354, 3355, 3356, 3357};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.labels = {{1182, 647}, {1183, 648}, {1184, 649}, {1204, 650}, {1186, 651}, {1187, 652}, {1188, 653},
                {1217, 654}, {1218, 655}, {1219, 656}, {1220, 657}, {1221, 658}, {1222, 659}, {1223, 660},
                {1224, 661}, {1225, 662}, {1226, 663}, {1227, 664}, {1214, 665}, {1215, 666}, {1228, 667},
                {1205, 668}, {1191, 669}, {1016, TextOnSlot}, {1014, 671}, {1015, 672}, {1017, 673},
                {1018, 674}};
    return s;
}

// Widens to 64 bits before adding, so a step past the int32 range is dropped and v returned
// unchanged. Nudged(2147483647, 1) stays 2147483647; Nudged(5, -1) gives 4.
std::int32_t Nudged(std::int32_t v, int by)
{
    const long long moved = (long long)v + by;
    if (moved > std::numeric_limits<std::int32_t>::max() || moved < std::numeric_limits<std::int32_t>::min())
        return v;
    return std::int32_t(moved);
}

} // namespace

CDialpro::CDialpro(const QString& programFolder, QWidget* parent)
    : CClockPane(DialLayout(), std::make_unique<CDialCrol>(), programFolder, parent)
{
    // A reference into the copy the base owns; BuildStyleButtons and the Connect calls bind to its
    // fields.
    CDialCrol& copy = WorkingCopy();
    BuildPropertyColumn();

    // The time difference, under the position block; shown, never enabled.
    Make<QGroupBox>(1226, {12, 110, 180, 86});
    Make<QLabel>(1227, {20, 132, 60, 20});
    sign_ = Make<QComboBox>(1021, {84, 130, 44, 24});
    hours_ = Make<QLineEdit>(1020, {20, 164, 40, 22});
    Make<QLabel>(1214, {62, 166, 20, 20});
    minutes_ = Make<QLineEdit>(1022, {84, 164, 40, 22});
    Make<QLabel>(1215, {126, 166, 20, 20});

    // Marks and hands.
    const QRect edit(206, 2, 336, 202);
    Make<QGroupBox>(1188, edit);
    const int ex = edit.x() + 8;
    // One line of the marks-and-hands group: an optional label and edit on the left, a colour
    // label and list on the right. The widgets made are written back through edit and colour.
    struct Row {
        int labelId;
        int editId;
        QLineEdit** edit;
        int colourLabelId;
        int colourId;
        ColourList* colour;
    };
    // The second-hand row has a null edit, so only its colour label and list are made.
    const Row rows[] = {
        {1218, 1029, &quarterRadius_, 1222, 1023, &quarterColour_},
        {1217, 1028, &hourRadius_, 1221, 1019, &hourMarkColour_},
        {1219, 1030, &hourWidth_, 1223, 1024, &hourHand_},
        {1220, 1031, &minuteWidth_, 1224, 1025, &minuteHand_},
        {0, 0, nullptr, 1225, 1026, &secondHand_},
    };
    // Rows sit 34 apart: y 22, 56, 90, 124 and 158.
    int y = 22;
    for (const Row& row : rows) {
        if (row.edit) {
            Make<QLabel>(row.labelId, {ex, y + 2, 80, 20});
            *row.edit = Make<QLineEdit>(row.editId, {ex + 82, y, 44, 22});
        }
        Make<QLabel>(row.colourLabelId, {ex + 136, y + 2, 74, 20});
        row.colour->list = Make<CColorSelectComboBox>(row.colourId, {ex + 212, y, 110, 24});
        y += 34;
    }
    // The quarter and hour-mark lists get only their red slots here. The three hand lists also get
    // a second slot and the values {1, 2, 3, 0}, which ColourOf and ShowValue pair in turn with
    // red, red+1, red+2 and the none slot.
    quarterColour_.redSlot = 138;
    hourMarkColour_.redSlot = 141;
    hourHand_ = {hourHand_.list, 145, 144, {1, 2, 3, 0}};
    minuteHand_ = {minuteHand_.list, 149, 148, {1, 2, 3, 0}};
    secondHand_ = {secondHand_.list, 153, 152, {1, 2, 3, 0}};

    // The background text.
    const QRect text(548, 2, 374, 202);
    Make<QGroupBox>(1228, text);
    const int tx = text.x() + 8;
    textOn_ = Make<QCheckBox>(1016, {tx, 22, 110, 22});
    // This list has a none slot (156), so FillColourList may give it an item with data 0.
    textColour_.list = Make<CColorSelectComboBox>(1011, {tx + 120, 20, 110, 24});
    textColour_.redSlot = 157;
    textColour_.noneSlot = 156;
    Make<QLabel>(1205, {tx, 54, 36, 20});
    face_ = Make<QComboBox>(1039, {tx + 38, 52, 150, 24});
    Make<QLabel>(1191, {tx + 196, 54, 36, 20});
    size_ = Make<QComboBox>(1040, {tx + 234, 52, 60, 24});
    BuildStyleButtons({tx, 86}, copy.TextWeight, copy.TextItalic, copy.TextUnderline, DialBoldCode, DialItalicCode,
                      DialUnderlineCode);
    text_ = Make<QLineEdit>(1051, {tx, 120, text.width() - 16, 22});
    auto* up = Make<QPushButton>(1014, {tx, 156, 80, 26});
    auto* down = Make<QPushButton>(1015, {tx + 88, 156, 80, 26});
    auto* left = Make<QPushButton>(1017, {tx + 176, 156, 80, 26});
    auto* right = Make<QPushButton>(1018, {tx + 264, 156, 80, 26});

    BuildBorderBlock({928, 2});

    // Radius and width edits store every change through pane::DigitRule and send their code. The
    // same handler is registered with EchoOnLoad, so a load that changes the edit's text reports
    // its value the same way.
    auto number = [this](QLineEdit* edit, std::int32_t DialLook::*field, int code) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit, field, code] {
            WorkingCopy().*field = pane::DigitRule(edit->text());
            Send(code);
        });
        EchoOnLoad(edit, [this, edit, field, code] {
            WorkingCopy().*field = pane::DigitRule(edit->text());
            Send(code);
        });
    };
    number(quarterRadius_, &DialLook::QuarterMarkRadius, QuarterRadiusCode);
    number(hourRadius_, &DialLook::HourMarkRadius, HourRadiusCode);
    number(hourWidth_, &DialLook::HourHandWidth, HourWidthCode);
    number(minuteWidth_, &DialLook::MinuteHandWidth, MinuteWidthCode);

    // c is captured by reference; each ColourList is a member, so it outlives the connection. A
    // text that maps to no value leaves the field unchanged, but the code is still sent.
    auto colour = [this](ColourList& c, std::int32_t DialLook::*field, int code) {
        connect(c.list, &QComboBox::activated, this, [this, &c, field, code] {
            ColourOf(c, WorkingCopy().*field);
            Send(code);
        });
    };
    colour(quarterColour_, &DialLook::QuarterMarkColor, QuarterColourCode);
    colour(hourMarkColour_, &DialLook::HourMarkColor, HourMarkColourCode);
    colour(hourHand_, &DialLook::HourHandColor, HourHandCode);
    colour(minuteHand_, &DialLook::MinuteHandColor, MinuteHandCode);
    colour(secondHand_, &DialLook::SecondHandColor, SecondHandCode);
    colour(textColour_, &DialLook::TextColor, DialTextColourCode);

    // Each control of the time difference reads all three.
    auto zone = [this](int code) {
        ReadTimeDifference();
        Send(code);
    };
    // While these controls stay disabled, the user cannot edit them; hours and minutes then reach
    // the copy only through EchoOnLoad after a load. The sign has no echo.
    connect(hours_, &QLineEdit::textEdited, this, [zone] { zone(DialHoursCode); });
    connect(sign_, &QComboBox::activated, this, [zone] { zone(DialSignCode); });
    connect(minutes_, &QLineEdit::textEdited, this, [zone] { zone(DialMinutesCode); });
    EchoOnLoad(hours_, [zone] { zone(DialHoursCode); });
    EchoOnLoad(minutes_, [zone] { zone(DialMinutesCode); });

    ConnectFaceList(face_, copy.TextFace, DialFaceCode);
    ConnectNumberList(size_, copy.TextHeight, DialSizeCode);
    // TextOn stores 1 or 0 from the check state.
    connect(textOn_, &QCheckBox::clicked, this, [this] {
        WorkingCopy().TextOn = textOn_->isChecked() ? 1 : 0;
        Send(TextOnCode);
    });
    // Each button nudges the copy's TextPos by one unit: up and left subtract, down and right add.
    connect(up, &QPushButton::clicked, this, [this] { MoveText(0, -1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveText(0, 1); });
    connect(left, &QPushButton::clicked, this, [this] { MoveText(-1, 0); });
    connect(right, &QPushButton::clicked, this, [this] { MoveText(1, 0); });
    // With echo on, a load that changes the text also sends DialTextCode.
    ConnectTextEdit(text_, copy.Text, DialTextCode, true);

    // The start state, as the pane is first shown.
    sign_->addItems({DialPlus(), Minus()});
    // Plus stays shown until a load selects by ZoneSign.
    sign_->setCurrentIndex(0);
    FillFontSizes(*size_);
    ApplyTexts();
    // The sign list, both edits, the group box and its three labels are disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{sign_, hours_, minutes_, Control(1226), Control(1227),
                                                      Control(1214), Control(1215)})
        w->setEnabled(false);
}

// Keeps heights even by rounding odd ones up: 7 becomes 8, and -3 becomes -2 because -3 % 2 is -1.
// The odd maximum 2147483647 goes down to 2147483646 instead, so the step cannot overflow.
std::int32_t CDialpro::HeightRule(std::int32_t typed) const
{
    if (typed % 2 == 0)
        return typed;
    return typed == std::numeric_limits<std::int32_t>::max() ? typed - 1 : typed + 1;
}

// The item with data 0 is added only for a list with a none slot, and only when IsItemDataUnused
// finds data 0 free. Red is selected afterwards.
void CDialpro::FillColourList(ColourList& c)
{
    FillColorCombo(*c.list);
    if (c.noneSlot && IsItemDataUnused(*c.list, 0))
        c.list->addItem(UiTexts().Text(c.noneSlot), QVariant::fromValue<qint64>(0));
    SelectText(*c.list, UiTexts().Text(c.redSlot));
}

// Tries red, red+1, red+2 and then the none slot, skipping a zero slot. On a match it stores the
// value at the same index; for a hand list, the red+1 text gives 2. With no match it returns false
// and leaves value alone.
bool CDialpro::ColourOf(const ColourList& c, std::int32_t& value)
{
    const QString text = c.list->currentText();
    for (int i = 0; i < 4; ++i) {
        const int slot = i < 3 ? c.redSlot + i : c.noneSlot;
        if (slot && text == UiTexts().Text(slot)) {
            value = c.values[i];
            return true;
        }
    }
    return false;
}

// The reverse of ColourOf: the first slot whose value equals value is selected. A value no slot
// carries leaves the list as it was.
void CDialpro::ShowValue(ColourList& c, std::int32_t value)
{
    for (int i = 0; i < 4; ++i) {
        const int slot = i < 3 ? c.redSlot + i : c.noneSlot;
        if (slot && value == c.values[i]) {
            SelectText(*c.list, UiTexts().Text(slot));
            return;
        }
    }
}

// Refilling resets every colour list to red and the face list to slot 137; a later load shows the
// loaded values over these.
void CDialpro::ApplyKindTexts()
{
    for (ColourList* c : {&quarterColour_, &hourMarkColour_, &hourHand_, &minuteHand_, &secondHand_, &textColour_})
        FillColourList(*c);
    FillFaces(*face_, DialFaceSlot);
}

// Copies the time difference, text position and style toggles into the copy; MoveText nudges from
// the copied TextPos. Other fields go only into the controls. setText emits no textEdited, so the
// edit handlers do not run here.
void CDialpro::LoadKind(const CControlWindow& area)
{
    const auto& dial = static_cast<const CDialCrol&>(area);
    CDialCrol& copy = WorkingCopy();
    copy.ZoneSign = dial.ZoneSign;
    copy.ZoneHours = dial.ZoneHours;
    copy.ZoneMinutes = dial.ZoneMinutes;
    copy.TextPos = dial.TextPos;
    copy.TextWeight = dial.TextWeight;
    copy.TextItalic = dial.TextItalic;
    copy.TextUnderline = dial.TextUnderline;

    hourRadius_->setText(QString::number(dial.HourMarkRadius));
    quarterRadius_->setText(QString::number(dial.QuarterMarkRadius));
    hourWidth_->setText(QString::number(dial.HourHandWidth));
    minuteWidth_->setText(QString::number(dial.MinuteHandWidth));
    ShowValue(hourMarkColour_, dial.HourMarkColor);
    ShowValue(quarterColour_, dial.QuarterMarkColor);
    ShowValue(hourHand_, dial.HourHandColor);
    ShowValue(minuteHand_, dial.MinuteHandColor);
    ShowValue(secondHand_, dial.SecondHandColor);
    textOn_->setChecked(dial.TextOn != 0);
    SelectText(*face_, dial.TextFace);
    SelectNumber(*size_, dial.TextHeight);
    ShowStyle(dial.TextWeight, dial.TextItalic != 0, dial.TextUnderline != 0);
    ShowValue(textColour_, dial.TextColor);
    text_->setText(dial.Text);
    // A sign other than 0 or 1 leaves the list as it was.
    if (dial.ZoneSign == 0)
        SelectText(*sign_, DialPlus());
    else if (dial.ZoneSign == 1)
        SelectText(*sign_, Minus());
    hours_->setText(QString::number(dial.ZoneHours));
    minutes_->setText(QString::number(dial.ZoneMinutes));
}

// A sign text other than the two items leaves ZoneSign unchanged.
void CDialpro::ReadTimeDifference()
{
    CDialCrol& copy = WorkingCopy();
    const QString sign = sign_->currentText();
    if (sign == DialPlus())
        copy.ZoneSign = 0;
    else if (sign == Minus())
        copy.ZoneSign = 1;
    // Stored in 16 bits, as the project file holds them.
    copy.ZoneHours = std::int16_t(pane::DigitRule(hours_->text()));
    copy.ZoneMinutes = std::int16_t(pane::DigitRule(minutes_->text()));
}

// For example, TextPos (10, 5) moved up becomes (10, 4). A coordinate at the int32 limit stays
// put, and the code is sent anyway.
void CDialpro::MoveText(int dx, int dy)
{
    CDialCrol& copy = WorkingCopy();
    copy.TextPos = QPoint(Nudged(copy.TextPos.x(), dx), Nudged(copy.TextPos.y(), dy));
    Send(TextPosCode);
}

} // namespace korva
