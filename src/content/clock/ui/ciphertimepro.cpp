/*
 * Builds the countdown's property pane on CClockPane. The constructor lays out the controls and
 * ties each one to a working-copy field and a change code, then fills the lists. ApplyKindTexts
 * refills the lists that depend on the language, and LoadKind shows an area's values. The base
 * class's load guard keeps those writes from being sent back. The target is edited as a UTC
 * QDateTime, so the wall-clock fields pass unchanged into OleDateTime.
 */
#include "content/clock/ui/ciphertimepro.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Change codes sent to the view with UM_CIPHERTIMEPRO, one for each control.
constexpr int FaceCode = 2330;
constexpr int SizeCode = 2331;
constexpr int BoldCode = 2332;
constexpr int ItalicCode = 2333;
constexpr int UnderlineCode = 2334;
constexpr int FixedColourCode = 2335;
constexpr int FixedTextCode = 2336;
constexpr int TargetCode = 2337;
constexpr int DigitColourCode = 2338;
constexpr int StyleCode = 2339;
constexpr int DigitSizeCode = 2340;

// Text slots: the name of red in each colour list, and the default face.
constexpr int DigitRedSlot = 42;
constexpr int FixedRedSlot = 45;
constexpr int FaceSlot = 55;
// The style list's entries in order, with their styles; slot 51 is the default.
constexpr std::pair<int, int> kStyles[] = {{49, 0}, {50, 1}, {51, 2}, {52, 4}, {53, 5}, {54, 6}};
constexpr int DefaultStyleSlot = 51;

// Message, property ids, border codes and label ids that CClockPane builds and labels the shared
// parts with.
ClockPaneLayout CountdownLayout()
{
    ClockPaneLayout s;
    s.message = UM_CIPHERTIMEPRO;
    s.nameId = 1034;
    s.xId = 1035;
    s.yId = 1036;
    s.widthId = 1037;
    s.heightId = 1048;
    const int border[7] = {2341, 2342, 2343, 2344, 2345, 2346, 2347};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.labels = {{1182, 610}, {1183, 611}, {1184, 612}, {1204, 613}, {1186, 614}, {1187, 615}, {1188, 616},
                {1205, 617}, {1190, 618}, {1191, 619}, {1206, 620}, {1207, 621}, {1208, 622}, {1209, 623},
                {1210, 624}};
    return s;
}

// The bold button of this pane: any weight above 200 becomes 200, the rest 800.
std::int32_t ToggledBold(std::int32_t weight)
{
    // Unlike CClockPane::ToggledWeight, a weight in between does not stay where it is: 400 becomes
    // 200, and 200 becomes 800.
    return weight > 200 ? 200 : 800;
}

} // namespace

QDateTime CCiphertimepro::EarliestTarget()
{
    // Both ends of the range come from CCipherTimeCrol's years and are in UTC, to match the
    // control's time spec.
    return QDateTime(QDate(CCipherTimeCrol::FirstYear, 1, 1), QTime(0, 0, 0), Qt::UTC);
}

QDateTime CCiphertimepro::LatestTarget()
{
    return QDateTime(QDate(CCipherTimeCrol::LastYear, 12, 31), QTime(23, 59, 59), Qt::UTC);
}

CCiphertimepro::CCiphertimepro(const QString& programFolder, QWidget* parent)
    : CClockPane(CountdownLayout(), std::make_unique<CCipherTimeCrol>(), programFolder, parent)
{
    // The connections below capture this copy's fields by reference, so each edit writes straight
    // into the pane's working copy.
    CCipherTimeCrol& copy = WorkingCopy();
    BuildPropertyColumn();

    const QRect edit(206, 2, 716, 202);
    Make<QGroupBox>(1188, edit);
    const int ex = edit.x() + 8;
    Make<QLabel>(1205, {ex, 24, 40, 20});
    face_ = Make<QComboBox>(1039, {ex + 42, 22, 160, 24});
    Make<QLabel>(1191, {ex + 212, 24, 40, 20});
    size_ = Make<QComboBox>(1040, {ex + 254, 22, 60, 24});
    Make<QLabel>(1190, {ex + 324, 24, 40, 20});
    fixedColour_ = Make<CColorSelectComboBox>(1049, {ex + 366, 22, 120, 24});
    BuildStyleButtons({ex, 58}, copy.Weight, copy.Italic, copy.Underline, BoldCode, ItalicCode, UnderlineCode,
                      &ToggledBold);
    // The open button is kept so that ConnectOpenButton can tie it to the text edit below.
    auto* open = BuildOpenButton({ex + 92, 58, 56, 24}, 1032);
    Make<QLabel>(1206, {ex, 96, 70, 20});
    text_ = Make<QLineEdit>(1051, {ex + 72, 94, 414, 22});
    Make<QLabel>(1207, {ex, 130, 70, 20});
    target_ = Make<QDateTimeEdit>(1087, {ex + 72, 128, 200, 24});
    Make<QLabel>(1208, {ex, 164, 70, 20});
    style_ = Make<QComboBox>(1068, {ex + 72, 162, 170, 24});
    Make<QLabel>(1209, {ex + 252, 164, 40, 20});
    digitColour_ = Make<CColorSelectComboBox>(1052, {ex + 294, 162, 120, 24});
    Make<QLabel>(1210, {ex + 424, 164, 40, 20});
    digitSize_ = Make<QComboBox>(1089, {ex + 466, 162, 60, 24});

    BuildBorderBlock({928, 2});

    // The target is a date and time on the wall clock, in no zone: a moment that the
    // clocks skip in spring is still a target.
    target_->setTimeSpec(Qt::UTC);
    target_->setDateTimeRange(EarliestTarget(), LatestTarget());
    target_->setDisplayFormat(QStringLiteral("yyyy-MM-dd  HH-mm-ss"));
    // The control starts at the installed clock's wall time, with its fields carried as they are
    // into a UTC value.
    const WallTime now = CurrentLocalClock()->Now();
    target_->setDateTime(QDateTime(QDate(now.Year, now.Month, now.Day), QTime(now.Hour, now.Minute, now.Second),
                                   Qt::UTC));

    ConnectFaceList(face_, copy.FaceName, FaceCode);
    // Choosing a size sets CharHeight and also zeroes CharWidth.
    ConnectNumberList(size_, copy.CharHeight, SizeCode, &copy.CharWidth);
    ConnectColourList(fixedColour_, FixedRedSlot, copy.TextColor, FixedColourCode);
    ConnectTextEdit(text_, copy.Text, FixedTextCode);
    ConnectOpenButton(open, text_, copy.Text, FixedTextCode);
    // Loading() makes this handler ignore the setDateTime calls made during a load, so a load
    // sends no TargetCode.
    connect(target_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& at) {
        if (Loading())
            return;
        const QDate d = at.date();
        const QTime t = at.time();
        WorkingCopy().Target = OleDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
        Send(TargetCode);
    });
    ConnectColourList(digitColour_, DigitRedSlot, copy.DigitColor, DigitColourCode);
    connect(style_, &QComboBox::activated, this, [this] {
        const QString text = style_->currentText();
        // The style is found by comparing the shown text with each slot's text; if nothing
        // matches, Style is left as it is, but StyleCode is still sent.
        for (const auto& [slot, style] : kStyles)
            if (text == UiTexts().Text(slot))
                WorkingCopy().Style = style;
        Send(StyleCode);
    });
    ConnectNumberList(digitSize_, copy.DigitHeight, DigitSizeCode);

    // The start state, as the pane is first shown.
    ApplyTexts();
    FillFontSizes(*size_);
    FillDigitSizes(*digitSize_);
}

void CCiphertimepro::ApplyKindTexts()
{
    FillColours(*digitColour_, DigitRedSlot);
    FillColours(*fixedColour_, FixedRedSlot);
    // The list is cleared first so that a language change does not add the entries twice; the
    // selection returns to the default style.
    style_->clear();
    for (const auto& [slot, style] : kStyles)
        style_->addItem(UiTexts().Text(slot));
    SelectText(*style_, UiTexts().Text(DefaultStyleSlot));
    FillFaces(*face_, FaceSlot);
}

void CCiphertimepro::LoadKind(const CControlWindow& area)
{
    // Load calls this only for an area whose dynamic type matches the working copy, so the cast
    // holds.
    const auto& countdown = static_cast<const CCipherTimeCrol&>(area);
    CCipherTimeCrol& copy = WorkingCopy();
    // The style flags go into the working copy because the style buttons toggle those fields in
    // place.
    copy.Weight = countdown.Weight;
    copy.Italic = countdown.Italic;
    copy.Underline = countdown.Underline;
    ShowStyle(countdown.Weight, countdown.Italic != 0, countdown.Underline != 0);

    text_->setText(countdown.Text);
    SelectText(*face_, countdown.FaceName);
    SelectNumber(*size_, countdown.CharHeight);
    ShowColour(*fixedColour_, FixedRedSlot, countdown.TextColor);
    ShowColour(*digitColour_, DigitRedSlot, countdown.DigitColor);
    // A target the control cannot show leaves it as it is.
    const OleDateTime& t = countdown.Target;
    if (CCipherTimeCrol::Countable(t))
        target_->setDateTime(
            QDateTime(QDate(t.Year(), t.Month(), t.Day()), QTime(t.Hour(), t.Minute(), t.Second()), Qt::UTC));
    // The index is the style's position in kStyles, the order in which ApplyKindTexts added them;
    // an unknown style leaves the selection as it is.
    for (int i = 0; i < int(std::size(kStyles)); ++i)
        if (kStyles[i].second == countdown.Style)
            style_->setCurrentIndex(i);
    SelectNumber(*digitSize_, countdown.DigitHeight);
}

bool CCiphertimepro::LoadTextFile(const QString& path)
{
    // Fills the edit and sends FixedTextCode just as the open button does; false when the file
    // could not be read.
    return LoadTextFileInto(path, *text_, WorkingCopy().Text, FixedTextCode);
}

} // namespace korva
