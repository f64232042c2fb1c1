/*
 * Carries the card data file to a card in one of three ways: over serial, by UDP to the view's
 * LinkIP, or as a copy onto a U-disk. Each command is guarded by a RunningFlag, so the nested
 * event handling of RunOffUiThread cannot start a second one. The serial and UDP commands run the
 * optional compile first, then read the file with LoadCardFile on a worker and hand it to
 * SendDataFileSerial or SendDataFileUdp. The serial path also probes ports and picks one through
 * ResolveProbe, which FindCardPort shares with the clock and brightness commands. Every outcome
 * ends with a closed progress window and at most one message box, and the serial path releases the
 * link state it took on each of its returns.
 */
#include "link/cardtransfer.h"

#include <optional>

#include "shell/projectmodel.h"
#include "link/datasend.h"
#include "link/linkchoosers.h"
#include "link/linkstate.h"
#include "link/linkworker.h"
#include "link/seriallink.h"
#include "link/udisk.h"
#include "link/udplink.h"
#include "platform/dialogs.h"
#include "platform/removabledrives.h"
#include "platform/replacefile.h"
#include "platform/udpsocket.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"
#include "texts/writefailure.h"

namespace korva {

namespace {

// Holds the running flag for one command: while a command waits for its worker,
// the UI thread handles events, and nothing must start a second transfer then.
class RunningFlag {
public:
    // The flag is set on construction and cleared on destruction, so every return of a command,
    // early or late, leaves running_ false again.
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    // A reference to the owner's flag; the RunningFlag lives on the command's stack and so ends
    // before the CardTransfer does.
    bool& flag_;
};

} // namespace

// candidatePorts_ starts as SystemSerialPorts; an empty function set later makes every probe ask
// no ports at all.
CardTransfer::CardTransfer(ProjectModel& view)
    : view_(view), progress_(view), candidatePorts_(&SystemSerialPorts)
{
}

CardTransfer::~CardTransfer() = default;

void CardTransfer::SetRemovableDrives(RemovableDrives* drives)
{
    // Not owned. While it is null, OnMakeUDiskFile creates the system's list in systemDrives_ on
    // first use and keeps pointing at that.
    drives_ = drives;
}

void CardTransfer::Message(const QString& text, const QString& caption)
{
    // With no dialogs object on the view, the text is dropped and the command still ends normally.
    if (view_.dialogs())
        view_.dialogs()->MessageBox(text, caption, MB_OK);
}

QString CardTransfer::FindCardPort()
{
    const QStringList candidates = candidatePorts_ ? candidatePorts_() : QStringList();
    // The timings and candidate list are copied on the UI thread, so the worker reads only its own
    // copies and viewPort_ while the progress window stays live.
    const LinkTimings timings = timings_;
    QStringList found;
    RunOffUiThread(progress_, [&](ProgressSink& steps) {
        found = ProbeCardPorts(viewPort_, candidates, SerialCheck::View, timings, &steps);
    });
    return ResolveProbe(found);
}

QString CardTransfer::ResolveProbe(const QStringList& found)
{
    // One answering port is taken as it is, e.g. {"COM3"} gives "COM3". Several go to the chooser.
    // With none, or no choice made, the result is the text "NULL", which callers test for.
    if (found.size() == 1) {
        progress_.StepProgress(2, 50, SlotText(507));
        return found.front();
    }
    if (found.size() > 1) {
        const std::optional<QString> chosen = choosers_ ? choosers_->ChoosePort(found) : std::nullopt;
        if (chosen) {
            // The window is shown again after the chooser before the step is made.
            progress_.ShowProgress();
            progress_.StepProgress(2, 50, SlotText(507));
            return *chosen;
        }
        // The progress window is left open here; callers close it when they get "NULL".
        Message(SlotText(522));
        return QStringLiteral("NULL");
    }
    progress_.CloseProgress();
    Message(SlotText(523));
    return QStringLiteral("NULL");
}

void CardTransfer::EndSerial()
{
    // The shared end of the serial command: the window is closed and reset, and the Data link
    // state taken at the start is given back.
    progress_.CloseProgress();
    progress_.ResetProgress();
    ReleaseLinkState(view_);
}

void CardTransfer::OnSendDataSerial(const QString& cardFile)
{
    if (running_)
        return;
    // When another command holds the link state, nothing is done and no state has to be released.
    if (!TakeLinkState(view_, LinkStates::Data, DataCommandBusySlots))
        return;
    RunningFlag flag(running_);
    progress_.ResetProgress();
    // An unset CompileCardData sends the file as it stands; a false return ends the command
    // without a message of its own.
    if (CompileCardData && !CompileCardData(cardFile)) {
        progress_.CloseProgress();
        ReleaseLinkState(view_);
        return;
    }

    // The file is read (and a size the offsets cannot carry refused) before any
    // port is asked, so nothing at all goes out for a file that cannot be sent.
    const QStringList candidates = candidatePorts_ ? candidatePorts_() : QStringList();
    // A copy, so the worker never reads timings_, which SetTimings may change while the UI thread
    // handles events.
    const LinkTimings timings = timings_;
    std::optional<QByteArray> file;
    bool tooLarge = false;
    QStringList found;
    RunOffUiThread(progress_, [&](ProgressSink& steps) {
        file = LoadCardFile(cardFile, &tooLarge);
        if (file)
            found = ProbeCardPorts(viewPort_, candidates, SerialCheck::View, timings, &steps);
    });
    if (!file) {
        // tooLarge separates a refused size from an unreadable file, and each gets its own text.
        Message(tooLarge ? CardFileTooLargeMessage(cardFile) : SlotText(546));
        EndSerial();
        return;
    }
    const QString port = ResolveProbe(found);
    if (port == QLatin1String("NULL")) {
        progress_.CloseProgress();
        ReleaseLinkState(view_);
        return;
    }

    SendResult result;
    RunOffUiThread(progress_, [&](ProgressSink& steps) {
        LinkSleep(timings.SerialOpenPause);
        viewPort_.SetWriteTimeout(timings.SerialWriteTimeout);
        // An open failure leaves the port closed; after a send it is closed on the worker before
        // the UI thread continues.
        if (!viewPort_.Open(port)) {
            result.outcome = SendOutcome::PortNotOpened;
            return;
        }
        result = SendDataFileSerial(viewPort_, *file, timings, steps);
        viewPort_.Close();
    });

    // PortNotOpened does its own close and release, then shows its message. The other failures
    // show theirs while the window is still up, and EndSerial closes it; success closes the window
    // first.
    switch (result.outcome) {
    case SendOutcome::PortNotOpened:
        progress_.CloseProgress();
        ReleaseLinkState(view_);
        Message(SlotText(524));
        return;
    case SendOutcome::FileNotOpened:
        Message(SlotText(546));
        break;
    case SendOutcome::EraseFailed:
        Message(SlotText(544));
        break;
    case SendOutcome::WriteFailed:
        // failedEnd is the end offset of the failed block, e.g. 3 × CardBlockSize when the third
        // block (k = 2) got no good answer.
        Message(UiTexts().Format(545, {result.failedEnd}));
        break;
    case SendOutcome::Success:
        progress_.CloseProgress();
        progress_.ResetProgress();
        Message(SlotText(529), SlotText(572));
        break;
    }
    EndSerial();
}

void CardTransfer::OnSendDataNet(const QString& cardFile)
{
    if (running_)
        return;
    // Told before the compile and the erase wait: nothing can be sent to it.
    if (!UdpSocket::ParseAddress(view_.NetConfig.LinkIP)) {
        Message(UiTexts().Format(msg::NotIpv4, {view_.NetConfig.LinkIP}));
        return;
    }
    RunningFlag flag(running_);
    // No link state is taken on this path; only running_ keeps a second command out.
    progress_.ShowProgress();
    progress_.ResetProgress();
    if (CompileCardData && !CompileCardData(cardFile)) {
        progress_.CloseProgress();
        return;
    }
    progress_.ResetProgress();

    const LinkTimings timings = timings_;
    UdpLink link;
    // A failed Create is told, and the command still goes on to the load and send.
    if (!link.Create(timings.UdpAnswerWait(timings.UdpDataReceiveTimeout), timings.UdpSendTimeout))
        Message(QStringLiteral("Failed to create a socket!"));
    link.SetCard(view_.NetConfig.LinkIP, cardPort_);

    std::optional<QByteArray> file;
    bool tooLarge = false;
    SendResult result;
    RunOffUiThread(progress_, [&](ProgressSink& steps) {
        file = LoadCardFile(cardFile, &tooLarge);
        if (file)
            result = SendDataFileUdp(link, *file, timings, steps);
    });
    link.Close();

    if (!file) {
        Message(tooLarge ? CardFileTooLargeMessage(cardFile) : SlotText(557));
        progress_.CloseProgress();
        progress_.ResetProgress();
        return;
    }
    progress_.CloseProgress();
    progress_.ResetProgress();
    // SendDataFileUdp returns only EraseFailed, WriteFailed or Success; the other two values share
    // the unreadable-file text, so every outcome gets a message.
    switch (result.outcome) {
    case SendOutcome::EraseFailed:
        Message(SlotText(555));
        break;
    case SendOutcome::WriteFailed:
        Message(UiTexts().Format(556, {result.failedEnd}));
        break;
    case SendOutcome::Success:
        Message(SlotText(529), SlotText(572));
        break;
    case SendOutcome::FileNotOpened:
    case SendOutcome::PortNotOpened:
        Message(SlotText(557));
        break;
    }
}

void CardTransfer::OnMakeUDiskFile(const QString& cardFile)
{
    if (running_)
        return;
    RunningFlag flag(running_);
    progress_.ShowProgress();
    progress_.ResetProgress();
    const LinkTimings timings = timings_;
    // A fixed wait of 25 steps of UDiskSearchStep and one closing step, all done before the drive
    // list is read.
    RunOffUiThread(progress_, [&timings](ProgressSink& steps) {
        const QString text = SlotText(513);
        for (int i = 0; i < 25; ++i) {
            steps.Step(3, 4, text);
            LinkSleep(timings.UDiskSearchStep);
        }
        steps.Step(5, 0, text);
    });
    if (StopPreview)
        StopPreview();

    if (!drives_) {
        systemDrives_ = std::make_unique<SystemRemovableDrives>();
        drives_ = systemDrives_.get();
    }
    // An empty result ends the command without a message; the text "NULL" ends it with one.
    const std::optional<QString> drive = ChooseUDisk(drives_->MountPoints(), choosers_);
    if (!drive) {
        progress_.CloseProgress();
        return;
    }
    if (*drive == QLatin1String("NULL")) {
        progress_.CloseProgress();
        Message(SlotText(530));
        return;
    }
    // The compile runs only once a drive has been chosen, so a cancelled choice costs no compile.
    if (CompileCardData && !CompileCardData(cardFile)) {
        progress_.CloseProgress(); // the compile has told the operator already
        return;
    }

    // A U-disk is slow and may be pulled at any moment: the file goes beside its
    // name first and replaces it only when whole and on the device.
    const QString target = UDiskCardFilePath(*drive);
    ReplaceResult written = ReplaceResult::TargetFailed;
    int error = 0;
    RunOffUiThread(progress_, [&](ProgressSink&) {
        // error is filled by the copy and passed to NotWrittenText for the reason shown.
        written = CopyFileReplacing(cardFile, target, nullptr, TempFile::Unnamed, &error);
    });
    progress_.CloseProgress();
    switch (written) {
    case ReplaceResult::Done:
        Message(SlotText(531), SlotText(573));
        break;
    case ReplaceResult::SourceUnreadable:
        Message(SlotText(546));
        break;
    case ReplaceResult::TargetFailed:
        // Why, in the language shown, as a save tells it.
        Message(NotWrittenText(target, error));
        break;
    }
}

} // namespace korva
