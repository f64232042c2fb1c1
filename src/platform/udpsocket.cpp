/*
 * Implements UdpSocket over an IPv4 datagram descriptor held in fd_, which is -1 while closed.
 * ReceiveFrom loops over ReceiveAny and drops datagrams from other senders. ReceiveAny waits with
 * ppoll against a deadline fixed at entry, then reads one datagram without blocking. Neither a
 * stranger's datagram nor a signal lengthens a wait. Create must come first; every other member
 * treats a closed socket as failure or zero.
 */
#include "platform/udpsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace korva {

namespace {

timeval ToTimeval(std::chrono::microseconds t)
{
    timeval tv{};
    // Example: 2500000 microseconds gives 2 s and 500000 microseconds.
    tv.tv_sec = time_t(t.count() / 1000000);
    tv.tv_usec = suseconds_t(t.count() % 1000000);
    return tv;
}

} // namespace

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Create(const Options& options)
{
    // Closing first lets Create be called again without leaking the earlier descriptor.
    Close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    const timeval send = ToTimeval(options.sendTimeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
    const timeval receive = ToTimeval(options.receiveTimeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
    const linger noLinger{0, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &options.receiveBuffer, sizeof options.receiveBuffer);
    const int broadcast = options.broadcast ? 1 : 0;
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast);
    return true;
}

void UdpSocket::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::optional<std::uint32_t> UdpSocket::ParseAddress(const QString& text)
{
    const QByteArray ascii = text.trimmed().toLatin1();
    if (ascii.isEmpty() || ascii.size() > 15)
        return std::nullopt;
    in_addr a{};
    // inet_pton takes only the four-part dotted decimal form, unlike inet_addr,
    // which turns a malformed text into the broadcast address.
    if (::inet_pton(AF_INET, ascii.constData(), &a) != 1)
        return std::nullopt;
    return ntohl(a.s_addr);
}

int UdpSocket::SendTo(std::uint32_t address, std::uint16_t port, QByteArrayView data)
{
    if (fd_ < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    ssize_t n;
    // MSG_NOSIGNAL keeps a failed send from raising SIGPIPE; a send cut short by a signal is tried
    // again.
    do
        n = ::sendto(fd_, data.data(), std::size_t(data.size()), MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to);
    while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : int(n);
}

UdpSocket::Received UdpSocket::ReceiveAny(int maxBytes, std::chrono::microseconds timeout, Datagram* datagram)
{
    if (fd_ < 0 || maxBytes < 0)
        return Received::Failed;
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so loops after a signal or a refused-connection error use only
    // the time left.
    const auto deadline = Clock::now() + timeout;
    std::vector<char> buffer(std::size_t(maxBytes) + 1);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        timespec ts{};
        // Once the deadline has passed, ts stays zero and ppoll checks only once, so a datagram
        // already waiting is still taken.
        if (left.count() > 0) {
            ts.tv_sec = time_t(left.count() / 1000000000);
            ts.tv_nsec = long(left.count() % 1000000000);
        }
        const int ready = ::ppoll(&p, 1, &ts, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Received::Failed;
        if (ready == 0)
            return Received::TimedOut;
        // MSG_DONTWAIT keeps the read below from blocking if the datagram ppoll saw is gone;
        // EAGAIN then loops back to the wait.
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // One datagram per call; the part past maxBytes is discarded by the system.
        const ssize_t n = ::recvfrom(fd_, buffer.data(), std::size_t(maxBytes), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            // An ICMP error of an earlier send (port unreachable) lands here; it is not
            // an answer, and the wait goes on to its deadline.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED)
                continue;
            return Received::Failed;
        }
        // A sender of another family is skipped, and the wait goes on.
        if (from.sin_family != AF_INET)
            continue;
        // datagram must point to storage; it is written only when a datagram is returned.
        datagram->address = ntohl(from.sin_addr.s_addr);
        datagram->port = ntohs(from.sin_port);
        datagram->data = QByteArray(buffer.data(), qsizetype(n));
        return Received::Datagram;
    }
}

std::optional<QByteArray> UdpSocket::ReceiveFrom(std::uint32_t address, std::uint16_t port, int maxBytes,
                                                 std::chrono::microseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    Datagram datagram;
    for (bool first = true;; first = false) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        // The first pass runs even with a zero time-out, so a datagram already queued is still
        // read. Example: with 5000 µs and a stranger's datagram after 3000 µs, the next pass waits
        // the 2000 µs left.
        if (!first && left.count() <= 0)
            return std::nullopt; // strangers cannot stretch the wait
        if (ReceiveAny(maxBytes, std::max(left, std::chrono::microseconds(0)), &datagram) != Received::Datagram)
            return std::nullopt;
        if (datagram.address == address && datagram.port == port)
            return std::move(datagram.data);
        // Anyone else's datagram is dropped.
    }
}

void UdpSocket::DropPending(int limit)
{
    if (fd_ < 0)
        return;
    // One byte is enough: recv takes a whole datagram and drops what does not fit.
    char scrap[1];
    for (int i = 0; i < limit; ++i) {
        const ssize_t n = ::recv(fd_, scrap, sizeof scrap, MSG_DONTWAIT);
        // EAGAIN ends the loop once the queue is empty. A signal or an ICMP error uses up one of
        // the limit, and the loop goes on.
        if (n < 0 && errno != EINTR && errno != ECONNREFUSED)
            return;
    }
}

std::uint16_t UdpSocket::LocalPort() const
{
    if (fd_ < 0)
        return 0;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

} // namespace korva
