/*
 * Builds the temperature property pane on top of CClockPane. The constructor lays out the label
 * group, the reading group and the border block. It then ties each control to a field of the
 * working CZqCrol copy and to a code that is sent to the view when the control changes.
 * ApplyKindTexts refills the lists that depend on the text table and puts the border block back to
 * its switched-off look. LoadKind copies a loaded area's style fields into the working copy and
 * shows its values in the controls.
 */
#include "content/clock/ui/temperaturecpro.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "shell/ui/widgets/colorselectcombobox.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Codes sent to the view, one for each editable property of the label and the reading. The border
// block's codes are listed in TemperatureLayout instead.
constexpr int TemperatureFaceCode = 2930;
constexpr int TemperatureSizeCode = 2931;
constexpr int TemperatureBoldCode = 2932;
constexpr int TemperatureItalicCode = 2933;
constexpr int TemperatureUnderlineCode = 2934;
constexpr int TemperatureTextCode = 2935;
constexpr int TemperatureTextColourCode = 2936;
constexpr int FormatCode = 2937;
constexpr int TemperatureDigitColourCode = 2938;
constexpr int TemperatureDigitSizeCode = 2939;

// First text-table slots of the colour and face lists. The fill, show and connect calls get the
// same slot, so each list's names and values stay matched.
constexpr int TextRedSlot = 453;
constexpr int TemperatureDigitRedSlot = 456;
constexpr int TemperatureFaceSlot = 464;
// The format list's entries: format i shows slot FirstFormatSlot - i.
constexpr int FirstFormatSlot = 462;

// The description the base pane builds from: its message, the control ids of the shared property
// column, the seven border codes, and pairs keyed by the control ids of this pane's labels and
// group boxes.
ClockPaneLayout TemperatureLayout()
{
    ClockPaneLayout s;
    s.message = UM_TEMPERATUREPRO;
    s.nameId = 1034;
    s.xId = 1035;
    s.yId = 1006;
    s.widthId = 1037;
    s.heightId = 1048;
    s.echoLoads = true;
    const int border[7] = {2940, 2941, 2942, 2943, 2944, 2945, 2946};
    std::copy(std::begin(border), std::end(border), s.borderCodes);
    s.labels = {{1182, 947}, {1183, 948}, {1184, 949}, {1204, 950}, {1186, 951}, {1187, 952}, {1188, 953},
                {1298, 954}, {1205, 955}, {1191, 956}, {1232, 957}, {1296, 958}, {1297, 959}};
    return s;
}

} // namespace

CTemperaturecpro::CTemperaturecpro(const QString& programFolder, QWidget* parent)
    : CClockPane(TemperatureLayout(), std::make_unique<CZqCrol>(), programFolder, parent)
{
    // The style buttons and the Connect helpers below receive fields of this copy, and the
    // controls write into those fields as they change.
    CZqCrol& copy = WorkingCopy();
    BuildPropertyColumn();

    // The label.
    const QRect label(206, 2, 392, 202);
    Make<QGroupBox>(1298, label);
    const int lx = label.x() + 8;
    Make<QLabel>(1205, {lx, 24, 36, 20});
    face_ = Make<QComboBox>(1039, {lx + 38, 22, 160, 24});
    Make<QLabel>(1191, {lx + 206, 24, 36, 20});
    size_ = Make<QComboBox>(1040, {lx + 244, 22, 60, 24});
    BuildStyleButtons({lx, 58}, copy.TextWeight, copy.TextItalic, copy.TextUnderline, TemperatureBoldCode,
                      TemperatureItalicCode, TemperatureUnderlineCode);
    textColour_ = Make<CColorSelectComboBox>(1066, {lx + 100, 58, 120, 24});
    Make<QLabel>(1232, {lx, 98, 70, 20});
    text_ = Make<QLineEdit>(1051, {lx + 72, 96, label.width() - 88, 22});

    // The reading.
    const QRect reading(604, 2, 318, 202);
    Make<QGroupBox>(1188, reading);
    const int rx = reading.x() + 8;
    Make<QLabel>(1296, {rx, 24, 70, 20});
    format_ = Make<QComboBox>(1068, {rx + 72, 22, 160, 24});
    digitColour_ = Make<CColorSelectComboBox>(1069, {rx + 72, 58, 160, 24});
    Make<QLabel>(1297, {rx, 96, 70, 20});
    digitSize_ = Make<QComboBox>(1070, {rx + 72, 94, 60, 24});

    // The block starts at x = 928, which is 6 pixels right of the reading group (604 + 318 = 922).
    BuildBorderBlock({928, 2});

    ConnectFaceList(face_, copy.TextFace, TemperatureFaceCode);
    ConnectNumberList(size_, copy.TextHeight, TemperatureSizeCode, &copy.TextWidth);
    ConnectTextEdit(text_, copy.Text, TemperatureTextCode, true);
    ConnectColourList(textColour_, TextRedSlot, copy.TextColor, TemperatureTextColourCode);
    // The list is matched by text, not by index. Format f is slot 462 - f, so the text of slot 460
    // sets Format to 2. If no slot matches, Format keeps its old value, but FormatCode is still
    // sent.
    connect(format_, &QComboBox::activated, this, [this] {
        const QString text = format_->currentText();
        for (int format = 0; format < 4; ++format)
            if (text == UiTexts().Text(FirstFormatSlot - format)) {
                WorkingCopy().Format = format;
                break;
            }
        Send(FormatCode);
    });
    ConnectColourList(digitColour_, TemperatureDigitRedSlot, copy.DigitColor, TemperatureDigitColourCode);
    ConnectNumberList(digitSize_, copy.DigitHeight, TemperatureDigitSizeCode);

    // The start state, as the pane is first shown.
    ApplyTexts();
    FillFontSizes(*size_);
    FillDigitSizes(*digitSize_);
}

void CTemperaturecpro::ApplyKindTexts()
{
    FillColours(*textColour_, TextRedSlot);
    FillColours(*digitColour_, TemperatureDigitRedSlot);
    // Clearing first keeps a repeated call from adding the four entries twice. The entries go in
    // format order, so the index equals the format.
    format_->clear();
    for (int format = 0; format < 4; ++format)
        format_->addItem(UiTexts().Text(FirstFormatSlot - format));
    // Format 0 is shown until LoadKind selects the format of an area.
    SelectText(*format_, UiTexts().Text(FirstFormatSlot));
    FillFaces(*face_, TemperatureFaceSlot);
    // The border block goes back to its switched-off look (its switch keeps its
    // check) until an area is loaded again.
    if (auto* oneColour = ControlAs<QAbstractButton>(1320))
        oneColour->setChecked(true);
    // The ids of the border block's controls, which stay disabled until a load turns them on.
    for (int id : {1320, 1321, 1322, 1157, 1159, 1319, 1161, 1155, 1158, 1160, 1308})
        if (QWidget* w = Control(id))
            w->setEnabled(false);
}

void CTemperaturecpro::LoadKind(const CControlWindow& area)
{
    // This cast requires that the area is a temperature area, meaning a CZqCrol.
    const auto& temperature = static_cast<const CZqCrol&>(area);
    CZqCrol& copy = WorkingCopy();
    // The style goes into the working copy here as well as onto the buttons, so later button
    // changes start from the loaded values.
    copy.TextWeight = temperature.TextWeight;
    copy.TextItalic = temperature.TextItalic;
    copy.TextUnderline = temperature.TextUnderline;
    ShowStyle(temperature.TextWeight, temperature.TextItalic != 0, temperature.TextUnderline != 0);

    SelectText(*face_, temperature.TextFace);
    SelectNumber(*size_, temperature.TextHeight);
    text_->setText(temperature.Text);
    ShowColour(*digitColour_, TemperatureDigitRedSlot, temperature.DigitColor);
    ShowColour(*textColour_, TextRedSlot, temperature.TextColor);
    // A format outside 0 to 3 leaves the list on its current entry. This relies on index i holding
    // format i.
    if (temperature.Format >= 0 && temperature.Format <= 3)
        format_->setCurrentIndex(temperature.Format);
    SelectNumber(*digitSize_, temperature.DigitHeight);
}

} // namespace korva
