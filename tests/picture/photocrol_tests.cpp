// The picture-text area: its items, pages, effects, play order, preview and size
// estimate, driven as the pane drives it (a working copy and a change code to the view).
#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

const QString kCaption = QStringLiteral("字幕1");
const QString kText = QStringLiteral("文本1");
const QString kPicture = QStringLiteral("图像1");
const QString kTable = QStringLiteral("表格1");

std::vector<std::int32_t> EntryEffects(const ItemPageList& pages)
{
    std::vector<std::int32_t> out;
    for (const PINGDATA& p : pages)
        out.push_back(p.EntryEffect);
    return out;
}

TEST(PhotoArea, Defaults)
{
    CPhotoCrol area;
    EXPECT_EQ(area.CurrentItemName, QStringLiteral("null"));
    EXPECT_EQ(area.EntryOn, 1);
    EXPECT_EQ(area.StayTime, 2000);
    EXPECT_EQ(area.VAlign, 1);
    EXPECT_EQ(std::tuple(area.EntryEffect, area.EntrySpeed, area.ExitOn, area.ExitEffect, area.ExitSpeed),
              std::tuple(0, 0, 0, 0, 0));
    EXPECT_EQ(std::tuple(area.CurrentCaption, area.CurrentText, area.CurrentPicture, area.CurrentTable,
                         area.CurrentPage, area.CharSpacing, area.BackColor),
              std::tuple(0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(area.PlayOrder.isEmpty() && area.SelectedPages.empty() && area.PageSelection.isEmpty());
    EXPECT_TRUE(area.CaptionItems.empty() && area.TextItems.empty() && area.PictureItems.empty() &&
                area.TableItems.empty());
}

// A new area shows a black inner rectangle and plays nothing.
TEST(PhotoArea, ANewAreaDrawsBlackAndPlaysNothing)
{
    Rig rig(64, 32);
    rig.view->CanvasSurface().Fill(LedGreen);
    rig.area->BorderOn = true;
    rig.area->BorderWidth = 2;
    rig.area->Draw();
    const Bitmap shown = rig.Shown();
    EXPECT_EQ(QSize(shown.Width(), shown.Height()), QSize(60, 28));
    EXPECT_TRUE(AllBlack(shown));
    // The border is left to the border's own drawing.
    EXPECT_EQ(rig.view->CanvasSurface().GetPixel(rig.area->ScreenPos.x(), rig.area->ScreenPos.y()), LedGreen);

    Pass pass;
    pass.Play(*rig.area);
    EXPECT_TRUE(pass.sink.Frames.empty());
    EXPECT_TRUE(pass.clock.Sleeps.empty());
}

TEST(PhotoArea, ParsePageSelection)
{
    struct Case {
        const char* text;
        std::vector<std::int32_t> pages;
    } cases[] = {
        {"0|2|5|", {0, 2, 5}}, {"3", {}},           {"|", {0}},           {"", {}},
        {"1|2", {1}},          {"a|12x| 7|", {0, 12, 7}}, {"-1|+4|", {-1, 4}}, {"99999999999|", {INT_MAX}},
    };
    CPhotoCrol area;
    for (const Case& c : cases) {
        area.ParsePageSelection(QString::fromLatin1(c.text));
        EXPECT_EQ(area.SelectedPages, c.pages) << c.text;
    }
}

TEST(PhotoArea, PlayOrderEdits)
{
    struct Case {
        const char* op;
        const char* name;
        QStringList before, after;
    } cases[] = {
        {"remove", "b", {"a", "b", "c"}, {"a", "c"}},
        {"remove", "x", {"a", "b"}, {"a", "b"}},
        {"up", "c", {"a", "b", "c"}, {"a", "c", "b"}},
        {"up", "b", {"a", "b", "c"}, {"b", "a", "c"}},
        {"up", "a", {"a", "b"}, {"a", "b"}},
        {"down", "a", {"a", "b", "c"}, {"b", "a", "c"}},
        {"down", "b", {"a", "b", "c"}, {"a", "c", "b"}},
        {"down", "c", {"a", "b", "c"}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        CPhotoCrol area;
        area.PlayOrder = c.before;
        const QString name = QString::fromLatin1(c.name);
        if (QByteArray(c.op) == "remove")
            area.RemoveFromPlayOrder(name);
        else if (QByteArray(c.op) == "up")
            area.MoveItemUp(name);
        else
            area.MoveItemDown(name);
        EXPECT_EQ(area.PlayOrder, c.after) << c.op << " " << c.name;
    }
}

// Adding makes the item current and the last entry of the play order; a caption
// scrolls (PageMode 1); the estimate counts every item's Pages.
TEST(PhotoArea, AddingItemsOfEveryKind)
{
    Rig rig(80, 48);
    rig.AddCaption(kCaption, {QStringLiteral("ABCDEFGHIJKLMNOP")});
    ASSERT_EQ(rig.area->CaptionItems.size(), 1u);
    const CPhotocaptionCrol& caption = *rig.area->CaptionItems[0];
    EXPECT_EQ(caption.ItemName, kCaption);
    EXPECT_EQ(caption.PageMode, 1);
    EXPECT_GT(caption.ScrollPages.Count(), 0u);
    EXPECT_GT(caption.Pages.Count(), 0u);
    EXPECT_EQ(QSize(caption.Width, caption.Height), QSize(80, 48));
    EXPECT_EQ(caption.FileBytes, ReadAll(caption.FilePath));
    EXPECT_EQ(caption.ScreenPos, rig.view->ProgramArray.At(0)->Origin);

    rig.AddText(kText, {QStringLiteral("one"), QStringLiteral("two")});
    rig.AddPicture(kPicture, LedRed);
    rig.AddTable(kTable);
    EXPECT_EQ(rig.area->PlayOrder, QStringList({kCaption, kText, kPicture, kTable}));
    EXPECT_EQ(rig.area->CurrentItemName, kTable);
    ASSERT_EQ(rig.area->TableItems.size(), 1u);
    EXPECT_EQ(rig.area->TableItems[0]->PageCount(), 3);
    EXPECT_EQ(std::tuple(rig.area->CurrentCaption, rig.area->CurrentText, rig.area->CurrentPicture,
                         rig.area->CurrentTable),
              std::tuple(0, 0, 0, 0));

    const std::int64_t pages = std::int64_t(caption.Pages.Count()) + rig.area->TextItems[0]->PageCount() + 1 + 3;
    // r = 10, raised to 12.
    EXPECT_EQ(rig.area->DataSize, pages * (12 * 48 + 16) + 16);
    ASSERT_FALSE(rig.frame.Labels.empty());
    EXPECT_EQ(rig.frame.Labels.back(),
              QStringLiteral("three %1(%2K)").arg(rig.area->Name).arg(double(rig.area->DataSize) / 1024, 0, 'f', 2));

    // The table shows its first page.
    const Bitmap shown = rig.Shown();
    EXPECT_TRUE(SameImage(shown, *rig.area->TableItems[0]->Pages.Get()->at(0).PageBitmap));
}

// r = w / 8 raised to a multiple of 4, per page (r + p) × h × planes + 16, then 16.
TEST(PhotoArea, EstimateOnOneAndTwoColours)
{
    struct Case {
        int width, height, color;
        bool border;
        int pictures;
        std::int32_t estimate;
    } cases[] = {
        {64, 32, OneColor, false, 0, 16},
        {64, 32, OneColor, false, 1, 8 * 32 + 16 + 16},
        {64, 32, TwoColor, false, 1, 2 * 8 * 32 + 16 + 16},
        {64, 32, OneColor, false, 3, 3 * (8 * 32 + 16) + 16},
        {40, 16, OneColor, false, 2, 2 * (8 * 16 + 16) + 16},  // r 5, p 3
        {40, 16, TwoColor, false, 2, 2 * (16 * 16 + 16) + 16},
        {72, 20, OneColor, true, 1, 8 * 18 + 16 + 16},         // inner 70 x 18: r 8
        {36, 20, TwoColor, true, 1, 2 * 4 * 18 + 16 + 16},     // inner 34 x 18: r 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " colour " << c.color);
        Rig rig(c.width, c.height, c.color);
        rig.area->BorderOn = c.border;
        for (int i = 0; i < c.pictures; ++i)
            rig.AddPicture(QStringLiteral("图像%1").arg(i + 1), LedRed);
        rig.area->RebuildPages();
        EXPECT_EQ(rig.area->DataSize, c.estimate);
        EXPECT_EQ(rig.area->Estimate(c.color, c.width - (c.border ? 2 : 0), c.height - (c.border ? 2 : 0)),
                  c.estimate);
    }
    // Colour values other than one and two count nothing but the 16.
    Rig rig;
    rig.AddPicture(kPicture, LedRed);
    EXPECT_EQ(rig.area->Estimate(3, 64, 32), 16);
}

// Effects go into the selected pages, or into the current page when none is selected;
// indexes the item does not have are passed over.
TEST(PhotoArea, EffectsGoIntoTheSelectedPages)
{
    struct Case {
        const char* selection;
        int currentPage;
        std::vector<std::int32_t> effects;
    } cases[] = {
        {"0|2|", 1, {5, 0, 5, 0}},
        {"", 1, {0, 5, 0, 0}},
        {"", 3, {0, 0, 0, 5}},
        {"3|9|-1|", 0, {0, 0, 0, 5}},
        {"", 7, {0, 0, 0, 0}},
        {"0|1|2|3|", 0, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        Rig rig(32, 16);
        rig.AddText(kText, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        const CPhotowordCrol& text = *rig.area->TextItems[0];
        ASSERT_EQ(text.PageCount(), 4);
        rig.Send(2815, [&](CPhotoCrol& copy) {
            copy.PageSelection = QString::fromLatin1(c.selection);
            copy.CurrentPage = c.currentPage;
        });
        EXPECT_EQ(text.PageSelection, QString::fromLatin1(c.selection));
        EXPECT_EQ(rig.area->CurrentPage, c.currentPage);
        rig.Send(2731, [](CPhotoCrol& copy) { copy.EntryEffect = 5; });
        EXPECT_EQ(EntryEffects(*text.Pages.Get()), c.effects);
        EXPECT_EQ(rig.area->EntryEffect, 5);
    }
}

// A picture takes every effect into its one page, whatever the selection.
TEST(PhotoArea, APictureTakesEffectsIntoItsPage)
{
    Rig rig;
    rig.AddPicture(kPicture, LedRed);
    rig.Send(2815, [](CPhotoCrol& copy) { copy.PageSelection = QStringLiteral("4|"); });
    rig.Send(2803, [](CPhotoCrol& copy) {
        copy.ExitOn = 1;
        copy.ExitEffect = 8;
        copy.ExitSpeed = 3;
    });
    const PINGDATA page = rig.area->PictureItems[0]->PageRecord();
    EXPECT_EQ(std::tuple(page.ExitOn, page.ExitEffect, page.ExitSpeed), std::tuple(1, 8, 3));
}

// A caption plays its scroll slices while every record scrolls (17, 11 on vertical
// screens, stay 0); changing one switches it to its pages, which take the effects of
// the slices; making every page scroll again switches it back.
TEST(PhotoArea, CaptionSwitchesBetweenScrollAndPages)
{
    for (int ledType : {PosterLed, BarLed}) {
        SCOPED_TRACE(ledType);
        const int scroll = ledType == BarLed ? 11 : 17;
        Rig rig(32, 16, OneColor, ledType);
        rig.AddCaption(kCaption, {QStringLiteral("ABCDEFGHIJKL")});
        CPhotocaptionCrol& caption = *rig.area->CaptionItems[0];
        ASSERT_EQ(caption.PageMode, 1);
        const std::size_t slices = caption.ScrollPages.Count();
        ASSERT_GE(slices, 2u);
        if (ledType == BarLed) {
            // Slices are written with 17 on every screen: on a vertical one the next
            // change finds them not scrolling.
            rig.Send(2732, [](CPhotoCrol& copy) { copy.EntrySpeed = 4; });
            EXPECT_EQ(caption.PageMode, 2);
            for (const PINGDATA& p : *caption.Pages.Get())
                EXPECT_EQ(p.EntryEffect, 17);
        } else {
            // Page 0 of the slices gets entry effect 5: no longer all scrolling.
            rig.Send(2815, [](CPhotoCrol& copy) { copy.PageSelection = QStringLiteral("0|"); });
            rig.Send(2731, [](CPhotoCrol& copy) { copy.EntryEffect = 5; });
            ASSERT_EQ(caption.PageMode, 2);
            const auto pages = caption.Pages.Get();
            ASSERT_GE(pages->size(), 2u);
            EXPECT_EQ(pages->at(0).EntryEffect, 5);
            for (std::size_t k = 1; k < pages->size(); ++k)
                EXPECT_EQ(pages->at(k).EntryEffect, 17) << k;
        }

        // Every page to the screen's scroll with stay 0: the slices come back.
        QString all;
        for (std::size_t k = 0; k < caption.Pages.Count(); ++k)
            all += QStringLiteral("%1|").arg(k);
        rig.Send(2815, [&](CPhotoCrol& copy) { copy.PageSelection = all; });
        rig.Send(2732, [](CPhotoCrol& copy) { copy.EntrySpeed = 6; });
        rig.Send(2733, [](CPhotoCrol& copy) { copy.StayTime = 0; });
        EXPECT_EQ(caption.PageMode, 2);
        rig.Send(2731, [&](CPhotoCrol& copy) { copy.EntryEffect = scroll; });
        EXPECT_EQ(caption.PageMode, 1);
        const auto slicesNow = caption.ScrollPages.Get();
        const auto pages = caption.Pages.Get();
        for (std::size_t k = 0; k < slicesNow->size(); ++k) {
            const PINGDATA& s = slicesNow->at(k);
            EXPECT_EQ(std::tuple(s.EntryEffect, s.StayTime, s.ExitEffect), std::tuple(17, 0, 0)) << k;
            EXPECT_EQ(s.EntrySpeed, k < pages->size() ? 6 : 0) << k;
        }
    }
}

// Spacing, background colour and vertical alignment go into the current caption or
// text item, which is rendered again.
TEST(PhotoArea, RenderSettingsReachTheCurrentItem)
{
    Rig rig(64, 32);
    rig.AddText(kText, {QStringLiteral("Hi")});
    const CPhotowordCrol& text = *rig.area->TextItems[0];
    const Bitmap before = *text.Pages.Get()->at(0).PageBitmap;
    rig.Send(2744, [](CPhotoCrol& copy) { copy.VAlign = 3; });
    EXPECT_EQ(text.VAlign, 3);
    EXPECT_FALSE(SameImage(before, *text.Pages.Get()->at(0).PageBitmap));
    rig.Send(2743, [](CPhotoCrol& copy) { copy.BackColor = LedGreen; });
    EXPECT_EQ(text.BackColor, std::int32_t(LedGreen));
    rig.Send(2822, [](CPhotoCrol& copy) { copy.CharSpacing = 2; });
    EXPECT_EQ(text.CharSpacing, 2);
    EXPECT_EQ(rig.area->CurrentPage, text.PageCount() - 1);

    rig.AddCaption(kCaption, {QStringLiteral("Hi")});
    const CPhotocaptionCrol& caption = *rig.area->CaptionItems[0];
    rig.Send(2822, [](CPhotoCrol& copy) { copy.CharSpacing = 3; });
    rig.Send(2744, [](CPhotoCrol& copy) { copy.VAlign = 2; });
    EXPECT_EQ(caption.CharSpacing, 3);
    EXPECT_EQ(text.CharSpacing, 2);
    EXPECT_EQ(text.VAlign, 3);
    EXPECT_EQ(caption.PageMode, 1);
}

// After a resize only the current item is rendered again; another one keeps its
// pages until it is selected.
TEST(PhotoArea, AResizeRendersOnlyTheCurrentItem)
{
    Rig rig(64, 32);
    rig.AddPicture(kPicture, LedRed);
    rig.AddText(kText, {QStringLiteral("x")});
    rig.Send(2728, [](CPhotoCrol& copy) { copy.Width = 48; });
    EXPECT_EQ(rig.area->TextItems[0]->Pages.Get()->at(0).Width, 48);
    EXPECT_EQ(rig.area->PictureItems[0]->PageRecord().Width, 64);
    const int reselects = rig.frame.Reselects;
    rig.Select(kPicture);
    EXPECT_EQ(rig.area->CurrentItemName, kPicture);
    EXPECT_EQ(rig.area->PictureItems[0]->PageRecord().Width, 48);
    EXPECT_GT(rig.frame.Reselects, reselects);
    // Selecting the same item again changes nothing.
    const auto pages = rig.area->PictureItems[0]->Page.Get();
    rig.Select(kPicture);
    EXPECT_EQ(rig.area->PictureItems[0]->Page.Get(), pages);
}

// The current item's old page goes before its new one is drawn, from the preview's
// snapshot too: the area never holds both. A file that cannot be decoded says so while
// its page is drawn, and by then nothing holds the old page any more.
TEST(PhotoArea, TheOldPageGoesBeforeTheNewOneIsDrawn)
{
    Rig rig;
    rig.AddPicture(kPicture, LedRed);
    ASSERT_EQ(rig.area->PictureItems.size(), 1u);
    const std::weak_ptr<Bitmap> old = rig.area->PictureItems[0]->PageRecord().PageBitmap;
    ASSERT_FALSE(old.expired());
    // The messages of the drawing, with what held the old page as each was said.
    struct Watching : ScriptedDialogs {
        std::function<void()> said;
        int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
        {
            if (said)
                said();
            return ScriptedDialogs::MessageBox(text, caption, buttons, icon);
        }
    } watching;
    std::vector<bool> oldHeld;
    watching.said = [&] { oldHeld.push_back(!old.expired()); };
    rig.view->SetDialogs(&watching);
    // The item's file replaced by one that is no picture, read again and shown, as an
    // edit of it does.
    rig.area->FilePath = WriteFile(QDir(rig.folder.path()).filePath(QStringLiteral("not.bmp")), "not a picture");
    rig.area->ReloadEditedRecord();
    rig.area->ShowReloadedItem();
    rig.view->SetDialogs(&rig.dialogs);
    ASSERT_EQ(watching.shown.size(), 1u);
    // Named by the file it was drawn from.
    EXPECT_EQ(watching.shown[0].text, rig.area->FilePath + QStringLiteral(": ") + UiTexts().Text(258));
    EXPECT_EQ(oldHeld, std::vector<bool>{false});
    EXPECT_TRUE(old.expired());
}

// Deleting takes the name out of the play order only; the item is kept, stored and
// loaded, but neither drawn, played nor compiled.
TEST(PhotoArea, ADeletedItemStaysInTheAreaOnly)
{
    Rig rig;
    rig.AddPicture(QStringLiteral("图像1"), LedRed);
    rig.AddPicture(QStringLiteral("图像2"), LedGreen);
    rig.Send(2818, [](CPhotoCrol& copy) { copy.CurrentItemName = QStringLiteral("图像1"); });
    EXPECT_EQ(rig.area->PlayOrder, QStringList({QStringLiteral("图像2")}));
    EXPECT_EQ(rig.area->PictureItems.size(), 2u);
    CardContent card;
    ASSERT_TRUE(rig.area->Compile(card));
    EXPECT_EQ(card.Items.size(), 1u);

    const QString path = rig.Save();
    Rig other;
    ASSERT_TRUE(other.view->OpenProjectFrom(path));
    auto* loaded = dynamic_cast<CPhotoCrol*>(other.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->PictureItems.size(), 2u);
    EXPECT_EQ(loaded->PlayOrder, QStringList({QStringLiteral("图像2")}));
}

// Items play in play order, page after page; every page enters over the page shown
// last, the first page of a pass over nothing.
TEST(PhotoArea, APictureEntersOverTheLastPageOfTheTextBefore)
{
    Rig rig(32, 16);
    rig.AddText(kText, {QStringLiteral("a"), QStringLiteral("b")});
    rig.AddPicture(kPicture, LedGreen);
    ASSERT_EQ(rig.area->TextItems[0]->PageCount(), 2);
    // Every page covers from the bottom (5), at once; the picture stays 0 ms.
    rig.Select(kText);
    rig.Send(2815, [](CPhotoCrol& c) { c.PageSelection = QStringLiteral("0|1|"); });
    rig.Send(2731, [](CPhotoCrol& c) { c.EntryEffect = 5; });
    rig.Select(kPicture);
    rig.Send(2731, [](CPhotoCrol& c) { c.EntryEffect = 5; });
    rig.Send(2733, [](CPhotoCrol& c) { c.StayTime = 0; });
    rig.area->Draw();

    Pass pass;
    pass.Play(*rig.area);
    // Three page changes of 18 frames each: the clear, then 17 steps.
    ASSERT_EQ(pass.sink.Frames.size(), 3u * 18u);
    const Bitmap& lastText = *rig.area->TextItems[0]->Pages.Get()->at(1).PageBitmap;
    const Bitmap& firstText = *rig.area->TextItems[0]->Pages.Get()->at(0).PageBitmap;
    // Half-way in: the upper half still shows the old page.
    auto upperHalf = [](const Bitmap& b) {
        Bitmap out;
        out.Image() = b.Image().copy(0, 0, b.Width(), 8).convertToFormat(QImage::Format_RGB32);
        return out;
    };
    ASSERT_FALSE(AllBlack(upperHalf(firstText)));
    ASSERT_FALSE(AllBlack(upperHalf(lastText)));
    ASSERT_FALSE(SameImage(upperHalf(firstText), upperHalf(lastText)));
    EXPECT_TRUE(AllBlack(upperHalf(pass.sink.Frames[9])));                              // over nothing
    EXPECT_TRUE(SameImage(upperHalf(pass.sink.Frames[18 + 9]), upperHalf(firstText)));  // text page 1 over 0
    EXPECT_TRUE(SameImage(upperHalf(pass.sink.Frames[36 + 9]), upperHalf(lastText)));   // picture over text page 1
    EXPECT_EQ(pass.sink.Frames.back().GetPixel(0, 0), LedGreen);

    // Stopped: nothing is played.
    Pass stopped;
    stopped.running = false;
    stopped.Play(*rig.area);
    EXPECT_TRUE(stopped.sink.Frames.empty());
}

// The preview reads what the last Draw published, never the live item arrays.
TEST(PhotoArea, ThePreviewPlaysThePublishedItems)
{
    Rig rig(16, 8);
    rig.AddPicture(kPicture, LedRed);
    rig.area->Draw();
    // Changed after the last Draw: not seen by a pass until the next one.
    rig.area->PictureItems.clear();
    Pass pass;
    pass.Play(*rig.area);
    EXPECT_FALSE(pass.sink.Frames.empty());
    rig.area->Draw();
    Pass after;
    after.Play(*rig.area);
    EXPECT_TRUE(after.sink.Frames.empty());
}

// The page shown: the current page of the current item; a page index it does not
// have, or a name no item has, shows black.
TEST(PhotoArea, DrawShowsTheCurrentPage)
{
    Rig rig(32, 16);
    rig.AddText(kText, {QStringLiteral("a"), QStringLiteral("b")});
    const auto pages = rig.area->TextItems[0]->Pages.Get();
    struct Case {
        const char* name;
        int page;
        int expect; // page shown, -1 black
    } cases[] = {{"文本1", 0, 0}, {"文本1", 1, 1}, {"文本1", 2, -1}, {"文本1", -1, -1}, {"null", 0, -1}, {"文本9", 0, -1}};
    for (const Case& c : cases) {
        rig.area->CurrentItemName = QString::fromUtf8(c.name);
        rig.area->CurrentPage = c.page;
        rig.view->CanvasSurface().Fill(LedGreen);
        rig.area->Draw();
        if (c.expect < 0)
            EXPECT_TRUE(AllBlack(rig.Shown())) << c.name << " " << c.page;
        else
            EXPECT_TRUE(SameImage(rig.Shown(), *pages->at(std::size_t(c.expect)).PageBitmap)) << c.name << " " << c.page;
    }
}

// A preview thread plays pass after pass while the pane changes effects, renders
// items again, adds and selects them: it only ever reads what was published.
TEST(PhotoArea, APreviewRunsWhileThePaneChangesTheArea)
{
    Rig rig(32, 16);
    rig.AddText(kText, {QStringLiteral("a"), QStringLiteral("b")});
    rig.AddCaption(kCaption, {QStringLiteral("ABCDEF")});
    rig.AddPicture(kPicture, LedRed);
    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    std::thread preview([&] {
        while (!done) {
            Pass pass;
            pass.Play(*rig.area);
            ++passes;
        }
    });
    for (int i = 0; i < 20; ++i) {
        rig.Select(i % 2 ? kText : kCaption);
        rig.Send(2731, [&](CPhotoCrol& c) { c.EntryEffect = 1 + 2 * (i % 5); });
        rig.Send(2822, [&](CPhotoCrol& c) { c.CharSpacing = i % 3; });
        rig.Send(2728, [&](CPhotoCrol& c) { c.Width = 24 + 8 * (i % 2); });
        if (i == 10)
            rig.AddPicture(QStringLiteral("图像2"), LedGreen);
        if (i == 15)
            rig.Send(2818, [](CPhotoCrol& c) { c.CurrentItemName = kPicture; });
    }
    while (passes < 2)
        std::this_thread::yield();
    done = true;
    preview.join();
    EXPECT_EQ(rig.area->PlayOrder, QStringList({kText, kCaption, QStringLiteral("图像2")}));
}

TEST(PhotoArea, SelectCurrentItemPointsTheKindsIndexAtIt)
{
    Rig rig;
    rig.AddPicture(QStringLiteral("图像1"), LedRed);
    rig.AddPicture(QStringLiteral("图像2"), LedRed);
    rig.AddText(kText, {QStringLiteral("x")});
    EXPECT_EQ(rig.area->CurrentPicture, 1);
    rig.Select(QStringLiteral("图像1"));
    EXPECT_EQ(rig.area->CurrentPicture, 0);
    EXPECT_EQ(rig.area->CurrentText, 0);
    rig.area->CurrentItemName = QStringLiteral("图像7");
    rig.area->SelectCurrentItem();
    EXPECT_EQ(rig.area->CurrentPicture, 0);
}

} // namespace
} // namespace korva
