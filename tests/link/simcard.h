#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

namespace korva::test {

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

    // Listens on 127.0.0.1 at a port the system picks.
    bool StartUdp();
    std::uint16_t UdpPort() const { return udpPort_; }
    // Opens a pseudo-terminal pair; the program opens SerialName().
    bool StartSerial();
    QString SerialName() const { return serialName_; }
    void Stop();

    // The fault for the nth (0-based) command whose text starts with `command`
    // ("SPIWRITE", "SPIERASE", "GETTIME"...), or for every one with occurrence -1.
    void Script(const QByteArray& command, int occurrence, SimFault fault);
    void SetLateDelay(std::chrono::milliseconds delay) { lateDelay_ = delay; }
    // Where foreign answers come from: another port on 127.0.0.1, or another address.
    void SetForeignAddress(const QByteArray& address) { foreignAddress_ = address; }

    // The storage: every byte written since the last erase, up to the highest end.
    QByteArray Storage() const;
    // The command texts in order (a block write without its data).
    QList<QByteArray> Commands() const;
    int CountOf(const QByteArray& command) const;
    // Waits until `count` commands starting with `command` have arrived.
    bool WaitFor(const QByteArray& command, int count, std::chrono::milliseconds timeout) const;

private:
    void RunUdp();
    void RunSerial();
    // Handles one whole command; the answers to send.
    QList<QByteArray> Handle(const QByteArray& command, bool udp, SimFault* fault);
    // Length of the command at the start of the stream, 0 when more bytes are needed,
    // -1 when the stream starts with no command at all.
    static int CommandLength(const QByteArray& stream);
    void SendUdp(const QByteArray& data, const void* to, int toLength, bool foreign);

    mutable std::mutex mutex_;
    QByteArray storage_;
    QList<QByteArray> commands_;
    std::map<QByteArray, int> seen_;
    std::vector<std::tuple<QByteArray, int, SimFault>> script_;
    std::chrono::milliseconds lateDelay_{300};
    QByteArray foreignAddress_ = "127.0.0.1";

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

} // namespace korva::test
