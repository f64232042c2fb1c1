/*
 * Wraps a UdpSocket for one card. Create sets the socket's options, SetCard parses the target, and
 * Send then Receive exchange one frame and its answer. Both refuse to work without a valid socket
 * and a parsed card address.
 */
#include "link/udplink.h"

namespace korva {

bool UdpLink::Create(std::chrono::microseconds answerWait, std::chrono::microseconds sendTimeout, bool broadcast)
{
    // The wait is kept for each ReceiveFrom call and is also handed to the socket as its receive
    // timeout.
    receiveTimeout_ = answerWait;
    UdpSocket::Options options;
    options.sendTimeout = sendTimeout;
    options.receiveTimeout = answerWait;
    options.receiveBuffer = 4096;
    options.broadcast = broadcast;
    return socket_.Create(options);
}

void UdpLink::SetCard(const QString& address, std::uint16_t port)
{
    card_ = UdpSocket::ParseAddress(address);
    port_ = port;
}

int UdpLink::Send(QByteArrayView frame)
{
    if (!socket_.IsValid() || !card_)
        return -1;
    socket_.DropPending();
    return socket_.SendTo(*card_, port_, frame);
}

QByteArray UdpLink::Receive()
{
    if (!socket_.IsValid() || !card_)
        return {};
    const auto datagram = socket_.ReceiveFrom(*card_, port_, UdpAnswerSize, receiveTimeout_);
    // A missing datagram (time-out or failure) gives an empty answer.
    return datagram ? AnswerText(*datagram) : QByteArray();
}

} // namespace korva
