// The preview of animation areas while the UI thread reloads, redraws and edits the
// area. Under ThreadSanitizer this checks that a pass reads only what Draw published.

#include <atomic>
#include <thread>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/picture/flashcrol.h"
#include "effects/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "flashpaths.h"
#include "flashtestkit.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

// Sleep only adds the asked milliseconds to asked and never waits, so preview passes run back to
// back against the edits below.
class CountingClock : public EffectClock {
public:
    void Sleep(int ms) override { asked.fetch_add(ms); }
    std::int64_t CurrentSeconds() override { return 0; }
    std::atomic<std::int64_t> asked{0};
};

// Counts every presented frame, and separately those exactly 32 x 8, the box size set below.
class CountingSink : public FrameSink {
public:
    void Present(const Bitmap& frame, const QRect&) override
    {
        // Every frame is the box, whatever the file of the moment.
        if (frame.Width() == 32 && frame.Height() == 8)
            ++whole;
        ++frames;
    }
    std::atomic<int> frames{0};
    std::atomic<int> whole{0};
};

TEST(FlashPreview, ReloadsDuringPreview)
{
    UiTexts().SetBuiltinTexts();
    CFlashCrol flash;
    // The box is 32 x 8, like a.gif, while b.gif is 16 x 4, so a frame sized by the file of the
    // moment would leave whole behind frames.
    flash.Width = 32;
    flash.Height = 8;
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.gif"));
    const QString b = dir.filePath(QStringLiteral("b.gif"));
    ASSERT_TRUE(flashkit::WriteGifFile(a, flashkit::Columns(6, 32, 8)));
    ASSERT_TRUE(flashkit::WriteGifFile(b, flashkit::Columns(3, 16, 4)));
    flashkit::ChooseGifFile(flash, a);
    // Drawn once before the player starts, so its first pass already has something published to
    // read.
    flash.Draw();

    CountingClock clock;
    CountingSink sink;
    std::atomic<bool> running{true};
    std::atomic<int> passes{0};
    std::thread player([&] {
        PreviewPlayer p;
        p.Sink = &sink;
        p.Clock = &clock;
        p.Running = &running;
        const PreviewPlayerScope scope(p);
        while (running.load()) {
            flash.PlayPreview();
            ++passes;
        }
    });
    // At least 200 edits, and more until the player has finished 10 passes, so passes overlap
    // edits even when the player starts late.
    for (int i = 0; i < 200 || passes.load() < 10; ++i) {
        // Even i picks b and odd i picks a: i = 0 loads the 16 x 4 file, i = 1 the 32 x 8 one.
        flashkit::ChooseGifFile(flash, i % 2 ? a : b);
        flash.Speed = 10 + i % 5;
        flash.FramesToUse = i % 7;
        flash.Draw();
        std::this_thread::yield();
    }
    running = false;
    player.join();
    EXPECT_GT(sink.frames.load(), 0);
    EXPECT_EQ(sink.whole.load(), sink.frames.load());
}

} // namespace
} // namespace korva
