#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace korva {

// An IPv4 datagram socket (POSIX). Receives name the one peer they take answers
// from; every other datagram that reaches the socket is read and dropped, and a
// receive never waits past its time-out, however many strangers send meanwhile.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    struct Options {
        std::chrono::microseconds sendTimeout{2000};
        std::chrono::microseconds receiveTimeout{2000};
        int receiveBuffer = 4096;
        bool broadcast = true;
    };

    // False when the system refuses a socket; option results are not tested.
    bool Create(const Options& options);
    bool IsValid() const { return fd_ >= 0; }
    void Close();

    // Strict dotted-quad IPv4 text (surrounding blanks allowed) in host order;
    // nothing for any other text.
    static std::optional<std::uint32_t> ParseAddress(const QString& text);

    // Bytes sent, or -1 (no socket or a failed send).
    int SendTo(std::uint32_t address, std::uint16_t port, QByteArrayView data);

    struct Datagram {
        std::uint32_t address = 0; // the sender, host order
        std::uint16_t port = 0;
        QByteArray data;
    };
    enum class Received { Datagram, TimedOut, Failed };
    // The next datagram from anyone within the time-out, cut to maxBytes. Failed:
    // no socket, or the socket cannot be read at all.
    Received ReceiveAny(int maxBytes, std::chrono::microseconds timeout, Datagram* datagram);
    // The first datagram from address:port within the time-out, cut to maxBytes;
    // nothing on time-out or failure.
    std::optional<QByteArray> ReceiveFrom(std::uint32_t address, std::uint16_t port, int maxBytes,
                                          std::chrono::microseconds timeout);
    // Reads and drops what is waiting (at most `limit` datagrams).
    void DropPending(int limit = 256);
    // The port the system bound (0 before the first send or bind).
    std::uint16_t LocalPort() const;

private:
    int fd_ = -1;
};

} // namespace korva
