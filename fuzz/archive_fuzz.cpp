// Reads any bytes as an archive: a mix of ints, bools, bytes, points and strings until
// the archive gives up. It must give up with ArchiveException only, never read outside
// its buffers and never allocate more than the input could hold.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QIODevice>

#include "platform/archive.h"
#include "platform/textcodec.h"

namespace {

// A device without a size, as a pipe would be, handing out a few bytes at a time.
class SequentialDevice : public QIODevice {
public:
    SequentialDevice(const QByteArray& data, qint64 step) : data_(data), step_(step)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min({max, step_, qint64(data_.size()) - pos_});
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 step_;
    qint64 pos_ = 0;
};

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// What the codec promises about any bytes it is given.
void CheckCodec(const QByteArray& raw)
{
    const QString text = korva::FromGbk(raw);
    Check(text.size() <= raw.size());
    Check(korva::ToGbk(text).size() == korva::GbkLength(text));
    const qsizetype last = korva::GbkLastIndexOf(raw, '\\');
    const qsizetype first = korva::GbkIndexOf(raw, '\\');
    Check((last < 0) == (first < 0));
    if (last >= 0)
        Check(raw[last] == '\\' && first <= last);
}

// A string written back must read back the same.
void CheckRoundTrip(const QByteArray& raw)
{
    QByteArray stored;
    QBuffer out(&stored);
    out.open(QIODevice::WriteOnly);
    {
        korva::Archive ar(&out, korva::Archive::Mode::Store);
        ar.WriteString(raw);
        ar.Close();
    }
    QBuffer in(&stored);
    in.open(QIODevice::ReadOnly);
    korva::Archive ar(&in, korva::Archive::Mode::Load);
    Check(ar.ReadString() == raw);
    Check(ar.BytesLeft() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the device and the order of reads; the rest is the stream.
    const std::uint8_t selector = data[0];
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    SequentialDevice pipe(stream, 1 + (selector >> 4) * 300);
    QIODevice* device = (selector & 1) ? static_cast<QIODevice*>(&pipe) : &buffer;

    int roundTrips = 0;
    try {
        korva::Archive ar(device, korva::Archive::Mode::Load, QStringLiteral("fuzz.ZQ"));
        // Every read takes at least one byte, so this ends in an ArchiveException.
        for (unsigned i = selector >> 1;; ++i) {
            switch (i % 7) {
            case 0: {
                std::int32_t v;
                ar >> v;
                break;
            }
            case 1: {
                bool b;
                ar >> b;
                break;
            }
            case 2: {
                QPoint p;
                ar >> p;
                break;
            }
            case 3:
            case 4: {
                const QByteArray raw = ar.ReadString();
                CheckCodec(raw);
                if (roundTrips++ < 4)
                    CheckRoundTrip(raw);
                break;
            }
            case 5: {
                QString s;
                ar >> s;
                break;
            }
            default: {
                std::uint8_t b;
                ar >> b;
                break;
            }
            }
        }
    } catch (const korva::ArchiveException&) {
        // the expected end of every input
    }
    return 0;
}
