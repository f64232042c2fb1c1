// Reads any bytes as what a wireless module sends back during a transfer. The first
// byte sets how the bytes arrive (0-3 a poll, two bits per poll in turn), the second
// which write fails (0: none); the rest is the module's output. The handshake must
// end within its poll limit, answer only with the handshake's characters, and send
// the length and the whole file exactly when it reports success.
#include <chrono>
#include <cstdint>

#include <QByteArray>

#include "fuzzsupport.h"
#include "link/wireless.h"

namespace {

class FuzzLine final : public korva::WirelessLine {
public:
    FuzzLine(const std::uint8_t* data, std::size_t size, std::uint8_t pattern, int failingWrite)
        : data_(data), size_(size), pattern_(pattern), failingWrite_(failingWrite)
    {
    }
    // Time passes: the next bytes arrive.
    void Arrive()
    {
        const int k = (pattern_ >> (2 * (waits_++ % 4))) & 3;
        for (int i = 0; i < k && pos_ < size_; ++i)
            waiting_.append(char(data_[pos_++]));
    }
    int Read(char* buffer, int count) override
    {
        const int n = std::min<int>(count, int(waiting_.size()));
        std::copy_n(waiting_.constData(), n, buffer);
        waiting_.remove(0, n);
        return n;
    }
    int Write(const char* data, int count) override
    {
        if (++writes_ == failingWrite_)
            return -1;
        written_.append(data, count);
        return count;
    }
    void Purge() override { waiting_.clear(); }
    const QByteArray& Written() const { return written_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint8_t pattern_;
    int failingWrite_;
    int waits_ = 0;
    int writes_ = 0;
    QByteArray waiting_;
    QByteArray written_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::fuzz::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const QByteArray file = [] {
        QByteArray f(1500, '\0');
        for (int i = 0; i < f.size(); ++i)
            f[i] = char(i * 7 + 3);
        return f;
    }();
    FuzzLine line(data + 2, size - 2, data[0], data[1]);
    korva::WirelessTimings timings;
    timings.PollInterval = {};
    timings.EraseWaitStep = {};
    timings.DataPause = {};
    korva::WirelessHooks hooks;
    hooks.Wait = [&](std::chrono::microseconds) {
        line.Arrive();
        return true;
    };
    hooks.Cancelled = [] { return false; };
    hooks.Step = [](int, int, const QString&) {};
    const korva::WirelessResult result = korva::RunWirelessHandshake(line, file, timings, hooks);

    if (result.Polls > timings.PollLimit)
        __builtin_trap();
    const QByteArray& written = line.Written();
    const QByteArray data_phase = korva::LengthAnnouncement(file.size()) + file;
    qsizetype answers = written.size();
    if (result.Outcome == korva::WirelessOutcome::Success) {
        if (!written.endsWith(data_phase))
            __builtin_trap();
        answers -= data_phase.size();
    } else if (result.Outcome == korva::WirelessOutcome::Cancelled) {
        __builtin_trap(); // nothing cancels here
    }
    if (result.Outcome != korva::WirelessOutcome::WriteFailed)
        for (qsizetype i = 0; i < answers; ++i)
            if (!QByteArrayView("HIS$").contains(written[i]))
                __builtin_trap();
    return 0;
}
