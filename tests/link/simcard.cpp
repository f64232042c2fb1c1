/*
 * Simulates, for tests, a card that answers text commands over loopback UDP or a pseudo-terminal,
 * and a wireless module that relays a length-announced data transfer over a second
 * pseudo-terminal. Each simulator runs one background thread. Start, StartUdp or StartSerial
 * begins it, and Stop ends it by waking the thread's poll through a self-pipe and then joining it.
 * SimCard's threads cut incoming bytes into commands and pass each to Handle, which under mutex_
 * records it, updates storage and addresses, and picks any scripted fault. The thread then sends
 * the answers as that fault shapes them. The test thread scripts faults and reads state through
 * locked getters that return deep copies, and its wait helpers poll every 2 ms.
 */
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

// Name prefix of a command and the full size of its frame in bytes; the serial reader waits for
// that many bytes before handling the command.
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

// Returns the first table name the command starts with, so answers, scripts and counts are keyed
// on the bare name; an unknown command is keyed on its first 16 bytes.
QByteArray CommandName(const QByteArray& command)
{
    for (const CommandShape& c : kCommands)
        if (command.startsWith(c.name))
            return c.name;
    return command.left(16);
}

// Writes the whole buffer to a non-blocking descriptor: a full buffer or an interrupted call waits
// up to 50 ms for POLLOUT and retries, while any other error or a zero-byte write drops the rest
// without a report.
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

// Opens a UDP socket bound to the given IPv4 text address; with port given it binds *port (0 lets
// the kernel choose) and writes back the port actually bound, read through getsockname. Returns -1
// if socket, bind or getsockname fails, closing the socket in the last two cases.
int BindLoopback(const char* address, std::uint16_t* port)
{
    const std::uint16_t wanted = port ? *port : 0;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(wanted);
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

// A failed pipe leaves both ends at -1, which Stop and the destructor check before writing or
// closing.
SimCard::SimCard()
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

// Stop joins the thread before the pipe closes, so the thread never polls a closed descriptor.
SimCard::~SimCard()
{
    Stop();
    for (int fd : wake_)
        if (fd >= 0)
            ::close(fd);
}

// Binds the card's socket at udpPortWanted_ (0 for any) and records the bound port in udpPort_,
// then binds a second socket on foreignAddress_ at any port, used as the source of the foreign
// faults. On failure it returns false with no thread started; Stop still closes whichever socket
// did open.
bool SimCard::StartUdp()
{
    udpPort_ = udpPortWanted_;
    udp_ = BindLoopback(udpAddress_.constData(), &udpPort_);
    foreign_ = BindLoopback(foreignAddress_.constData(), nullptr);
    if (udp_ < 0 || foreign_ < 0)
        return false;
    thread_ = std::thread([this] { RunUdp(); });
    return true;
}

// Opens a pseudo-terminal pair: the program under test opens serialName_, the slave's path, and
// this side reads and writes the master. The master is made non-blocking so that reads and writes
// on an empty or full terminal return at once instead of blocking.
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

// stop_ is set under lateMutex_ so that a WaitLate between its predicate check and its wait cannot
// miss the notify; the pipe byte then wakes whichever poll the thread is blocked in. Descriptors
// close only after the join and are reset to -1, so a second Stop closes nothing.
void SimCard::Stop()
{
    if (thread_.joinable()) {
        {
            std::lock_guard lock(lateMutex_);
            stop_ = true;
        }
        lateWake_.notify_all();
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

// Occurrence counts from 0 per command name as Handle sees it, and a negative value matches every
// occurrence; when several entries match, the one added last wins. Example: Script("GETIP", 1,
// Silence) answers the first GETIP and drops the second.
void SimCard::Script(const QByteArray& command, int occurrence, SimFault fault)
{
    std::lock_guard lock(mutex_);
    script_.emplace_back(command, occurrence, fault);
}

// The delay bounds how long each late answer waits in WaitLate when no release comes.
void SimCard::SetLateDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(lateMutex_);
    lateDelay_ = delay;
}

// Once set, the release stays set, so any pending late answer and every later one go out without
// waiting.
void SimCard::ReleaseLateAnswers()
{
    {
        std::lock_guard lock(lateMutex_);
        lateReleased_ = true;
    }
    lateWake_.notify_all();
}

// Blocks the card's thread for up to lateDelay_, returning early on Stop or release; meanwhile no
// other command is read, so further input queues in the socket or terminal.
void SimCard::WaitLate()
{
    std::unique_lock lock(lateMutex_);
    lateWake_.wait_for(lock, lateDelay_, [this] { return stop_.load() || lateReleased_; });
}

// lateSent_ rises only after a late answer has been fully sent, so true means count late answers
// have gone out. Polls every 2 ms and fails once past the deadline.
bool SimCard::WaitForLateAnswers(int count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (lateSent_.load() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Sets the addresses GETIP reports when no override list is set; SETGW, SETDNS and SETIP overwrite
// the same fields from the card's thread.
void SimCard::SetAddresses(const Addresses& addresses)
{
    std::lock_guard lock(mutex_);
    addresses_.ip = QByteArray(addresses.ip.constData(), addresses.ip.size());
    addresses_.gateway = QByteArray(addresses.gateway.constData(), addresses.gateway.size());
    addresses_.dns = QByteArray(addresses.dns.constData(), addresses.dns.size());
}

SimCard::Addresses SimCard::CurrentAddresses() const
{
    std::lock_guard lock(mutex_);
    Addresses copy;
    copy.ip = QByteArray(addresses_.ip.constData(), addresses_.ip.size());
    copy.gateway = QByteArray(addresses_.gateway.constData(), addresses_.gateway.size());
    copy.dns = QByteArray(addresses_.dns.constData(), addresses_.dns.size());
    return copy;
}

// Replaces the GETIP answer: over UDP each item is its own datagram, and over serial the items are
// joined into one write. An empty list restores the answer built from the addresses.
void SimCard::SetAddressAnswers(const QList<QByteArray>& answers)
{
    std::lock_guard lock(mutex_);
    addressAnswers_.clear();
    for (const QByteArray& a : answers)
        addressAnswers_.append(QByteArray(a.constData(), a.size()));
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

// Counts recorded commands that start with the given bytes, so "SET" counts SETTIME, SETIP and the
// rest together; SPIWRITE is recorded as its 20-byte header only.
int SimCard::CountOf(const QByteArray& command) const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const QByteArray& c : commands_)
        n += c.startsWith(command) ? 1 : 0;
    return n;
}

// Polls CountOf every 2 ms until count is reached; a count of 0 or less succeeds at once.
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

// Returns the frame length when the stream starts with a known name and holds the whole frame, 0
// when more bytes are needed, and -1 when no name can begin it. Example: "SPI" is a prefix of two
// names, so 0; "SETGW" with 10 bytes needs 21, so 0; "XYZ" gives -1; an empty stream gives 0.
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

// Runs on the card's thread under mutex_, so the recorded commands, storage, addresses and fault
// choice change together as the test sees them. *fault is chosen before the answer is built and is
// applied by the caller; an empty answer list means nothing is sent, whatever the fault.
QList<QByteArray> SimCard::Handle(const QByteArray& command, bool udp, SimFault* fault)
{
    std::lock_guard lock(mutex_);
    const QByteArray name = CommandName(command);
    // The occurrence number counts from 0 per name and includes commands that turn out malformed.
    const int occurrence = seen_[name]++;
    *fault = SimFault::None;
    for (const auto& [which, nth, f] : script_)
        if (name == which && (nth < 0 || nth == occurrence))
            *fault = f;
    // Only the SPIWRITE header is kept, so the 1024 data bytes do not fill the log.
    commands_.append(name == "SPIWRITE" ? command.left(20) : command);

    if (name == "GETTIME")
        return {"CURRENT TIME " + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1()};
    if (name == "SPIERASE") {
        storage_.clear();
        return {"SPI erase success"};
    }
    if (name == "SPIWRITE") {
        bool ok = false;
        // SPIWRITE layout: a six-digit hex offset at bytes 11–16, " //" at 17–19, then the 1024
        // data bytes from byte 20, which matches the 1044-byte frame.
        const qint64 offset = command.mid(11, 6).toLongLong(&ok, 16);
        const QByteArray data = command.mid(20);
        if (!ok || data.size() != 1024 || command.mid(17, 3) != " //")
            return {"SPI not NULL"};
        // Storage grows with zero bytes to cover the block; for example, offset 000400 on empty
        // storage grows it to 2048 bytes and fills bytes 1024–2047, leaving the first 1024 at
        // zero.
        if (storage_.size() < offset + 1024)
            storage_.resize(offset + 1024, '\0');
        storage_.replace(offset, 1024, data);
        return {"SPI write success"};
    }
    // The reset gets no answer on either link.
    if (name == "SYSRESET")
        return {};
    if (name == "SETTIME" || name == "SETBRIGHT" || name == "SETFREQ")
        return {"CURRENT"};
    if (name == "GETIP") {
        if (!addressAnswers_.isEmpty())
            return udp ? addressAnswers_ : QList<QByteArray>{addressAnswers_.join()};
        const Addresses& a = addresses_;
        // Over UDP each line is its own datagram; the serial link gets one semicolon-terminated
        // line.
        if (udp)
            return {"IP: " + a.ip, "GW: " + a.gateway, "DNS: " + a.dns};
        return {"IP: " + a.ip + ";GW: " + a.gateway + ";DNS: " + a.dns + ";"};
    }
    // The address runs from after the command's blank to the first zero byte.
    const auto address = [&command](int start) {
        const QByteArray rest = command.mid(start);
        const qsizetype zero = rest.indexOf('\0');
        return zero < 0 ? rest : rest.left(zero);
    };
    if (name == "SETGW") {
        // Offsets 6 and 7 skip the name and its blank: "SETGW " and "SETIP " are 6 bytes, "SETDNS
        // " is 7.
        addresses_.gateway = address(6);
        return {"SET GW OK"};
    }
    if (name == "SETDNS") {
        addresses_.dns = address(7);
        return {"SET DNS OK"};
    }
    if (name == "SETIP") {
        addresses_.ip = address(6);
        return {"SET IP OK"};
    }
    // Only UDP reaches this line with an unknown command, because the serial reader rejects
    // unknown bytes itself.
    return {"Command"};
}

namespace {

// Picks the card's rejection text to match the answer's kind: SPI answers get "SPI not NULL", all
// others "Command".
QByteArray WrongText(const QList<QByteArray>& answers)
{
    return answers.value(0).startsWith("SPI") ? QByteArrayLiteral("SPI not NULL") : QByteArrayLiteral("Command");
}

// Puts 1500 spaces before the answer, so the reply is far longer than the genuine one.
QByteArray Padded(const QByteArray& answer)
{
    return QByteArray(1500, ' ') + answer;
}

} // namespace

// Foreign sends go out from the second socket, so the reply reaches the same peer from another
// source port; send errors are ignored.
void SimCard::SendUdp(const QByteArray& data, const void* to, int toLength, bool foreign)
{
    ::sendto(foreign ? foreign_ : udp_, data.constData(), std::size_t(data.size()), 0,
             static_cast<const sockaddr*>(to), socklen_t(toLength));
}

// One datagram is one command; the 4096-byte buffer holds the largest frame, the 1044-byte
// SPIWRITE.
void SimCard::RunUdp()
{
    std::vector<char> buffer(4096);
    while (!stop_) {
        pollfd p[2] = {{udp_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A readable wake pipe or a failed poll goes back to the stop_ check; the wake byte is
        // never read, so once Stop has written it, each poll returns at once until the loop ends.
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
        // Replies go to the address each datagram came from.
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
        // The answer waits for the delay or a release, and lateSent_ is counted only after every
        // line has been sent.
        case SimFault::LateAnswer:
            WaitLate();
            for (const QByteArray& a : answers)
                send(a, false);
            ++lateSent_;
            break;
        case SimFault::ForeignAnswer:
            for (const QByteArray& a : answers)
                send(a, true);
            break;
        // A rejection from the foreign socket comes first and the genuine answer from the card's
        // own socket follows, so a reader that takes the first datagram gets the wrong one.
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

// Bytes gather across reads in stream and CommandLength cuts them into frames, so one read may
// hold several commands or only part of one. Only the first answer line is written, and the
// foreign faults change here: ForeignAnswer becomes silence and ForeignNoise a normal answer.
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
            // Bytes that cannot start any command discard everything buffered, including any
            // complete commands behind them, and get one "Command" reply.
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
            case SimFault::LateAnswer:
                WaitLate();
                WriteAll(master_, answers.front());
                ++lateSent_;
                break;
            case SimFault::TooLongAnswer:
                WriteAll(master_, Padded(answers.front()));
                break;
            }
        }
    }
}

// ---- Wireless module ----

SimWireless::SimWireless()
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

SimWireless::~SimWireless()
{
    Stop();
    for (int fd : wake_)
        if (fd >= 0)
            ::close(fd);
}

// Same pseudo-terminal setup as StartSerial: the slave stays open and raw, the master is
// non-blocking, and serialName_ names the slave for the program.
bool SimWireless::Start()
{
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        return false;
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    serialName_ = QString::fromLocal8Bit(name);
    thread_ = std::thread([this] { Run(); });
    return true;
}

// stop_ is set without a lock because this thread waits only in poll, and the pipe byte wakes it.
void SimWireless::Stop()
{
    if (thread_.joinable()) {
        stop_ = true;
        if (wake_[1] >= 0)
            (void)!::write(wake_[1], "x", 1);
        thread_.join();
    }
    for (int* fd : {&master_, &slave_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Scripts the status lines sent instead of the default answer to a one-byte command, for its nth
// occurrence counted from 0, or for every occurrence when negative. The latest matching entry
// wins, and an empty list sends nothing.
void SimWireless::Script(char received, int occurrence, const QList<QByteArray>& statuses)
{
    std::lock_guard lock(mutex_);
    QList<QByteArray> copy;
    for (const QByteArray& st : statuses)
        copy.append(QByteArray(st.constData(), st.size()));
    script_.emplace_back(received, occurrence, copy);
}

// Every byte handled as a one-byte command, in order; probe bytes and transfer bytes are not
// included.
QByteArray SimWireless::Received() const
{
    std::lock_guard lock(mutex_);
    return QByteArray(received_.constData(), received_.size());
}

// The six hex characters announcing the length, or as many of them as have arrived.
QByteArray SimWireless::Announcement() const
{
    std::lock_guard lock(mutex_);
    return QByteArray(announcement_.constData(), announcement_.size());
}

QByteArray SimWireless::Data() const
{
    std::lock_guard lock(mutex_);
    return QByteArray(data_.constData(), data_.size());
}

// complete_ is read under mutex_ and reset when an "OK" starts a new transfer, so the wait
// succeeds only on the current transfer.
bool SimWireless::WaitForData(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (complete_)
                return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

QList<QByteArray> SimWireless::Answer(char received)
{
    std::lock_guard lock(mutex_);
    received_.append(received);
    const int occurrence = seen_[received]++;
    for (auto it = script_.rbegin(); it != script_.rend(); ++it) {
        const auto& [which, nth, statuses] = *it;
        if (which == received && (nth < 0 || nth == occurrence))
            return statuses;
    }
    switch (received) {
    case 'S': return {"1S"};
    case 'H': return {"2H"};
    case 'I': return {"3I", "SO"};
    case '$': return {"OK"};
    default: return {};
    }
}

// With splitPauseMs_ above zero, a status of two or more bytes goes out as its first byte, a
// pause, then the rest; for example, "OK" with 20 becomes "O", up to 20 ms, then "K". The pause
// polls the wake pipe, so Stop cuts it short.
void SimWireless::SendStatus(const QByteArray& status)
{
    const int pause = splitPauseMs_;
    if (pause <= 0 || status.size() < 2) {
        WriteAll(master_, status);
        return;
    }
    WriteAll(master_, status.left(1));
    pollfd w{wake_[0], POLLIN, 0};
    ::poll(&w, 1, pause);
    WriteAll(master_, status.mid(1));
}

// Bytes move through three phases: one-byte commands until an "OK" status is sent, then six hex
// characters giving the data length, then exactly that many data bytes, after which commands
// resume. Leftover bytes from the same read flow on into the next phase.
void SimWireless::Run()
{
    enum class Phase { Commands, Length, Data } phase = Phase::Commands;
    QByteArray stream;
    char buffer[4096];
    while (!stop_) {
        // While stall_ is set during a transfer, nothing is read, so the data stays in the
        // terminal until the wake pipe turns readable.
        if (stall_ && phase == Phase::Data) {
            pollfd w{wake_[0], POLLIN, 0};
            ::poll(&w, 1, -1);
            continue;
        }
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN))
            continue;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        stream.append(buffer, n);
        while (!stream.isEmpty()) {
            if (phase == Phase::Length) {
                std::lock_guard lock(mutex_);
                // The announcement may span reads, so only the bytes still missing from its six
                // are taken.
                const qsizetype take = std::min<qsizetype>(6 - announcement_.size(), stream.size());
                announcement_.append(stream.left(take));
                stream.remove(0, take);
                if (announcement_.size() == 6) {
                    bool ok = false;
                    // For example, "000400" expects 1024 data bytes; text that is not hex sends
                    // the reader back to commands with complete_ false, and a zero length
                    // completes at once.
                    expected_ = announcement_.toLongLong(&ok, 16);
                    phase = ok ? Phase::Data : Phase::Commands;
                    complete_ = ok && expected_ == 0;
                }
                continue;
            }
            if (phase == Phase::Data) {
                std::lock_guard lock(mutex_);
                // Takes no more than the announced remainder, so any bytes past the data stay in
                // stream as commands.
                const qsizetype take = std::min<qsizetype>(expected_ - data_.size(), stream.size());
                data_.append(stream.left(take));
                stream.remove(0, take);
                if (data_.size() == expected_) {
                    complete_ = true;
                    phase = Phase::Commands;
                }
                continue;
            }
            if (stream.startsWith('G')) {
                // The port probe's clock query, as the card behind the module answers it.
                if (stream.size() < 7)
                    break;
                // The probe needs seven bytes; any other seven bytes starting with G are dropped
                // with a "Command" reply, so a 'G' never reaches Answer.
                const bool query = stream.startsWith("GETTIME");
                stream.remove(0, 7);
                WriteAll(master_, query ? QByteArrayLiteral("CURRENT TIME") : QByteArrayLiteral("Command"));
                continue;
            }
            const char c = stream[0];
            stream.remove(0, 1);
            const QList<QByteArray> statuses = Answer(c);
            for (const QByteArray& st : statuses) {
                SendStatus(st);
                // The transfer state resets only after "OK" has been written, so a length
                // announcement the program sends once it sees "OK" is read as the length.
                if (st == "OK") {
                    std::lock_guard lock(mutex_);
                    announcement_.clear();
                    data_.clear();
                    expected_ = -1;
                    complete_ = false;
                    phase = Phase::Length;
                }
            }
        }
    }
}

} // namespace korva::test
