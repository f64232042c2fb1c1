#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "link/linktimings.h"
#include "link/uimailbox.h"

namespace korva {

class CardTransfer;
class ProjectModel;
class SerialPort;

// The waits of the wireless handshake; tests shorten them.
struct WirelessTimings {
    std::chrono::microseconds PollInterval = LinkTimings::ms(120);
    int PollLimit = 180;                                          // the poll that ends a silent transfer
    std::chrono::microseconds EraseWaitStep = LinkTimings::ms(100); // x49 on "3$"
    std::chrono::microseconds DataPause = LinkTimings::ms(4);       // after every 1024 data bytes
};

// "1" to "9" and "A" to "F" for 1 to 15; the caller writes '0' for a zero digit.
char HexDigit(int value);
// The six characters that announce a file length to the module: its hexadecimal
// digits from bits 20-23 down to bits 0-3. Empty for a length six digits cannot
// carry.
QByteArray LengthAnnouncement(qint64 length);

// What the PC does on a two-character status of the module.
enum class WirelessReaction {
    None,       // unknown status
    SendH,      // "1S"
    SendI,      // "2H"
    EraseStep,  // "3I": a progress step
    SendS,      // "0I", "0H", "0S": start again
    SendDollar, // "SO", "1$", "2$", "0$", "ER"
    EraseWait,  // "3$": about 4.9 s of progress inside the poll
    Data,       // "OK": length and file
};
WirelessReaction ReactionTo(QByteArrayView status);

// The line a wireless handshake runs over: the module's serial port, or a stand-in.
class WirelessLine {
public:
    virtual ~WirelessLine() = default;
    // The bytes waiting now, at most count (0 when none, negative on a failure).
    virtual int Read(char* buffer, int count) = 0;
    // Bytes written; fewer on a failure.
    virtual int Write(const char* data, int count) = 0;
    // Drops what waits in both directions.
    virtual void Purge() = 0;
};

enum class WirelessOutcome { Success, TimedOut, WriteFailed, Cancelled };

struct WirelessResult {
    WirelessOutcome Outcome = WirelessOutcome::Cancelled;
    int Polls = 0; // every poll made
};

// What the handshake asks of the thread that runs it.
struct WirelessHooks {
    // Sleeps; false when the transfer was cancelled meanwhile.
    std::function<bool(std::chrono::microseconds)> Wait;
    std::function<bool()> Cancelled;
    // A progress step (total bar, data bar, text).
    std::function<void(int totalStep, int dataStep, const QString& text)> Step;
};

// The poll loop of a wireless transfer, after the first "S" was written: reads the
// module's two-character statuses (a character per poll is kept for the next),
// answers each, and on "OK" sends the file's length and the file. Ends on the data
// phase's end, a failed data write, the poll limit or a cancel.
WirelessResult RunWirelessHandshake(WirelessLine& line, const QByteArray& file, const WirelessTimings& timings,
                                    const WirelessHooks& hooks);

// The transfer of the card data file through a wireless module on a serial port.
// The command compiles, probes and starts the handshake on the UI thread and
// returns; a poll thread then answers the module and sends the file. The poll
// thread touches only the view's serial port (kept for it by the link state
// "Data") and its own copy of the file; progress, messages and the link state are
// handed to the UI thread.
class WirelessTransfer {
public:
    WirelessTransfer(ProjectModel& view, CardTransfer& link);
    // Cancels a running transfer.
    ~WirelessTransfer();
    WirelessTransfer(const WirelessTransfer&) = delete;
    WirelessTransfer& operator=(const WirelessTransfer&) = delete;

    void SetTimings(const WirelessTimings& timings) { timings_ = timings; }

    // Writes the card data file to the path first; false when the operator
    // cancelled or the compile failed. Unset: the file is sent as it is.
    std::function<bool(const QString& path)> CompileCardData;
    // Stops a running preview before the port is opened.
    std::function<void()> StopPreview;

    void OnSendDataWireless(const QString& cardFile);

    // True from the start of the poll thread until the UI thread has taken its end.
    bool IsRunning() const { return running_; }
    // Stops the poll thread at once and waits for it: the port is closed, the
    // progress window closed, the link state idle, and nothing is told. For the
    // program's close.
    void Cancel();
    // The polls the last finished transfer made.
    int LastPollCount() const { return lastPolls_; }

private:
    using Outcome = WirelessOutcome;
    struct Job {
        std::uint64_t run;
        QByteArray file;
        WirelessTimings timings;
    };

    void Poll(const Job& job);
    // Sleeps, or less when the transfer is cancelled; false then.
    bool Wait(std::chrono::microseconds time);
    bool Cancelled() const { return cancel_.load(std::memory_order_relaxed); }
    void Post(std::uint64_t run, std::function<void()> call);
    void Step(std::uint64_t run, int totalStep, int dataStep, const QString& text);
    void Finish(std::uint64_t run, Outcome outcome, int polls);
    void Message(const QString& text, const QString& caption = QStringLiteral("KORVA"));

    ProjectModel& view_;
    CardTransfer& link_;
    WirelessTimings timings_;
    UiMailbox mailbox_; // the poll thread's reports, delivered on the UI thread

    // UI thread only.
    std::uint64_t run_ = 0;
    bool running_ = false;
    int lastPolls_ = 0;

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

} // namespace korva
