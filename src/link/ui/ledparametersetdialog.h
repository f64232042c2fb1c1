#pragma once

#include <QDialog>
#include <QStringList>

#include "link/dialoglink.h"
#include "shell/ledparameterset.h"
#include "platform/serialport.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace korva {

// What the screen-parameter dialog edits: the record and, carried through
// unchanged, the scan-type name and the five wiring flags the view keeps beside
// it; the link address for the network send.
struct ScreenParameterValues {
    CLedParameterSet record;
    QString ScanType;
    bool RowReverse = false;
    bool DataReverse = true;
    bool LatchReverse = false;
    bool BlankingDouble = false;
    bool RedGreenSwap = false;
    QString LinkIP;
};

// The screen-parameter dialog ("设置屏参"). It works on the values in place: every
// edit is taken at once (width, height and colour mode also reset the frequency to
// 60), and OK takes the edits and the scan texts. The frequency is kept within
// 30-99 when it opens, when its edit is left, when it is sent and on OK. The two
// send buttons put the frequency on the card at once, by serial port or to LinkIP.
// Controls carry their dialog ids as object names ("1091" ...).
class CLedParameterSetDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int FreqMin = 30;
    static constexpr int FreqMax = 99;

    CLedParameterSetDialog(ScreenParameterValues& values, const DialogLink& link, QWidget* parent = nullptr);

    // A number field: every character that is not a digit counts as '0'.
    static int FieldNumber(const QString& text);

    void accept() override;
    void OnSendSerial();
    void OnSendNet();

private:
    void FrequencyReset();
    void KeepFrequencyInRange();
    void SetFrequencyText(int frequency);
    void OnOrientation(int ledType);

    ScreenParameterValues& values_;
    DialogLink link_;
    SerialPort port_; // the dialog's own holder
    bool filling_ = true;

    QLineEdit* width_;
    QLineEdit* height_;
    QLineEdit* frequency_;
    QLabel* range_;
    QRadioButton* oneColor_;
    QRadioButton* twoColor_;
    QRadioButton* horizontal_;
    QRadioButton* vertical_;

    // The scan and wiring lists, never shown: only what they select matters.
    QStringList scanTexts_;
    int scanIndex_ = -1;
    QStringList wiringTexts_;
    int wiringIndex_ = -1;
};

} // namespace korva
