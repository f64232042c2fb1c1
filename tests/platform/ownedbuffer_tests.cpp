#include "platform/ownedbuffer.h"
#include "platform/ownedfaults.h"

#include <chrono>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include "content/picture/itempages.h"
#include "platform/bitmap.h"
#include "platform/freedmemory.h"
#include "platform/painter.h"
#include "platform/pictureloader.h"
#include "support/waituntil.h"

namespace korva {
namespace {

enum class Range { Mapped, Unmapped, NotAPageStart };

// Whether [at, at + bytes) is mapped, asked of the kernel: a block of the C library's
// own does not start on a page, and a mapping given back is gone at once.
Range MappingAt(const void* at, std::size_t bytes)
{
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    if (reinterpret_cast<std::uintptr_t>(at) % page != 0)
        return Range::NotAPageStart;
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (::mincore(const_cast<void*>(at), bytes, resident.data()) == 0)
        return Range::Mapped;
    EXPECT_EQ(errno, ENOMEM);
    return Range::Unmapped;
}

// Whether the first page at `at` is in memory.
bool FirstPageInMemory(const void* at)
{
    unsigned char resident = 0;
    return ::mincore(const_cast<void*>(at), 1, &resident) == 0 && (resident & 1) != 0;
}

// The same once the mappings kept for reuse are let go: whether a holder has it.
Range HeldAt(const void* at, std::size_t bytes)
{
    ReturnKeptMappings();
    return MappingAt(at, bytes);
}

constexpr std::size_t kLarge = OwnedBuffer::MappedFromBytes;

// What is handed over is let go by another thread, in the order given; the wait
// returns once all of it is gone, a large block's mapping with it.
TEST(OwnedBuffer, WhatIsReleasedElsewhereGoesOnAnotherThreadInOrder)
{
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    const auto noting = [&](int n) {
        return std::shared_ptr<const void>(new int(n), [&](const void* held) {
            const std::lock_guard hold(lock);
            order.push_back(*static_cast<const int*>(held));
            threads.push_back(std::this_thread::get_id());
            delete static_cast<const int*>(held);
        });
    };
    auto block = std::make_shared<OwnedBuffer>(16 * kLarge);
    const std::byte* at = block->Data();
    for (int n = 0; n < 3; ++n)
        ReleaseElsewhere(noting(n));
    ReleaseElsewhere(std::move(block));
    WaitForReleasesElsewhere();

    const std::lock_guard hold(lock);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (const std::thread::id& thread : threads)
        EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(HeldAt(at, 16 * kLarge), Range::Unmapped);
}

// The program this test starts ends (exit) with a release held at a gate its stdin
// opens; every step says its name on stdout.
constexpr char kEndChild[] = "KORVA_RELEASE_END_CHILD";

void Say(const char* line)
{
    const std::string said = std::string(line) + '\n';
    [[maybe_unused]] const ssize_t put = ::write(STDOUT_FILENO, said.data(), said.size());
}

struct SaidWhenGone {
    ~SaidWhenGone() { Say("statics gone"); }
};

[[noreturn]] void EndWithAReleaseHeld()
{
    ReleasesEndWatch = [] { Say("waiting"); };
    // Made before anything is handed over: it goes after the end has waited.
    static const SaidWhenGone statics;
    ReleaseElsewhere(std::shared_ptr<const void>(new int(0), [](const void* held) {
        Say("held");
        char gate = 0;
        [[maybe_unused]] const ssize_t read = ::read(STDIN_FILENO, &gate, 1);
        Say("released");
        delete static_cast<const int*>(held);
    }));
    Say("exiting");
    std::exit(0);
}

// A program that ends while a release still runs waits for it before its statics go,
// then ends cleanly.
TEST(OwnedBuffer, AProgramEndingWithAReleaseRunningWaitsForItThenEndsCleanly)
{
    if (qEnvironmentVariableIsSet(kEndChild))
        EndWithAReleaseHeld();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kEndChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=OwnedBuffer.AProgramEndingWithAReleaseRunningWaitsForItThenEndsCleanly")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    // The gate opens once the end waits; a program that does not wait ends first.
    while (!said.contains("waiting\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    said += child.readAllStandardOutput();
    child.write("x", 1);
    child.closeWriteChannel();
    const bool ended = child.state() == QProcess::NotRunning || child.waitForFinished(30000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    said += child.readAllStandardOutput();
    ASSERT_TRUE(ended);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.constData();
    EXPECT_EQ(child.exitCode(), 0) << said.constData() << child.readAllStandardError().constData();
    // In this order, the release's start anywhere before its end (the test
    // program's own lines left out).
    std::vector<std::string> steps;
    std::ptrdiff_t held = -1;
    for (const QByteArray& line : said.split('\n')) {
        if (line == "held")
            held = std::ptrdiff_t(steps.size());
        else if (line == "exiting" || line == "waiting" || line == "released" || line == "statics gone")
            steps.push_back(line.toStdString());
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"exiting", "waiting", "released", "statics gone"})) << said.constData();
    EXPECT_GE(held, 0) << said.constData();
    EXPECT_LE(held, 2) << said.constData();
}

TEST(OwnedBuffer, AMappingLetGoIsKeptForTheNextOfItsSizeTillTheReturn)
{
    ReturnKeptMappings();
    const std::byte* at = nullptr;
    {
        OwnedBuffer first(kLarge);
        at = first.Data();
        first.Data()[0] = std::byte{1};
    }
    EXPECT_EQ(KeptMappingBytes(), kLarge);
    EXPECT_EQ(MappingAt(at, kLarge), Range::Mapped);
    {
        // The same pages, written again as zeros.
        const OwnedBuffer again(kLarge);
        EXPECT_EQ(again.Data(), at);
        EXPECT_EQ(again.Data()[0], std::byte{0});
        EXPECT_EQ(KeptMappingBytes(), 0u);
    }
    {
        // Another size is mapped afresh; both are kept after.
        const OwnedBuffer other(2 * kLarge);
        EXPECT_NE(other.Data(), at);
        EXPECT_EQ(KeptMappingBytes(), kLarge);
    }
    EXPECT_EQ(KeptMappingBytes(), 3 * kLarge);
    {
        // Passed over by four blocks of other sizes (the one above, then these), the
        // first still waits; by a fifth, it goes.
        for (std::size_t times = 3; times <= 5; ++times)
            const OwnedBuffer passing(times * kLarge);
        EXPECT_EQ(KeptMappingBytes(), (1 + 2 + 3 + 4 + 5) * kLarge);
        const OwnedBuffer fifth(6 * kLarge);
        EXPECT_EQ(KeptMappingBytes(), (2 + 3 + 4 + 5) * kLarge);
    }
    ReturnKeptMappings();
    {
        // Past what may be kept: given back at once.
        const OwnedBuffer huge(std::size_t(33) << 20);
        at = huge.Data();
    }
    EXPECT_EQ(MappingAt(at, std::size_t(33) << 20), Range::Unmapped);
    EXPECT_EQ(KeptMappingBytes(), 0u);
    {
        const OwnedBuffer small(kLarge - 1);
        EXPECT_FALSE(small.Mapped());
    }
    EXPECT_EQ(KeptMappingBytes(), 0u);
    {
        // Given back, not kept.
        OwnedBuffer chunk(kLarge);
        at = chunk.Data();
        chunk.GiveBack();
        EXPECT_TRUE(chunk.Empty());
        EXPECT_EQ(KeptMappingBytes(), 0u);
        EXPECT_EQ(MappingAt(at, kLarge), Range::Unmapped);
    }
    {
        const OwnedBuffer last(kLarge);
        at = last.Data();
    }
    ReturnFreedMemory();
    EXPECT_EQ(KeptMappingBytes(), 0u);
    EXPECT_EQ(MappingAt(at, kLarge), Range::Unmapped);
}

// A kept mapping goes once it has waited unused: one kept just now stays.
TEST(OwnedBuffer, AKeptMappingUnusedForAWhileGoes)
{
    ReturnKeptMappings();
    const std::byte* at = nullptr;
    {
        const OwnedBuffer first(kLarge);
        at = first.Data();
    }
    ASSERT_EQ(KeptMappingBytes(), kLarge);
    ReturnKeptMappingsUnusedFor(std::chrono::hours(1));
    EXPECT_EQ(KeptMappingBytes(), kLarge);
    EXPECT_EQ(MappingAt(at, kLarge), Range::Mapped);
    ReturnKeptMappingsUnusedFor(std::chrono::milliseconds(0));
    EXPECT_EQ(KeptMappingBytes(), 0u);
    EXPECT_EQ(MappingAt(at, kLarge), Range::Unmapped);
}

// Nobody need ask: a kept mapping that has waited 10 s unused is let go of its own
// accord, so a program left idle holds none.
TEST(OwnedBuffer, AKeptMappingGoesOfItsOwnAccordOnceItHasWaited)
{
    ReturnKeptMappings();
    const std::byte* at = nullptr;
    {
        const OwnedBuffer first(kLarge);
        at = first.Data();
    }
    ASSERT_EQ(KeptMappingBytes(), kLarge);
    AgeKeptMappings(std::chrono::seconds(10));
    EXPECT_TRUE(test::PollUntil([] { return KeptMappingBytes() == 0; }));
    EXPECT_EQ(MappingAt(at, kLarge), Range::Unmapped);
}

// Blocks of one size in use together (an animation's frames) are kept together when
// let go, past the 32 MiB blocks of any size may take, up to 48 MiB, and the next
// round takes those pages again, whether its blocks are all made first or each with a
// passing one beside it (a frame and the rows it is reduced in); a block of another
// size still finds only the 32 MiB.
TEST(OwnedBuffer, BlocksOfASizeInUseTogetherAreKeptTogether)
{
    static constexpr std::size_t kFrame = std::size_t(4) << 20;
    struct Case {
        const char* name;
        std::size_t frames;
        bool passing; // a block made and let go beside each frame
        std::size_t kept; // blocks kept after a round
    };
    const Case cases[] = {
        {"ten at once", 10, false, 10},
        {"ten, each with a passing one", 10, true, 11},
        {"twenty at once: twelve kept", 20, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnKeptMappings();
        // Blocks a round maps afresh: their pages are not in memory till written, while
        // a kept one taken again is written as zeros.
        std::vector<const std::byte*> used;
        const auto round = [&c, &used] {
            used.clear();
            std::size_t fresh = 0;
            const auto take = [&](const OwnedBuffer& block) {
                used.push_back(block.Data());
                fresh += FirstPageInMemory(block.Data()) ? 0 : 1;
            };
            std::vector<OwnedBuffer> frames;
            for (std::size_t i = 0; i < c.frames; ++i) {
                frames.emplace_back(kFrame);
                take(frames.back());
                if (c.passing) {
                    const OwnedBuffer rows(kFrame);
                    take(rows);
                }
            }
            return fresh;
        };
        const std::size_t blocks = c.frames + (c.passing ? 1 : 0);
        EXPECT_EQ(round(), blocks);
        EXPECT_EQ(KeptMappingBytes(), c.kept * kFrame);
        EXPECT_EQ(round(), blocks - c.kept);
        EXPECT_EQ(KeptMappingBytes(), c.kept * kFrame);

        const std::byte* alone = nullptr;
        {
            const OwnedBuffer other(2 * kFrame);
            alone = other.Data();
        }
        EXPECT_EQ(MappingAt(alone, 2 * kFrame), Range::Unmapped);
        EXPECT_EQ(KeptMappingBytes(), c.kept * kFrame);

        ReturnFreedMemory();
        EXPECT_EQ(KeptMappingBytes(), 0u);
        for (const std::byte* at : used)
            EXPECT_EQ(MappingAt(at, kFrame), Range::Unmapped);
    }
}

TEST(OwnedBuffer, ALargeBlockIsAMappingOfItsOwnGoneWhenReleased)
{
    for (const std::size_t bytes : {kLarge, kLarge + 1, 3 * kLarge}) {
        SCOPED_TRACE(bytes);
        OwnedBuffer buffer(bytes);
        ASSERT_EQ(buffer.Size(), bytes);
        EXPECT_TRUE(buffer.Mapped());
        const std::byte* at = buffer.Data();
        EXPECT_EQ(HeldAt(at, bytes), Range::Mapped);
        buffer.Release();
        EXPECT_TRUE(buffer.Empty());
        EXPECT_EQ(buffer.Data(), nullptr);
        EXPECT_EQ(HeldAt(at, bytes), Range::Unmapped);
    }
    const std::byte* at = nullptr;
    {
        OwnedBuffer scoped(kLarge);
        at = scoped.Data();
    }
    EXPECT_EQ(HeldAt(at, kLarge), Range::Unmapped);
}

// The flags the kernel gives the mapping that holds `at` ("" when none holds it).
std::string MappingFlags(const void* at)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    bool inside = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false;
            bool ok2 = false;
            const auto from = std::uintptr_t(line.left(dash).toULongLong(&ok1, 16));
            const auto to = std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16));
            if (ok1 && ok2)
                inside = address >= from && address < to;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).toStdString() + " ";
        }
    }
    return {};
}

// A block its owner writes whole asks for the system's large pages where it spans
// one: where a first write to a page costs a fault, a large drawing written fresh takes
// a fraction of the time. One that starts as zeros, which may be written only in part,
// and one too small to hold a large page ask nothing.
TEST(OwnedBuffer, ABlockWrittenWholeAsksForLargePages)
{
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "the system has no large pages to ask for";
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    const struct {
        std::size_t bytes;
        bool zeroed;
        bool asks;
    } cases[] = {{4 * kMiB, false, true}, {4 * kMiB, true, false}, {1 * kMiB, false, false}};
    ReturnKeptMappings();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, zeroed " << c.zeroed);
        OwnedBuffer block(c.bytes, c.zeroed);
        const std::string flags = MappingFlags(block.Data());
        if (flags.empty())
            GTEST_SKIP() << "the system does not report a mapping's flags";
        EXPECT_EQ(flags.find(" hg ") != std::string::npos, c.asks) << flags;
        block.GiveBack();
    }
}

TEST(OwnedBuffer, StartsAsZerosAtEverySize)
{
    for (const std::size_t bytes : {std::size_t(1), kLarge - 1, kLarge}) {
        SCOPED_TRACE(bytes);
        const OwnedBuffer buffer(bytes);
        EXPECT_EQ(buffer.Mapped(), bytes >= kLarge);
        const std::vector<std::byte> zeros(bytes);
        EXPECT_EQ(std::memcmp(buffer.Data(), zeros.data(), bytes), 0);
    }
    const OwnedBuffer none;
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.Data(), nullptr);
    EXPECT_FALSE(none.Mapped());
}

TEST(OwnedBuffer, ACopyHasItsOwnBytesAMoveTakesThem)
{
    for (const std::size_t bytes : {std::size_t(16), kLarge}) {
        SCOPED_TRACE(bytes);
        OwnedBuffer first(bytes);
        first.Data()[0] = std::byte{7};
        first.Data()[bytes - 1] = std::byte{9};

        OwnedBuffer copy(first);
        ASSERT_EQ(copy.Size(), bytes);
        EXPECT_NE(copy.Data(), first.Data());
        EXPECT_EQ(std::memcmp(copy.Data(), first.Data(), bytes), 0);
        copy.Data()[0] = std::byte{1};
        EXPECT_EQ(first.Data()[0], std::byte{7});

        OwnedBuffer assigned(8);
        assigned = first;
        EXPECT_EQ(assigned.Size(), bytes);
        EXPECT_EQ(assigned.Data()[bytes - 1], std::byte{9});

        const std::byte* at = first.Data();
        OwnedBuffer moved(std::move(first));
        EXPECT_EQ(moved.Data(), at);
        EXPECT_TRUE(first.Empty());

        OwnedBuffer target(kLarge);
        const std::byte* old = target.Data();
        target = std::move(moved);
        EXPECT_EQ(target.Data(), at);
        EXPECT_EQ(target.Size(), bytes);
        EXPECT_TRUE(moved.Empty());
        EXPECT_EQ(HeldAt(old, kLarge), Range::Unmapped);
    }
}

TEST(OwnedBytes, ALargeVectorIsAMappingOfItsOwnGoneWithIt)
{
    const std::uint8_t* at = nullptr;
    {
        OwnedBytes indexes(kLarge, std::uint8_t(5));
        at = indexes.data();
        EXPECT_EQ(HeldAt(at, kLarge), Range::Mapped);
        OwnedBytes copy = indexes;
        EXPECT_NE(copy.data(), at);
        EXPECT_EQ(copy.back(), 5);
        const std::uint8_t* grown = nullptr;
        {
            OwnedBytes moved = std::move(copy);
            grown = moved.data();
            moved.resize(2 * kLarge);
            EXPECT_EQ(HeldAt(grown, kLarge), Range::Unmapped);
            grown = moved.data();
            EXPECT_EQ(moved[kLarge - 1], 5);
        }
        EXPECT_EQ(HeldAt(grown, 2 * kLarge), Range::Unmapped);
        OwnedBytes small(16, 1);
        small.resize(32, 2);
        EXPECT_EQ(small[31], 2);
    }
    EXPECT_EQ(HeldAt(at, kLarge), Range::Unmapped);
}

// A 512 x 256 page: 512 KiB of pixels.
constexpr int kPageWidth = 512;
constexpr int kPageHeight = 256;
constexpr std::size_t kPageBytes = std::size_t(kPageWidth) * kPageHeight * 4;

TEST(BitmapPixels, ALargeBitmapsPixelsGoBackWithTheLastBitmapSharingThem)
{
    const void* at = nullptr;
    {
        Bitmap page(kPageWidth, kPageHeight, RGBColor(1, 2, 3));
        at = page.Image().constBits();
        EXPECT_EQ(HeldAt(at, kPageBytes), Range::Mapped);
        EXPECT_EQ(page.GetPixel(kPageWidth - 1, kPageHeight - 1), RGBColor(1, 2, 3));
        {
            const Bitmap sharing = page;
            EXPECT_EQ(sharing.Image().constBits(), at);
        }
        Bitmap last = std::move(page);
        page = Bitmap();
        EXPECT_EQ(HeldAt(at, kPageBytes), Range::Mapped);
        EXPECT_EQ(last.GetPixel(0, 0), RGBColor(1, 2, 3));
    }
    EXPECT_EQ(HeldAt(at, kPageBytes), Range::Unmapped);
}

TEST(BitmapPixels, AWriteToASharedLargeBitmapCopiesItIntoItsOwnMapping)
{
    const Bitmap original(kPageWidth, kPageHeight, LedRed);
    // Every way a bitmap is written through.
    const struct {
        const char* name;
        void (*write)(Bitmap&);
    } writes[] = {
        {"SetPixel", [](Bitmap& b) { b.SetPixel(3, 4, LedGreen); }},
        {"ScanLine", [](Bitmap& b) { b.ScanLine(4)[3] = Bitmap::ToQRgb(LedGreen); }},
        {"Fill", [](Bitmap& b) { b.Fill(LedGreen); }},
        {"Target", [](Bitmap& b) { b.Target().setPixel(3, 4, Bitmap::ToQRgb(LedGreen)); }},
        {"Painter", [](Bitmap& b) { Painter(b).FillSolidRect(3, 4, 1, 1, LedGreen); }},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        const void* at = nullptr;
        {
            Bitmap copy = original;
            write.write(copy);
            at = copy.Image().constBits();
            EXPECT_NE(at, original.Image().constBits());
            EXPECT_EQ(HeldAt(at, kPageBytes), Range::Mapped);
            EXPECT_EQ(copy.GetPixel(3, 4), LedGreen);
            EXPECT_EQ(original.GetPixel(3, 4), LedRed);
        }
        EXPECT_EQ(HeldAt(at, kPageBytes), Range::Unmapped);
    }
}

TEST(BitmapPixels, ALargeImageTakenIsCopiedIntoItsOwnMapping)
{
    QImage image(kPageWidth, kPageHeight, QImage::Format_ARGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(kPageWidth - 1, 0, qRgb(40, 50, 60));
    const void* at = nullptr;
    {
        const Bitmap taken = Bitmap::FromImage(image);
        ASSERT_FALSE(taken.IsNull());
        EXPECT_EQ(taken.Image().format(), QImage::Format_RGB32);
        at = taken.Image().constBits();
        EXPECT_EQ(HeldAt(at, kPageBytes), Range::Mapped);
        EXPECT_EQ(taken.GetPixel(0, kPageHeight - 1), RGBColor(10, 20, 30));
        EXPECT_EQ(taken.GetPixel(kPageWidth - 1, 0), RGBColor(40, 50, 60));
    }
    EXPECT_EQ(HeldAt(at, kPageBytes), Range::Unmapped);

    // A small one stays the image it was.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(qRgb(1, 1, 1));
    EXPECT_EQ(Bitmap::FromImage(small).Image().constBits(), small.constBits());
    EXPECT_TRUE(Bitmap::FromImage(QImage()).IsNull());
}

// Kilobytes the process holds in memory, and of them those of no file, as the kernel
// counts them for the mapping that holds `at` (with any it was merged with).
struct Resident {
    long Rss = -1;
    long Anonymous = -1;
};
Resident ResidentAt(const void* at)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    Resident found;
    if (!smaps.open(QIODevice::ReadOnly))
        return found;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    bool inside = false;
    // Read whole: the file tells no size.
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // A mapping's line starts with its range in lower-case hex; its fields, with
        // their names.
        const char first = line.isEmpty() ? ' ' : line.front();
        if ((first >= '0' && first <= '9') || (first >= 'a' && first <= 'f')) {
            const int dash = line.indexOf('-');
            const auto from = line.left(dash).toULongLong(nullptr, 16);
            const auto to = line.mid(dash + 1, line.indexOf(' ') - dash - 1).toULongLong(nullptr, 16);
            inside = from <= start && start < to;
            continue;
        }
        if (!inside)
            continue;
        const auto field = [&](const char* name) {
            return line.startsWith(name) ? line.mid(int(std::strlen(name))).trimmed().split(' ').front().toLong() : -1;
        };
        if (const long rss = field("Rss:"); rss >= 0)
            found.Rss = rss;
        if (const long anonymous = field("Anonymous:"); anonymous >= 0)
            found.Anonymous = anonymous;
    }
    return found;
}

// A block set aside leaves memory for a file: its bytes read the same where they
// were, a write goes to the block and not to the file, and the block goes back to the
// system when let go, never kept for the next one. Blocks of other owners, small ones
// and offsets off a page are refused untouched.
TEST(OwnedBuffer, ABlockSetAsideLeavesMemoryAndKeepsItsBytes)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const std::size_t page = MemoryPageBytes();
    const std::size_t bytes = 4 * kLarge + 100;
    ReturnKeptMappings();
    const void* at = nullptr;
    {
        OwnedBuffer block(bytes);
        auto* data = reinterpret_cast<unsigned char*>(block.Data());
        for (std::size_t i = 0; i < bytes; ++i)
            data[i] = static_cast<unsigned char>(i * 7 + 3);
        at = block.Data();
        EXPECT_GE(ResidentAt(at).Anonymous, long(bytes / 1024));
        EXPECT_FALSE(IsSetAside(at));

        EXPECT_FALSE(SetAsideInFile(at, bytes, file.handle(), std::int64_t(page) + 1));
        ASSERT_TRUE(SetAsideInFile(at, bytes, file.handle(), std::int64_t(page)));
        EXPECT_TRUE(IsSetAside(at));
        EXPECT_EQ(ResidentAt(at).Rss, 0);
        EXPECT_FALSE(SetAsideInFile(at, bytes, file.handle(), 0)); // once is enough
        bool same = true;
        for (std::size_t i = 0; i < bytes; ++i)
            same = same && data[i] == static_cast<unsigned char>(i * 7 + 3);
        EXPECT_TRUE(same);
        EXPECT_LT(ResidentAt(at).Anonymous, 8);

        data[5] = 0xEE;
        EXPECT_EQ(data[5], 0xEE);
        unsigned char inFile = 0;
        ASSERT_EQ(::pread(file.handle(), &inFile, 1, off_t(page + 5)), 1);
        EXPECT_EQ(inFile, static_cast<unsigned char>(5 * 7 + 3));
    }
    EXPECT_EQ(KeptMappingBytes(), 0u);
    EXPECT_EQ(MappingAt(at, bytes), Range::Unmapped);
    EXPECT_FALSE(IsSetAside(at));

    OwnedBuffer small(kLarge - 1);
    EXPECT_FALSE(SetAsideInFile(small.Data(), small.Size(), file.handle(), 0));
    std::vector<unsigned char> theirs(2 * kLarge);
    EXPECT_FALSE(SetAsideInFile(theirs.data(), theirs.size(), file.handle(), 0));
}

// A page bitmap set aside stays the same bitmap with the same pixels; a copy shares
// them still. A large page image decoded is read straight into pixels of its own, so
// that it can be set aside.
TEST(BitmapPixels, ALargeBitmapSetAsideKeepsItsPixels)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    Bitmap page(kPageWidth, kPageHeight, LedRed);
    page.SetPixel(kPageWidth - 1, kPageHeight - 1, LedGreen);
    const Bitmap sharing = page;
    ASSERT_TRUE(sharing.SetAside(file.handle(), 0));
    EXPECT_TRUE(IsSetAside(page.Image().constBits()));
    EXPECT_EQ(sharing.Image().constBits(), page.Image().constBits());
    EXPECT_EQ(page.GetPixel(0, 0), LedRed);
    EXPECT_EQ(page.GetPixel(kPageWidth - 1, kPageHeight - 1), LedGreen);
    EXPECT_EQ(page.AsideBytes() % MemoryPageBytes(), 0u);
    EXPECT_GE(page.AsideBytes(), kPageBytes);
    EXPECT_FALSE(Bitmap(8, 8).SetAside(file.handle(), std::int64_t(page.AsideBytes())));

    // 24-bit and 32-bit page images, as a save writes them.
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
        QImage image(kPageWidth, kPageHeight, format);
        image.fill(qRgb(10, 20, 30));
        image.setPixel(kPageWidth - 1, 0, qRgb(40, 50, 60));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "BMP"));
        const Bitmap decoded = DecodeHeldPicture(bytes, std::int64_t(kPageWidth) * kPageHeight);
        ASSERT_FALSE(decoded.IsNull());
        EXPECT_TRUE(IsOwnedMapping(decoded.Image().constBits()));
        EXPECT_EQ(decoded.GetPixel(0, kPageHeight - 1), RGBColor(10, 20, 30));
        EXPECT_EQ(decoded.GetPixel(kPageWidth - 1, 0), RGBColor(40, 50, 60));
        EXPECT_EQ(decoded.Image().pixel(3, 3), qRgb(10, 20, 30));
    }
}

TEST(OwnedPageImage, HoldsTheRecordsBytesAndGoesWithItsLastHolder)
{
    // 2 x 1: a red then a blue pixel, one 8-byte row, then the 14 zeros that close
    // the record.
    Bitmap tiny(2, 1, LedRed);
    tiny.SetPixel(1, 0, RGBColor(0, 0, 255));
    const unsigned char expected[] = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,              // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,            // size, width, height, planes, bits
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 255, 0, 0, 0, 0,                                  // blue green red, blue green red, pad
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    const auto image = OwnedPageImage(tiny);
    ASSERT_TRUE(image);
    ASSERT_EQ(std::size_t(image->size()), sizeof expected);
    EXPECT_EQ(std::memcmp(image->constData(), expected, sizeof expected), 0);

    auto large = OwnedPageImage(Bitmap(kPageWidth, kPageHeight, LedRed));
    ASSERT_TRUE(large);
    const std::size_t bytes = std::size_t(kPageWidth) * kPageHeight * 3 + 54 + 14;
    ASSERT_EQ(std::size_t(large->size()), bytes);
    const char* at = large->constData();
    EXPECT_EQ(HeldAt(at, bytes), Range::Mapped);
    EXPECT_EQ(at[54 + 2], char(255)); // the first pixel's red
    auto holder = large;
    large.reset();
    EXPECT_EQ(HeldAt(at, bytes), Range::Mapped);
    holder.reset();
    EXPECT_EQ(HeldAt(at, bytes), Range::Unmapped);
}

} // namespace
} // namespace korva

namespace korva {
namespace {

// The counted faults fail exactly the allocations asked for, of every size, and then
// let allocations through again.
TEST(OwnedFaults, FailTheCountedAllocationsOnly)
{
    struct Case {
        std::int64_t succeed, fail;
        std::vector<bool> made; // of six allocations in turn: 64 B, 1 MiB, 64 B, ...
    };
    const Case cases[] = {
        {0, 1, {false, true, true, true, true, true}},
        {2, 1, {true, true, false, true, true, true}},
        {1, 3, {true, false, false, false, true, true}},
        {4, -1, {true, true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        FailOwnedAllocationsAfter(c.succeed, c.fail);
        const std::uint64_t before = OwnedAllocationsAsked();
        std::vector<bool> made;
        for (int i = 0; i < 6; ++i) {
            try {
                OwnedBuffer block(i % 2 ? OwnedBuffer::MappedFromBytes * 4 : 64);
                made.push_back(true);
            } catch (const std::bad_alloc&) {
                made.push_back(false);
            }
        }
        EXPECT_EQ(made, c.made) << c.succeed << "/" << c.fail;
        EXPECT_EQ(OwnedAllocationsAsked() - before, 6u);
        EXPECT_EQ(OwnedAllocationsFailed(), std::uint64_t(std::count(made.begin(), made.end(), false)));
        StopOwnedAllocationFaults();
    }
    EXPECT_NO_THROW(OwnedBuffer{OwnedBuffer::MappedFromBytes});
}

} // namespace
} // namespace korva
