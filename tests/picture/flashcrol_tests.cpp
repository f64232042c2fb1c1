// Animation areas: frames from the GIF codec, the one composition of canvas, preview
// and card, the card's bit planes and the project record worked out by hand, the
// estimate and its labels, and the pane's change codes.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/sanitized.h"

#include "canvas/korvaview.h"
#include "content/cardcontent.h"
#include "content/pacer.h"
#include "content/picture/flashcrol.h"
#include "content/picture/flashframes.h"
#include "content/picture/flashpanechanges.h"
#include "effects/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "effects/previewframestore.h"
#include "flashpaths.h"
#include "flashtestkit.h"
#include "shell/ledparameterset.h"
#include "platform/archive.h"
#include "platform/loadcontext.h"
#include "texts/readfailure.h"
#include "platform/costbudget.h"
#include "texts/costtexts.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "shell/ledview.h"
#include "shell/records.h"
#include "support/scripteddialogs.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

using flashkit::Gif;
using flashkit::GifFrame;
using flashkit::Set;
using flashkit::Solid;
using flashkit::TwoFrames;

struct LabelFrame : MessageTarget {
    std::vector<QString> Labels; // "level text key"
    LRESULT windowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == UM_SIZELABEL && lParam) {
            const auto* item = fromLParam<TREEITEM>(lParam);
            Labels.push_back(item->Level + QLatin1Char(' ') + item->Text + QLatin1Char(' ') + item->Key);
        }
        return 0;
    }
};

struct FlashView {
    ScriptedDialogs dialogs;
    LabelFrame frame;
    CKORVAView view{&dialogs, &frame};
    CLEDView* program = nullptr;

    explicit FlashView(int ledType = PosterLed, int color = OneColor)
    {
        UiTexts().SetBuiltinTexts();
        auto p = std::make_unique<CLEDView>(&view);
        p->Key = QStringLiteral("LED,0");
        p->Name = QStringLiteral("节目0");
        p->ViewWindow = &view;
        program = p.get();
        view.ProgramArray.Array.push_back(std::move(p));
        view.ProgramArray.HighestIndex = 0;
        view.ProgramArray.SelectedIndex = 0;
        view.CurrentProgramKey = program->Key;
        view.LedParameters.Color = color;
        view.LedParameters.LedType = ledType;
    }

    CFlashCrol& Attach(CFlashCrol& area, int w, int h, int x = 0, int y = 0)
    {
        area.Key = QStringLiteral("Flash,0");
        area.Name = QStringLiteral("动画0");
        area.ProgramKey = program->Key;
        area.ProgramPos = QPoint(x, y);
        area.Width = w;
        area.Height = h;
        area.ViewWindow = &view;
        area.SetProgram(program);
        return area;
    }
};

QString WriteFlashFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray Store(CControlWindow& base, CFlashCrol* flash)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    if (flash)
        flash->Serialize(ar);
    else
        base.Serialize(ar);
    ar.Close();
    return bytes;
}

void Load(CFlashCrol& flash, QByteArray bytes, LoadContext* open = nullptr)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Mode::Load);
    ar.SetContext(open);
    flash.Serialize(ar);
}

QByteArray FlashLe32(std::int32_t v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((std::uint32_t(v) >> (8 * i)) & 0xFF));
    return out;
}

// Lines of packed words, zero but for the listed (line, word, value).
struct Word {
    int line;
    int index;
    std::uint32_t value;
};
std::vector<std::uint8_t> Plane(int lines, int wordsPerLine, std::initializer_list<Word> words)
{
    std::vector<std::uint8_t> out(std::size_t(lines) * std::size_t(wordsPerLine) * 4, 0);
    for (const Word& w : words) {
        const std::size_t at = (std::size_t(w.line) * std::size_t(wordsPerLine) + std::size_t(w.index)) * 4;
        for (int i = 0; i < 4; ++i)
            out[at + std::size_t(i)] = std::uint8_t(w.value >> (8 * i));
    }
    return out;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class CountingPacer : public Pacer {
public:
    void Wait(int ms) override { waits.push_back(ms); }
    std::vector<int> waits;
};

class VirtualClock : public EffectClock {
public:
    void Sleep(int ms) override
    {
        sleeps.push_back(ms);
        elapsed += ms;
    }
    std::int64_t CurrentSeconds() override { return elapsed / 1000; }
    std::vector<int> sleeps;
    std::int64_t elapsed = 0;
};

class Recorder : public FrameSink {
public:
    explicit Recorder(const VirtualClock& clock) : clock_(clock) {}
    void Present(const Bitmap& frame, const QRect& where) override
    {
        Bitmap copy;
        copy.Image() = frame.Image().copy();
        frames.push_back(std::move(copy));
        places.push_back(where);
        times.push_back(clock_.elapsed);
    }
    std::vector<Bitmap> frames;
    std::vector<QRect> places;
    std::vector<std::int64_t> times;

private:
    const VirtualClock& clock_;
};

// One preview pass of the area on a virtual clock.
struct FlashPass {
    VirtualClock clock;
    Recorder sink{clock};
    std::atomic<bool> running{true};

    void Play(CFlashCrol& area, int passes = 1)
    {
        PreviewPlayer player;
        player.Sink = &sink;
        player.Clock = &clock;
        player.Running = &running;
        const PreviewPlayerScope scope(player);
        for (int i = 0; i < passes; ++i)
            area.PlayPreview();
    }
};

bool Same(const Bitmap& a, const Bitmap& b)
{
    return a.Image().convertToFormat(QImage::Format_RGB32) == b.Image().convertToFormat(QImage::Format_RGB32);
}

class Flash : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------------

TEST_F(Flash, Defaults)
{
    CFlashCrol flash;
    EXPECT_EQ(flash.FileName, QStringLiteral("gif\\tel.gif"));
    EXPECT_EQ(flash.FramesToUse, 0);
    EXPECT_EQ(flash.Speed, 100);
    EXPECT_EQ(flash.TotalFrames, 0);
    EXPECT_EQ(flash.GifLength(), 0);
    EXPECT_EQ(flash.FrameCount(), 0);
}

TEST_F(Flash, StepsOfFramesToUse)
{
    struct Case {
        int frames, toUse, step, used;
        std::vector<int> shown;
    } cases[] = {
        {10, 10, 1, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, 3, 3, 4, {0, 3, 6, 9}},
        {10, 6, 1, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {12, 0, 12, 1, {0}},                                  // never a division by 0
        {12, 40, 1, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, // more than there are
        {12, -5, 12, 1, {0}},
        {0, 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toUse << " of " << c.frames);
        EXPECT_EQ(FlashStep(c.frames, c.toUse), c.step);
        EXPECT_EQ(FlashUsedCount(c.frames, c.toUse), c.used);

        // The card packs exactly those frames; the preview shows them at their times.
        CFlashCrol flash;
        flash.Width = 8;
        flash.Height = 1;
        flashkit::ChooseGif(flash, flashkit::Columns(c.frames, 8, 1));
        ASSERT_EQ(flash.FrameCount(), c.frames);
        flash.FramesToUse = c.toUse;
        flash.Speed = 50;
        CountingPacer pacer;
        ASSERT_TRUE(flash.Compile(ScreenMode{}, &pacer, nullptr));
        // 8 x 1 packs to one word a frame: frame k lights column k % 8 only.
        std::vector<std::uint8_t> expected;
        for (int k : c.shown) {
            const std::uint32_t word = 0x80000000u >> (k % 8);
            for (int i = 0; i < 4; ++i)
                expected.push_back(std::uint8_t(word >> (8 * i)));
        }
        if (c.frames == 0)
            expected.assign(4, 0);
        EXPECT_EQ(flash.CompiledData, expected);
        EXPECT_EQ(flash.CompiledLength, std::int32_t(expected.size()));
        EXPECT_EQ(pacer.waits, std::vector<int>(c.shown.size(), 100));

        flash.Draw();
        FlashPass pass;
        pass.Play(flash);
        std::vector<std::int64_t> times;
        for (int k : c.shown)
            times.push_back(std::int64_t(k) * 50);
        EXPECT_EQ(pass.sink.times, c.frames ? times : std::vector<std::int64_t>{0});
        EXPECT_EQ(pass.clock.elapsed, std::int64_t(c.frames) * 50);
    }
}

TEST_F(Flash, PreviewPassesAndTheirPauses)
{
    // Speed 0 loops without pauses; no frames fill the box once and return at once.
    CFlashCrol flash;
    flash.Width = 8;
    flash.Height = 1;
    flashkit::ChooseGif(flash, flashkit::Columns(3, 8, 1));
    flash.Speed = 0;
    flash.Draw();
    FlashPass fast;
    fast.Play(flash, 2);
    EXPECT_TRUE(fast.clock.sleeps.empty());
    EXPECT_EQ(fast.sink.frames.size(), 6u);

    CFlashCrol empty;
    empty.Width = 16;
    empty.Height = 4;
    empty.Draw();
    FlashPass none;
    none.Play(empty);
    EXPECT_TRUE(none.clock.sleeps.empty());
    ASSERT_EQ(none.sink.frames.size(), 1u);
    EXPECT_TRUE(Same(none.sink.frames[0], Bitmap(16, 4, 0)));

    // A stopped preview stops within the pass.
    flash.Speed = 100;
    flash.Draw();
    FlashPass stopped;
    stopped.running = false;
    stopped.Play(flash);
    EXPECT_TRUE(stopped.sink.frames.empty());
    EXPECT_TRUE(stopped.clock.sleeps.empty());
}

// Keeps the last `hold` pictures shared with it, as the frame store keeps the one on
// the screen, and a copy of every picture and where its pixels lie (null: copied in);
// hands them on to `next`. Counts the pictures drawn into while it held them.
class SharingRecorder : public FrameSink {
public:
    explicit SharingRecorder(std::size_t hold, FrameSink* next = nullptr) : hold_(hold), next_(next) {}
    void Present(const Bitmap& frame, const QRect&) override
    {
        pictures.push_back(frame.Image().copy());
        pixels.push_back(nullptr);
    }
    void PresentShared(const QImage& image, const QRect& source, const QRect& where) override
    {
        for (std::size_t i = 0; i < held_.size(); ++i)
            if (held_[i] != heldCopies_[i])
                ++changedWhileHeld;
        pictures.push_back(image.copy(source));
        pixels.push_back(image.constBits());
        held_.push_back(image);
        heldCopies_.push_back(pictures.back());
        if (held_.size() > hold_) {
            held_.erase(held_.begin());
            heldCopies_.erase(heldCopies_.begin());
        }
        if (next_)
            next_->PresentShared(image, source, where);
    }
    std::vector<QImage> pictures;
    std::vector<const uchar*> pixels;
    int changedWhileHeld = 0;

private:
    std::size_t hold_;
    FrameSink* next_;
    std::vector<QImage> held_;
    std::vector<QImage> heldCopies_;
};

// Black and each used frame drawn over the last into a box of `size`, from the file's
// frames decoded at their own size: what canvas, preview and card show, one picture
// (black) when there are no frames.
std::vector<QImage> Composed(const QByteArray& gif, QSize size, int toUse)
{
    const std::shared_ptr<const FlashPictures> frames = DecodeFlash(gif).Pictures;
    const int n = frames->Count();
    Bitmap picture(size.width(), size.height(), 0);
    std::vector<QImage> out;
    if (n == 0)
        out.push_back(picture.Image().copy());
    for (int i = 0; i < n; i += FlashStep(n, toUse)) {
        FlashComposeFrame(picture, QRect(QPoint(0, 0), size), *frames, i);
        out.push_back(picture.Image().copy());
    }
    return out;
}

// Passes of the area's preview, on the calling thread.
void PlayPasses(CFlashCrol& area, FrameSink& sink, int passes)
{
    std::atomic<bool> running{true};
    PreviewPlayer player;
    player.Sink = &sink;
    player.Running = &running;
    const PreviewPlayerScope scope(player);
    for (int i = 0; i < passes; ++i)
        area.PlayPreview();
}

TEST_F(Flash, PassAfterPassShowsEachCompositionAndAnUnchangedFrameAsItWas)
{
    // Whole frames whose colour tables differ (an unused transparent index) and that
    // differ from the one before in a row; a partial frame, a whole frame with
    // transparent pixels and a partial one with them.
    GifFrame a = Solid(0, 0, 8, 4, 1);
    GifFrame b = Solid(0, 0, 8, 4, 1);
    Set(b, 3, 2, 2);
    b.Transparent = 5;
    GifFrame c = Solid(0, 0, 8, 4, 1);
    Set(c, 6, 1, 3);
    const std::vector<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const QByteArray tables = Gif(8, 4, colours, {a, b, c, a});
    GifFrame clear = Solid(0, 0, 8, 4, 0);
    clear.Transparent = 0;
    Set(clear, 1, 1, 2);
    GifFrame patch = Solid(5, 2, 3, 2, 0);
    patch.Transparent = 0;
    Set(patch, 1, 0, 3);
    const QByteArray mixed = Gif(8, 4, colours, {a, Solid(2, 1, 3, 2, 2), clear, c, patch, b});
    // Frame b again, with a colour table of its own: red is blue there.
    QByteArray local = Gif(8, 4, colours, {a});
    local.chop(1);
    local.append(char(0x2C));
    for (int v : {0, 0, 8, 4})
        flashkit::PutLe16(local, v);
    local.append(char(0x86)); // a table of 128 colours
    local.append(flashkit::ColourTable({qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(0, 0, 255)}));
    local.append(flashkit::ImageData(b.Pixels));
    local.append(char(0x3B));
    struct Case {
        const char* what;
        QByteArray gif;
        int w, h, toUse;
    } cases[] = {
        {"whole frames", flashkit::Columns(5, 8, 2), 8, 2, 5},
        {"frames 0, 2 and 4", flashkit::Columns(5, 8, 2), 8, 2, 2},
        {"scaled 2:1", flashkit::Columns(5, 8, 2), 16, 4, 5},
        {"colour tables", tables, 8, 4, 4},
        {"partial and transparent", mixed, 8, 4, 6},
        {"a colour table of its own", local, 8, 4, 2},
        {"a partial frame scaled", TwoFrames(), 80, 16, 2},
        {"one frame", flashkit::Columns(1, 8, 2), 8, 2, 1},
        {"no frames", QByteArray(), 8, 2, 0},
    };
    for (const Case& c : cases) {
        for (std::size_t hold : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.what << ", the sink holding " << hold);
            // Two areas of the file in boxes of one size, one above the other.
            CFlashCrol areas[2];
            for (CFlashCrol& area : areas) {
                area.ScreenPos = QPoint(0, &area == areas ? 0 : c.h);
                area.Width = c.w;
                area.Height = c.h;
                flashkit::ChooseGif(area, c.gif);
                area.FramesToUse = c.toUse;
                area.Speed = 0;
                area.Draw();
            }
            const std::vector<QImage> expected = Composed(c.gif, QSize(c.w, c.h), c.toUse);
            const int used = int(expected.size());
            auto check = [&](const SharingRecorder& sink, int passes) {
                ASSERT_EQ(sink.pictures.size(), std::size_t(passes * used));
                for (std::size_t k = 0; k < sink.pictures.size(); ++k) {
                    EXPECT_TRUE(sink.pictures[k] == expected[k % std::size_t(used)]) << "picture " << k;
                    EXPECT_NE(sink.pixels[k], nullptr) << "picture " << k << " copied in";
                }
                EXPECT_EQ(sink.changedWhileHeld, 0);
            };

            // In turn on this thread. A frame shown again with nothing changed, while a
            // sink holds it, is the very picture shown before, by either area.
            SharingRecorder inTurn[2] = {SharingRecorder(hold), SharingRecorder(hold)};
            for (int pass = 0; pass < 4; ++pass)
                PlayPasses(areas[pass % 2], inTurn[pass % 2], 1);
            std::vector<const uchar*> pixels;
            for (const SharingRecorder& sink : inTurn) {
                check(sink, 2);
                pixels.insert(pixels.end(), sink.pixels.begin(), sink.pixels.end());
            }
            if (used == 1 && hold > 0) {
                EXPECT_EQ(std::count(pixels.begin(), pixels.end(), pixels.front()), std::ptrdiff_t(pixels.size()));
            }

            // Both at once on threads of their own; without a sink holding them, into a
            // frame store that this thread paints meanwhile, as the canvas does.
            PreviewFrameStore store;
            FrameSink* next = hold == 0 ? &store : nullptr;
            SharingRecorder atOnce[2] = {SharingRecorder(hold, next), SharingRecorder(hold, next)};
            std::atomic<int> playing{2};
            auto play = [&](int k) {
                PlayPasses(areas[k], atOnce[k], 20);
                --playing;
            };
            std::thread one(play, 0);
            std::thread other(play, 1);
            QImage screen(c.w, 2 * c.h, QImage::Format_RGB32);
            while (playing.load() > 0) {
                QPainter painter(&screen);
                store.Paint(painter);
            }
            one.join();
            other.join();
            for (const SharingRecorder& sink : atOnce)
                check(sink, 20);
        }
    }
}

TEST_F(Flash, CanvasPreviewAndCardShowOneComposition)
{
    FlashView v(PosterLed, TwoColor);
    CFlashCrol flash;
    v.Attach(flash, 80, 16, 8, 0);
    const QString path = WriteFlashFile(dir, QStringLiteral("two.gif"), TwoFrames());
    flashkit::ChooseGifFile(flash, path);
    ASSERT_EQ(flash.FrameCount(), 2);
    flash.Draw();
    FlashPass pass;
    pass.Play(flash);
    ASSERT_EQ(pass.sink.frames.size(), 2u);
    EXPECT_EQ(pass.sink.places[0], QRect(8, 0, 80, 16));

    // Scaled 2:1: the partial frame lands at (64, 8), 16 x 8, transparent parts kept.
    const Bitmap& first = pass.sink.frames[0];
    const Bitmap& both = pass.sink.frames[1];
    EXPECT_EQ(first.GetPixel(0, 0), RGBColor(255, 0, 0));
    EXPECT_EQ(first.GetPixel(1, 1), RGBColor(255, 0, 0));
    EXPECT_EQ(both.GetPixel(64, 8), RGBColor(255, 0, 0));
    EXPECT_EQ(both.GetPixel(79, 15), RGBColor(255, 255, 0));
    EXPECT_EQ(both.GetPixel(72, 12), RGBColor(0, 0, 0));   // opaque black over yellow
    EXPECT_EQ(first.GetPixel(72, 12), RGBColor(255, 255, 0));
    EXPECT_EQ(both.GetPixel(68, 8), RGBColor(0, 255, 0));  // transparent: green stays

    // The canvas shows the first composition at the inner box.
    Bitmap& canvas = v.view.CanvasSurface();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(canvas.GetPixel(8 + x, y), first.GetPixel(x, y)) << x << "," << y;
    // The card's second frame lights what the preview's second picture shows red.
    ASSERT_TRUE(flash.Compile());
    const std::size_t plane = 3 * 4 * 16;
    ASSERT_EQ(flash.CompiledData.size(), 2 * 2 * plane);
    int unlike = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x) {
            const std::size_t at = 2 * plane + (std::size_t(y) * 3 + std::size_t(x / 32)) * 4;
            const std::uint32_t word = std::uint32_t(flash.CompiledData[at]) | std::uint32_t(flash.CompiledData[at + 1]) << 8 |
                                       std::uint32_t(flash.CompiledData[at + 2]) << 16 |
                                       std::uint32_t(flash.CompiledData[at + 3]) << 24;
            if (bool((word >> (31 - x % 32)) & 1u) != (RedOf(both.GetPixel(x, y)) > 17))
                ++unlike;
        }
    EXPECT_EQ(unlike, 0);

    // For looking at: the canvas and the two frames the preview showed, enlarged.
    if (!qEnvironmentVariableIsEmpty("KORVA_FLASH_SHOTS")) {
        const QString folder = qEnvironmentVariable("KORVA_FLASH_SHOTS");
        canvas.Image().copy(0, 0, 96, 24).scaled(384, 96).save(folder + QStringLiteral("/flash-canvas.png"));
        for (std::size_t i = 0; i < pass.sink.frames.size(); ++i)
            pass.sink.frames[i].Image().scaled(320, 64).save(folder + QStringLiteral("/flash-preview-%1.png").arg(i));
    }
}

TEST_F(Flash, PackedBytesOfTwoFramesByHand)
{
    const auto H = PosterLed;
    const auto V = BarLed;
    // Horizontal: 8 rows of 64 pixels (two words); the red plane lights red and
    // yellow, the green plane green and yellow.
    const auto red0 = Plane(8, 2, {{0, 0, 0x80000000}, {1, 0, 0x40000000}, {2, 0, 0x20000000}, {3, 0, 0x10000000},
                                   {3, 1, 0x40000000}, {4, 0, 0x08000000}, {5, 0, 0x04000000}, {6, 0, 0x02000000},
                                   {6, 1, 0x08000000}, {7, 0, 0x01000000}});
    const auto red1 = Plane(8, 2, {{0, 0, 0x80000000}, {1, 0, 0x40000000}, {2, 0, 0x20000000}, {3, 0, 0x10000000},
                                   {3, 1, 0x40000000}, {4, 0, 0x08000000}, {4, 1, 0x80000000}, {5, 0, 0x04000000},
                                   {6, 0, 0x02000000}, {7, 0, 0x01000000}, {7, 1, 0x01000000}});
    const auto green0 = Plane(8, 2, {{0, 1, 0x01000000}, {3, 1, 0x40000000}, {4, 1, 0x20000000}, {6, 1, 0x08000000}});
    const auto green1 = Plane(8, 2, {{0, 1, 0x01000000}, {3, 1, 0x40000000}, {4, 1, 0x20000000}, {7, 1, 0x01000000}});
    // Vertical: 40 lines, the columns from the right (line = 39 - x), 32 pixels each.
    const auto vred0 = Plane(40, 1, {{39, 0, 0x80000000}, {38, 0, 0x40000000}, {37, 0, 0x20000000}, {36, 0, 0x10000000},
                                     {35, 0, 0x08000000}, {34, 0, 0x04000000}, {33, 0, 0x02000000}, {32, 0, 0x01000000},
                                     {6, 0, 0x10000000}, {3, 0, 0x02000000}});
    const auto vred1 = Plane(40, 1, {{39, 0, 0x80000000}, {38, 0, 0x40000000}, {37, 0, 0x20000000}, {36, 0, 0x10000000},
                                     {35, 0, 0x08000000}, {34, 0, 0x04000000}, {33, 0, 0x02000000}, {32, 0, 0x01000000},
                                     {6, 0, 0x10000000}, {7, 0, 0x08000000}, {0, 0, 0x01000000}});
    const auto vgreen0 = Plane(40, 1, {{0, 0, 0x80000000}, {6, 0, 0x10000000}, {5, 0, 0x08000000}, {3, 0, 0x02000000}});
    const auto vgreen1 = Plane(40, 1, {{0, 0, 0x80000000 | 0x01000000}, {6, 0, 0x10000000}, {5, 0, 0x08000000}});

    struct Case {
        int ledType, color;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {H, OneColor, Concat({red0, red1})},
        {H, TwoColor, Concat({red0, green0, red1, green1})},
        {V, OneColor, Concat({vred0, vred1})},
        {V, TwoColor, Concat({vred0, vgreen0, vred1, vgreen1})},
    };
    const QString path = WriteFlashFile(dir, QStringLiteral("two.gif"), TwoFrames());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "led type " << c.ledType << ", colour " << c.color);
        FlashView v(c.ledType, c.color);
        CFlashCrol flash;
        v.Attach(flash, 40, 8);
        flashkit::ChooseGifFile(flash, path);
        CountingPacer pacer;
        ASSERT_TRUE(flash.Compile(&pacer, nullptr));
        EXPECT_EQ(flash.CompiledData, c.bytes);
        EXPECT_EQ(pacer.waits, (std::vector<int>{100, 100}));

        CardContent out;
        flash.Speed = 70;
        ASSERT_TRUE(CFlashCrol::CompileCard(flash, out, nullptr, nullptr));
        EXPECT_EQ(out.Data, c.bytes);
        EXPECT_EQ(out.FrameTime, 70);
    }
}

TEST_F(Flash, CompileOfNothing)
{
    // No frames: one dark frame. A border that leaves nothing inside: refused.
    CFlashCrol flash;
    flash.Width = 40;
    flash.Height = 2;
    ASSERT_TRUE(flash.Compile(ScreenMode{TwoColor, PosterLed}, nullptr, nullptr));
    EXPECT_EQ(flash.CompiledData, std::vector<std::uint8_t>(2 * 2 * 8, 0));

    flash.BorderOn = true;
    flash.BorderWidth = 1;
    QString error;
    EXPECT_FALSE(flash.Compile(ScreenMode{}, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(flash.CompiledData.empty());
}

TEST_F(Flash, RecordByHand)
{
    CFlashCrol flash;
    flash.Key = QStringLiteral("Flash,3");
    const QByteArray gif = flashkit::Columns(2, 8, 1);
    flashkit::ChooseGif(flash, gif);
    flash.FramesToUse = 1;
    flash.Speed = 250;
    flash.FileName = QStringLiteral("a.gif");
    CControlWindow& base = flash;
    CControlWindow baseOnly(base);
    const QByteArray head = Store(baseOnly, nullptr);
    const QByteArray stored = Store(flash, &flash);
    const QByteArray tail = FlashLe32(1) + FlashLe32(250) + FlashLe32(2) + QByteArray("\x05" "a.gif", 6) + FlashLe32(gif.size()) + gif;
    EXPECT_EQ(stored, head + tail);

    // Loading takes the frames found, not the stored counts: 5 of 20 become 20 of 20.
    const QByteArray twenty = flashkit::Columns(20, 8, 1);
    const QByteArray record = head + FlashLe32(5) + FlashLe32(300) + FlashLe32(7) + QByteArray("\x05" "b.gif", 6)
                              + FlashLe32(twenty.size()) + twenty;
    CFlashCrol loaded;
    Load(loaded, record);
    EXPECT_EQ(loaded.Key, QStringLiteral("Flash,3"));
    EXPECT_EQ(loaded.TotalFrames, 20);
    EXPECT_EQ(loaded.FramesToUse, 20);
    EXPECT_EQ(loaded.Speed, 300);
    EXPECT_EQ(loaded.FileName, QStringLiteral("b.gif"));
    EXPECT_EQ(loaded.GifBytes(), twenty);

    // Bytes that are not a GIF load as they are, with no frames and no message.
    CFlashCrol notGif;
    Load(notGif, head + FlashLe32(5) + FlashLe32(300) + FlashLe32(7) + QByteArray("\x01" "c", 2) + FlashLe32(3) + QByteArray("abc"));
    EXPECT_EQ(notGif.GifBytes(), QByteArray("abc"));
    EXPECT_EQ(notGif.TotalFrames, 0);
    EXPECT_EQ(notGif.FramesToUse, 0);
}

TEST_F(Flash, RecordLengthsAreChecked)
{
    CControlWindow base;
    const QByteArray head = Store(base, nullptr);
    const QByteArray fields = FlashLe32(1) + FlashLe32(100) + FlashLe32(1) + QByteArray("\x01" "c", 2);
    struct Case {
        const char* what;
        QByteArray record;
    } cases[] = {
        {"negative length", head + fields + FlashLe32(-1)},
        {"past the end", head + fields + FlashLe32(10) + QByteArray("GIF89a")},
        {"huge", head + fields + FlashLe32(0x7FFFFFFF) + QByteArray("GIF")},
        {"no length", head + fields + QByteArray("\x01\x00", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFlashCrol flash;
        EXPECT_THROW(Load(flash, c.record), ArchiveException);
    }
}

TEST_F(Flash, ChoosingFiles)
{
    FlashView v;
    CFlashCrol flash;
    v.Attach(flash, 40, 8);

    // Not a GIF: the message, the bytes kept, no frames, a black box.
    flashkit::ChooseGifFile(flash, WriteFlashFile(dir, QStringLiteral("x.gif"), QByteArray("PNG not a gif")));
    ASSERT_EQ(v.dialogs.shown.size(), 1u);
    EXPECT_EQ(v.dialogs.shown[0].text, QStringLiteral("文件格式不正确！"));
    EXPECT_EQ(flash.GifLength(), 13);
    EXPECT_EQ(flash.TotalFrames, 0);
    const std::vector<Bitmap> shown = flashkit::PreviewPictures(flash);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Same(shown[0], Bitmap(40, 8, 0)));

    // A read-only file is read like any other.
    const QString readOnly = WriteFlashFile(dir, QStringLiteral("ro.gif"), TwoFrames());
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    flashkit::ChooseGifFile(flash, readOnly);
    EXPECT_EQ(flash.TotalFrames, 2);
    EXPECT_EQ(flash.FramesToUse, 2);
    EXPECT_EQ(v.dialogs.shown.size(), 1u);

    // A file that cannot be opened is refused, named: the area keeps the file and
    // frames it had (they were dropped with no word).
    const qint32 held = flash.GifLength();
    const QString missing = dir.filePath(QStringLiteral("missing.gif"));
    flashkit::ChooseGifFile(flash, missing);
    ASSERT_EQ(v.dialogs.shown.size(), 2u);
    EXPECT_EQ(v.dialogs.shown[1].text, OpenFailedText(missing));
    EXPECT_EQ(flash.FileName, readOnly);
    EXPECT_EQ(flash.GifLength(), held);
    EXPECT_EQ(flash.TotalFrames, 2);

    // Over 64 MB: refused with a message before it is read, the area as it was.
    const QString big = dir.filePath(QStringLiteral("big.gif"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GIF89a");
        ASSERT_TRUE(f.resize(CFlashCrol::MaxFileBytes + 1));
    }
    flashkit::ChooseGifFile(flash, big);
    ASSERT_EQ(v.dialogs.shown.size(), 3u);
    EXPECT_TRUE(v.dialogs.shown[2].text.contains(QStringLiteral("64 MB")));
    EXPECT_EQ(flash.FileName, readOnly);
    EXPECT_EQ(flash.GifLength(), held);
    EXPECT_EQ(flash.TotalFrames, 2);
}

TEST_F(Flash, CodecErrorKeepsTheFramesReadWhole)
{
    // The third frame is larger than the codec decodes: two frames stay, the codec's
    // message is shown after choosing the file, and reading the record says nothing
    // (the open project says it, once it is open).
    QByteArray gif = flashkit::Columns(3, 8, 1);
    const qsizetype third = gif.lastIndexOf(char(0x2C));
    gif.replace(third + 5, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    FlashView v;
    CFlashCrol flash;
    v.Attach(flash, 8, 1);
    flashkit::ChooseGifFile(flash, WriteFlashFile(dir, QStringLiteral("cut.gif"), gif));
    EXPECT_EQ(flash.TotalFrames, 2);
    ASSERT_EQ(v.dialogs.shown.size(), 1u);
    // Named, with the reader's word and the frames kept.
    EXPECT_EQ(v.dialogs.shown[0].text, flash.FileName + QString::fromUtf16(u"：文件有损坏（图像太大），只保留了读出的2帧。"));
    // The two frames before the large one are the animation the card gets: a word each.
    ASSERT_TRUE(flash.Compile());
    EXPECT_EQ(flash.CompiledLength, 2 * 4);

    CFlashCrol loaded;
    v.Attach(loaded, 8, 1);
    CControlWindow base;
    Load(loaded, Store(base, nullptr) + FlashLe32(0) + FlashLe32(100) + FlashLe32(0) + QByteArray("\x01" "c", 2) + FlashLe32(gif.size()) + gif);
    EXPECT_EQ(loaded.TotalFrames, 2);
    EXPECT_EQ(v.dialogs.shown.size(), 1u);
}

TEST_F(Flash, PartialFramesUseTheFilesScreenAfterChoosingAndLoading)
{
    const QByteArray gif = TwoFrames();
    FlashView v;
    CFlashCrol chosen;
    v.Attach(chosen, 80, 16);
    flashkit::ChooseGifFile(chosen, WriteFlashFile(dir, QStringLiteral("p.gif"), gif));
    CFlashCrol loaded;
    v.Attach(loaded, 80, 16);
    Load(loaded, Store(chosen, &chosen));
    // An open decodes the frames when it rebuilds the area, once it is known to fit.
    EXPECT_EQ(loaded.FrameCount(), 0);
    loaded.RebuildPages();
    ASSERT_EQ(loaded.FrameCount(), 2);
    EXPECT_EQ(loaded.Pictures()->Screen, QSize(40, 8));
    EXPECT_EQ(loaded.Pictures()->Frames[1].Place, QRect(32, 4, 8, 4));
    const std::vector<Bitmap> fromChoice = flashkit::PreviewPictures(chosen);
    const std::vector<Bitmap> fromLoad = flashkit::PreviewPictures(loaded);
    ASSERT_EQ(fromChoice.size(), 2u);
    ASSERT_EQ(fromLoad.size(), 2u);
    EXPECT_TRUE(Same(fromChoice[1], fromLoad[1]));
    EXPECT_EQ(fromLoad[1].GetPixel(64, 8), RGBColor(255, 0, 0));
    EXPECT_EQ(fromLoad[1].GetPixel(0, 8), RGBColor(0, 0, 0));
}

// n frames of w x h whose data ends early with the end code: one red pixel at the
// frame's top left corner, the rest the background index.
QByteArray OnePixelFrames(int n, int w, int h)
{
    std::vector<GifFrame> frames;
    for (int k = 0; k < n; ++k) {
        GifFrame f;
        f.Width = w;
        f.Height = h;
        f.Pixels = {1};
        frames.push_back(f);
    }
    return Gif(w, h, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, frames);
}

TEST_F(Flash, EveryFrameOfALongAnimationIsKept)
{
    // 40 frames of 1920 x 1080 decode to more than 2^26 pixels together.
    const QByteArray gif = OnePixelFrames(40, 1920, 1080);
    FlashView v;
    CFlashCrol chosen;
    v.Attach(chosen, 64, 32);
    flashkit::ChooseGifFile(chosen, WriteFlashFile(dir, QStringLiteral("long.gif"), gif));
    EXPECT_TRUE(v.dialogs.shown.empty());
    EXPECT_EQ(chosen.TotalFrames, 40);
    EXPECT_EQ(chosen.FramesToUse, 40);

    CFlashCrol loaded;
    v.Attach(loaded, 64, 32);
    Load(loaded, Store(chosen, &chosen));
    loaded.RebuildPages();
    EXPECT_TRUE(v.dialogs.shown.empty());
    EXPECT_EQ(loaded.TotalFrames, 40);
    ASSERT_TRUE(loaded.Compile());
    EXPECT_EQ(loaded.CompiledLength, 40 * 64 * 32 / 8);
}

TEST_F(Flash, AFileCutInsideAFrameKeepsTheWholeFramesAndSaysSo)
{
    // Cut in the middle of the third frame's image data, at each of a few places.
    const QByteArray whole = flashkit::Columns(3, 40, 8);
    const qsizetype third = whole.lastIndexOf(char(0x2C));
    for (const qsizetype into : {12, 40, 200, 330}) {
        SCOPED_TRACE(into);
        const QByteArray gif = whole.left(third + into);
        FlashView v;
        CFlashCrol chosen;
        v.Attach(chosen, 40, 8);
        flashkit::ChooseGifFile(chosen, WriteFlashFile(dir, QStringLiteral("cut.gif"), gif));
        EXPECT_EQ(chosen.TotalFrames, 2);
        ASSERT_EQ(v.dialogs.shown.size(), 1u);
        // The reader's word in the window's language, and the frames kept.
        EXPECT_EQ(v.dialogs.shown[0].text,
                  chosen.FileName + QString::fromUtf16(u"：文件有损坏（数据提前结束），只保留了读出的2帧。"));
        ASSERT_TRUE(chosen.Compile());
        EXPECT_EQ(chosen.CompiledLength, 2 * 8 * 64 / 8);

        // Loaded from a project, it says so once the project is open.
        CFlashCrol loaded;
        v.Attach(loaded, 40, 8);
        Load(loaded, Store(chosen, &chosen));
        EXPECT_EQ(loaded.TotalFrames, 2);
        EXPECT_EQ(v.dialogs.shown.size(), 1u);
        loaded.RebuildPages();
        ASSERT_EQ(v.dialogs.shown.size(), 2u);
        EXPECT_EQ(v.dialogs.shown[1].text, v.dialogs.shown[0].text);
        loaded.RebuildPages();
        EXPECT_EQ(v.dialogs.shown.size(), 2u);
    }
}

TEST_F(Flash, AreasOfOneFileShareFramesKeptAtTheirInnerSize)
{
    const QByteArray gif = OnePixelFrames(3, 640, 480);
    FlashView v;
    CFlashCrol a;
    CFlashCrol b;
    CFlashCrol c;
    v.Attach(a, 64, 32);
    v.Attach(b, 64, 32);
    v.Attach(c, 64, 32);
    flashkit::ChooseGif(a, gif);
    // Each its own copy of the bytes, as a project load reads them.
    Load(b, Store(a, &a));
    Load(c, Store(a, &a));
    b.RebuildPages();
    c.Width = 38;
    c.Height = 22;
    c.BorderOn = true;
    c.BorderWidth = 3;
    c.RebuildPages();
    ASSERT_EQ(a.FrameCount(), 3);
    EXPECT_EQ(a.Pictures(), b.Pictures());
    EXPECT_EQ(a.GifBytes().constData(), b.GifBytes().constData());
    EXPECT_NE(a.Pictures(), c.Pictures());
    for (const CFlashCrol* area : {&a, &c}) {
        const QSize inner(area->Width - (area->BorderOn ? 2 * area->BorderWidth : 0),
                          area->Height - (area->BorderOn ? 2 * area->BorderWidth : 0));
        for (const FlashPicture& frame : area->Pictures()->Frames) {
            EXPECT_TRUE(QRect(QPoint(0, 0), inner).contains(frame.Kept));
            EXPECT_EQ(frame.Indexes.size(), std::size_t(frame.Kept.width()) * std::size_t(frame.Kept.height()));
        }
    }
    // Resized to c's inner box, b takes c's frames.
    b.Width = 32;
    b.Height = 16;
    b.RebuildPages();
    EXPECT_EQ(b.Pictures(), c.Pictures());
}

// Frames kept at the inner box give the pixels of the whole frames drawn into it.
TEST_F(Flash, FramesKeptAtTheInnerSizeDrawAsTheWholeFrames)
{
    GifFrame wide = Solid(10, 2, 30, 5, 1);
    wide.Transparent = 0;
    Set(wide, 3, 1, 2);
    Set(wide, 29, 4, 3);
    // Stripes of every colour, one past the screen's right edge.
    GifFrame stripes = Solid(0, 0, 300, 7, 0);
    GifFrame over = Solid(290, 2, 30, 4, 1);
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 7; ++y)
            Set(stripes, x, y, std::uint8_t((x + y) % 4));
    for (int x = 0; x < 30; x += 3)
        Set(over, x, 1, 3);
    const std::vector<QRgb> colours = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const QByteArray gifs[] = {TwoFrames(), flashkit::Columns(4, 7, 3), Gif(40, 8, colours, {Solid(0, 0, 40, 8, 2), wide}),
                               Gif(300, 7, colours, {stripes, over})};
    const QSize sizes[] = {{40, 8}, {80, 16}, {37, 11}, {13, 5}, {100, 3}, {3, 100}, {41, 9}, {1, 1}, {123, 77}, {299, 7}, {601, 15}};
    FlashView v;
    for (const QByteArray& gif : gifs) {
        const FlashDecode own = DecodeFlash(gif);
        ASSERT_GE(own.Pictures->Count(), 2);
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
            CFlashCrol area;
            v.Attach(area, size.width(), size.height(), 5, 7);
            flashkit::ChooseGif(area, gif);
            ASSERT_EQ(area.FrameCount(), own.Pictures->Count());
            Bitmap expected(size.width() + 9, size.height() + 4, 0);
            Bitmap kept(size.width() + 9, size.height() + 4, 0);
            const QRect box(4, 3, size.width(), size.height());
            for (int i = 0; i < own.Pictures->Count(); ++i) {
                FlashComposeFrame(expected, box, *own.Pictures, i);
                FlashComposeFrame(kept, box, *area.Pictures(), i);
                EXPECT_EQ(kept.Image(), expected.Image()) << "frame " << i;
            }
        }
    }
}

// A frame smaller than the logical screen is drawn as part of the whole screen's
// picture scaled to the box: box pixel x shows the screen pixel under its centre,
// (2x + 1) * 6 / (2 * width), the lower one where the centre falls on their edge;
// the frame's pixel when that one lies inside it.
TEST_F(Flash, AnOffsetFrameIsScaledWithTheWholeScreen)
{
    const std::vector<QRgb> colours = {qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(0, 255, 0), qRgb(0, 0, 255),
                                       qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};
    // A red screen of 6 x 6, then six colours at (1, 1) over 3 x 2, one of them clear.
    GifFrame offset = Solid(1, 1, 3, 2, 0);
    offset.Pixels = {2, 3, 4, 5, 0, 6};
    offset.Transparent = 0;
    const QByteArray gif = Gif(6, 6, colours, {Solid(0, 0, 6, 6, 1), offset});
    FlashView v;
    for (const QSize size : {QSize(33, 17), QSize(97, 51), QSize(19, 9), QSize(6, 6), QSize(12, 18)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        CFlashCrol area;
        v.Attach(area, size.width(), size.height());
        flashkit::ChooseGif(area, gif);
        ASSERT_EQ(area.FrameCount(), 2);
        const std::vector<Bitmap> shown = flashkit::PreviewPictures(area);
        ASSERT_EQ(shown.size(), 2u);
        const Bitmap& drawn = shown[1];
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int sx = ((2 * x + 1) * 6 + 2 * size.width() - 1) / (2 * size.width()) - 1;
                const int sy = ((2 * y + 1) * 6 + 2 * size.height() - 1) / (2 * size.height()) - 1;
                int index = 1;
                if (sx >= 1 && sx < 4 && sy >= 1 && sy < 3 && offset.Pixels[std::size_t((sy - 1) * 3 + sx - 1)] != 0)
                    index = offset.Pixels[std::size_t((sy - 1) * 3 + sx - 1)];
                const QRgb c = colours[std::size_t(index)];
                if (drawn.GetPixel(x, y) != RGBColor(qRed(c), qGreen(c), qBlue(c)))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        // The card packs the same picture: frame 1's plane lights the red pixels.
        ASSERT_TRUE(area.Compile());
        const int words = (size.width() + 31) / 32;
        const std::size_t plane = std::size_t(words) * 4 * std::size_t(size.height());
        ASSERT_EQ(area.CompiledData.size(), 2 * plane);
        int unlike = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const std::size_t word = plane + (std::size_t(y) * std::size_t(words) + std::size_t(x / 32)) * 4;
                const std::uint32_t bits = std::uint32_t(area.CompiledData[word]) | std::uint32_t(area.CompiledData[word + 1]) << 8 |
                                           std::uint32_t(area.CompiledData[word + 2]) << 16 |
                                           std::uint32_t(area.CompiledData[word + 3]) << 24;
                const bool lit = (bits >> (31 - x % 32)) & 1u;
                if (lit != (RedOf(drawn.GetPixel(x, y)) > 17))
                    ++unlike;
            }
        EXPECT_EQ(unlike, 0);
    }
}

// The long files of the waiting tests decode to what they say: full frames of red
// and green by turns.
TEST_F(Flash, RunLengthFramesDecodeToTheirPixels)
{
    const QByteArray gif = flashkit::LongGif(301, 203, 3);
    const FlashDecode decoded = DecodeFlash(gif, QSize(301, 203), QStringLiteral("long.gif"));
    EXPECT_TRUE(decoded.Error.isEmpty()) << decoded.Error.toStdString();
    ASSERT_EQ(decoded.Pictures->Count(), 3);
    for (int k = 0; k < 3; ++k) {
        const FlashPicture& frame = decoded.Pictures->Frames[std::size_t(k)];
        EXPECT_EQ(frame.Kept, QRect(0, 0, 301, 203));
        EXPECT_EQ(std::count(frame.Indexes.begin(), frame.Indexes.end(), std::uint8_t(1 + k % 2)), 301 * 203);
    }
    // A byte a pixel and one colour table: a quarter of the frames drawn.
    EXPECT_EQ(decoded.Pictures->HeldBytes(), 3 * 301 * 203 + 256 * 4);
}

// One file's decode is bound in time as well as in pixels: past its time the frames
// read so far are kept with the codec's message; a cancelled decode keeps nothing.
TEST_F(Flash, ADecodeStopsAtItsTimeAndWhenCancelled)
{
    const QByteArray gif = flashkit::LongGif(64, 32, 4);
    {
        FlashDecodeWatch watch;
        const FlashDecode whole = DecodeFlash(gif, QSize(64, 32), QStringLiteral("a.gif"), FlashPixelLimit, FlashKeptLimit, &watch);
        EXPECT_EQ(whole.Pictures->Count(), 4);
        EXPECT_EQ(watch.Percent.load(), 100 * (gif.size() - 1) / gif.size());
    }
    {
        FlashDecodeWatch watch;
        watch.TimeLimitMs = 0;
        const FlashDecode timed = DecodeFlash(gif, QSize(64, 32), QStringLiteral("a.gif"), FlashPixelLimit, FlashKeptLimit, &watch);
        EXPECT_EQ(timed.Pictures->Count(), 0);
        EXPECT_EQ(timed.Error, QStringLiteral("Image too large"));
    }
    {
        FlashDecodeWatch watch;
        watch.Cancel = true;
        const FlashDecode cancelled = SharedFlash(gif, QSize(64, 32), QStringLiteral("a.gif"), FlashKeptLimit, &watch);
        EXPECT_TRUE(cancelled.Pictures->Cancelled);
        EXPECT_EQ(cancelled.Pictures->Count(), 0);
        // Not shared: asked again, it is decoded again.
        EXPECT_EQ(SharedFlashHeld(gif, QSize(64, 32)), nullptr);
    }
}

// What an area holds: a byte a kept pixel, each colour table once, and the file's
// bytes; so the large signs' projects fit the project's 2^29 bytes with room to spare.
TEST_F(Flash, AreasSayWhatTheyHold)
{
    FlashView v;
    v.view.LedParameters.LedWidth = 1920;
    v.view.LedParameters.LedHeight = 1080;
    const QByteArray small = OnePixelFrames(3, 640, 480);
    CFlashCrol a;
    v.Attach(a, 64, 32);
    flashkit::ChooseGif(a, small);
    EXPECT_EQ(a.HeldBytes(), 3 * 64 * 32 + 256 * 4 + small.size());

    // Full-screen areas of 1920 x 1080: each frame costs its pixels, whatever the GIF.
    std::int64_t held[2] = {};
    for (const int frames : {3, 6}) {
        const QByteArray gif = OnePixelFrames(frames, 1920, 1080);
        CFlashCrol full;
        v.Attach(full, 1920, 1080);
        flashkit::ChooseGif(full, gif);
        ASSERT_EQ(full.FrameCount(), frames);
        held[frames / 6] = full.HeldBytes() - gif.size();
        EXPECT_EQ(held[frames / 6], std::int64_t(frames) * 1920 * 1080 + 256 * 4);
    }
    // Three areas of 30 frames and one of 66 (the file's bytes aside).
    const std::int64_t frame = (held[1] - held[0]) / 3;
    const std::int64_t sign = 3 * (30 * frame + 256 * 4) + 66 * frame + 256 * 4;
    EXPECT_LT(sign, (std::int64_t(1) << 29) * 2 / 3);
}

TEST_F(Flash, TheRecordDeclaresWhatItsFramesHoldBeforeAnyIsDecoded)
{
    const QByteArray gif = OnePixelFrames(3, 640, 480);
    FlashView v;
    CFlashCrol a;
    v.Attach(a, 64, 32);
    flashkit::ChooseGif(a, gif);
    a.FileName = QStringLiteral("a.gif");
    const QByteArray record = Store(a, &a);
    flashkit::ChooseGif(a, QByteArray()); // nobody holds the decode

    // A byte a kept pixel, the one colour table the frames share, and the file's bytes.
    const std::int64_t frames = 3 * 64 * 32 + 256 * 4;
    LoadContext open;
    CFlashCrol b;
    CFlashCrol c;
    v.Attach(b, 64, 32);
    v.Attach(c, 64, 32);
    Load(b, record, &open);
    Load(c, record, &open);
    // Read from an open, nothing is decoded yet; the record counts all the same.
    EXPECT_EQ(b.FrameCount(), 0);
    EXPECT_EQ(b.TotalFrames, 3);
    CostParts parts;
    b.Cost(parts);
    EXPECT_EQ(CostOf(parts), frames + gif.size());
    // Two areas of one file and size hold one set of frames between them.
    c.Cost(parts);
    EXPECT_EQ(CostOf(parts), frames + 2 * gif.size());
    // What the decode keeps, once the open has found it fits, is what was counted.
    b.RebuildPages();
    EXPECT_EQ(b.HeldBytes(), frames + gif.size());

    // Chosen alone past its budget: nothing kept, the refusal said, no card data.
    const FlashDecode refused =
        DecodeFlash(gif, QSize(64, 32), QStringLiteral("x.gif"), FlashPixelLimit, 3 * 64 * 32);
    EXPECT_TRUE(refused.Pictures->TooLarge);
    EXPECT_EQ(refused.Pictures->Count(), 0);
    EXPECT_EQ(refused.Error, ProjectTooLargeMessage(QStringLiteral("x.gif")));
}

TEST_F(Flash, EstimateAndLabels)
{
    struct Case {
        int color, w, h, border, frames;
        std::int64_t estimate;
        const char* label;
    } cases[] = {
        // R = w / 8 rounded up to 4: 40 -> 8; one colour n(R h + 16) + 16.
        {OneColor, 40, 8, 0, 2, 2 * (8 * 8 + 16) + 16, "动画0(0.17K)"},
        // two colours (n(R h + 8) + 8) x 2.
        {TwoColor, 40, 8, 0, 2, (2 * (8 * 8 + 8) + 8) * 2, "动画0(0.30K)"},
        // the border comes off: 38 x 6 inside, R = 4 / 8 -> 4... 38/8 = 4 -> 4.
        {OneColor, 40, 8, 1, 2, 2 * (4 * 6 + 16) + 16, "动画0(0.09K)"},
        {OneColor, 40, 8, 0, 0, 16, "动画0(0.02K)"},
        {OneColor, 200, 8, 0, 1, (28 * 8 + 16) + 16, "动画0(0.25K)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color << " " << c.w << " " << c.border << " " << c.frames);
        FlashView v(PosterLed, c.color);
        const std::int32_t before = v.view.TotalDataSize;
        CFlashCrol flash;
        v.Attach(flash, c.w, c.h);
        flash.BorderOn = c.border > 0;
        flash.BorderWidth = c.border;
        if (c.frames)
            flashkit::ChooseGif(flash, flashkit::Columns(c.frames, 8, 1));
        EXPECT_EQ(CFlashCrol::Estimate(c.frames, InnerBoxOf(flash), c.color), c.estimate);
        flash.Draw();
        EXPECT_EQ(flash.DataSize, c.estimate);
        EXPECT_EQ(v.view.TotalDataSize, before + c.estimate);
        ASSERT_EQ(v.frame.Labels.size(), 3u);
        EXPECT_EQ(v.frame.Labels[0],
                  QStringLiteral("one 显示屏项目0(%1K) ").arg(double(before + c.estimate) / 1024, 0, 'f', 2));
        EXPECT_EQ(v.frame.Labels[1], QStringLiteral("two 节目0(%1K) LED,0").arg(double(c.estimate) / 1024, 0, 'f', 2));
        EXPECT_EQ(v.frame.Labels[2], QStringLiteral("three %1 Flash,0").arg(QString::fromUtf8(c.label)));
        // The same estimate again sends nothing.
        flash.Draw();
        EXPECT_EQ(v.frame.Labels.size(), 3u);
    }
}

TEST_F(Flash, PaneChangeCodes)
{
    const QString path = WriteFlashFile(dir, QStringLiteral("c.gif"), flashkit::Columns(4, 8, 1));
    struct Case {
        int code;
        bool own;
    } cases[] = {
        {2524, false}, {2525, false}, {2526, false}, {2527, false}, {2528, false}, {2529, false},
        {2530, true},  {2531, true},  {2532, true},  {2533, false}, {2534, false}, {2535, false},
        {2536, false}, {2537, false}, {2538, false}, {2539, false}, {2540, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CFlashCrol area;
        area.FileName = QStringLiteral("old.gif");
        CFlashCrol copy;
        copy.FileName = path;
        copy.FramesToUse = 3;
        copy.Speed = 40;
        copy.Name = QStringLiteral("new");
        copy.Width = 64;
        EXPECT_EQ(FlashPaneChange(area, copy, c.code), c.own);
        EXPECT_EQ(area.FileName, c.code == 2530 ? path : QStringLiteral("old.gif"));
        // 2530 reads the file: the frames found become total and frames to use.
        EXPECT_EQ(area.TotalFrames, c.code == 2530 ? 4 : 0);
        EXPECT_EQ(area.FramesToUse, c.code == 2530 ? 4 : c.code == 2531 ? 3 : 0);
        EXPECT_EQ(area.Speed, c.code == 2532 ? 40 : 100);
        // The shared fields are the view's to copy.
        EXPECT_NE(area.Name, copy.Name);
        EXPECT_EQ(area.Width, 0);
    }
    // Another kind's copy changes nothing.
    CFlashCrol area;
    CControlWindow other;
    EXPECT_FALSE(FlashPaneChange(area, other, 2531));
}

// Decodes bound to a time of the test's choosing: none that a slow machine reaches, or
// 0, which cuts every decode at its first frame.
struct FlashTimeBound {
    int before = FlashDecodeLimitMs;
    explicit FlashTimeBound(int ms) { FlashDecodeLimitMs = ms; }
    ~FlashTimeBound() { FlashDecodeLimitMs = before; }
};
constexpr int FlashNoTimeBound = 1 << 30;

// The frames a cut file declares are the frames it shows and sends. Cut at every
// byte: the scan that counts the record, the decode that keeps the frames and the
// card agree, also where a frame's data lacks only its end code (its pixels are all
// there) and where the file ends right after a frame's code size (no data at all).
TEST_F(Flash, EveryCutOfAFileDeclaresTheFramesItShowsAndSends)
{
    const FlashTimeBound untimed(FlashNoTimeBound);
    const QByteArray whole = flashkit::Columns(6, 8, 2);
    // 8 x 2 on a one-colour screen: one word a row, 8 bytes a frame.
    constexpr int frameBytes = 8;
    FlashView v;
    int cutsShowingSome = 0;
    for (qsizetype at = 0; at <= whole.size(); ++at) {
        SCOPED_TRACE(testing::Message() << "cut at " << at << " of " << whole.size());
        const QByteArray gif = whole.left(at);
        const int scanned = ScanFlash(gif).Count();
        const int decoded = DecodeFlash(gif, QSize(8, 2), QStringLiteral("cut.gif")).Pictures->Count();
        EXPECT_EQ(scanned, decoded);

        CFlashCrol area;
        v.Attach(area, 8, 2);
        flashkit::ChooseGifFile(area, WriteFlashFile(dir, QStringLiteral("cut%1.gif").arg(at), gif));
        EXPECT_EQ(area.TotalFrames, decoded);
        EXPECT_EQ(area.FramesToUse, decoded);
        EXPECT_EQ(area.FrameCount(), decoded);
        QString error;
        ASSERT_TRUE(area.Compile(nullptr, &error)) << error.toStdString();
        EXPECT_EQ(area.CompiledLength, frameBytes * std::max(decoded, 1));
        cutsShowingSome += decoded > 0 && decoded < 6;
    }
    EXPECT_GT(cutsShowingSome, 0);
    // The file's two frame ends as the codec reads them: the last data byte (the end
    // code) gone, the frame's pixels whole; the file ending after the code size.
    const qsizetype last = whole.lastIndexOf(char(0x2C));
    EXPECT_EQ(ScanFlash(whole.left(whole.size() - 3)).Count(), 6);
    EXPECT_EQ(ScanFlash(whole.left(last + 11)).Count(), 5);
}

// Whole blocks, but frame 2 of 5 starts with a code no table holds: the codec stops
// there. The record, the canvas and the card all have the one frame before it, and
// choosing the file says why.
TEST_F(Flash, ABadCodeEndsTheFramesTheRecordDeclares)
{
    const FlashTimeBound untimed(FlashNoTimeBound);
    QByteArray gif = flashkit::Columns(5, 8, 2);
    const qsizetype second = gif.indexOf(char(0x2C), gif.indexOf(char(0x2C)) + 1);
    ASSERT_GT(second, 0);
    // Descriptor (10), code size, block size, clear: then a code past the table.
    ASSERT_EQ(gif[second + 12], char(0x80));
    gif[second + 13] = char(0xFF);
    FlashView v;
    CFlashCrol area;
    v.Attach(area, 8, 2);
    flashkit::ChooseGifFile(area, WriteFlashFile(dir, QStringLiteral("bad.gif"), gif));
    EXPECT_EQ(area.TotalFrames, 1);
    EXPECT_EQ(area.FramesToUse, 1);
    EXPECT_EQ(area.FrameCount(), 1);
    ASSERT_EQ(v.dialogs.shown.size(), 1u);
    EXPECT_EQ(v.dialogs.shown[0].text,
              area.FileName + QString::fromUtf16(u"：文件有损坏（解码表项引用了自身），只保留了读出的1帧。"));
    ASSERT_TRUE(area.Compile());
    EXPECT_EQ(area.CompiledLength, 8);
}

// A frame is an image read whole: an extension after the last image (whole, cut, or
// with no trailer behind it) adds none, and neither does a stray zero before the next
// image. The area is 8 x 1 on a one-colour screen, so the card gets a word a frame:
// 0xFF000000 for red.
TEST_F(Flash, ExtensionsAfterTheLastImageAreNoFrames)
{
    const FlashTimeBound untimed(FlashNoTimeBound);
    FlashView v;
    int at = 0;
    for (const flashkit::TinyGifCase& c : flashkit::ExtensionsAfterImages()) {
        SCOPED_TRACE(c.Label);
        const int frames = int(c.Images.size());
        std::vector<std::uint8_t> card;
        for (const int red : c.Images)
            card.insert(card.end(), {0, 0, 0, std::uint8_t(red ? 0xFF : 0)});
        EXPECT_EQ(ScanFlash(c.Bytes).Count(), frames);
        EXPECT_EQ(DecodeFlash(c.Bytes).Pictures->Count(), frames);
        EXPECT_EQ(DecodeFlash(c.Bytes, QSize(8, 1), QString()).Pictures->Count(), frames);

        const std::size_t told = v.dialogs.shown.size();
        CFlashCrol area;
        v.Attach(area, 8, 1);
        flashkit::ChooseGifFile(area, WriteFlashFile(dir, QStringLiteral("ext%1.gif").arg(at++), c.Bytes));
        if (c.Whole) {
            EXPECT_EQ(v.dialogs.shown.size(), told);
        }
        EXPECT_EQ(area.TotalFrames, frames);
        EXPECT_EQ(area.FramesToUse, frames);
        EXPECT_EQ(area.FrameCount(), frames);
        EXPECT_EQ(flashkit::PreviewPictures(area).size(), std::size_t(frames));
        CardContent out;
        QString error;
        ASSERT_TRUE(CFlashCrol::CompileCard(area, out, nullptr, &error)) << error.toStdString();
        EXPECT_EQ(out.Data, card);

        // The record a project brings counts the same frames.
        CFlashCrol loaded;
        v.Attach(loaded, 8, 1);
        Load(loaded, Store(area, &area));
        EXPECT_EQ(loaded.TotalFrames, frames);
        loaded.RebuildPages();
        EXPECT_EQ(loaded.FrameCount(), frames);
    }
}

// A file that shows nothing says so, naming the file: no image in it, or blocks the
// reader loses step with before the image. Graphic controls of other sizes than 4 are
// read by their size, and the image after them shows.
TEST_F(Flash, AFileOfWhichNoFrameCanBeReadSaysSo)
{
    const flashkit::TinyGif t;
    const QByteArray none("\x21\xF9\x00\x00", 4);
    const QByteArray three("\x21\xF9\x03\x00\x0A\x00\x00", 7);
    const QByteArray two("\x21\xF9\x02\x00\x0A\x00", 6);
    const struct {
        const char* label;
        QByteArray bytes;
        int frames;
    } cases[] = {
        {"a whole control", t.Head + t.Control + t.Red + t.End, 1},
        {"a control of no bytes", t.Head + none + t.Red + t.End, 1},
        {"a control of three bytes", t.Head + three + t.Red + t.End, 1},
        {"a control of two bytes", t.Head + two + t.Red + t.End, 1},
        {"a short control before each image", t.Head + three + t.Red + three + t.Black + t.End, 2},
        {"a stray byte before the image", t.Head + QByteArray("\x77", 1) + t.Red + t.End, 0},
        {"no image", t.Head + t.End, 0},
    };
    int at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FlashView v;
        CFlashCrol area;
        v.Attach(area, 8, 1);
        flashkit::ChooseGifFile(area, WriteFlashFile(dir, QStringLiteral("short%1.gif").arg(at++), c.bytes));
        EXPECT_EQ(area.TotalFrames, c.frames);
        EXPECT_EQ(area.FrameCount(), c.frames);
        const QString said = area.FileName + QString::fromUtf16(u"：未能读出任何一帧。");
        if (c.frames > 0) {
            EXPECT_TRUE(v.dialogs.shown.empty());
            continue;
        }
        ASSERT_EQ(v.dialogs.shown.size(), 1u);
        EXPECT_EQ(v.dialogs.shown[0].text, said);
        // From a project, said once it is open, and once.
        CFlashCrol loaded;
        v.Attach(loaded, 8, 1);
        Load(loaded, Store(area, &area));
        EXPECT_EQ(v.dialogs.shown.size(), 1u);
        loaded.RebuildPages();
        loaded.RebuildPages();
        ASSERT_EQ(v.dialogs.shown.size(), 2u);
        EXPECT_EQ(v.dialogs.shown[1].text, said);
    }
}

// Six frames, the third's graphic control of another size than 4: every frame shows,
// with no word. Frames after blocks the reader loses step with are lost: the user is
// told how many frames show, naming the file, in the window's language.
TEST_F(Flash, ControlsOfAnotherSizeKeepEveryFrameAndFramesLostAreTold)
{
    const flashkit::TinyGif t;
    const auto six = [&](const QByteArray& thirdControl, const QByteArray& afterThird = {}) {
        QByteArray gif = t.Head;
        for (int i = 0; i < 6; ++i)
            gif += (i == 2 ? thirdControl : t.Control) + (i % 2 ? t.Black : t.Red) + (i == 2 ? afterThird : QByteArray());
        return gif + t.End;
    };
    const QString languages = QStringLiteral(KORVA_TEST_DATA "/../../config/language/");
    const struct {
        const char* file;
        const char16_t* said; // after the file's name
    } languagesShown[] = {
        {nullptr, u"：文件有损坏（未知的数据块类型），只保留了读出的3帧。"},
        {"TraditionalChinese.inf", u"：檔案有損壞（未知的資料區塊類型），只保留了讀出的3幀。"},
        {"English.inf", u": the file is damaged (Unknown GIF block type): only the 3 frame(s) that could be read are kept."},
    };
    const struct {
        const char* label;
        QByteArray bytes;
        int frames;
    } cases[] = {
        {"size 3", six(QByteArray("\x21\xF9\x03\x04\x0A\x00\x00", 7)), 6},
        {"size 5", six(QByteArray("\x21\xF9\x05\x04\x0A\x00\x00\x00\x00", 9)), 6},
        {"size 6", six(QByteArray("\x21\xF9\x06\x04\x0A\x00\x00\x00\x00\x00", 10)), 6},
        // Read as data sub-blocks, this terminator would take the image after it in.
        {"size 4, its terminator damaged", six(QByteArray("\x21\xF9\x04\x04\x0A\x00\x00\x0B", 8)), 6},
        {"size 0, the usual fields after it", six(QByteArray("\x21\xF9\x00\x0F\x0A\x00\x00\x00", 8)), 6},
        {"plain text of eleven bytes",
         six(t.Control, QByteArray("\x21\x01\x0B\x00\x00\x00\x00\x01\x00\x01\x00\x01\x01\x01" "\x01x\x00", 17)), 6},
        {"plain text of thirteen bytes",
         six(t.Control, QByteArray("\x21\x01\x0D\x00\x00\x00\x00\x01\x00\x01\x00\x01\x01\x01\x00\x00" "\x01x\x00", 19)), 6},
        {"a stray byte after the third image", six(t.Control, QByteArray("\x77", 1)), 3},
    };
    int at = 0;
    for (const auto& language : languagesShown) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (language.file ? language.file : "built in") << ", " << c.label);
            FlashView v;
            if (language.file) {
                ASSERT_TRUE(UiTexts().LoadLanguageFile(languages + QLatin1String(language.file)));
            }
            CFlashCrol area;
            v.Attach(area, 8, 1);
            flashkit::ChooseGifFile(area, WriteFlashFile(dir, QStringLiteral("six%1.gif").arg(at++), c.bytes));
            EXPECT_EQ(area.TotalFrames, c.frames);
            EXPECT_EQ(area.FrameCount(), c.frames);
            if (c.frames == 6) {
                EXPECT_TRUE(v.dialogs.shown.empty());
                continue;
            }
            ASSERT_EQ(v.dialogs.shown.size(), 1u);
            EXPECT_EQ(v.dialogs.shown[0].text, area.FileName + QString::fromUtf16(language.said));
            // The frames read are sent.
            CardContent out;
            QString error;
            EXPECT_TRUE(CFlashCrol::CompileCard(area, out, nullptr, &error)) << error.toStdString();
        }
    }
    UiTexts().SetBuiltinTexts();
}

// An image whose codes stop before its last pixel, the file going on after it: the
// frames read whole before and after it show and are sent, and the user is told how
// many, naming the file (the decoder's words alone named nothing and no count).
TEST_F(Flash, AFrameWhoseDataStopsShortIsLeftOutAndTold)
{
    const flashkit::TinyGif t;
    QByteArray gif = t.Head;
    for (int i = 0; i < 6; ++i)
        gif += t.Control + (i == 2 ? t.Red.left(11) + QByteArray(1, '\0') : (i % 2 ? t.Black : t.Red));
    gif += t.End;
    FlashView v;
    CFlashCrol area;
    v.Attach(area, 8, 1);
    flashkit::ChooseGifFile(area, WriteFlashFile(dir, QStringLiteral("short.gif"), gif));
    EXPECT_EQ(area.TotalFrames, 5);
    EXPECT_EQ(area.FrameCount(), 5);
    ASSERT_EQ(v.dialogs.shown.size(), 1u);
    EXPECT_EQ(v.dialogs.shown[0].text,
              area.FileName + QString::fromUtf16(u"：文件有损坏（图像数据不足，解码中断），只保留了读出的5帧。"));
    // Red, black, then black, red, black: a word a frame.
    CardContent out;
    QString error;
    ASSERT_TRUE(CFlashCrol::CompileCard(area, out, nullptr, &error)) << error.toStdString();
    std::vector<std::uint8_t> card;
    for (const int red : {1, 0, 0, 1, 0})
        card.insert(card.end(), {0, 0, 0, std::uint8_t(red ? 0xFF : 0)});
    EXPECT_EQ(out.Data, card);
}

// A decode the time bound cuts is this machine's, not the file's: it is shared with no
// other area, the area's compile, rebuild or next choice decodes again, and the
// message says how to get the frames. The bound at 0 cuts every decode at its first
// frame, whatever the machine.
TEST_F(Flash, ADecodeCutByTheTimeBoundIsNeitherKeptNorShared)
{
    const QByteArray gif = flashkit::Columns(6, 8, 2);
    const QString path = WriteFlashFile(dir, QStringLiteral("six.gif"), gif);
    FlashView v;
    CFlashCrol area;
    v.Attach(area, 8, 2);
    const QString told = UiTexts().Format(msg::AnimationNotShownInTime, {area.Name});
    {
        const FlashTimeBound cut(0);
        flashkit::ChooseGifFile(area, path);
        EXPECT_EQ(area.FrameCount(), 0);
        ASSERT_EQ(v.dialogs.shown.size(), 1u);
        EXPECT_EQ(v.dialogs.shown[0].text, told);
        // The record keeps the file's frames, and the estimate counts them.
        EXPECT_EQ(area.TotalFrames, 6);
        area.Draw();
        EXPECT_EQ(area.DataSize, CFlashCrol::Estimate(6, InnerBoxOf(area), OneColor));
        // Refused by name; asked again, it was decoded again (and cut again).
        QString error;
        EXPECT_FALSE(area.Compile(nullptr, &error));
        EXPECT_EQ(error, told);
        EXPECT_EQ(SharedFlashHeld(area.GifBytes(), area.KeptSize()), nullptr);
    }
    const FlashTimeBound untimed(FlashNoTimeBound);
    // The bound back: a new area of the file at the same size decodes for itself.
    CFlashCrol other;
    v.Attach(other, 8, 2);
    flashkit::ChooseGifFile(other, path);
    EXPECT_EQ(other.FrameCount(), 6);
    EXPECT_EQ(v.dialogs.shown.size(), 1u);
    // The cut area's compile decodes again and sends every frame.
    QString error;
    ASSERT_TRUE(area.Compile(nullptr, &error)) << error.toStdString();
    EXPECT_EQ(area.CompiledLength, 6 * 8);
    EXPECT_EQ(area.FrameCount(), 6);

    // Cut again; then the same file chosen again, and a rebuild, each decode it whole.
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "chosen again" : "rebuilt");
        {
            const FlashTimeBound cut(0);
            CFlashCrol fresh;
            v.Attach(fresh, 16, 4);
            area = fresh;
            flashkit::ChooseGifFile(area, path);
            ASSERT_EQ(area.FrameCount(), 0);
        }
        if (choose)
            flashkit::ChooseGifFile(area, path);
        else
            area.RebuildPages();
        EXPECT_EQ(area.FrameCount(), 6);
        EXPECT_NE(SharedFlashHeld(area.GifBytes(), area.KeptSize()), nullptr);
    }
}


// A decode this machine's memory cuts short shows the frames it read, but they are not
// the file's: the card gets the frames the record declares or nothing, so the compile
// refuses and says why. In a process of its own whose address space ends a little past
// what it maps once the file is read: the second frame's 61 MB of pixels find no room.
TEST_F(Flash, ACompileRefusesFramesTheMemoryCutShort)
{
#ifdef KORVA_TEST_SANITIZED
    GTEST_SKIP() << "an address-space limit does not mix with the sanitizer's shadow memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FlashTimeBound untimed(FlashNoTimeBound);
    // A small first frame, then one of 8000 x 8000 in a few kilobytes of codes.
    QByteArray gif = Gif(8000, 8000, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, {Solid(0, 0, 8, 8, 1)});
    gif.chop(1);
    gif.append(char(0x2C));
    flashkit::PutLe16(gif, 0);
    flashkit::PutLe16(gif, 0);
    flashkit::PutLe16(gif, 8000);
    flashkit::PutLe16(gif, 8000);
    gif.append(char(0));
    gif.append(flashkit::RunData(std::int64_t(8000) * 8000, 1));
    gif.append(char(0x3B));
    ASSERT_EQ(ScanFlash(gif).Count(), 2);
    const QString path = WriteFlashFile(dir, QStringLiteral("tall.gif"), gif);
    const auto run = [&] {
        FlashView v;
        CFlashCrol area;
        v.Attach(area, 64, 32);
        // The pane's choice, step by step: the file read and scanned, then the frames
        // decoded under the limit.
        const AreaKind& kind = *AreaKindOf(KindFlash);
        CFlashCrol copy(area);
        copy.FileName = path;
        kind.paneChange(area, copy, flashkit::FileChosenCode);
        if (area.TotalFrames != 2)
            std::_Exit(2);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = rlim_t(pages) * 4096 + (std::uint64_t(24) << 20);
        const rlimit cap{limit, limit};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            std::_Exit(3);
        kind.prepare(area);
        kind.paneSteps(area, flashkit::FileChosenCode);
        // Shown as far as it was read; the record keeps both.
        if (area.FrameCount() != 1 || area.TotalFrames != 2)
            std::_Exit(4);
        QString error;
        const bool compiled = area.Compile(nullptr, &error);
        std::fprintf(stderr, "compile: %s\n", error.toUtf8().constData());
        std::_Exit(compiled ? 1 : area.CompiledData.empty() ? 0 : 5);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "compile: .*系统资源不足");
#endif
}

} // namespace
} // namespace korva
