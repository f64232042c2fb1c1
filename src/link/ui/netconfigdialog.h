#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QList>

#include "link/cardsearch.h"
#include "link/dialoglink.h"
#include "link/netaddress.h"
#include "shell/netconfig.h"
#include "link/uimailbox.h"
#include "platform/serialport.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace korva {

// The network-address dialog ("网络参数设置"): searches a range of hosts of the local
// network for cards, reads a card's addresses over a serial port and sets them over
// UDP or a serial port. The search runs on a worker and reports to this window on
// the UI thread; closing the window stops it and waits for it. Controls carry their
// dialog ids as object names ("1346" ...).
class CNetConfigDialog : public QDialog {
    Q_OBJECT
public:
    // gateway: the machine's default gateway; the routing table's by default.
    CNetConfigDialog(const CNetConfig& fields, const DialogLink& link, QWidget* parent = nullptr,
                     std::function<std::optional<QString>()> gateway = {});
    ~CNetConfigDialog() override;

    // The four addresses; on OK those of the address fields.
    const CNetConfig& Fields() const { return fields_; }
    const QString& NetPrefix() const { return netPrefix_; }
    const QList<NETPRO>& Found() const { return found_; }
    bool Searching() const { return search_.IsRunning(); }

    void SetPauses(const NetDialogTimings& pauses) { pauses_ = pauses; }

    void OnLocalGateway();
    void OnSearch();
    void OnStopSearch();
    void OnSetNet();
    void OnSetSerial();
    void OnReadSerial();
    void accept() override;
    void done(int result) override;

    // Status line and progress bar.
    void SetStatus(int position, const QString& text);

private:
    void LookUpGateway(bool quiet);
    void TakeFields();
    void ShowFields();
    void TakeCard(const NETPRO& card);
    void OnResultChanged(int row);
    // A status report from a worker, shown by this thread.
    StatusReport PostedStatus();
    // Runs a blocking exchange off this thread, showing its status reports.
    void RunWithStatus(const std::function<void()>& job);
    AddressSetRequest Request() const;
    // Opens the named port and runs job on it off this thread; says so and returns
    // false when the port does not open.
    bool RunOnSerialPort(const QString& name, const std::function<void()>& job);
    // The message for a set that failed, by outcome (Done unused).
    void AddressSetFailed(const int (&failureSlot)[5], AddressSetOutcome outcome);
    // The card now answers at its new address: that is where it is reached from here on.
    void AddressesSet(int doneSlot, const QString& title);

    CNetConfig fields_;
    QString netPrefix_;
    QList<NETPRO> found_;
    DialogLink link_;
    NetDialogTimings pauses_;
    std::function<std::optional<QString>()> gateway_;
    SerialPort port_; // the dialog's own holder
    CardSearch search_;
    UiMailbox statusMail_;

    QLineEdit* linkIP_;
    QLineEdit* cardIP_;
    QLineEdit* gatewayEdit_;
    QLineEdit* dns_;
    QLabel* prefix_;
    QLineEdit* first_;
    QLineEdit* last_;
    QPushButton* searchButton_;
    QTableWidget* results_;
    QProgressBar* progress_;
    QLabel* status_;
};

} // namespace korva
