#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "link/cardprotocol.h"
#include "platform/udpsocket.h"

namespace korva {

// One network card command's socket and card: frames go to the card's address and
// port; answers are taken only from there, one datagram each, at most 128 bytes,
// each waited for until it comes or the answer wait has passed. Used by one thread
// at a time.
class UdpLink {
public:
    // Creates the socket with the link's options; each Receive waits up to
    // answerWait for its answer.
    // False when the system refuses a socket; sends then fail and receives bring
    // nothing. Broadcasts are for the card search only: a command meant for one
    // card (an erase above all) must not reach every card on the network because
    // the link address happens to be a broadcast address.
    bool Create(std::chrono::microseconds answerWait,
                std::chrono::microseconds sendTimeout = std::chrono::milliseconds(2), bool broadcast = false);
    // The card: a dotted IPv4 text. Any other text leaves no card, and every send
    // fails (nothing is broadcast by mistake).
    void SetCard(const QString& address, std::uint16_t port = CardUdpPort);
    bool HasCard() const { return card_.has_value(); }
    bool IsValid() const { return socket_.IsValid(); }

    // Bytes sent, or -1 without a socket or a card. Answers left over from an
    // earlier exchange are dropped first, so an answer belongs to its own command.
    int Send(QByteArrayView frame);
    // The card's answer text; empty on time-out, failure or no socket.
    QByteArray Receive();
    void Close() { socket_.Close(); }

    std::uint16_t LocalPort() const { return socket_.LocalPort(); }

private:
    UdpSocket socket_;
    std::optional<std::uint32_t> card_;
    std::uint16_t port_ = CardUdpPort;
    std::chrono::microseconds receiveTimeout_{2000};
};

} // namespace korva
