/*
 * Builds and drives the property pane of the date and time kind on top of CClockPane. The
 * constructor lays out the controls, wires each one to a field of the CDateCrol working copy and
 * the code it sends, and sets the start state with every element row turned off. A load (LoadKind)
 * copies the style toggles and the alignment into the copy and puts every other value into the
 * controls. From then on each handler writes its control's value into the copy and calls Send. The
 * four element rows keep their controls, codes and field pointers in rows_, and the row handlers
 * refer to those entries for as long as the pane lives.
 */
#include "content/clock/ui/datepro.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "content/text/ui/panecommon.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The change codes the handlers pass to Send, one per control outside the element rows; each row
// carries its own four codes in rows_.
constexpr int DateFaceCode = 2430;
constexpr int FixedSizeCode = 2431;
constexpr int DateBoldCode = 2432;
constexpr int DateItalicCode = 2433;
constexpr int DateUnderlineCode = 2434;
constexpr int DateFixedColourCode = 2435;
constexpr int DateFixedTextCode = 2436;
constexpr int DateSignCode = 2437;
constexpr int DateHoursCode = 2438;
constexpr int DateMinutesCode = 2439;
constexpr int LayoutCode = 2446;
constexpr int AlignmentCode = 2458;

// Text slots: the fixed colour list's red, with green and yellow after it, the default face, and
// the first of the three alignment texts of each layout.
constexpr int DateFixedRedSlot = 118;
constexpr int DateFaceSlot = 136;
constexpr int OneLineAlignmentSlot = 100; // top, centre, bottom
constexpr int PerLineAlignmentSlot = 103; // left, centre, right

// The sign list's two items. ReadTimeDifference and LoadKind compare against these same strings,
// so the items and their mapping to 0 and 1 cannot drift apart.
const QString& PlusSign()
{
    static const QString s = QStringLiteral("(+)");
    return s;
}

const QString& MinusSign()
{
    static const QString s = QStringLiteral("(-)");
    return s;
}

// The date kind keeps the layout's default edit ids, and its edits react to the loss of focus (no
// yOnChange, heightOnChange or echoLoads). Its border codes run from 2458 to 2464, and slot 99
// names the open dialog's file.
ClockPaneLayout DateLayout()
{
    ClockPaneLayout s;
    s.message = UM_DATEPRO;
    const int border[7] = {2458, 2459, 2460, 2461, 2462, 2463, 2464};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.labels = {{1182, 629}, {1183, 630}, {1184, 631}, {1204, 632}, {1186, 633}, {1187, 634},
                {1188, 635}, {1205, 636}, {1190, 637}, {1191, 638}, {1212, 639}, {1213, 640},
                {1214, 641}, {1215, 642}, {1198, 643}, {1025, 644}, {1026, 645}, {1216, 646}};
    s.fileNameSlot = 99;
    return s;
}

} // namespace

CDatepro::CDatepro(const QString& programFolder, QWidget* parent)
    : CClockPane(DateLayout(), std::make_unique<CDateCrol>(), programFolder, parent)
{
    // A reference into the copy the base owns. The Connect calls below bind to its fields, so they
    // write into that same object for as long as the pane keeps it.
    CDateCrol& copy = WorkingCopy();
    BuildPropertyColumn();

    const QRect edit(206, 2, 560, 202);
    Make<QGroupBox>(1188, edit);
    // The group spans x 206 to 766; ex = 214 is the left edge every control inside it is placed
    // from.
    const int ex = edit.x() + 8;
    Make<QLabel>(1205, {ex, 22, 36, 20});
    face_ = Make<QComboBox>(1039, {ex + 38, 20, 150, 24});
    Make<QLabel>(1191, {ex + 196, 22, 36, 20});
    size_ = Make<QComboBox>(1040, {ex + 232, 20, 60, 24});
    Make<QLabel>(1190, {ex + 300, 22, 36, 20});
    colour_ = Make<CColorSelectComboBox>(1066, {ex + 336, 20, 120, 24});

    BuildStyleButtons({ex, 50}, copy.Weight, copy.Italic, copy.Underline, DateBoldCode, DateItalicCode,
                      DateUnderlineCode);
    auto* open = BuildOpenButton({ex + 92, 50, 56, 24});
    Make<QLabel>(1213, {ex + 158, 52, 60, 20});
    sign_ = Make<QComboBox>(1055, {ex + 220, 50, 56, 24});
    hours_ = Make<QLineEdit>(1017, {ex + 284, 50, 36, 22});
    Make<QLabel>(1214, {ex + 322, 52, 24, 20});
    minutes_ = Make<QLineEdit>(1018, {ex + 350, 50, 36, 22});
    Make<QLabel>(1215, {ex + 388, 52, 24, 20});
    Make<QLabel>(1212, {ex, 82, 64, 20});
    text_ = Make<QLineEdit>(1051, {ex + 66, 80, edit.width() - 82, 22});

    using E = CDateCrol;
    // Each Row gives the element, the check, format, colour and size ids, the colour list's red
    // slot, its formats as {text slot, value}, the default format slot, the four codes and the
    // DateLook fields they write. The lunar formats carry values 5 to 8: slot 135 maps to 5, and
    // slot 133 (value 7) is selected by default.
    rows_ = {Row{E::DateElement, 1069, 1027, 1030, 1041, 106,
                 {{126, 0}, {125, 1}, {124, 2}, {123, 3}, {122, 4}, {121, 5}}, 126,
                 2450, 2440, 2443, 2454, &DateLook::DateShown, &DateLook::DateFormat, &DateLook::DateColour,
                 &DateLook::DateHeight},
             Row{E::WeekdayElement, 1023, 1031, 1032, 1042, 109, {{127, 0}}, 127,
                 2451, 2441, 2444, 2455, &DateLook::WeekdayShown, &DateLook::WeekdayFormat,
                 &DateLook::WeekdayColour, &DateLook::WeekdayHeight},
             Row{E::TimeElement, 1024, 1033, 1034, 1043, 112, {{131, 0}, {130, 1}, {129, 2}, {128, 3}}, 131,
                 2452, 2442, 2445, 2456, &DateLook::TimeShown, &DateLook::TimeFormat, &DateLook::TimeColour,
                 &DateLook::TimeHeight},
             Row{E::LunarElement, 1070, 1028, 1038, 1044, 115, {{135, 5}, {134, 6}, {133, 7}, {132, 8}}, 133,
                 2453, 2448, 2449, 2457, &DateLook::LunarShown, &DateLook::LunarFormat, &DateLook::LunarColour,
                 &DateLook::LunarHeight}};
    // The rows stack 24 apart from y 108, giving 108, 132, 156 and 180. The last row ends at 202,
    // inside the group.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        BuildRow(rows_[i], ex, 108 + 24 * int(i));

    const QRect layout(772, 2, 150, 202);
    Make<QGroupBox>(1198, layout);
    oneLine_ = Make<QRadioButton>(1025, {layout.x() + 10, 24, 130, 22});
    perLine_ = Make<QRadioButton>(1026, {layout.x() + 10, 50, 130, 22});
    // A pair of their own: the border block's radios share the pane as parent.
    auto* layoutGroup = new QButtonGroup(this);
    layoutGroup->addButton(oneLine_);
    layoutGroup->addButton(perLine_);
    Make<QLabel>(1216, {layout.x() + 10, 84, 130, 20});
    alignment_ = Make<QComboBox>(1162, {layout.x() + 10, 106, 130, 24});

    BuildBorderBlock({928, 2});

    // Choosing a size also sets CharWidth to 0.
    ConnectFaceList(face_, copy.FaceName, DateFaceCode);
    ConnectNumberList(size_, copy.CharHeight, FixedSizeCode, &copy.CharWidth);
    ConnectColourList(colour_, DateFixedRedSlot, copy.TextColor, DateFixedColourCode);
    ConnectTextEdit(text_, copy.Text, DateFixedTextCode);
    ConnectOpenButton(open, text_, copy.Text, DateFixedTextCode);
    // Each part of the time difference reads all three controls, so the copy holds sign, hours and
    // minutes together whichever of them changed.
    connect(sign_, &QComboBox::activated, this, [this] {
        ReadTimeDifference();
        Send(DateSignCode);
    });
    connect(hours_, &QLineEdit::textEdited, this, [this] {
        ReadTimeDifference();
        Send(DateHoursCode);
    });
    connect(minutes_, &QLineEdit::textEdited, this, [this] {
        ReadTimeDifference();
        Send(DateMinutesCode);
    });
    connect(oneLine_, &QRadioButton::clicked, this, [this] { OnLayout(true); });
    connect(perLine_, &QRadioButton::clicked, this, [this] { OnLayout(false); });
    connect(alignment_, &QComboBox::activated, this, &CDatepro::OnAlignment);

    // The start state, as the pane is first shown.
    ApplyTexts();
    FillFontSizes(*size_);
    // Plus is first. LoadKind reselects only for sign 0 or 1.
    sign_->addItems({PlusSign(), MinusSign()});
    // Every row starts unchecked with its three lists disabled.
    for (Row& row : rows_) {
        FillDigitSizes(*row.sizeList);
        row.check->setChecked(false);
        EnableRow(row, false);
    }
    // One line is the start layout, which matches the one-line alignment texts ApplyKindTexts
    // filled.
    oneLine_->setChecked(true);
    // No width to edit before an area is loaded.
    WidthEdit()->setEnabled(false);
}

// The handlers capture row by reference. Row is an entry of rows_, a fixed array member, so the
// reference stays valid while the pane does. The colour and size lists write straight into the
// copy's field named by the row's member pointer.
void CDatepro::BuildRow(Row& row, int x, int y)
{
    row.check = Make<QCheckBox>(row.checkId, {x, y, 20, 22});
    row.formatList = Make<QComboBox>(row.formatId, {x + 24, y, 200, 22});
    row.colourList = Make<CColorSelectComboBox>(row.colourId, {x + 230, y, 120, 22});
    row.sizeList = Make<QComboBox>(row.sizeId, {x + 356, y, 60, 22});
    connect(row.check, &QCheckBox::clicked, this, [this, &row] { OnCheck(row); });
    connect(row.formatList, &QComboBox::activated, this, [this, &row] { OnFormat(row); });
    CDateCrol& copy = WorkingCopy();
    ConnectColourList(row.colourList, row.redSlot, copy.*row.colour, row.colourCode);
    ConnectNumberList(row.sizeList, copy.*row.height, row.sizeCode);
}

// The check box is left enabled, so a row that is off can still be turned on.
void CDatepro::EnableRow(Row& row, bool on)
{
    row.formatList->setEnabled(on);
    row.colourList->setEnabled(on);
    row.sizeList->setEnabled(on);
}

// Also resets each format list to its default, and the alignment list to the one-line texts with
// slot 101 selected. A later load shows the loaded values over these.
void CDatepro::ApplyKindTexts()
{
    FillColours(*colour_, DateFixedRedSlot);
    // The pointer difference gives the row's index 0 to 3, so the boxes take consecutive slots
    // from msg::ShowDateElement.
    for (Row& row : rows_) {
        // The box shows no text: its list says what it shows.
        row.check->setAccessibleName(UiTexts().Text(msg::ShowDateElement + int(&row - rows_.data())));
        FillColours(*row.colourList, row.redSlot);
        row.formatList->clear();
        for (const auto& [slot, value] : row.formats)
            row.formatList->addItem(UiTexts().Text(slot));
        SelectText(*row.formatList, UiTexts().Text(row.defaultFormatSlot));
    }
    FillAlignments(true);
    SelectText(*alignment_, UiTexts().Text(OneLineAlignmentSlot + 1));
    FillFaces(*face_, DateFaceSlot);
}

// Adding items to the cleared list makes the first one current. That is what stays shown when
// ShowAlignment gets a value outside 1 to 3.
void CDatepro::FillAlignments(bool oneLine)
{
    const int first = oneLine ? OneLineAlignmentSlot : PerLineAlignmentSlot;
    alignment_->clear();
    for (int slot = first; slot < first + 3; ++slot)
        alignment_->addItem(UiTexts().Text(slot));
}

// Alignment is stored as 1 to 3 and shown at index 0 to 2. For example, 3 shows the third text:
// bottom in the one-line layout, right in the per-line one.
void CDatepro::ShowAlignment(std::int32_t alignment)
{
    if (alignment >= 1 && alignment <= 3)
        alignment_->setCurrentIndex(alignment - 1);
}

// Compares the shown text with each format's slot text. With no match, format is left as it was
// and the result is false.
bool CDatepro::FormatFromList(const Row& row, std::int32_t& format)
{
    const QString text = row.formatList->currentText();
    for (const auto& [slot, value] : row.formats)
        if (text == UiTexts().Text(slot)) {
            format = value;
            return true;
        }
    return false;
}

// Only the style toggles and the alignment go into the copy here; OnLayout reshows the alignment
// from the copy. setText emits no textEdited, so the edits' handlers do not run during the load.
void CDatepro::LoadKind(const CControlWindow& area)
{
    const auto& date = static_cast<const CDateCrol&>(area);
    CDateCrol& copy = WorkingCopy();
    copy.Weight = date.Weight;
    copy.Italic = date.Italic;
    copy.Underline = date.Underline;
    copy.Alignment = date.Alignment;

    text_->setText(date.Text);
    hours_->setText(QString::number(date.TimeDiffHours));
    minutes_->setText(QString::number(date.TimeDiffMinutes));
    SelectText(*face_, date.FaceName);
    SelectNumber(*size_, date.CharHeight);
    ShowColour(*colour_, DateFixedRedSlot, date.TextColor);
    // A sign other than 0 or 1 leaves the list as it was.
    if (date.TimeDiffSign == 0)
        SelectText(*sign_, PlusSign());
    else if (date.TimeDiffSign == 1)
        SelectText(*sign_, MinusSign());
    ShowStyle(date.Weight, date.Italic != 0, date.Underline != 0);

    // A row counts as shown only when its field equals ShownValue of its element; any other value
    // loads as off.
    for (Row& row : rows_) {
        const bool shown = date.*row.shown == CDateCrol::ShownValue(row.element);
        row.check->setChecked(shown);
        EnableRow(row, shown);
        ShowColour(*row.colourList, row.redSlot, date.*row.colour);
        SelectNumber(*row.sizeList, date.*row.height);
        // A format value that no item carries leaves the list's earlier selection.
        for (std::size_t i = 0; i < row.formats.size(); ++i)
            if (row.formats[i].second == date.*row.format)
                row.formatList->setCurrentIndex(int(i));
    }

    // DisplayMode 1 means per line; every other value loads as one line, the only mode with the
    // width edit enabled.
    const bool oneLine = date.DisplayMode != 1;
    oneLine_->setChecked(oneLine);
    perLine_->setChecked(!oneLine);
    WidthEdit()->setEnabled(oneLine);
    // The list is refilled for the mode before ShowAlignment picks its index.
    FillAlignments(oneLine);
    ShowAlignment(date.Alignment);
}

// A sign text other than the two items leaves TimeDiffSign unchanged. Hours and minutes go through
// pane::DigitRule.
void CDatepro::ReadTimeDifference()
{
    CDateCrol& copy = WorkingCopy();
    const QString sign = sign_->currentText();
    if (sign == PlusSign())
        copy.TimeDiffSign = 0;
    else if (sign == MinusSign())
        copy.TimeDiffSign = 1;
    copy.TimeDiffHours = pane::DigitRule(hours_->text());
    copy.TimeDiffMinutes = pane::DigitRule(minutes_->text());
}

// Turning a row on also stores the format and colour its lists show, and all of it goes out with
// the single shownCode; turning it off stores 0. For example, checking the date row while its list
// shows slot 125 stores format 1.
void CDatepro::OnCheck(Row& row)
{
    CDateCrol& copy = WorkingCopy();
    const bool on = row.check->isChecked();
    EnableRow(row, on);
    copy.*row.shown = on ? CDateCrol::ShownValue(row.element) : 0;
    FormatFromList(row, copy.*row.format);
    ColourFromList(*row.colourList, row.redSlot, copy.*row.colour);
    Send(row.shownCode);
}

void CDatepro::OnFormat(Row& row)
{
    FormatFromList(row, WorkingCopy().*row.format);
    Send(row.formatCode);
}

// The alignment number survives a change of layout: 2 shows the second text of either list. The
// refill runs under a LoadGuard, so only LayoutCode is sent.
void CDatepro::OnLayout(bool oneLine)
{
    CDateCrol& copy = WorkingCopy();
    copy.DisplayMode = oneLine ? 0 : 1;
    WidthEdit()->setEnabled(oneLine);
    {
        const LoadGuard guard(*this);
        FillAlignments(oneLine);
        ShowAlignment(copy.Alignment);
    }
    Send(LayoutCode);
}

// The slot range follows the checked radio. A text matching none of the three leaves Alignment
// unchanged, and AlignmentCode is still sent.
void CDatepro::OnAlignment()
{
    const QString text = alignment_->currentText();
    const int first = perLine_->isChecked() ? PerLineAlignmentSlot : OneLineAlignmentSlot;
    for (int i = 0; i < 3; ++i)
        if (text == UiTexts().Text(first + i))
            WorkingCopy().Alignment = i + 1;
    Send(AlignmentCode);
}

// The same path the open button takes after its dialog: the text is shown, stored in Text and sent
// with DateFixedTextCode.
bool CDatepro::LoadTextFile(const QString& path)
{
    return LoadTextFileInto(path, *text_, WorkingCopy().Text, DateFixedTextCode);
}

} // namespace korva
