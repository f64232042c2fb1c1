// The preview with the real text kinds: the UI thread keeps editing and redrawing
// the areas, and deletes one, while the players play them. Under ThreadSanitizer
// this is the check that a player reads only what the area published for it.

#include <memory>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "content/text/captioncrol.h"
#include "content/text/statictextcrol.h"
#include "preview/previewengine.h"
#include "effects/previewframestore.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"
#include "support/waituntil.h"

using namespace korva;

namespace {

class HandTicker : public PreviewTicker {
public:
    void Start(int, std::function<void()> tick) override { tick_ = std::move(tick); }
    void Stop() override { tick_ = nullptr; }
    void Fire()
    {
        if (tick_)
            tick_();
    }

private:
    std::function<void()> tick_;
};

class PreviewKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTexts().SetBuiltinTexts();
        auto manual = std::make_unique<HandTicker>();
        ticker = manual.get();
        view.Preview().SetTicker(std::move(manual));
        view.LedParameters.LedWidth = 256;
        view.LedParameters.LedHeight = 64;
        auto p = std::make_unique<CLEDView>(&view);
        p->Key = QStringLiteral("LED,0");
        p->ViewWindow = &view;
        program = p.get();
        view.ProgramArray.Array.push_back(std::move(p));
        view.ProgramArray.HighestIndex = 0;
        view.CurrentProgramKey = program->Key;
    }
    void TearDown() override { view.StopPreviewThreads(); }

    template <typename T>
    T& Add(int kind, int number, QPoint at, int w, int h, const QString& text)
    {
        auto area = std::make_unique<T>();
        area->Key = QLatin1String(KindWord(kind)) + QString::number(number);
        area->Name = area->Key;
        area->ProgramKey = program->Key;
        area->ProgramPos = at;
        area->Width = w;
        area->Height = h;
        area->ViewWindow = &view;
        area->SetProgram(program);
        area->Text = text;
        area->Draw();
        program->WindowKeys.append(area->Key);
        ++program->WindowCount;
        T& made = *area;
        view.AreaSlot(kind).Array.push_back(std::move(area));
        return made;
    }

    CKORVAView view;
    CLEDView* program = nullptr;
    HandTicker* ticker = nullptr;
};

TEST_F(PreviewKindsTest, EditsAndADeleteDuringAPreviewRaceNoPlayer)
{
    CCaptionCrol& scrolling =
        Add<CCaptionCrol>(KindCaption, 0, QPoint(0, 0), 128, 16, QStringLiteral("欢迎光临 0123"));
    CCaptionCrol& paged =
        Add<CCaptionCrol>(KindCaption, 1, QPoint(128, 0), 128, 16, QStringLiteral("ABCDEFGHIJKLMNOP"));
    paged.EntryEffect = 5;
    paged.ExitOn = 1;
    paged.ExitEffect = 6;
    paged.Draw();
    CStaticTextCrol& still = Add<CStaticTextCrol>(KindStaticText, 0, QPoint(0, 16), 128, 32, QStringLiteral("静止"));

    view.OnStartPreview();
    ticker->Fire();
    const auto waitFrames = [&](std::uint64_t atLeast) {
        return test::PollUntil([&] { return view.Preview().Frames().Serial() >= atLeast; });
    };
    ASSERT_TRUE(waitFrames(20));

    // The panes' edits, as the view applies them: change, redraw, republish; each
    // once the players have shown a frame since the one before, so that they fall
    // into the players' passes however the threads are scheduled.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(waitFrames(view.Preview().Frames().Serial() + 1));
        scrolling.Text = QStringLiteral("第%1次 edit").arg(i);
        scrolling.Draw();
        paged.EntrySpeed = i % 17;
        paged.Width = 120 + 8 * (i % 2);
        paged.Draw();
        still.Text = QString::number(i);
        still.Draw();
        if (i % 10 == 0)
            ticker->Fire();
    }

    // The delete command's order: off the players, out of the lists, freed.
    view.ReleaseFromPreview(&paged);
    program->WindowKeys.removeAll(paged.Key);
    --program->WindowCount;
    auto& captions = view.AreaSlot(KindCaption).Array;
    captions.erase(captions.begin() + 1);
    ticker->Fire();
    const std::uint64_t before = view.Preview().Frames().Serial();
    EXPECT_TRUE(waitFrames(before + 10));

    view.StopPreviewAndWait();
    for (int k = 0; k < PreviewEngine::SlotCount; ++k)
        EXPECT_FALSE(view.Preview().SlotPlaying(k)) << k;
    view.ResetProject();
}

} // namespace
