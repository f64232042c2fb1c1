/*
 * Open takes the device non-blocking, holds it with flock and TIOCEXCL, then sets a raw 38400 8N1
 * line. It keeps the descriptor only once every step has worked; fail drops the exclusive flag and
 * closes. Write loops on the non-blocking descriptor, polling for room until writeTimeout_ runs
 * out, while Read returns at once. A hard failure in either call closes the port, so later calls
 * give -2. SystemSerialPorts orders the names Qt reports with NaturalPortOrder.
 */
#include "platform/serialport.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPortInfo>

namespace korva {

SerialPort::~SerialPort()
{
    Close();
}

bool SerialPort::Open(const QString& name)
{
    Close();
    // Set before any step, so each early return, the empty name included, reports Device; only
    // full success resets it to None.
    openFailure_ = OpenFailure::Device;
    const QByteArray path = name.toLocal8Bit();
    if (path.isEmpty())
        return false;
    // O_NONBLOCK keeps open, reads and writes from waiting on the line; O_NOCTTY keeps the port
    // from becoming the controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    auto fail = [this, fd](OpenFailure why) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        openFailure_ = why;
        return false;
    };
    // Exclusive: no second open of the tty, and no second holder in another process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // A flock already held elsewhere reports Device, as a busy port.
        return false;
    }
    termios tio{};
    // A device that is no terminal fails here and reports LineSettings.
    if (::tcgetattr(fd, &tio) != 0)
        return fail(OpenFailure::LineSettings);
    if (::ioctl(fd, TIOCEXCL) != 0)
        return fail(OpenFailure::Device);
    ::tcflush(fd, TCIOFLUSH);

    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    // CSTOPB cleared gives one stop bit, and CRTSCTS cleared gives no hardware flow control.
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // Binary: no line editing, echo, signals or character translation.
    tio.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_iflag |= INPCK; // parity checking, without effect under no parity
    // With VMIN and VTIME both 0, read returns at once with what is buffered, or 0 when nothing
    // is.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(OpenFailure::LineSettings);
    fd_ = fd;
    openFailure_ = OpenFailure::None;
    return true;
}

void SerialPort::Close()
{
    if (fd_ < 0)
        return;
    // The exclusive flag outlives this descriptor when another one keeps the tty open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    // Reset so that a second Close does nothing and IsOpen turns false.
    fd_ = -1;
}

int SerialPort::Write(const char* data, int count)
{
    if (fd_ < 0)
        return -2;
    if (count <= 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, not each chunk written.
    const auto deadline = Clock::now() + writeTimeout_;
    int written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd_, data + written, std::size_t(count - written));
        if (n > 0) {
            written += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            Close();
            return -1;
        }
        // Reached on EAGAIN or on a zero-byte write. Milliseconds are truncated, so under 1 ms
        // left counts as none and ends the call with the partial count.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd_, POLLOUT, 0};
        // A poll that times out returns 0; the next write then meets EAGAIN and the spent deadline
        // breaks the loop.
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno != EINTR) {
            Close();
            return -1;
        }
        // A hang-up or error on the line closes the port instead of waiting out the deadline.
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            Close();
            return -1;
        }
    }
    return written;
}

int SerialPort::Read(char* buffer, int count)
{
    if (fd_ < 0)
        return -2;
    if (count <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, std::size_t(count));
        if (n >= 0)
            return int(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        Close();
        return -3;
    }
}

void SerialPort::Purge()
{
    if (fd_ >= 0)
        ::tcflush(fd_, TCIOFLUSH);
}

bool NaturalPortOrder(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Worked example: "ttyS2" against "ttyS10" compares the runs 2 and 10 as numbers, so ttyS2
        // comes first. Runs such as "01" and "1" are equal and the comparison goes on.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            const qulonglong va = a.mid(i, ei - i).toULongLong(), vb = b.mid(j, ej - j).toULongLong();
            if (va != vb)
                return va < vb;
            i = ei;
            j = ej;
            continue;
        }
        // Non-digits compare by UTF-16 code unit.
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name runs out, the one with less left sorts first; equal names give false, as a
    // strict ordering needs.
    return a.size() - i < b.size() - j;
}

QStringList SystemSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append(info.systemLocation());
    // Sorting first places equal names side by side. removeDuplicates then keeps the first of
    // each, so the order holds.
    std::sort(names.begin(), names.end(), NaturalPortOrder);
    names.removeDuplicates();
    return names;
}

} // namespace korva
