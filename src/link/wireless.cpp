/*
 * Sends a card data file through a wireless module on a serial port. OnSendDataWireless, on the UI
 * thread, takes the link state, compiles and loads the file, opens the port, writes the first 'S'
 * and starts a poll thread. That thread runs RunWirelessHandshake, which answers the module's
 * two-character statuses through the table in ReactionTo and, on "OK", writes the six length
 * digits and then the file. Progress steps and the closing Finish come back through the mailbox,
 * tagged with a run number so that reports of an older run are dropped. Cancel sets the atomic
 * flag, wakes Wait through the condition variable and joins the thread.
 */
#include "link/wireless.h"

#include <algorithm>
#include <system_error>

#include "shell/projectmodel.h"
#include "link/cardprotocol.h"
#include "link/cardtransfer.h"
#include "link/datasend.h"
#include "link/linkstate.h"
#include "platform/dialogs.h"
#include "platform/serialport.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

bool WriteByte(SerialPort& port, char byte)
{
    return port.Write(&byte, 1) == 1;
}

} // namespace

char HexDigit(int value)
{
    // 0 and any value out of range give '0', so a zero digit comes out right here too.
    if (value >= 1 && value <= 9)
        return char('0' + value);
    if (value >= 10 && value <= 15)
        return char('A' + value - 10);
    return '0';
}

QByteArray LengthAnnouncement(qint64 length)
{
    // A negative length, or one at or above the limit, yields an empty array, and sendFile then
    // writes no length.
    if (length < 0 || length >= CardFileSizeLimit)
        return {};
    QByteArray text(6, '0');
    // Digit i holds bits 20-4i to 23-4i. Length 1000 (0x3E8) gives 0, 0, 0, 3, E, 8, which is
    // "0003E8".
    for (int i = 0; i < 6; ++i)
        text[i] = HexDigit(int((length >> (20 - 4 * i)) & 0xF));
    return text;
}

WirelessReaction ReactionTo(QByteArrayView status)
{
    struct Entry {
        const char* status;
        WirelessReaction reaction;
    };
    static constexpr Entry table[] = {
        {"1S", WirelessReaction::SendH},      {"2H", WirelessReaction::SendI},      {"3I", WirelessReaction::EraseStep},
        {"0I", WirelessReaction::SendS},      {"0H", WirelessReaction::SendS},      {"0S", WirelessReaction::SendS},
        {"SO", WirelessReaction::SendDollar}, {"1$", WirelessReaction::SendDollar}, {"2$", WirelessReaction::SendDollar},
        {"0$", WirelessReaction::SendDollar}, {"ER", WirelessReaction::SendDollar}, {"3$", WirelessReaction::EraseWait},
        {"OK", WirelessReaction::Data},
    };
    // Only an exact two-byte status can match, byte for byte. An unmatched pair gives None, which
    // the poll loop ignores.
    if (status.size() != 2)
        return WirelessReaction::None;
    for (const Entry& e : table)
        if (status == QByteArrayView(e.status, 2))
            return e.reaction;
    return WirelessReaction::None;
}

WirelessTransfer::WirelessTransfer(ProjectModel& view, CardTransfer& link) : view_(view), link_(link) {}

WirelessTransfer::~WirelessTransfer()
{
    Cancel();
}

void WirelessTransfer::Message(const QString& text, const QString& caption)
{
    // Without a dialogs object the message is dropped.
    if (view_.dialogs())
        view_.dialogs()->MessageBox(text, caption, MB_OK);
}

void WirelessTransfer::OnSendDataWireless(const QString& cardFile)
{
    // Nothing is shown when the link state cannot be taken. After this point every early return
    // goes through fail, which closes the progress window, releases the state and shows the slot's
    // text when the slot is non-zero.
    if (!TakeLinkState(view_, LinkStates::Data, DataCommandBusySlots))
        return;
    LinkProgress& progress = link_.Progress();
    auto fail = [&](int slot) {
        progress.CloseProgress();
        ReleaseLinkState(view_);
        if (slot)
            Message(SlotText(slot));
    };
    if (running_) { // the link state was taken from under a running transfer
        fail(0);
        return;
    }
    progress.ResetProgress();
    if (CompileCardData && !CompileCardData(cardFile)) {
        fail(0);
        return;
    }
    // The poll thread sends this copy: a compile for another command meanwhile
    // cannot change the file under it, and a file that cannot be sent is told now.
    bool tooLarge = false;
    std::optional<QByteArray> file = LoadCardFile(cardFile, &tooLarge);
    // A file refused for its size gets its own message. Any other load failure gets slot 546.
    if (!file && tooLarge) {
        fail(0);
        Message(CardFileTooLargeMessage(cardFile));
        return;
    }
    if (!file) {
        fail(546);
        return;
    }
    const QString portName = link_.FindCardPort();
    // A port name of "NULL" ends the command here without a message.
    if (portName == QLatin1String("NULL")) {
        fail(0);
        return;
    }
    if (StopPreview)
        StopPreview();

    SerialPort& port = link_.ViewPort();
    port.SetWriteTimeout(link_.Timings().SerialWriteTimeout);
    if (!port.Open(portName)) {
        fail(524);
        return;
    }
    WriteByte(port, 'S');

    // A thread that has ended but whose Finish was not yet delivered is joined before worker_ is
    // assigned again. Assigning to a joinable std::thread calls std::terminate.
    if (worker_.joinable())
        worker_.join();
    cancel_ = false;
    // ++run_ numbers this run, so progress posts and a Finish from an earlier run no longer match
    // and are dropped. The job carries its own copy of the timings.
    const Job job{++run_, std::move(*file), timings_};
    try {
        worker_ = std::thread([this, job] { Poll(job); });
    } catch (const std::system_error&) {
        port.Close();
        fail(525);
        return;
    }
    // running_ is set only once the thread exists. A failed thread start closes the port and fails
    // with slot 525 instead.
    running_ = true;
    mailbox_.Start();
    progress.StepProgress(2, 50, SlotText(508));
}

bool WirelessTransfer::Wait(std::chrono::microseconds time)
{
    std::unique_lock lock(mutex_);
    // The predicate is true once cancel_ is set, so the result is false on a cancel and true when
    // the full time passed. The predicate is checked before sleeping, so an earlier cancel returns
    // at once.
    return !wake_.wait_for(lock, time, [this] { return Cancelled(); });
}

void WirelessTransfer::Post(std::uint64_t run, std::function<void()> call)
{
    // The run number is compared when the call is delivered on the UI thread, where run_ is read,
    // not when it is posted.
    mailbox_.Post([this, run, call = std::move(call)] {
        if (run == run_)
            call();
    });
}

void WirelessTransfer::Step(std::uint64_t run, int totalStep, int dataStep, const QString& text)
{
    Post(run, [this, totalStep, dataStep, text] { link_.Progress().StepProgress(totalStep, dataStep, text); });
}

namespace {

class SerialLine final : public WirelessLine {
public:
    explicit SerialLine(SerialPort& port) : port_(port) {}
    int Read(char* buffer, int count) override { return port_.Read(buffer, count); }
    int Write(const char* data, int count) override { return port_.Write(data, count); }
    void Purge() override { port_.Purge(); }

private:
    SerialPort& port_;
};

} // namespace

WirelessResult RunWirelessHandshake(WirelessLine& line, const QByteArray& file, const WirelessTimings& t,
                                    const WirelessHooks& hooks)
{
    using Outcome = WirelessOutcome;
    int polls = 0;     // counted again from 0 by "OK"
    int allPolls = 0;
    QByteArray status; // a status may come one byte per poll
    Outcome outcome = Outcome::Cancelled;

    auto writeByte = [&](char c) { return line.Write(&c, 1) == 1; };
    auto purgeAndWrite = [&](char c) {
        // Purging before each answer drops stale bytes, so the next read starts a fresh pair.
        line.Purge();
        status.clear();
        writeByte(c);
    };
    // The data phase: length, then the file one byte per write. No purge after the
    // length: on this platform an output purge drops bytes not yet on the line.
    auto sendFile = [&]() -> Outcome {
        line.Purge();
        status.clear();
        polls = 0;
        const qint64 length = file.size();
        for (char c : LengthAnnouncement(length))
            if (!writeByte(c))
                return Outcome::WriteFailed;
        // About 97 steps of the data bar and 54 of the total bar, whatever the size.
        const qint64 dataInterval = std::max<qint64>(1, length / 97);
        const qint64 totalInterval = std::max<qint64>(1, length / 54);
        for (qint64 i = 0; i < length; ++i) {
            if (hooks.Cancelled())
                return Outcome::Cancelled;
            if (i % dataInterval == 0)
                hooks.Step(0, 1, UiTexts().Format(489, {i}));
            if (i % totalInterval == 0)
                hooks.Step(1, 0, UiTexts().Format(490, {i}));
            // The pause comes before writing the last byte of each block, where i+1 is a multiple
            // of CardBlockSize. A cancel during the pause ends the send.
            if ((i + 1) % CardBlockSize == 0 && !hooks.Wait(t.DataPause))
                return Outcome::Cancelled;
            if (!writeByte(file[i]))
                return Outcome::WriteFailed;
        }
        return Outcome::Success;
    };

    // polls counts every pass before "OK", not only silent ones. With the defaults the 180th pass,
    // after 180 × 120 ms = 21.6 s of waits, ends with TimedOut before reading.
    for (;;) {
        if (!hooks.Wait(t.PollInterval))
            break;
        ++allPolls;
        if (++polls >= t.PollLimit) {
            outcome = Outcome::TimedOut;
            break;
        }
        char bytes[2];
        // Asks only for the bytes still missing from the pair, so a status split over two polls is
        // joined: "O" on one poll and "K" on the next give "OK".
        const int n = line.Read(bytes, int(2 - status.size()));
        if (n <= 0)
            continue;
        status.append(bytes, n);
        if (status.size() < 2)
            continue;
        const WirelessReaction reaction = ReactionTo(status);
        // The status is cleared before acting on it, so an unknown pair is dropped whole instead
        // of being shifted by one byte.
        status.clear();
        bool ended = false;
        switch (reaction) {
        case WirelessReaction::None:
            break;
        case WirelessReaction::SendH:
            purgeAndWrite('H');
            break;
        case WirelessReaction::SendI:
            purgeAndWrite('I');
            break;
        case WirelessReaction::EraseStep:
            hooks.Step(1, 2, SlotText(509));
            break;
        case WirelessReaction::SendS:
            purgeAndWrite('S');
            break;
        case WirelessReaction::SendDollar:
            purgeAndWrite('$');
            break;
        case WirelessReaction::EraseWait:
            // The erase wait stays inside this one poll: 49 waits of EraseWaitStep (4.9 s with the
            // defaults), with a total-bar step every fifth. A cancel stops it early and leaves
            // outcome as Cancelled.
            for (int i = 1; i <= 49 && !ended; ++i) {
                if (i % 5 == 0)
                    hooks.Step(1, 0, SlotText(510));
                ended = !hooks.Wait(t.EraseWaitStep);
                hooks.Step(0, 2, SlotText(511));
            }
            break;
        case WirelessReaction::Data:
            // Whatever sendFile returns ends the loop.
            outcome = sendFile();
            ended = true;
            break;
        }
        if (ended)
            break;
    }
    return {outcome, allPolls};
}

void WirelessTransfer::Poll(const Job& job)
{
    SerialPort& port = link_.ViewPort();
    SerialLine line(port);
    const std::uint64_t run = job.run;
    WirelessHooks hooks;
    hooks.Wait = [this](std::chrono::microseconds time) { return Wait(time); };
    hooks.Cancelled = [this] { return Cancelled(); };
    hooks.Step = [this, run](int totalStep, int dataStep, const QString& text) { Step(run, totalStep, dataStep, text); };
    const WirelessResult result = RunWirelessHandshake(line, job.file, job.timings, hooks);
    // The port is closed on this thread once the handshake returns, whatever the outcome, before
    // the report is posted.
    port.Close();
    const Outcome outcome = result.Outcome;
    const int allPolls = result.Polls;
    Post(run, [this, run, outcome, allPolls] { Finish(run, outcome, allPolls); });
}

void WirelessTransfer::Finish(std::uint64_t run, Outcome outcome, int polls)
{
    // A report of an older run, or one arriving after the thread was already joined, is ignored.
    if (run != run_ || !worker_.joinable())
        return;
    // The join is short, because posting this call was Poll's last act.
    worker_.join();
    running_ = false;
    mailbox_.Stop();
    lastPolls_ = polls;
    LinkProgress& progress = link_.Progress();
    switch (outcome) {
    case Outcome::Success:
        progress.CloseProgress();
        progress.ResetProgress();
        // Success releases the link state after its message, and the two failures release it
        // before theirs. TimedOut closes the progress window without resetting it, and Cancelled
        // shows nothing.
        Message(SlotText(529), SlotText(572));
        ReleaseLinkState(view_);
        break;
    case Outcome::TimedOut:
        progress.CloseProgress();
        ReleaseLinkState(view_);
        Message(SlotText(528));
        break;
    case Outcome::WriteFailed:
        progress.CloseProgress();
        progress.ResetProgress();
        ReleaseLinkState(view_);
        Message(SlotText(528));
        break;
    case Outcome::Cancelled:
        progress.CloseProgress();
        progress.ResetProgress();
        ReleaseLinkState(view_);
        break;
    }
}

void WirelessTransfer::Cancel()
{
    // Nothing to do when no thread was started or Finish has already joined it.
    if (!worker_.joinable())
        return;
    {
        // cancel_ is set under the mutex that Wait sleeps on, so the notify cannot slip between
        // Wait's predicate check and its sleep.
        std::lock_guard lock(mutex_);
        cancel_ = true;
    }
    wake_.notify_all();
    worker_.join();
    mailbox_.Stop();
    // Clear drops queued progress steps and any queued Finish, so nothing is told.
    mailbox_.Clear();
    ++run_; // its report, if one is still queued, is dropped
    if (!running_)
        return;
    running_ = false;
    link_.Progress().CloseProgress();
    link_.Progress().ResetProgress();
    ReleaseLinkState(view_);
}

} // namespace korva
