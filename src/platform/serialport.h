#pragma once

#include <chrono>

#include <QString>
#include <QStringList>

namespace korva {

// One serial port held open by one command (POSIX termios). The card's line:
// 38400 baud, 8 data bits, no parity, one stop bit, binary; reads return at once
// with what is buffered. The port is held exclusively while open.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Why the last Open failed: the device could not be opened (missing, busy), or
    // it opened but would not take the line settings (no serial line at all).
    enum class OpenFailure { None, Device, LineSettings };

    // Opens and configures the named device; false when it cannot be opened or its
    // line settings cannot be applied (nothing is left open then).
    bool Open(const QString& name);
    OpenFailure LastOpenFailure() const { return openFailure_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Bytes written (fewer when the write time-out ran out), -2 with no port, -1 on
    // a failure (the port is closed then).
    int Write(const char* data, int count);
    // The bytes waiting now, at most count, 0 included; -2 with no port, -3 on a
    // failure (the port is closed then).
    int Read(char* buffer, int count);
    // Drops what waits in both directions.
    void Purge();

    void SetWriteTimeout(std::chrono::microseconds timeout) { writeTimeout_ = timeout; }

private:
    int fd_ = -1;
    OpenFailure openFailure_ = OpenFailure::None;
    std::chrono::microseconds writeTimeout_{50000};
};

// The machine's serial devices as the system names them ("/dev/ttyS0",
// "/dev/ttyUSB0"), in natural order.
QStringList SystemSerialPorts();
// Names compared with their digit runs as numbers: ttyS2 before ttyS10.
bool NaturalPortOrder(const QString& a, const QString& b);

} // namespace korva
