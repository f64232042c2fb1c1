/*
 * The screen-parameter dialog. The constructor builds the controls from text slots, names each
 * control by its dialog id, and works out scan and wiring list indexes from the record's texts.
 * Change handlers write every edit straight into values_.record. Width, height and colour changes
 * reset the frequency. Both send buttons clamp the frequency first and then run the card exchange
 * through RunResponsive. accept reads the edits once more, clamps the frequency and writes the
 * scan texts back from the indexes.
 */
#include "link/ui/ledparametersetdialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "compiler/scantype.h"
#include "link/cardprotocol.h"
#include "link/responsivejob.h"
#include "link/seriallink.h"
#include "link/udplink.h"
#include "platform/atoi.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The default note text, handed to ShownResourceText together with id 730.
const QString kScanNote = QStringLiteral(
    "可通过控制卡上的扫描设置按键设置扫描方式，当每按一次该按键控制卡会切换一种扫描方式，"
    "根据单元板的扫描方式不同，可以切换到当前对应的扫描方式。");

// A list shows a value by its first item that begins with it, case aside.
int ShownIndex(const QStringList& items, const QString& value)
{
    // Every string starts with an empty string, so an empty value selects item 0.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(value, Qt::CaseInsensitive))
            return i;
    return -1;
}

// The wiring texts for one scan slot, in the order of the scan type table.
QStringList WiringTexts(int scanSlot)
{
    QStringList texts;
    for (const ScanTypeRow& row : ScanTypeRows())
        if (row.scanSlot == scanSlot)
            texts.append(SlotText(row.wiringSlot));
    return texts;
}

QLabel* IdLabel(const QString& text, int id, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    return label;
}

template <typename W>
W* LedNamed(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

int CLedParameterSetDialog::FieldNumber(const QString& text)
{
    // Example: "12a" becomes "120" and reads as 120; a minus sign turns into '0' as well, so the
    // result is never negative.
    QString digits = text;
    for (QChar& c : digits)
        if (c < u'0' || c > u'9')
            c = u'0';
    return AsciiToInt(digits);
}

CLedParameterSetDialog::CLedParameterSetDialog(ScreenParameterValues& values, const DialogLink& link, QWidget* parent)
    : QDialog(parent), values_(values), link_(link)
{
    setObjectName(QStringLiteral("162"));
    setWindowTitle(SlotText(699));
    CLedParameterSet& r = values_.record;

    // The scan type travels through: the lists select, OK reads their selection.
    const int scanSlots[] = {1039, 1038, 1037};
    for (int slot : scanSlots)
        scanTexts_.append(SlotText(slot));
    // The scan index is taken by prefix, but the wiring list is built only when the scan text
    // matches exactly. Without an exact match wiringIndex_ stays -1 and ScanType keeps its old
    // value.
    scanIndex_ = ShownIndex(scanTexts_, r.ScanText);
    if (const int exact = int(scanTexts_.indexOf(r.ScanText)); exact >= 0) {
        wiringTexts_ = WiringTexts(scanSlots[exact]);
        wiringIndex_ = ShownIndex(wiringTexts_, r.WiringText);
        values_.ScanType = r.ScanText + r.WiringText;
    }
    // An out-of-range frequency is replaced before the edit is filled, so the edit opens on 50.
    if (r.ScanFrequency < FreqMin || r.ScanFrequency > FreqMax)
        r.ScanFrequency = 50;

    // Screen.
    auto* screen = LedNamed(new QGroupBox(SlotText(700), this), 1233);
    auto* screenGrid = new QGridLayout(screen);
    width_ = LedNamed(new QLineEdit(QString::number(r.LedWidth), screen), 1091);
    height_ = LedNamed(new QLineEdit(QString::number(r.LedHeight), screen), 1001);
    screenGrid->addWidget(IdLabel(SlotText(701), 1234, screen), 0, 0);
    screenGrid->addWidget(width_, 0, 1);
    screenGrid->addWidget(IdLabel(SlotText(702), 1235, screen), 1, 0);
    screenGrid->addWidget(height_, 1, 1);
    oneColor_ = LedNamed(new QRadioButton(SlotText(703), screen), 1045);
    twoColor_ = LedNamed(new QRadioButton(SlotText(704), screen), 1048);
    horizontal_ = LedNamed(new QRadioButton(SlotText(705), screen), 1046);
    vertical_ = LedNamed(new QRadioButton(SlotText(706), screen), 1049);
    auto* colours = new QButtonGroup(this);
    colours->addButton(oneColor_);
    colours->addButton(twoColor_);
    auto* orientations = new QButtonGroup(this);
    orientations->addButton(horizontal_);
    orientations->addButton(vertical_);
    // A mode that is neither shows no choice.
    oneColor_->setChecked(r.Color == OneColor);
    twoColor_->setChecked(r.Color == TwoColor);
    horizontal_->setChecked(r.LedType == PosterLed);
    vertical_->setChecked(r.LedType == BarLed);
    screenGrid->addWidget(oneColor_, 2, 0);
    screenGrid->addWidget(twoColor_, 2, 1);
    screenGrid->addWidget(horizontal_, 3, 0);
    screenGrid->addWidget(vertical_, 3, 1);

    // Scan frequency.
    auto* scan = LedNamed(new QGroupBox(SlotText(707), this), 1236);
    auto* scanGrid = new QGridLayout(scan);
    range_ = IdLabel(QString(), 1124, scan);
    frequency_ = LedNamed(new QLineEdit(scan), 1123);
    auto* sendSerial = LedNamed(new QPushButton(SlotText(710), scan), 1122);
    auto* sendNet = LedNamed(new QPushButton(ShownResourceText(QStringLiteral("网口发送"), 720), scan), 1129);
    scanGrid->addWidget(IdLabel(SlotText(708), 1237, scan), 0, 0);
    scanGrid->addWidget(range_, 0, 1, 1, 2);
    scanGrid->addWidget(IdLabel(SlotText(709), 1238, scan), 1, 0);
    scanGrid->addWidget(frequency_, 1, 1);
    scanGrid->addWidget(new QLabel(QStringLiteral("Hz"), scan), 1, 2);
    scanGrid->addWidget(sendSerial, 2, 1);
    scanGrid->addWidget(sendNet, 2, 2);
    range_->setText(QStringLiteral("%1Hz----%2Hz").arg(FreqMin).arg(FreqMax));
    SetFrequencyText(r.ScanFrequency);

    // The note on setting the scan type on the card.
    auto* note = LedNamed(new QGroupBox(SlotText(713), this), 1310);
    auto* noteText = new QLabel(ShownResourceText(kScanNote, 730), note);
    noteText->setWordWrap(true);
    (new QVBoxLayout(note))->addWidget(noteText);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(SlotText(711), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    buttons->addButton(SlotText(712), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("IDCANCEL"));

    auto* top = new QHBoxLayout;
    top->addWidget(screen);
    top->addWidget(scan);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(note);
    root->addWidget(buttons);

    // An empty scan or wiring text becomes the first of its list (which does not
    // show it).
    if (r.ScanText.isEmpty())
        r.ScanText = SlotText(1039);
    if (r.WiringText.isEmpty())
        r.WiringText = SlotText(1040);

    // Handlers ignore changes while filling_ is true, and filling_ is cleared only on the
    // constructor's last line.
    connect(width_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (filling_)
            return;
        values_.record.LedWidth = FieldNumber(text);
        FrequencyReset();
    });
    connect(height_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (filling_)
            return;
        values_.record.LedHeight = FieldNumber(text);
        FrequencyReset();
    });
    // The reset runs on every click, even a click on the mode that was already chosen.
    connect(oneColor_, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked)
            values_.record.Color = OneColor;
        FrequencyReset();
    });
    connect(twoColor_, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked)
            values_.record.Color = TwoColor;
        FrequencyReset();
    });
    connect(horizontal_, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked)
            OnOrientation(PosterLed);
    });
    connect(vertical_, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked)
            OnOrientation(BarLed);
    });
    // Typing stores the number unclamped; KeepFrequencyInRange clamps it when the edit is left.
    connect(frequency_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!filling_)
            values_.record.ScanFrequency = FieldNumber(text);
    });
    connect(frequency_, &QLineEdit::editingFinished, this, &CLedParameterSetDialog::KeepFrequencyInRange);
    connect(sendSerial, &QPushButton::clicked, this, &CLedParameterSetDialog::OnSendSerial);
    connect(sendNet, &QPushButton::clicked, this, &CLedParameterSetDialog::OnSendNet);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLedParameterSetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLedParameterSetDialog::reject);
    filling_ = false;
}

void CLedParameterSetDialog::SetFrequencyText(int frequency)
{
    frequency_->setText(QString::number(frequency));
}

void CLedParameterSetDialog::FrequencyReset()
{
    // setText fires the frequency edit's handler, which stores FieldNumber("60") = 60 again; the
    // record was set first anyway.
    range_->setText(QStringLiteral("%1Hz----%2Hz").arg(FreqMin).arg(FreqMax));
    values_.record.ScanFrequency = 60;
    SetFrequencyText(60);
}

void CLedParameterSetDialog::KeepFrequencyInRange()
{
    // 120 becomes 99 and 5 becomes 30. An in-range "050" is rewritten to "50" because its text
    // differs from QString::number(50).
    const int kept = std::clamp(values_.record.ScanFrequency, FreqMin, FreqMax);
    values_.record.ScanFrequency = kept;
    if (frequency_->text() != QString::number(kept))
        SetFrequencyText(kept);
}

void CLedParameterSetDialog::OnOrientation(int ledType)
{
    // Sides are swapped only when the type changes from one known type to the other; leaving an
    // unknown type keeps them.
    if (values_.record.LedType != ledType && (values_.record.LedType == PosterLed || values_.record.LedType == BarLed)) {
        // Turning the screen swaps its sides; each edit's change takes its value.
        const QString w = width_->text();
        const QString h = height_->text();
        // Each setText fires that edit's handler, so the record takes the swapped numbers and the
        // frequency also goes back to 60.
        width_->setText(h);
        height_->setText(w);
    }
    values_.record.LedType = ledType;
}

void CLedParameterSetDialog::accept()
{
    CLedParameterSet& r = values_.record;
    // The edits are read again here rather than trusted from the handlers.
    r.LedWidth = FieldNumber(width_->text());
    r.LedHeight = FieldNumber(height_->text());
    KeepFrequencyInRange();
    // An index of -1 writes an empty text, which replaces any default set in the constructor.
    r.ScanText = scanIndex_ >= 0 ? scanTexts_[scanIndex_] : QString();
    r.WiringText = wiringIndex_ >= 0 ? wiringTexts_[wiringIndex_] : QString();
    QDialog::accept();
}

void CLedParameterSetDialog::OnSendSerial()
{
    KeepFrequencyInRange();
    // A "NULL" name ends the send with no message.
    const QString name = FindDialogCardPort(port_, SerialCheck::ScreenDialog, link_);
    if (name == QLatin1String("NULL"))
        return;
    const QByteArray frame = ScanFrequencyFrame(values_.record.ScanFrequency);
    // The lambda runs on a worker thread and captures these locals by reference. RunResponsive
    // returns only after the lambda has ended, so the locals outlive it.
    const LinkTimings timings = link_.timings;
    bool opened = false;
    bool passed = false;
    RunResponsive([&] {
        port_.SetWriteTimeout(timings.SerialWriteTimeout);
        opened = port_.Open(name);
        if (!opened)
            return;
        // The answer is read only when every byte of the frame was written; otherwise passed stays
        // false and slot 172 is shown.
        if (port_.Write(frame.constData(), int(frame.size())) == frame.size())
            passed = ReadCardAnswer(port_, SerialCheck::ScreenDialog, timings);
        port_.Close();
    });
    if (!opened) {
        link_.Message(SlotText(PortOpenFailureSlot(port_)));
        return;
    }
    link_.Message(SlotText(passed ? 171 : 172));
}

void CLedParameterSetDialog::OnSendNet()
{
    KeepFrequencyInRange();
    UdpLink udp;
    // Without a socket the message is shown but the send still runs: Send returns -1, the answer
    // stays empty, and 172 follows.
    if (!udp.Create(link_.timings.UdpAnswerWait(link_.timings.UdpReceiveTimeout), link_.timings.UdpSendTimeout))
        link_.Message(QStringLiteral("Failed to create a socket!"));
    // A link address that does not parse leaves no card, and Send then fails the same way.
    udp.SetCard(values_.LinkIP, link_.cardPort);
    const QByteArray frame = ScanFrequencyFrame(values_.record.ScanFrequency);
    QByteArray answer;
    RunResponsive([&] {
        if (udp.Send(frame) == frame.size())
            answer = udp.Receive();
    });
    udp.Close();
    link_.Message(SlotText(UdpCurrentCheck(answer) ? 171 : 172));
}

} // namespace korva
