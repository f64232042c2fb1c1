#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include "support/waituntil.h"

namespace korva::test {

// How long a test waits for what is sure to come: far more than a loaded machine
// needs, and nothing at all when it comes at once.
inline constexpr std::chrono::seconds kSureToCome = kPatience;
// A late answer that comes after the program has given up however slowly this
// machine runs; stopping the card ends the wait at once.
inline constexpr std::chrono::seconds kLongPastEveryWait{60};

// What the simulated card does wrong with one answer.
enum class SimFault {
    None,
    Silence,        // no answer
    WrongAnswer,    // the failure text instead ("SPI not NULL" for SPI commands, else "Command")
    LateAnswer,     // the right answer, after the late delay
    ForeignAnswer,  // the right answer from another address; the card itself stays silent
    ForeignNoise,   // a failure text from another address first, then the card's right answer
    TooLongAnswer,  // the right text behind 1500 bytes of padding
};

// A controller card for tests: speaks the card command protocol over loopback UDP
// or over a pseudo-terminal pair it makes, keeps what is written to its storage,
// answers with the card's texts, and can be scripted to misbehave.
class SimCard {
public:
    SimCard();
    ~SimCard();
    SimCard(const SimCard&) = delete;
    SimCard& operator=(const SimCard&) = delete;

    // Listens on 127.0.0.1 at a port the system picks, or where SetUdpAddress says.
    bool StartUdp();
    // Another loopback address (127.0.0.0/8) to listen on, and a port (0: the
    // system picks one); before StartUdp.
    void SetUdpAddress(const QByteArray& address, std::uint16_t port = 0)
    {
        udpAddress_ = address;
        udpPortWanted_ = port;
    }
    std::uint16_t UdpPort() const { return udpPort_; }
    // Opens a pseudo-terminal pair; the program opens SerialName().
    bool StartSerial();
    QString SerialName() const { return serialName_; }
    void Stop();

    // The fault for the nth (0-based) command whose text starts with `command`
    // ("SPIWRITE", "SPIERASE", "GETTIME"...), or for every one with occurrence -1.
    void Script(const QByteArray& command, int occurrence, SimFault fault);
    void SetLateDelay(std::chrono::milliseconds delay);
    // Sends a late answer that is being held back now, and later ones at once.
    void ReleaseLateAnswers();
    // Waits until `count` late answers have been sent.
    bool WaitForLateAnswers(int count, std::chrono::milliseconds timeout = kSureToCome) const;
    // Where foreign answers come from: another port on 127.0.0.1, or another address.
    void SetForeignAddress(const QByteArray& address) { foreignAddress_ = address; }

    // The addresses the card reports to "GETIP"; "SETGW", "SETDNS" and "SETIP"
    // change them.
    struct Addresses {
        QByteArray ip = "192.168.1.100";
        QByteArray gateway = "192.168.1.1";
        QByteArray dns = "202.96.134.133";
    };
    void SetAddresses(const Addresses& addresses);
    Addresses CurrentAddresses() const;
    // The answers to "GETIP" in place of the card's own (one per datagram over UDP,
    // joined over a serial line); empty: the card's own.
    void SetAddressAnswers(const QList<QByteArray>& answers);

    // The storage: every byte written since the last erase, up to the highest end.
    QByteArray Storage() const;
    // The command texts in order (a block write without its data).
    QList<QByteArray> Commands() const;
    int CountOf(const QByteArray& command) const;
    // Waits until `count` commands starting with `command` have arrived.
    bool WaitFor(const QByteArray& command, int count, std::chrono::milliseconds timeout = kSureToCome) const;

private:
    void RunUdp();
    void RunSerial();
    // Handles one whole command; the answers to send.
    QList<QByteArray> Handle(const QByteArray& command, bool udp, SimFault* fault);
    // Length of the command at the start of the stream, 0 when more bytes are needed,
    // -1 when the stream starts with no command at all.
    static int CommandLength(const QByteArray& stream);
    void SendUdp(const QByteArray& data, const void* to, int toLength, bool foreign);
    // The late delay, ended early by ReleaseLateAnswers or Stop.
    void WaitLate();

    mutable std::mutex mutex_;
    QByteArray storage_;
    QList<QByteArray> commands_;
    std::map<QByteArray, int> seen_;
    std::vector<std::tuple<QByteArray, int, SimFault>> script_;
    std::mutex lateMutex_;
    std::condition_variable lateWake_;
    std::chrono::milliseconds lateDelay_{300};
    bool lateReleased_ = false;
    std::atomic<int> lateSent_{0};
    QByteArray foreignAddress_ = "127.0.0.1";
    QByteArray udpAddress_ = "127.0.0.1";
    std::uint16_t udpPortWanted_ = 0;
    Addresses addresses_;
    QList<QByteArray> addressAnswers_;

    std::atomic<bool> stop_{false};
    std::thread thread_;
    int wake_[2] = {-1, -1};
    int udp_ = -1;
    int foreign_ = -1;
    std::uint16_t udpPort_ = 0;
    int master_ = -1;
    int slave_ = -1;
    QString serialName_;
};

// A wireless module for tests on a pseudo-terminal pair. It answers the PC's
// single characters with two-character statuses ('S' "1S", 'H' "2H", 'I' "3I" and
// then "SO", '$' "OK"), after "OK" takes six hexadecimal length characters and that
// many data bytes, and answers the port probe's "GETTIME" as a card would. Any
// answer can be scripted, and statuses can be sent one byte at a time.
class SimWireless {
public:
    SimWireless();
    ~SimWireless();
    SimWireless(const SimWireless&) = delete;
    SimWireless& operator=(const SimWireless&) = delete;

    bool Start();
    QString SerialName() const { return serialName_; }
    void Stop();

    // The statuses for the nth (0-based) time `received` arrives, in place of the
    // module's own; an empty list is silence.
    void Script(char received, int occurrence, const QList<QByteArray>& statuses);
    // Sends the two characters of every status with this pause between them.
    void SplitStatuses(std::chrono::milliseconds pause) { splitPauseMs_ = int(pause.count()); }
    // Stops reading the line once the length has come, as a module that hangs.
    void StallInData() { stall_ = true; }

    // The single characters received outside the data phase, in order.
    QByteArray Received() const;
    // The six length characters and the data of the last data phase.
    QByteArray Announcement() const;
    QByteArray Data() const;
    // Waits until a data phase has taken all the bytes its length announced.
    bool WaitForData(std::chrono::milliseconds timeout = kSureToCome) const;

private:
    void Run();
    QList<QByteArray> Answer(char received);
    void SendStatus(const QByteArray& status);

    mutable std::mutex mutex_;
    std::map<char, int> seen_;
    std::vector<std::tuple<char, int, QList<QByteArray>>> script_;
    QByteArray received_;
    QByteArray announcement_;
    QByteArray data_;
    qint64 expected_ = -1;
    bool complete_ = false;
    std::atomic<int> splitPauseMs_{0};
    std::atomic<bool> stall_{false};

    std::atomic<bool> stop_{false};
    std::thread thread_;
    int wake_[2] = {-1, -1};
    int master_ = -1;
    int slave_ = -1;
    QString serialName_;
};

} // namespace korva::test
