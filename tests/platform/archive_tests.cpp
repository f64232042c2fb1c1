/*
 * Tests Archive, which stores and loads a little-endian binary stream through a QIODevice in Store
 * or Load mode: 32-bit integers, one-byte bools and bytes, points as two integers, and strings
 * behind a length prefix, with QStrings carried as code-page-936 bytes. Store and LoadThrows wrap
 * the two modes, and most load tests run against both a QBuffer of known size and
 * SequentialDevice, which has no size and hands out a few bytes per read. Failures arrive as
 * ArchiveException with a Cause and a message naming the stream, misuse as std::logic_error. Small
 * writes are held back until Close flushes them.
 */
#include "platform/archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include <QBuffer>
#include <QTemporaryFile>

#include "platform/loadcontext.h"

namespace korva {
namespace {

// Each int is narrowed to char, so values from 0x80 to 0xFF become their raw byte patterns.
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// A pipe-like device: no size, no seeking, and short reads of a few bytes at a time.
class SequentialDevice : public QIODevice {
public:
    // Unbuffered keeps QIODevice from reading ahead, so every read the archive makes reaches
    // readData and is cut to step bytes.
    explicit SequentialDevice(QByteArray data, qint64 step = 7) : data_(std::move(data)), step_(step)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // How many bytes readData has handed out so far.
    qint64 handedOut() const { return pos_; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // Never more than step bytes per call; once all data is handed out n is 0, which the
        // archive sees as the end of the stream.
        const qint64 n = std::min({max, step_, qint64(data_.size()) - pos_});
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    // Writes always fail, so the device only serves loading.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 step_;
    qint64 pos_ = 0;
};

// Runs fn on a loading archive over bytes; returns what was thrown, if anything.
template <typename Fn>
std::optional<ArchiveException> LoadThrows(QIODevice& device, Fn fn, const QString& name = "sample.ZQ")
{
    // Constructing the archive inside the try also catches exceptions thrown by the constructor.
    try {
        Archive ar(&device, Archive::Mode::Load, name);
        fn(ar);
    } catch (const ArchiveException& e) {
        return e;
    }
    return std::nullopt;
}

// Runs fn in Store mode and returns the bytes written; Close comes before the return so buffered
// bytes are flushed into out.
QByteArray Store(const std::function<void(Archive&)>& fn)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    fn(ar);
    ar.Close();
    return out;
}

// The default name given by LoadThrows appears in this message.
const QString kPastEnd = QStringLiteral("An attempt was made to access sample.ZQ past its end.");

// ---- string length prefixes ----------------------------------------------------------

struct PrefixCase {
    int length;
    QByteArray prefix;
};

class ArchivePrefix : public ::testing::TestWithParam<PrefixCase> {};

// Under 255 a single byte holds the length; otherwise 0xFF is followed by a 16-bit little-endian
// length, or by 0xFFFF and a 32-bit one when 16 bits cannot hold the length unambiguously. For
// example 70000 = 0x00011170 is written as FF, FF FF, then 70 11 01 00.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ArchivePrefix,
    ::testing::Values(PrefixCase{0, Bytes({0x00})},
                      PrefixCase{1, Bytes({0x01})},
                      PrefixCase{254, Bytes({0xFE})},
                      PrefixCase{255, Bytes({0xFF, 0xFF, 0x00})},
                      PrefixCase{4096, Bytes({0xFF, 0x00, 0x10})},
                      PrefixCase{65533, Bytes({0xFF, 0xFD, 0xFF})},
                      // 0xFFFE marks the wide form, so 65534 already takes the long form.
                      PrefixCase{65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
                      PrefixCase{65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
                      PrefixCase{70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})}),
    [](const auto& info) { return "Length" + std::to_string(info.param.length); });

TEST_P(ArchivePrefix, WritesAndReadsTheFrameworkPrefix)
{
    const QByteArray body(GetParam().length, 'x');
    // The int 42 written after the body checks that the reader stops exactly at the end of the
    // string.
    const QByteArray expected = GetParam().prefix + body + Bytes({0x2A, 0, 0, 0});
    EXPECT_EQ(Store([&](Archive& ar) { ar.WriteString(body); ar << std::int32_t(42); }), expected);

    QBuffer in;
    in.setData(expected);
    in.open(QIODevice::ReadOnly);
    Archive ar(&in, Archive::Mode::Load);
    EXPECT_EQ(ar.ReadString(), body);
    std::int32_t after = 0;
    ar >> after;
    EXPECT_EQ(after, 42);
}

// Each case is a serialised string and the bytes ReadString must return for it.
struct ReadCase {
    const char* name;
    QByteArray stream;
    QByteArray expected; // code-page-936 bytes
};

class ArchiveStringForms : public ::testing::TestWithParam<ReadCase> {};

// Writes each 16-bit unit low byte first, so the result is UTF-16LE for the wide cases.
QByteArray Utf16(const char16_t* s)
{
    QByteArray out;
    for (; *s; ++s)
        out.append(char(*s & 0xFF)).append(char(*s >> 8));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Reader, ArchiveStringForms,
    ::testing::Values(
        // Prefixes longer than needed are still read.
        ReadCase{"WordForShortLength", Bytes({0xFF, 0x03, 0x00, 'a', 'b', 'c'}), "abc"},
        ReadCase{"DwordForShortLength", Bytes({0xFF, 0xFF, 0xFF, 0x03, 0, 0, 0, 'a', 'b', 'c'}), "abc"},
        ReadCase{"Gbk", Bytes({0x04, 0xCB, 0xCE, 0xCC, 0xE5}), Bytes({0xCB, 0xCE, 0xCC, 0xE5})},
        // Wide form: 0xFF 0xFFFE, then a length in 16-bit units, then UTF-16LE.
        ReadCase{"WideEmpty", Bytes({0xFF, 0xFE, 0xFF, 0x00}), ""},
        ReadCase{"WideChinese", Bytes({0xFF, 0xFE, 0xFF, 0x02, 0x8B, 0x5B, 0x53, 0x4F}),
                 Bytes({0xCB, 0xCE, 0xCC, 0xE5})},
        ReadCase{"WideDwordLength",
                 Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0, 0, 0, 0xD0, 0x63, 0x3A, 0x79, '!', 0}),
                 Bytes({0xCC, 0xE1, 0xCA, 0xBE, '!'})},
        ReadCase{"WideUnmappable", Bytes({0xFF, 0xFE, 0xFF, 0x03, 0x01, 0x0E, 'A', 0, 0x3D, 0xD8}), "?A?"},
        ReadCase{"WideWordLength",
                 Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01}) + Utf16(u"A").repeated(256),
                 QByteArray(256, 'A')},
        // 65534 units: after the wide marker a 16-bit 0xFFFE is a plain length.
        ReadCase{"WideLength65534",
                 Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}) + Utf16(u"B").repeated(65534),
                 QByteArray(65534, 'B')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(ArchiveStringForms, ReadsToCodePage936)
{
    // Both devices are built each pass, but only the one chosen by sequential is read.
    for (bool sequential : {false, true}) {
        SCOPED_TRACE(sequential ? "sequential" : "buffer");
        QBuffer buffer;
        // The trailing 0x5A must still be readable afterwards, so a reader that took too many or
        // too few bytes fails.
        buffer.setData(GetParam().stream + Bytes({0x5A}));
        buffer.open(QIODevice::ReadOnly);
        SequentialDevice pipe(GetParam().stream + Bytes({0x5A}));
        Archive ar(sequential ? static_cast<QIODevice*>(&pipe) : &buffer, Archive::Mode::Load);
        EXPECT_EQ(ar.ReadString(), GetParam().expected);
        std::uint8_t after = 0;
        ar >> after;
        EXPECT_EQ(after, 0x5A);
    }
}

TEST(ArchiveStrings, QStringsTravelAsCodePage936)
{
    // A QString is written as code-page-936 bytes with a one-byte length, and an empty QString as
    // a single zero length byte.
    EXPECT_EQ(Store([](Archive& ar) { ar << QString::fromUtf16(u"宋体") << QString(); }),
              Bytes({0x04, 0xCB, 0xCE, 0xCC, 0xE5, 0x00}));

    QBuffer in;
    // The first string uses the narrow form and the second the wide form; both arrive as the same
    // kind of QString.
    in.setData(Bytes({0x04, 0xCB, 0xCE, 0xCC, 0xE5, 0xFF, 0xFE, 0xFF, 0x02, 0xD0, 0x63, 0x3A, 0x79}));
    in.open(QIODevice::ReadOnly);
    Archive ar(&in, Archive::Mode::Load);
    QString a, b;
    ar >> a >> b;
    EXPECT_EQ(a, QString::fromUtf16(u"宋体"));
    EXPECT_EQ(b, QString::fromUtf16(u"提示"));
}

// ---- numbers, bools, points ----------------------------------------------------------

TEST(ArchiveValues, WritesLittleEndianValues)
{
    const QByteArray bytes = Store([](Archive& ar) {
        ar << std::int32_t(0x12345678) << std::int32_t(-2) << true << false << std::uint8_t(0xAB)
           << QPoint(3, -1);
    });
    // The bools become 01 and 00, the byte stays one byte, and the point is x then y as two 32-bit
    // values, so -1 gives four 0xFF bytes.
    EXPECT_EQ(bytes, Bytes({0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0xAB,
                            0x03, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(ArchiveValues, ReadsLittleEndianValuesAndAnyNonZeroBoolAsTrue)
{
    QBuffer in;
    // 00 00 00 80 reads as the smallest int32; the bool bytes 02, 00, FF and 01 read as true,
    // false, true, true; F6 FF FF FF and 10 27 00 00 give the point (-10, 10000).
    in.setData(Bytes({0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0xFF, 0x01,
                      0xAB, 0xF6, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0x00, 0x00}));
    in.open(QIODevice::ReadOnly);
    Archive ar(&in, Archive::Mode::Load);
    std::int32_t a = 0, b = 0;
    bool two = false, zero = true, ff = false, one = false;
    std::uint8_t byte = 0;
    QPoint p;
    ar >> a >> b >> two >> zero >> ff >> one >> byte >> p;
    EXPECT_EQ(a, 0x12345678);
    EXPECT_EQ(b, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(two);
    EXPECT_FALSE(zero);
    EXPECT_TRUE(ff);
    EXPECT_TRUE(one);
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(p, QPoint(-10, 10000));
    // All 21 bytes are consumed and nothing is left over.
    EXPECT_EQ(ar.BytesLeft(), 0);
}

TEST(ArchiveValues, RoundTripAcrossManyBufferBoundaries)
{
    // Odd-sized records so values and strings straddle the 4096-byte buffer edges.
    auto text = [](int i) { return QString::fromUtf16(u"节目%1宋体").arg(i).repeated(i % 50); };
    const QByteArray bytes = Store([&](Archive& ar) {
        // text(i) repeats i % 50 times, so every fiftieth record carries an empty string and
        // others reach several hundred characters.
        for (int i = 0; i < 3000; ++i)
            ar << std::int32_t(i * 7919) << (i % 3 == 0) << QPoint(i, -i) << text(i);
        // A 100000-byte string needs the 32-bit length form.
        ar.WriteString(QByteArray(100000, 'z'));
    });
    for (bool sequential : {false, true}) {
        SCOPED_TRACE(sequential ? "sequential" : "buffer");
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // Reads of 1000 bytes never line up with the record or buffer edges.
        SequentialDevice pipe(bytes, 1000);
        Archive ar(sequential ? static_cast<QIODevice*>(&pipe) : &buffer, Archive::Mode::Load);
        for (int i = 0; i < 3000; ++i) {
            std::int32_t v = 0;
            bool flag = false;
            QPoint p;
            QString s;
            ar >> v >> flag >> p >> s;
            ASSERT_EQ(v, i * 7919);
            ASSERT_EQ(flag, i % 3 == 0);
            ASSERT_EQ(p, QPoint(i, -i));
            ASSERT_EQ(s, text(i));
        }
        EXPECT_EQ(ar.ReadString(), QByteArray(100000, 'z'));
        // With the stream used up, one more string read must throw rather than return empty.
        EXPECT_THROW(ar.ReadString(), ArchiveException);
    }
}

// A read that goes slowly still tells the open it goes on once a moment has passed,
// not only when its bytes add up: each read of this device waits that moment first.
TEST(ArchiveValues, ASlowReadIsToldOfBeforeItsBytesAddUp)
{
    // 16 << 10 = 16384 int32 values, which is 65536 bytes.
    constexpr int values = 16 << 10; // 64 KiB, well below what is told by bytes
    // The stream is smaller than the byte amount that alone triggers a report, so any ReadOn call
    // here must come from elapsed time.
    static_assert(qint64(values) * 4 < LoadContext::ReadTold);
    const QByteArray bytes = Store([&](Archive& ar) {
        for (int i = 0; i < values; ++i)
            ar << std::int32_t(i);
    });
    class SlowDevice : public SequentialDevice {
    public:
        using SequentialDevice::SequentialDevice;

    protected:
        qint64 readData(char* out, qint64 max) override
        {
            // Each read first waits until ReadToldEvery has passed since the previous read, so
            // every read after the first crosses the time threshold.
            const auto due = last_ + LoadContext::ReadToldEvery;
            while (std::chrono::steady_clock::now() < due)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            last_ = std::chrono::steady_clock::now();
            return SequentialDevice::readData(out, max);
        }

    private:
        std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    } device(bytes, qint64(16) << 10);
    LoadContext context;
    int told = 0;
    // ReadOn is the callback through which the loading side reports progress; it only counts calls
    // here.
    context.ReadOn = [&told] { ++told; };
    Archive ar(&device, Archive::Mode::Load);
    // Without a context the archive has no one to tell, so the counter would stay at zero.
    ar.SetContext(&context);
    for (int i = 0; i < values; ++i) {
        std::int32_t v = -1;
        ar >> v;
        ASSERT_EQ(v, i);
    }
    // Told at every read after the first.
    EXPECT_GE(told, 3);
}

TEST(ArchiveValues, RoundTripThroughAFile)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    {
        // Close inside the block flushes the bytes to the file before it is rewound and loaded.
        Archive ar(&file, Archive::Mode::Store, file.fileName());
        ar << QString::fromUtf16(u"Version:3.0.4.0") << std::int32_t(-1);
        ar.Close();
    }
    // The file stays open, so it is rewound to read back what the store wrote.
    file.seek(0);
    Archive ar(&file, Archive::Mode::Load, file.fileName());
    QString version;
    std::int32_t v = 0;
    ar >> version >> v;
    EXPECT_EQ(version, QStringLiteral("Version:3.0.4.0"));
    EXPECT_EQ(v, -1);
}

// ---- short and damaged streams -------------------------------------------------------

// int 7, bool, point (1,2), "宋体", wide "提示", a 300-byte string, int -1.
const QByteArray kSample = Bytes({0x07, 0, 0, 0, 0x01, 0x01, 0, 0, 0, 0x02, 0, 0, 0,
                                  0x04, 0xCB, 0xCE, 0xCC, 0xE5,
                                  0xFF, 0xFE, 0xFF, 0x02, 0xD0, 0x63, 0x3A, 0x79,
                                  0xFF, 0x2C, 0x01})
                           + QByteArray(300, 'q') + Bytes({0xFF, 0xFF, 0xFF, 0xFF});

// Reads kSample field by field and checks each value, so the whole sample must parse with no
// exception.
void ReadSample(Archive& ar)
{
    std::int32_t a = 0, b = 0;
    bool flag = false;
    QPoint p;
    QString s1, s2, s3;
    ar >> a >> flag >> p >> s1 >> s2 >> s3 >> b;
    EXPECT_EQ(a, 7);
    EXPECT_TRUE(flag);
    EXPECT_EQ(p, QPoint(1, 2));
    EXPECT_EQ(s1, QString::fromUtf16(u"宋体"));
    EXPECT_EQ(s2, QString::fromUtf16(u"提示"));
    EXPECT_EQ(s3, QString(300, 'q'));
    EXPECT_EQ(b, -1);
}

TEST(ArchiveShortStream, WholeSampleReads)
{
    QBuffer buffer;
    buffer.setData(kSample);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(LoadThrows(buffer, ReadSample).has_value());
}

TEST(ArchiveShortStream, EveryTruncationRaisesTheFrameworkError)
{
    // Every cut from empty up to one byte short of the whole sample must fail, including cuts
    // inside prefixes and inside string bodies.
    for (qsizetype cut = 0; cut < kSample.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QByteArray part = kSample.left(cut);
        // No checks inside, so a short stream shows only through the thrown exception.
        auto quiet = [](Archive& ar) {
            std::int32_t a, b;
            bool flag;
            QPoint p;
            QString s1, s2, s3;
            ar >> a >> flag >> p >> s1 >> s2 >> s3 >> b;
        };

        // Known size: a string running past the end is refused from its prefix.
        QBuffer buffer;
        buffer.setData(part);
        buffer.open(QIODevice::ReadOnly);
        const auto e = LoadThrows(buffer, quiet);
        ASSERT_TRUE(e.has_value());
        // With a known size, a prefix claiming more than remains gives BadFormat, while running
        // out inside a fixed-size value gives EndOfFile; the message is the past-end text in both
        // cases.
        EXPECT_THAT(e->cause(), ::testing::AnyOf(ArchiveException::Cause::EndOfFile,
                                                 ArchiveException::Cause::BadFormat));
        EXPECT_EQ(e->message(), kPastEnd);

        // Unknown size: the data simply runs out.
        SequentialDevice pipe(part);
        // Without a size nothing can be refused early, so the data just runs out and the cause is
        // always EndOfFile.
        const auto s = LoadThrows(pipe, quiet);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->cause(), ArchiveException::Cause::EndOfFile);
        EXPECT_EQ(s->message(), kPastEnd);
    }
}

TEST(ArchiveShortStream, StringPastTheEndIsRefusedBeforeReadingIt)
{
    QBuffer buffer;
    // 0xFF then 0x2C 0x01 claims 300 bytes, but only 299 follow.
    buffer.setData(Bytes({0xFF, 0x2C, 0x01}) + QByteArray(299, 'q'));
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Mode::Load, "sample.ZQ");
    try {
        ar.ReadString();
        FAIL() << "no exception";
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.cause(), ArchiveException::Cause::BadFormat);
        EXPECT_EQ(e.message(), kPastEnd);
        EXPECT_STREQ(e.what(), kPastEnd.toStdString().c_str());
    }
    // Only the three prefix bytes were consumed; the refusal comes before any body byte is read.
    EXPECT_EQ(ar.BytesLeft(), 299); // the body was not touched
}

TEST(ArchiveMessages, FrameworkTextsForEveryCause)
{
    using C = ArchiveException::Cause;
    // The stream name is set into each framework text.
    EXPECT_EQ(ArchiveException::MessageFor(C::EndOfFile, "a.ZQ"), "An attempt was made to access a.ZQ past its end.");
    EXPECT_EQ(ArchiveException::MessageFor(C::BadFormat, "a.ZQ"), "Unexpected file format in a.ZQ.");
    EXPECT_EQ(ArchiveException::MessageFor(C::WriteFailed, "a.ZQ"), "An error occurred while writing to a.ZQ.");
    EXPECT_EQ(ArchiveException::MessageFor(C::ReadFailed, "a.ZQ"), "An error occurred while reading a.ZQ.");
    // The damaged and write-failed helpers give the same texts as their causes.
    EXPECT_EQ(ArchiveException::DamagedMessage("a.ZQ"), ArchiveException::MessageFor(C::BadFormat, "a.ZQ"));
    EXPECT_EQ(ArchiveException::WriteFailedMessage("a.ZQ"), ArchiveException::MessageFor(C::WriteFailed, "a.ZQ"));
    EXPECT_EQ(ArchiveException::OpenFailedMessage("a.ZQ"), "Unable to open a.ZQ.");
    // An empty name is replaced by "an unnamed file".
    EXPECT_EQ(ArchiveException::OpenFailedMessage(QString()), "Unable to open an unnamed file.");
}

TEST(ArchiveShortStream, UnnamedStreamSaysSo)
{
    QBuffer buffer;
    buffer.setData(Bytes({0x01, 0x02}));
    buffer.open(QIODevice::ReadOnly);
    // Two bytes cannot make a 32-bit value, so the read runs past the end.
    const auto e = LoadThrows(buffer, [](Archive& ar) { std::int32_t v; ar >> v; }, QString());
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->cause(), ArchiveException::Cause::EndOfFile);
    EXPECT_EQ(e->message(), QStringLiteral("An attempt was made to access an unnamed file past its end."));
}

TEST(ArchiveShortStream, RecordReadersCanRefuseAValue)
{
    QBuffer buffer;
    buffer.setData(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    buffer.open(QIODevice::ReadOnly);
    // ThrowBadFormat lets a reader reject a value that parsed but makes no sense, here a negative
    // count, with the same typed error and file name as the archive's own checks.
    const auto e = LoadThrows(buffer, [](Archive& ar) {
        std::int32_t count = 0;
        ar >> count;
        if (count < 0)
            ar.ThrowBadFormat();
    });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->cause(), ArchiveException::Cause::BadFormat);
    EXPECT_EQ(e->message(), QStringLiteral("Unexpected file format in sample.ZQ."));
}

struct HugeCase {
    const char* name;
    QByteArray prefix;
};

class ArchiveHugeLength : public ::testing::TestWithParam<HugeCase> {};

// Ansi4G claims 0xFFFFFFFF bytes, Ansi2G 0x7FFFFFFF bytes, and Wide8G 0xFFFFFFFF 16-bit units,
// twice that in bytes.
INSTANTIATE_TEST_SUITE_P(
    Bogus, ArchiveHugeLength,
    ::testing::Values(HugeCase{"Ansi4G", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
                      HugeCase{"Ansi2G", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
                      HugeCase{"Wide8G", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(ArchiveHugeLength, FailsWithTheTypedError)
{
    const QByteArray stream = GetParam().prefix + QByteArray(1000, 'x');
    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    const auto e = LoadThrows(buffer, [](Archive& ar) { ar.ReadString(); });
    ASSERT_TRUE(e.has_value());
    // With a known size the claim exceeds what is left and is refused as BadFormat.
    EXPECT_EQ(e->cause(), ArchiveException::Cause::BadFormat);

    SequentialDevice pipe(stream, 4096);
    const auto s = LoadThrows(pipe, [](Archive& ar) { ar.ReadString(); });
    ASSERT_TRUE(s.has_value());
    // Over a pipe the claim cannot be checked up front, so reading goes on until the data ends,
    // giving EndOfFile rather than a failed allocation.
    EXPECT_EQ(s->cause(), ArchiveException::Cause::EndOfFile);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__; Clang reports the sanitizer through __has_feature instead.
#define KORVA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_ASAN 1
#endif
#endif

TEST(ArchiveHugeLengthDeathTest, NeverAllocatesWhatTheStreamCannotHold)
{
#ifdef KORVA_ASAN
    GTEST_SKIP() << "an address-space limit does not mix with the sanitizer's shadow memory";
#else
    // In a child with at most 256 MB more address space, a 4 GB string claim over a
    // device of unknown size must end in EndOfFile, not in a failed allocation.
    const QByteArray stream = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + QByteArray(1 << 20, 'x');
    // EXPECT_EXIT runs this in a child process, so the address-space limit never reaches the rest
    // of the tests.
    auto run = [&stream] {
        long pages = 0;
        // The first field of /proc/self/statm is the process's current size in pages, taken here
        // as 4096 bytes each.
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = rlim_t(pages) * 4096 + (256u << 20);
        rlimit rl{limit, limit};
        // The limit allows about 256 MB beyond what the child already uses, far below the 4 GB the
        // prefix claims.
        setrlimit(RLIMIT_AS, &rl);
        SequentialDevice pipe(stream, 1 << 16);
        try {
            Archive ar(&pipe, Archive::Mode::Load);
            ar.ReadString();
        } catch (const ArchiveException& e) {
            // _Exit ends the child at once without running destructors; 0 means EndOfFile, 1
            // another cause, 2 any other exception such as a failed allocation, 3 no exception at
            // all.
            std::_Exit(e.cause() == ArchiveException::Cause::EndOfFile ? 0 : 1);
        } catch (...) {
            std::_Exit(2);
        }
        std::_Exit(3);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
#endif
}

// ---- devices that fail, and misuse --------------------------------------------------

TEST(ArchiveDeviceErrors, WriteFailureIsTyped)
{
    // The buffer is opened read-only, so every write that reaches it fails.
    QByteArray data;
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    {
        // Small writes wait in the buffer; the failure shows when it is flushed.
        Archive ar(&readOnly, Archive::Mode::Store, "out.ZQ");
        // Four bytes stay in the archive's buffer, so the failure only shows when Close writes
        // them out.
        ar << std::int32_t(1);
        try {
            ar.Close();
            FAIL() << "no exception";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), ArchiveException::Cause::WriteFailed);
            EXPECT_EQ(e.message(), QStringLiteral("An error occurred while writing to out.ZQ."));
        }
    }
    {
        Archive ar(&readOnly, Archive::Mode::Store, "out.ZQ");
        // 5000 bytes do not fit in the buffer, so the write reaches the device during WriteString
        // itself and throws there.
        EXPECT_THROW(ar.WriteString(QByteArray(5000, 'a')), ArchiveException);
    }
    {
        Archive ar(&readOnly, Archive::Mode::Store);
        ar << std::int32_t(1); // the destructor's flush fails quietly
    }
    // No attempt wrote a byte into data.
    EXPECT_TRUE(data.isEmpty());
}

TEST(ArchiveDeviceErrors, ReadFailureIsTyped)
{
    QBuffer closed;
    // The QBuffer was never opened, so reading fails with ReadFailed rather than EndOfFile.
    const auto e = LoadThrows(closed, [](Archive& ar) { bool b; ar >> b; }, "in.ZQ");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->cause(), ArchiveException::Cause::ReadFailed);
    EXPECT_EQ(e->message(), QStringLiteral("An error occurred while reading in.ZQ."));
}

TEST(ArchiveDeviceErrors, MisuseIsALogicError)
{
    QBuffer buffer;
    buffer.setData(Bytes({1, 2, 3, 4}));
    buffer.open(QIODevice::ReadWrite);
    Archive loading(&buffer, Archive::Mode::Load);
    // Writing to a loading archive, reading after Close, reading from a storing archive and a null
    // device all throw std::logic_error, not ArchiveException.
    EXPECT_THROW(loading << std::int32_t(1), std::logic_error);
    loading.Close();
    std::int32_t v;
    EXPECT_THROW(loading >> v, std::logic_error);
    Archive storing(&buffer, Archive::Mode::Store);
    EXPECT_THROW(storing >> v, std::logic_error);
    EXPECT_THROW(Archive(nullptr, Archive::Mode::Load), std::logic_error);
}

TEST(ArchiveClose, LeavesASeekableDeviceAfterTheLastByteTaken)
{
    QBuffer buffer;
    buffer.setData(Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3}));
    buffer.open(QIODevice::ReadOnly);
    {
        Archive ar(&buffer, Archive::Mode::Load);
        std::int32_t v;
        ar >> v;
        // Five of the nine bytes are still unread after one int32.
        EXPECT_EQ(ar.BytesLeft(), 5);
    }
    // When the archive goes out of scope, the seekable device is left just after the four bytes
    // actually taken.
    EXPECT_EQ(buffer.pos(), 4);
}

} // namespace
} // namespace korva
