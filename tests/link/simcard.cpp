#include "simcard.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QDateTime>

namespace korva::test {

namespace {

struct CommandShape {
    const char* name;
    int length;
};

// Every command the card knows, with the bytes its frame takes.
constexpr CommandShape kCommands[] = {
    {"GETTIME", 7},   {"SPIERASE", 19}, {"SPIWRITE", 1044}, {"SYSRESET", 8},
    {"SETTIME", 29},  {"SETBRIGHT", 11}, {"SETFREQ", 10},   {"GETIP", 5},
    {"SETGW", 21},    {"SETDNS", 22},   {"SETIP", 21},
};

QByteArray CommandName(const QByteArray& command)
{
    for (const CommandShape& c : kCommands)
        if (command.startsWith(c.name))
            return c.name;
    return command.left(16);
}

void WriteAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        } else {
            return;
        }
    }
}

int BindLoopback(const char* address, std::uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    socklen_t length = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(fd);
        return -1;
    }
    if (port)
        *port = ntohs(a.sin_port);
    return fd;
}

} // namespace

SimCard::SimCard()
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

SimCard::~SimCard()
{
    Stop();
    for (int fd : wake_)
        if (fd >= 0)
            ::close(fd);
}

bool SimCard::StartUdp()
{
    udp_ = BindLoopback("127.0.0.1", &udpPort_);
    foreign_ = BindLoopback(foreignAddress_.constData(), nullptr);
    if (udp_ < 0 || foreign_ < 0)
        return false;
    thread_ = std::thread([this] { RunUdp(); });
    return true;
}

bool SimCard::StartSerial()
{
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        return false;
    // The slave stays open here, so the master never sees a hang-up between the
    // program's opens; raw, so nothing is echoed back.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    serialName_ = QString::fromLocal8Bit(name);
    thread_ = std::thread([this] { RunSerial(); });
    return true;
}

void SimCard::Stop()
{
    if (thread_.joinable()) {
        stop_ = true;
        if (wake_[1] >= 0)
            (void)!::write(wake_[1], "x", 1);
        thread_.join();
    }
    for (int* fd : {&udp_, &foreign_, &master_, &slave_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void SimCard::Script(const QByteArray& command, int occurrence, SimFault fault)
{
    std::lock_guard lock(mutex_);
    script_.emplace_back(command, occurrence, fault);
}

// Deep copies: a shared copy would be detached by the card's thread later, and Qt's
// containers check their sharing without a barrier.
QByteArray SimCard::Storage() const
{
    std::lock_guard lock(mutex_);
    return QByteArray(storage_.constData(), storage_.size());
}

QList<QByteArray> SimCard::Commands() const
{
    std::lock_guard lock(mutex_);
    QList<QByteArray> copy;
    for (const QByteArray& c : commands_)
        copy.append(QByteArray(c.constData(), c.size()));
    return copy;
}

int SimCard::CountOf(const QByteArray& command) const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const QByteArray& c : commands_)
        n += c.startsWith(command) ? 1 : 0;
    return n;
}

bool SimCard::WaitFor(const QByteArray& command, int count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (CountOf(command) < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int SimCard::CommandLength(const QByteArray& stream)
{
    bool partial = false;
    for (const CommandShape& c : kCommands) {
        const QByteArray name(c.name);
        if (stream.startsWith(name))
            return stream.size() >= c.length ? c.length : 0;
        if (name.startsWith(stream))
            partial = true;
    }
    return partial ? 0 : -1;
}

QList<QByteArray> SimCard::Handle(const QByteArray& command, bool udp, SimFault* fault)
{
    std::lock_guard lock(mutex_);
    const QByteArray name = CommandName(command);
    const int occurrence = seen_[name]++;
    *fault = SimFault::None;
    for (const auto& [which, nth, f] : script_)
        if (name == which && (nth < 0 || nth == occurrence))
            *fault = f;
    commands_.append(name == "SPIWRITE" ? command.left(20) : command);

    if (name == "GETTIME")
        return {"CURRENT TIME " + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1()};
    if (name == "SPIERASE") {
        storage_.clear();
        return {"SPI erase success"};
    }
    if (name == "SPIWRITE") {
        bool ok = false;
        const qint64 offset = command.mid(11, 6).toLongLong(&ok, 16);
        const QByteArray data = command.mid(20);
        if (!ok || data.size() != 1024 || command.mid(17, 3) != " //")
            return {"SPI not NULL"};
        if (storage_.size() < offset + 1024)
            storage_.resize(offset + 1024, '\0');
        storage_.replace(offset, 1024, data);
        return {"SPI write success"};
    }
    if (name == "SYSRESET")
        return {};
    if (name == "SETTIME" || name == "SETBRIGHT" || name == "SETFREQ")
        return {"CURRENT"};
    if (name == "GETIP") {
        if (udp)
            return {"IP: 192.168.1.100", "GW: 192.168.1.1", "DNS: 202.96.134.133"};
        return {"IP: 192.168.1.100;GW: 192.168.1.1;DNS: 202.96.134.133;"};
    }
    if (name == "SETGW")
        return {"SET GW OK"};
    if (name == "SETDNS")
        return {"SET DNS OK"};
    if (name == "SETIP")
        return {"SET IP OK"};
    return {"Command"};
}

namespace {

QByteArray WrongText(const QList<QByteArray>& answers)
{
    return answers.value(0).startsWith("SPI") ? QByteArrayLiteral("SPI not NULL") : QByteArrayLiteral("Command");
}

QByteArray Padded(const QByteArray& answer)
{
    return QByteArray(1500, ' ') + answer;
}

} // namespace

void SimCard::SendUdp(const QByteArray& data, const void* to, int toLength, bool foreign)
{
    ::sendto(foreign ? foreign_ : udp_, data.constData(), std::size_t(data.size()), 0,
             static_cast<const sockaddr*>(to), socklen_t(toLength));
}

void SimCard::RunUdp()
{
    std::vector<char> buffer(4096);
    while (!stop_) {
        pollfd p[2] = {{udp_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(udp_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                     &fromLength);
        if (n < 0)
            continue;
        SimFault fault;
        const QList<QByteArray> answers = Handle(QByteArray(buffer.data(), n), true, &fault);
        if (answers.isEmpty())
            continue;
        auto send = [&](const QByteArray& d, bool foreign) { SendUdp(d, &from, int(fromLength), foreign); };
        switch (fault) {
        case SimFault::None:
            for (const QByteArray& a : answers)
                send(a, false);
            break;
        case SimFault::Silence:
            break;
        case SimFault::WrongAnswer:
            send(WrongText(answers), false);
            break;
        case SimFault::LateAnswer: {
            pollfd w{wake_[0], POLLIN, 0};
            ::poll(&w, 1, int(lateDelay_.count()));
            for (const QByteArray& a : answers)
                send(a, false);
            break;
        }
        case SimFault::ForeignAnswer:
            for (const QByteArray& a : answers)
                send(a, true);
            break;
        case SimFault::ForeignNoise:
            send(WrongText(answers), true);
            for (const QByteArray& a : answers)
                send(a, false);
            break;
        case SimFault::TooLongAnswer:
            for (const QByteArray& a : answers)
                send(Padded(a), false);
            break;
        }
    }
}

void SimCard::RunSerial()
{
    QByteArray stream;
    char buffer[4096];
    while (!stop_) {
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
            continue;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            // No program on the slave side right now; try again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        stream.append(buffer, n);
        for (;;) {
            const int length = CommandLength(stream);
            if (length == 0)
                break;
            if (length < 0) {
                stream.clear();
                WriteAll(master_, "Command");
                break;
            }
            const QByteArray command = stream.left(length);
            stream.remove(0, length);
            SimFault fault;
            const QList<QByteArray> answers = Handle(command, false, &fault);
            if (answers.isEmpty())
                continue;
            switch (fault) {
            case SimFault::None:
            case SimFault::ForeignNoise: // one line, one peer: nothing foreign can come
                WriteAll(master_, answers.front());
                break;
            case SimFault::Silence:
            case SimFault::ForeignAnswer:
                break;
            case SimFault::WrongAnswer:
                WriteAll(master_, WrongText(answers));
                break;
            case SimFault::LateAnswer: {
                pollfd w{wake_[0], POLLIN, 0};
                ::poll(&w, 1, int(lateDelay_.count()));
                WriteAll(master_, answers.front());
                break;
            }
            case SimFault::TooLongAnswer:
                WriteAll(master_, Padded(answers.front()));
                break;
            }
        }
    }
}

} // namespace korva::test
