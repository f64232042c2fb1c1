#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "link/cardprotocol.h"
#include "link/linkprogress.h"
#include "link/linktimings.h"
#include "platform/serialport.h"

namespace korva {

class ProjectModel;
class LinkChoosers;
class RemovableDrives;

// The view's commands that bring the card data file to a card: by serial port, by
// UDP to the view's LinkIP, or onto a U-disk. Each runs its long part on a worker
// thread behind the progress window while the UI thread keeps the window live, and
// ends with a message box through the view's dialogs. The serial transfer holds the
// link state "Data" from its start to its end.
class CardTransfer {
public:
    explicit CardTransfer(ProjectModel& view);
    ~CardTransfer();
    CardTransfer(const CardTransfer&) = delete;
    CardTransfer& operator=(const CardTransfer&) = delete;

    void SetProgressWindow(ProgressWindow* window) { progress_.SetWindow(window); }
    void SetChoosers(LinkChoosers* choosers) { choosers_ = choosers; }
    // The volumes offered as U-disks; the system's removable volumes by default.
    void SetRemovableDrives(RemovableDrives* drives);
    void SetTimings(const LinkTimings& timings) { timings_ = timings; }
    const LinkTimings& Timings() const { return timings_; }
    // The serial ports a probe may ask; the machine's serial devices by default.
    void SetCandidatePorts(std::function<QStringList()> ports) { candidatePorts_ = std::move(ports); }
    // The card's UDP port; 1001 but for tests.
    void SetCardPort(std::uint16_t port) { cardPort_ = port; }

    // Writes the card data file to the path before it is sent; false when the
    // operator cancelled or the compile failed. Unset: the file is sent as it is.
    std::function<bool(const QString& path)> CompileCardData;
    // Stops a running preview before the drive chooser shows.
    std::function<void()> StopPreview;

    void OnSendDataSerial(const QString& cardFile);
    void OnSendDataNet(const QString& cardFile);
    void OnMakeUDiskFile(const QString& cardFile);

    // The main view's port probe: the answering port's name, "" when the chooser was
    // left without a selection, or "NULL" when no port is to be used.
    QString FindCardPort();

    LinkProgress& Progress() { return progress_; }
    SerialPort& ViewPort() { return viewPort_; }
    // True while one of these commands runs (its nested wait included).
    bool Running() const { return running_; }

private:
    QString ResolveProbe(const QStringList& found);
    void Message(const QString& text, const QString& caption = QStringLiteral("KORVA"));
    void EndSerial();

    ProjectModel& view_;
    LinkProgress progress_;
    LinkChoosers* choosers_ = nullptr;
    RemovableDrives* drives_ = nullptr;
    std::unique_ptr<RemovableDrives> systemDrives_;
    LinkTimings timings_;
    std::function<QStringList()> candidatePorts_;
    std::uint16_t cardPort_ = CardUdpPort;
    SerialPort viewPort_;
    bool running_ = false;
};

} // namespace korva
