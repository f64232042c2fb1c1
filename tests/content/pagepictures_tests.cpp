#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/text/pagememo.h"
#include "content/text/pagepictures.h"
#include "platform/ownedbuffer.h"
#include "shell/areahost.h"

namespace korva {
namespace {

// A page picture let go serves the next page of its size, black again, whichever
// thread let it go. (An odd size: the other suites' pages are kept too.)
TEST(PagePictures, MemoryOfAPictureLetGoServesTheNextOneBlack)
{
    auto first = PagePictures::New(61, 29);
    ASSERT_EQ(first->Width(), 61);
    ASSERT_EQ(first->Height(), 29);
    EXPECT_EQ(first->GetPixel(10, 10), 0u);
    first->Fill(LedRed);
    const uchar* memory = first->Image().constBits();
    std::thread([picture = std::move(first)]() mutable { picture.reset(); }).join();

    auto other = PagePictures::New(29, 61); // another size: not that memory
    EXPECT_NE(other->Image().constBits(), memory);
    auto second = PagePictures::New(61, 29);
    EXPECT_EQ(second->Image().constBits(), memory);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 61; ++x)
            ASSERT_EQ(second->GetPixel(x, y), 0u) << x << "," << y;
}

TEST(PagePictures, WhatIsKeptIsBounded)
{
    std::vector<std::shared_ptr<Bitmap>> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back(PagePictures::New(512, 256)); // 5 M pixels together
    pictures.clear();
    EXPECT_LE(PagePictures::KeptPixels(), PagePictures::MaxKeptPixels);
    EXPECT_GT(PagePictures::KeptPixels(), PagePictures::MaxKeptPixels / 2);
}

// What an edit's work asks of its view; nothing here asks anything of it.
struct NoHost final : AreaHost {
    const CLedParameterSet& ScreenParameters() const override { std::abort(); }
    const QString& ProgramFolder() const override { std::abort(); }
    Dialogs* dialogs() const override { return nullptr; }
    Bitmap& CanvasSurface() override { std::abort(); }
    void AreaSizeChanged(CControlWindow&) override {}
    void DrawResizeBand(CControlWindow&) override {}
    void ReselectArea(CControlWindow&) override {}
    void RepaintCanvas() override {}
    std::int64_t CostLeftFor(const CControlWindow&) const override { return 0; }
};

// A rebuild in a new look forgets the last pictures. In an edit's work on a copy of an
// area, those the area still holds (kept for a cancel) go out of memory meanwhile,
// the same pixels where they were; on the window's thread they are only let go.
TEST(PageMemo, PicturesTheAreaStillHoldsGoOutOfMemoryWhenAnEditsCopyForgetsThem)
{
    NoHost host;
    for (const bool inWork : {false, true}) {
        SCOPED_TRACE(inWork ? "in an edit's work" : "on the window's thread");
        PageMemo<int, int> memo;
        memo.Start(1);
        const auto large = memo.Page(1, [](int) { return PagePictures::New(512, 256); });
        large->Fill(LedRed);
        const auto small = memo.Page(2, [](int) { return PagePictures::New(16, 8); });
        memo.Finish();
        {
            std::optional<WorkHostScope> work;
            if (inWork)
                work.emplace(&host);
            memo.Start(2);
        }
        EXPECT_EQ(IsSetAside(std::as_const(*large).Image().constBits()), inWork);
        EXPECT_FALSE(IsSetAside(std::as_const(*small).Image().constBits()));
        EXPECT_EQ(large->GetPixel(511, 255), LedRed);
    }
}

// An edit's copy of an area takes the area's memo with it. The copy's rebuild in a new
// look sets aside what the area still holds even when nothing else holds it; what the
// copy draws or forgets changes nothing of what the area finds, nor the other way.
TEST(PageMemo, ACopyFindsTheAreasPicturesAndTheAreaKeepsItsOwn)
{
    NoHost host;
    PageMemo<int, int> area;
    area.Start(1);
    const Bitmap* large = area.Page(1, [](int) { return PagePictures::New(512, 256); }).get();
    const Bitmap* small = area.Page(2, [](int) { return PagePictures::New(16, 8); }).get();
    area.Finish();
    const auto never = [](int) -> std::shared_ptr<Bitmap> {
        ADD_FAILURE() << "drawn again";
        return nullptr;
    };

    // A copy made just now, its first rebuild in a new look.
    PageMemo<int, int> copy = area;
    {
        const WorkHostScope work(&host);
        copy.Start(2);
    }
    EXPECT_TRUE(IsSetAside(large->Image().constBits()));
    copy.Page(1, [](int) { return PagePictures::New(16, 8); });
    copy.Finish();

    // Another in the same look finds the area's pictures and draws what changed.
    PageMemo<int, int> same = area;
    same.Start(1);
    EXPECT_EQ(same.Page(1, never).get(), large);
    EXPECT_EQ(same.Page(3, [](int) { return PagePictures::New(16, 8); })->Width(), 16);
    same.Finish();

    // The area's own rebuild finds both its pictures where it left them.
    area.Start(1);
    EXPECT_EQ(area.Page(1, never).get(), large);
    EXPECT_EQ(area.Page(2, never).get(), small);
    area.Finish();
}

} // namespace
} // namespace korva
