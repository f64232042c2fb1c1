// The picture-text kind in the project: every change code of its pane through the
// view, its record by hand, save and load, the card data file, and the faults it
// mends (items found by their array, not by a word of the language; items left at an
// old size; item files only in the private folder).
#include <array>
#include <deque>
#include <functional>
#include <vector>

#include <QBuffer>
#include <QDateTime>

#include <gtest/gtest.h>

#include "compiler/compilecarddata.h"
#include "content/picture/photopanechanges.h"
#include "content/text/textlook.h"
#include "platform/archive.h"
#include "platform/bitmapfile.h"
#include "shell/projectset.h"
#include "support/budgetscope.h"
#include "texts/costtexts.h"

#include "../compiler/cardtestkit.h"
#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

const QString kKindCaption = QStringLiteral("字幕1");
const QString kKindText = QStringLiteral("文本1");
const QString kKindPicture = QStringLiteral("图像1");
const QString kKindTable = QStringLiteral("表格1");

QByteArray PhotoKindLe32(std::int32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
    return out;
}

QByteArray PhotoKindStr(const char* text)
{
    const QByteArray bytes(text);
    return char(bytes.size()) + bytes;
}

template <typename Write>
QByteArray Stored(Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    write(ar);
    ar.Close();
    return bytes;
}

void LoadFrom(const QByteArray& bytes, CPhotoCrol& area)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Mode::Load);
    area.Serialize(ar);
}

CPhotoCrol* AreaOf(const Rig& rig)
{
    return dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
}

std::vector<std::uint8_t> CompileFile(Rig& rig, bool vertical, const QString& name = QStringLiteral("KORVAD.BIN"))
{
    CompileServices services;
    // The clock the card is set to, fixed so two compiles can be compared.
    services.confirmSchedule = [](CProjectSet& s) {
        s.ClockDate = OleDateTime(2026, 1, 2, 0, 0, 0);
        s.ClockTime = OleDateTime(1899, 12, 30, 3, 4, 5);
        return true;
    };
    const QString path = QDir(rig.folder.path()).filePath(name);
    EXPECT_TRUE(CompileCardData(*rig.view, path, services));
    const QByteArray bytes = ReadAll(path);
    std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    EXPECT_EQ(cardtest::ValidateCardFile(file, vertical), "");
    return file;
}

// Every code of the pane, sent through the view: what it copies and what it runs.
TEST(PhotoPane, EveryChangeCode)
{
    struct Case {
        int code;
        std::function<void(Rig&)> before;
        std::function<void(CPhotoCrol&)> copy;
        std::function<void(Rig&)> check;
        bool reselects;
    };
    auto textPages = [](Rig& r) { return r.area->TextItems.at(0)->Pages.Get(); };
    auto page1 = [&](Rig& r) { return textPages(r)->at(1); };
    const auto nothing = [](Rig&) {};
    const auto same = [](CPhotoCrol&) {};
    const Case cases[] = {
        {2725, nothing, [](CPhotoCrol& c) { c.Name = QStringLiteral("N"); },
         [](Rig& r) {
             EXPECT_EQ(r.area->Name, QStringLiteral("N"));
             EXPECT_EQ(r.frame.Labels.back(), QStringLiteral("three N"));
         },
         false},
        {2726, nothing, [](CPhotoCrol& c) { c.ProgramPos.setX(16); }, [](Rig& r) { EXPECT_EQ(r.area->ScreenPos.x(), 16); },
         false},
        {2727, nothing, [](CPhotoCrol& c) { c.ProgramPos.setY(5); }, [](Rig& r) { EXPECT_EQ(r.area->ScreenPos.y(), 5); },
         false},
        {2728, nothing, [](CPhotoCrol& c) { c.Width = 24; },
         [&](Rig& r) { EXPECT_EQ(textPages(r)->at(0).Width, 24); }, true},
        {2729, nothing, [](CPhotoCrol& c) { c.Height = 24; },
         [&](Rig& r) { EXPECT_EQ(textPages(r)->at(0).Height, 24); }, true},
        {2731, nothing, [](CPhotoCrol& c) { c.EntryEffect = 7; },
         [&](Rig& r) {
             EXPECT_EQ(page1(r).EntryEffect, 7);
             EXPECT_EQ(r.area->EntryEffect, 7);
         },
         true},
        {2732, nothing, [](CPhotoCrol& c) { c.EntrySpeed = 3; }, [&](Rig& r) { EXPECT_EQ(page1(r).EntrySpeed, 3); },
         true},
        {2733, nothing, [](CPhotoCrol& c) { c.StayTime = 5000; }, [&](Rig& r) { EXPECT_EQ(page1(r).StayTime, 5000); },
         true},
        {2802, nothing,
         [](CPhotoCrol& c) {
             c.EntryOn = 0;
             c.EntryEffect = 9;
             c.EntrySpeed = 2;
             c.StayTime = 1000;
         },
         [&](Rig& r) {
             const PINGDATA p = page1(r);
             EXPECT_EQ(std::tuple(p.EntryOn, p.EntryEffect, p.EntrySpeed, p.StayTime), std::tuple(0, 9, 2, 1000));
         },
         true},
        {2803, nothing,
         [](CPhotoCrol& c) {
             c.ExitOn = 1;
             c.ExitEffect = 4;
             c.ExitSpeed = 5;
         },
         [&](Rig& r) {
             const PINGDATA p = page1(r);
             EXPECT_EQ(std::tuple(p.ExitOn, p.ExitEffect, p.ExitSpeed), std::tuple(1, 4, 5));
         },
         true},
        {2804, nothing, [](CPhotoCrol& c) { c.ExitEffect = 6; }, [&](Rig& r) { EXPECT_EQ(page1(r).ExitEffect, 6); },
         true},
        {2805, nothing, [](CPhotoCrol& c) { c.ExitSpeed = 9; }, [&](Rig& r) { EXPECT_EQ(page1(r).ExitSpeed, 9); },
         true},
        {2822, nothing, [](CPhotoCrol& c) { c.CharSpacing = 2; },
         [](Rig& r) { EXPECT_EQ(r.area->TextItems[0]->CharSpacing, 2); }, true},
        {2743, nothing, [](CPhotoCrol& c) { c.BackColor = 0x00FFFF; },
         [](Rig& r) { EXPECT_EQ(r.area->TextItems[0]->BackColor, 0x00FFFF); }, false},
        {2744, nothing, [](CPhotoCrol& c) { c.VAlign = 2; }, [](Rig& r) { EXPECT_EQ(r.area->TextItems[0]->VAlign, 2); },
         false},
        // Adds: the item from the copy's file, named by the copy.
        {2795, [](Rig&) { WriteFile(ItemFilePath(kKindCaption, QStringLiteral(".rtf")), Rtf({QStringLiteral("AB")})); },
         [](CPhotoCrol& c) {
             c.CurrentItemName = kKindCaption;
             c.FilePath = ItemFilePath(kKindCaption, QStringLiteral(".rtf"));
         },
         [](Rig& r) {
             ASSERT_EQ(r.area->CaptionItems.size(), 1u);
             EXPECT_EQ(r.area->CaptionItems[0]->PageMode, 1);
             EXPECT_EQ(r.area->PlayOrder.back(), kKindCaption);
         },
         true},
        {2735, [](Rig&) { WriteFile(ItemFilePath(QStringLiteral("文本2"), QStringLiteral(".rtf")), Rtf({"A", "B"})); },
         [](CPhotoCrol& c) {
             c.CurrentItemName = QStringLiteral("文本2");
             c.FilePath = ItemFilePath(QStringLiteral("文本2"), QStringLiteral(".rtf"));
         },
         [](Rig& r) {
             ASSERT_EQ(r.area->TextItems.size(), 2u);
             EXPECT_EQ(r.area->TextItems[1]->PageCount(), 2);
             EXPECT_EQ(r.area->CurrentText, 1);
         },
         true},
        {2755, [](Rig&) { WritePicture(ItemFilePath(QStringLiteral("p"), QStringLiteral(".bmp")), LedRed); },
         [](CPhotoCrol& c) {
             c.CurrentItemName = kKindPicture;
             c.FilePath = ItemFilePath(QStringLiteral("p"), QStringLiteral(".bmp"));
         },
         [](Rig& r) { EXPECT_EQ(r.area->PictureItems.size(), 1u); }, true},
        {2775, [](Rig&) { WriteFile(ItemFilePath(kKindTable, QStringLiteral(".tbe")), TableFile()); },
         [](CPhotoCrol& c) {
             c.CurrentItemName = kKindTable;
             c.FilePath = ItemFilePath(kKindTable, QStringLiteral(".tbe"));
         },
         [](Rig& r) {
             ASSERT_EQ(r.area->TableItems.size(), 1u);
             EXPECT_GT(r.area->TableItems[0]->PageCount(), 0);
         },
         true},
        // Re-reading while the editor runs, and caching its file when it closes.
        {2737,
         [](Rig& r) { WriteFile(r.area->TextItems[0]->FilePath, Rtf({QStringLiteral("1"), QStringLiteral("2"),
                                                                      QStringLiteral("3"), QStringLiteral("4"),
                                                                      QStringLiteral("5")})); },
         same,
         [](Rig& r) {
             EXPECT_EQ(r.area->TextItems[0]->PageCount(), 5);
             EXPECT_EQ(r.area->CurrentPage, 4);
         },
         false},
        {2739, [](Rig& r) { WriteFile(r.area->TextItems[0]->FilePath, "{\\rtf1 new}"); }, same,
         [](Rig& r) { EXPECT_EQ(r.area->TextItems[0]->FileBytes, QByteArray("{\\rtf1 new}")); }, true},
        {2797,
         [](Rig& r) {
             r.AddCaption(kKindCaption, {QStringLiteral("A")});
             WriteFile(r.area->CaptionItems[0]->FilePath, Rtf({QStringLiteral("ABCDEFGHIJKLMNOPQRST")}));
         },
         same,
         [](Rig& r) {
             EXPECT_GT(r.area->CaptionItems[0]->ScrollPages.Count(), 2u);
             EXPECT_EQ(r.area->CurrentPage, int(r.area->CaptionItems[0]->ScrollPages.Count()) - 1);
             // Its text and its kept bytes from one read.
             EXPECT_EQ(r.area->CaptionItems[0]->FileBytes, Rtf({QStringLiteral("ABCDEFGHIJKLMNOPQRST")}));
         },
         false},
        {2799,
         [](Rig& r) {
             r.AddCaption(kKindCaption, {QStringLiteral("A")});
             WriteFile(r.area->CaptionItems[0]->FilePath, "{\\rtf1 B}");
         },
         same, [](Rig& r) { EXPECT_EQ(r.area->CaptionItems[0]->FileBytes, QByteArray("{\\rtf1 B}")); }, true},
        {2814, [](Rig& r) { r.AddPicture(kKindPicture, LedRed); }, [](CPhotoCrol& c) { c.CurrentItemName = kKindText; },
         [](Rig& r) {
             EXPECT_EQ(r.area->CurrentItemName, kKindText);
             EXPECT_EQ(r.area->CurrentPage, 0);
         },
         true},
        {2815, nothing,
         [](CPhotoCrol& c) {
             c.PageSelection = QStringLiteral("0|2|");
             c.CurrentPage = 2;
         },
         [](Rig& r) {
             EXPECT_EQ(r.area->TextItems[0]->PageSelection, QStringLiteral("0|2|"));
             EXPECT_EQ(r.area->CurrentPage, 2);
         },
         false},
        {2816, [](Rig& r) { QFile::remove(r.area->TextItems[0]->FilePath); },
         [](CPhotoCrol& c) { c.FilePath = ItemFilePath(kKindText, QStringLiteral(".rtf")); },
         [](Rig& r) { EXPECT_EQ(ReadAll(r.area->TextItems[0]->FilePath), r.area->TextItems[0]->FileBytes); }, false},
        {2817, [](Rig& r) { WriteFile(r.area->TextItems[0]->FilePath, Rtf({QStringLiteral("x"), QStringLiteral("y")})); },
         [](CPhotoCrol& c) { c.FilePath = ItemFilePath(kKindText, QStringLiteral(".rtf")); },
         [](Rig& r) {
             EXPECT_EQ(r.area->TextItems[0]->PageCount(), 2);
             EXPECT_EQ(r.area->TextItems[0]->FileBytes, Rtf({QStringLiteral("x"), QStringLiteral("y")}));
         },
         true},
        {2818, nothing, same, [](Rig& r) { EXPECT_TRUE(r.area->PlayOrder.isEmpty()); }, false},
        {2819, [](Rig& r) { r.AddPicture(kKindPicture, LedRed); }, [](CPhotoCrol& c) { c.CurrentItemName = kKindPicture; },
         [](Rig& r) { EXPECT_EQ(r.area->PlayOrder, QStringList({kKindPicture, kKindText})); }, false},
        {2820, [](Rig& r) { r.AddPicture(kKindPicture, LedRed); }, [](CPhotoCrol& c) { c.CurrentItemName = kKindText; },
         [](Rig& r) { EXPECT_EQ(r.area->PlayOrder, QStringList({kKindPicture, kKindText})); }, false},
        {2745,
         nothing,
         [](CPhotoCrol& c) {
             c.BorderOn = true;
             c.BorderWidth = 1;
         },
         [&](Rig& r) {
             EXPECT_TRUE(r.area->BorderOn);
             EXPECT_EQ(textPages(r)->at(0).Width, 30);
         },
         true},
        // Random entry codes for the checked pages only.
        {2821,
         [](Rig& r) {
             ItemPageList marked = *r.area->TextItems[0]->Pages.Get();
             for (PINGDATA& page : marked)
                 page.EntryEffect = 200;
             r.area->TextItems[0]->Pages.Publish(std::move(marked));
             r.area->TextItems[0]->PageSelection = QStringLiteral("0|2|");
             r.view->Modified = false;
         },
         same,
         [&](Rig& r) {
             for (int k : {0, 2}) {
                 const int code = textPages(r)->at(std::size_t(k)).EntryEffect;
                 EXPECT_TRUE(code % 2 == 1 && code >= 1 && code <= 123) << k << ": " << code;
             }
             EXPECT_EQ(page1(r).EntryEffect, 200);
             EXPECT_TRUE(r.view->Modified);
         },
         true},
        // No handling: only drawn again.
        {2730, nothing, same, nothing, false},
        {2806, nothing, same, nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Rig rig(32, 16);
        rig.AddText(kKindText, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        ASSERT_EQ(rig.area->TextItems[0]->PageCount(), 3);
        rig.area->CurrentPage = 1;
        c.before(rig);
        const auto pages = rig.area->TextItems[0]->Pages.Get();
        const int reselects = rig.frame.Reselects;
        const ColorRef unused = RGBColor(1, 2, 3);
        rig.view->CanvasSurface().Fill(unused);
        rig.Send(c.code, c.copy);
        c.check(rig);
        EXPECT_EQ(rig.frame.Reselects > reselects, c.reselects);
        // The view's tail: the area is drawn again.
        EXPECT_NE(rig.view->CanvasSurface().GetPixel(rig.area->ScreenPos.x() + 5, rig.area->ScreenPos.y() + 5),
                  unused);
        if (c.code == 2730 || c.code == 2806) {
            EXPECT_EQ(rig.area->TextItems[0]->Pages.Get(), pages);
        }
    }
}

// Each checked page takes the next draw made odd (r mod 124, r + 1 when even); with
// nothing checked, the current page takes it.
TEST(PhotoPane, RandomEntryCodesFollowTheDraws)
{
    struct Case {
        const char* selection;
        std::deque<int> draws;
        std::array<int, 3> codes;
    };
    const Case cases[] = {
        {"0|2|", {0, 124 + 123}, {1, 200, 123}},
        {"1|", {122}, {200, 123, 200}},
        {"", {57}, {200, 57, 200}},
        {"0|1|2|5|", {2, 3, 4}, {3, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        Rig rig(32, 16);
        rig.AddText(kKindText, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        ItemPageList marked = *rig.area->TextItems[0]->Pages.Get();
        for (PINGDATA& page : marked)
            page.EntryEffect = 200;
        rig.area->TextItems[0]->Pages.Publish(std::move(marked));
        rig.area->TextItems[0]->PageSelection = QString::fromLatin1(c.selection);
        rig.area->CurrentPage = 1;
        testkit::ScriptedRandom random(c.draws);
        rig.area->RandomizeEffects(random);
        const auto pages = rig.area->TextItems[0]->Pages.Get();
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(pages->at(k).EntryEffect, c.codes[k]) << k;
    }
}

// Two uses within one second draw on: the codes of eight pages differ between them.
TEST(PhotoPane, RandomEntryCodesDifferWithinOneSecond)
{
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                            QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")};
    Rig rig(32, 16);
    rig.AddText(kKindText, texts);
    rig.area->TextItems[0]->PageSelection = QStringLiteral("0|1|2|3|4|5|6|7|");
    auto codes = [&] {
        std::vector<int> out;
        for (const PINGDATA& page : *rig.area->TextItems[0]->Pages.Get())
            out.push_back(page.EntryEffect);
        return out;
    };
    // Tried until both uses fall in one second of the clock.
    std::vector<int> first, second;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        rig.area->RandomizeEffects();
        first = codes();
        rig.area->RandomizeEffects();
        second = codes();
        if (QDateTime::currentSecsSinceEpoch() == before)
            break;
    }
    ASSERT_EQ(first.size(), 8u);
    for (int code : first)
        EXPECT_TRUE(code >= 1 && code <= 123 && code % 2 == 1) << code;
    EXPECT_NE(first, second);
}

// A copy of another kind, or an area of another kind, is nothing for these codes.
TEST(PhotoPane, OtherKindsAreNotChanged)
{
    CPhotoCrol area;
    CControlWindow other;
    EXPECT_FALSE(PhotoPaneChange(area, other, 2731));
    EXPECT_FALSE(PhotoPaneChange(other, area, 2731));
    EXPECT_FALSE(PhotoPaneChange(area, area, 2725));
    EXPECT_FALSE(PhotoPaneChange(area, area, 2745));
}

// The record, worked out from the layout: the base record, the strings, the counts,
// the page selection twice, the settings, the selected pages, the items, the play
// order.
TEST(PhotoRecord, ByHand)
{
    CPhotoCrol area;
    area.Key = QStringLiteral("Photo,2");
    area.SpareText = QStringLiteral("s");
    area.FilePath = QStringLiteral("f");
    area.CurrentItemName = QStringLiteral("n");
    area.CurrentPage = 3;
    area.PlayOrder = QStringList({QStringLiteral("a"), QStringLiteral("bc")});
    area.PageSelection = QStringLiteral("1|");
    area.SelectedPages = {1, 4};
    area.CurrentCaption = 11;
    area.CurrentText = 12;
    area.CurrentPicture = 13;
    area.CurrentTable = 14;
    area.BackColor = 0x00FF00;
    area.CharSpacing = 2;
    area.VAlign = 3;
    area.EntryOn = 1;
    area.EntryEffect = 5;
    area.EntrySpeed = 6;
    area.StayTime = 7000;
    area.ExitOn = 1;
    area.ExitEffect = 8;
    area.ExitSpeed = 9;
    CControlWindow base(area);
    const QByteArray head = Stored([&](Archive& ar) { base.Serialize(ar); });
    auto fixed = [&](const char* firstSelection, std::uint8_t entryOn, std::uint8_t exitOn) {
        return PhotoKindStr("s") + PhotoKindStr("f") + PhotoKindStr("n") + PhotoKindLe32(3) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(2) +
               PhotoKindStr(firstSelection) + PhotoKindLe32(2) + PhotoKindLe32(11) + PhotoKindLe32(12) + PhotoKindLe32(13) + PhotoKindLe32(14) + PhotoKindLe32(0x00FF00) + PhotoKindStr("1|") +
               PhotoKindLe32(2) + PhotoKindLe32(3) + char(entryOn) + PhotoKindLe32(5) + PhotoKindLe32(6) + PhotoKindLe32(7000) + char(exitOn) + PhotoKindLe32(8) + PhotoKindLe32(9) +
               PhotoKindLe32(1) + PhotoKindLe32(4);
    };
    const QByteArray expected = head + fixed("1|", 1, 1) + PhotoKindStr("a") + PhotoKindStr("bc");
    EXPECT_EQ(Stored([&](Archive& ar) { area.Serialize(ar); }), expected);

    // The second page selection is the one that stays; flags are taken as they are.
    CPhotoCrol loaded;
    LoadFrom(head + fixed("x|", 2, 0) + PhotoKindStr("a") + PhotoKindStr("bc"), loaded);
    EXPECT_EQ(loaded.Key, QStringLiteral("Photo,2"));
    EXPECT_EQ(loaded.PageSelection, QStringLiteral("1|"));
    EXPECT_EQ(loaded.SelectedPages, (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(loaded.PlayOrder, area.PlayOrder);
    EXPECT_EQ(std::tuple(loaded.SpareText, loaded.FilePath, loaded.CurrentItemName, loaded.CurrentPage),
              std::tuple(area.SpareText, area.FilePath, area.CurrentItemName, 3));
    EXPECT_EQ(std::tuple(loaded.CurrentCaption, loaded.CurrentText, loaded.CurrentPicture, loaded.CurrentTable,
                         loaded.BackColor, loaded.CharSpacing, loaded.VAlign),
              std::tuple(11, 12, 13, 14, 0x00FF00, 2, 3));
    EXPECT_EQ(std::tuple(loaded.EntryOn, loaded.EntryEffect, loaded.EntrySpeed, loaded.StayTime, loaded.ExitOn,
                         loaded.ExitEffect, loaded.ExitSpeed),
              std::tuple(2, 5, 6, 7000, 0, 8, 9));

    // Counts past what the file holds, or below 0, are damage.
    const QByteArray start = head + PhotoKindStr("s") + PhotoKindStr("f") + PhotoKindStr("n") + PhotoKindLe32(3);
    const QByteArray rest = PhotoKindStr("") + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindStr("") + PhotoKindLe32(0) +
                            PhotoKindLe32(1) + char(1) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(2000) + char(0) + PhotoKindLe32(0) + PhotoKindLe32(0);
    struct Bad {
        const char* what;
        QByteArray record;
    } bad[] = {
        {"negative captions", start + PhotoKindLe32(-1) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + rest},
        {"huge texts", start + PhotoKindLe32(0) + PhotoKindLe32(0x7FFFFFFF) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + rest},
        {"huge play order", start + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(0x7FFFFFFF) + rest},
        {"missing picture", start + PhotoKindLe32(0) + PhotoKindLe32(0) + PhotoKindLe32(1) + PhotoKindLe32(0) + PhotoKindLe32(0) + rest},
        {"cut short", start + PhotoKindLe32(0)},
    };
    for (const Bad& b : bad) {
        CPhotoCrol area2;
        EXPECT_THROW(LoadFrom(b.record, area2), ArchiveException) << b.what;
    }
}

// Items stand between the selected pages and the play order: captions, texts,
// pictures, tables, each by its own record.
TEST(PhotoRecord, ItemsInKindOrder)
{
    Rig rig(32, 16);
    rig.AddTable(kKindTable);
    rig.AddPicture(kKindPicture, LedRed);
    rig.AddText(kKindText, {QStringLiteral("a")});
    rig.AddCaption(kKindCaption, {QStringLiteral("b")});
    CPhotoCrol& area = *rig.area;
    const QByteArray all = Stored([&](Archive& ar) { area.Serialize(ar); });
    const QByteArray items =
        Stored([&](Archive& ar) { area.CaptionItems[0]->Serialize(ar); }) +
        Stored([&](Archive& ar) { area.TextItems[0]->Serialize(ar, 3040); }) +
        Stored([&](Archive& ar) { area.PictureItems[0]->Serialize(ar); }) +
        Stored([&](Archive& ar) { area.TableItems[0]->Serialize(ar); });
    const QByteArray names = Stored([&](Archive& ar) {
        for (const QString& n : area.PlayOrder)
            ar << n;
    });
    EXPECT_TRUE(all.endsWith(items + names));
    EXPECT_EQ(area.PlayOrder, QStringList({kKindTable, kKindPicture, kKindText, kKindCaption}));
}

// Saved, opened again and compiled: the same pages on the canvas and the same card
// data file, on both colour modes and on a vertical screen.
TEST(PhotoProject, SaveLoadCompileGiveTheSamePixelsAndCard)
{
    struct Case {
        int color, ledType;
    } cases[] = {{OneColor, PosterLed}, {TwoColor, PosterLed}, {OneColor, BarLed}, {TwoColor, BarLed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.color << " type " << c.ledType);
        const bool vertical = c.ledType == BarLed;
        Rig rig(80, 48, c.color, c.ledType);
        rig.AddCaption(kKindCaption, {QStringLiteral("Scrolling caption text")});
        rig.AddText(kKindText, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        rig.AddPicture(kKindPicture, LedGreen);
        rig.AddTable(kKindTable);
        rig.Send(2815, [](CPhotoCrol& copy) { copy.PageSelection = QStringLiteral("1|"); });
        rig.Send(2802, [](CPhotoCrol& copy) {
            copy.EntryOn = 1;
            copy.EntryEffect = 9;
            copy.EntrySpeed = 2;
            copy.StayTime = 3000;
        });
        const std::vector<std::uint8_t> before = CompileFile(rig, vertical);
        const QString path = rig.Save();

        Rig other(8, 8, c.color, c.ledType);
        ASSERT_TRUE(other.view->OpenProjectFrom(path));
        CPhotoCrol* loaded = AreaOf(other);
        ASSERT_NE(loaded, nullptr);
        other.area = loaded;
        EXPECT_EQ(loaded->PlayOrder, rig.area->PlayOrder);
        EXPECT_EQ(loaded->TableItems.at(0)->Pages.Get()->at(1).EntryEffect, 9);
        EXPECT_EQ(CompileFile(other, vertical), before);

        // Every item's first page on the canvas.
        for (const QString& name : rig.area->PlayOrder) {
            rig.Select(name);
            other.Select(name);
            EXPECT_FALSE(AllBlack(rig.Shown())) << name.toStdString();
            EXPECT_TRUE(SameImage(rig.Shown(), other.Shown())) << name.toStdString();
        }
    }
}

// Items are found by the array that holds them: a project saved under one language
// still draws, plays and compiles its items under a language with other kind words;
// those words name new items there.
TEST(PhotoProject, ItemsOfAnotherLanguageStillPlay)
{
    Rig rig(32, 16);
    rig.AddCaption(kKindCaption, {QStringLiteral("AB")});
    rig.AddText(kKindText, {QStringLiteral("t")});
    rig.AddTable(kKindTable);
    rig.AddPicture(kKindPicture, LedRed);
    CardContent saved;
    ASSERT_TRUE(rig.area->Compile(saved));
    const QString path = rig.Save();

    Rig other;
    const char* words[] = {"Caption", "Text", "Picture", "Table"};
    for (int i = 0; i < 4; ++i)
        UiTexts().SetText(CPhotoCrol::CaptionWordSlot + i, QString::fromLatin1(words[i]));
    ASSERT_TRUE(other.view->OpenProjectFrom(path));
    CPhotoCrol* loaded = AreaOf(other);
    ASSERT_NE(loaded, nullptr);
    other.area = loaded;

    EXPECT_EQ(CPhotoCrol::KindOfName(kKindCaption), PhotoItemKind::None);
    EXPECT_EQ(CPhotoCrol::KindOfName(QStringLiteral("Table3")), PhotoItemKind::Table);
    EXPECT_EQ(loaded->KindOfItem(kKindCaption), PhotoItemKind::Caption);
    EXPECT_EQ(loaded->KindOfItem(kKindTable), PhotoItemKind::Table);

    loaded->Draw();
    EXPECT_FALSE(AllBlack(other.Shown()));
    Pass pass;
    pass.Play(*loaded);
    EXPECT_GE(pass.sink.Frames.size(), 4u);
    CardContent card;
    ASSERT_TRUE(loaded->Compile(card));
    ASSERT_EQ(card.Items.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(card.Items[i].Data, saved.Items[i].Data) << i;
        EXPECT_EQ(card.Items[i].Pages, saved.Items[i].Pages) << i;
    }
    // Effects reach them too.
    other.Select(kKindText);
    other.Send(2731, [](CPhotoCrol& c) { c.EntryEffect = 3; });
    EXPECT_EQ(loaded->TextItems[0]->Pages.Get()->at(0).EntryEffect, 3);
}

// A 9 x 5 picture item and a text item "x", through the pane; the picture's path.
QString AddPictureAndTextItems(Rig& rig)
{
    const QString picture = WritePicture(QDir(rig.folder.path()).filePath(QStringLiteral("p.bmp")), LedRed, 9, 5);
    rig.Send(2755, [&](CPhotoCrol& c) {
        c.CurrentItemName = kKindPicture;
        c.FilePath = picture;
    });
    rig.AddText(kKindText, {QStringLiteral("x")});
    return picture;
}

// A compile hands the items' packed pages to the card: between compiles no item
// holds packed data.
TEST(PhotoProject, ACompileLeavesNoPackedPagesInTheItems)
{
    Rig rig(72, 16);
    AddPictureAndTextItems(rig);
    CardContent card;
    ASSERT_TRUE(CPhotoCrol::CompileCard(*rig.area, card, nullptr, nullptr));
    ASSERT_EQ(card.Items.size(), 2u);
    EXPECT_EQ(card.Items[0].Data.size(), 12u * 16u);
    EXPECT_FALSE(card.Items[1].Data.empty());
    EXPECT_TRUE(rig.area->PictureItems[0]->Data.empty());
    EXPECT_TRUE(rig.area->TextItems[0]->Data.empty());
}

// An item left at an old size by a resize is packed from pages made at the inner
// size, on a copy: the item itself keeps its pages.
TEST(PhotoProject, ItemsLeftAtAnOldSizeCompileAtTheInnerSize)
{
    Rig rig(72, 16);
    const QString picture = AddPictureAndTextItems(rig);
    rig.Send(2728, [](CPhotoCrol& c) { c.Width = 40; });
    const CPhotopicCrol& item = *rig.area->PictureItems[0];
    ASSERT_EQ(item.PageRecord().Width, 72);
    const QByteArray record = Stored([&](Archive& ar) { rig.area->PictureItems[0]->Serialize(ar); });

    CardContent card;
    ASSERT_TRUE(rig.area->Compile(card));
    ASSERT_EQ(card.Items.size(), 2u);
    // 40 pixels: a row of 64 bits, 8 bytes; 16 rows.
    EXPECT_EQ(card.Items[0].Data.size(), 8u * 16u);
    CPhotopicCrol reference;
    reference.FilePath = picture;
    ASSERT_TRUE(reference.LoadPictureFile());
    reference.Width = 40;
    reference.Height = 16;
    reference.RebuildPages();
    ASSERT_TRUE(reference.Compile(OneColor, PosterLed));
    EXPECT_EQ(card.Items[0].Data, reference.Data);

    EXPECT_EQ(item.PageRecord().Width, 72);
    EXPECT_EQ(Stored([&](Archive& ar) { rig.area->PictureItems[0]->Serialize(ar); }), record);
    // The card data file holds together.
    CompileFile(rig, false);
}

// Item files are written only inside the private item folder, whatever path a copy
// brings; loading puts them there.
TEST(PhotoProject, ItemFilesStayInThePrivateFolder)
{
    Rig rig(32, 16);
    rig.AddText(kKindText, {QStringLiteral("t")});
    rig.AddTable(kKindTable);
    const QString outside = QDir(rig.folder.path()).filePath(QStringLiteral("elsewhere.rtf"));
    rig.Select(kKindText);
    rig.Send(2816, [&](CPhotoCrol& c) {
        c.CurrentItemName = kKindText;
        c.FilePath = outside;
    });
    EXPECT_FALSE(QFile::exists(outside));
    const QString outsideTable = QDir(rig.folder.path()).filePath(QStringLiteral("elsewhere.tbe"));
    rig.Send(2816, [&](CPhotoCrol& c) {
        c.CurrentItemName = kKindTable;
        c.FilePath = outsideTable;
    });
    EXPECT_FALSE(QFile::exists(outsideTable));
    EXPECT_TRUE(IsItemFile(rig.area->TableItems[0]->FilePath));

    const QString path = rig.Save();
    Rig other;
    ASSERT_TRUE(other.view->OpenProjectFrom(path));
    CPhotoCrol* loaded = AreaOf(other);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(IsItemFile(loaded->TextItems[0]->FilePath));
    EXPECT_TRUE(IsItemFile(loaded->TableItems[0]->FilePath));
    EXPECT_EQ(ReadAll(loaded->TableItems[0]->FilePath), TableFile());
}

// The loader pauses before every caption and text item; the pause is the caller's.
TEST(PhotoProject, LoaderPausesBeforeCaptionsAndTexts)
{
    Rig rig(32, 16);
    rig.AddCaption(QStringLiteral("字幕1"), {QStringLiteral("a")});
    rig.AddCaption(QStringLiteral("字幕2"), {QStringLiteral("b")});
    rig.AddText(kKindText, {QStringLiteral("c")});
    rig.AddPicture(kKindPicture, LedRed);
    rig.AddTable(kKindTable);
    const QString path = rig.Save();
    Rig other;
    std::vector<int> waits;
    CPhotoCrol::SetLoadWait([&](int ms) { waits.push_back(ms); });
    ASSERT_TRUE(other.view->OpenProjectFrom(path));
    CPhotoCrol::SetLoadWait([](int) {});
    EXPECT_EQ(waits, (std::vector<int>{100, 100, 100}));
}

// A picture that cannot be read makes no item and no play-order entry; on a modify
// the item keeps its picture.
TEST(PhotoProject, APictureThatCannotBeReadChangesNothing)
{
    Rig rig;
    const QString missing = QDir(rig.folder.path()).filePath(QStringLiteral("missing.bmp"));
    rig.Send(2755, [&](CPhotoCrol& c) {
        c.CurrentItemName = kKindPicture;
        c.FilePath = missing;
    });
    EXPECT_TRUE(rig.area->PictureItems.empty());
    EXPECT_TRUE(rig.area->PlayOrder.isEmpty());
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);

    rig.AddPicture(kKindPicture, LedRed);
    const auto page = rig.area->PictureItems[0]->Page.Get();
    rig.Send(2817, [&](CPhotoCrol& c) {
        c.CurrentItemName = kKindPicture;
        c.FilePath = missing;
    });
    EXPECT_EQ(rig.area->PictureItems[0]->FilePath, missing);
    EXPECT_EQ(rig.area->PictureItems[0]->Page.Get(), page);
    EXPECT_EQ(rig.dialogs.shown.size(), 2u);
}

// A few kilobytes of project may not ask for gigabytes. A stored page larger than its
// item is damage, not a picture to stretch: the file is refused and the open project
// stays whole. Stored pages past the project's budget leave their areas out: the
// file opens with what fits, and the areas left out keep their records as read.
TEST(PhotoProject, StoredPagesPastTheirItemRefuseTheFileAndPastTheBudgetAreLeftOut)
{
    struct Case {
        const char* what;
        int areas, areaSide, itemSide, pageSide; // picture-text areas and their items
        int leftOut;                             // -1: the file is refused
    };
    // A budget of 2^20 pixels at 4 bytes: two pages of 600 x 600 fit, the third not.
    const Case cases[] = {
        {"a page larger than its item", 1, 64, 64, 1000, -1},
        {"stored pages past the budget", 3, 600, 600, 600, 1},
    };
    const test::ProjectBudgetScope budget(PictureBytes(1 << 20, 1));
    auto record = [](CControlWindow& area) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Mode::Store);
        static_cast<CPhotoCrol&>(area).Serialize(ar);
        ar.Close();
        return buffer.data();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig hostile(c.areaSide, c.areaSide);
        for (int a = 0; a < c.areas; ++a) {
            CPhotoCrol* area = a == 0 ? hostile.area : dynamic_cast<CPhotoCrol*>(hostile.view->AddAreaOfKind(KindPhoto));
            ASSERT_NE(area, nullptr);
            area->Width = area->Height = c.areaSide;
            auto item = std::make_unique<CPhotopicCrol>();
            item->ItemName = kKindPicture;
            item->Width = item->Height = c.itemSide;
            PINGDATA page = item->PageRecord();
            page.Width = page.Height = c.pageSide;
            page.PageBitmap = std::make_shared<Bitmap>(1, 1, LedRed);
            item->SetPage(page);
            // The picture's bytes are the stored page's image, as a read takes them.
            item->FileSize = std::int32_t(BitmapFileImage(*page.PageBitmap).size() + 14);
            area->PictureItems.push_back(std::move(item));
            area->PlayOrder = {kKindPicture};
            area->CurrentItemName = kKindPicture;
        }
        const QString path = hostile.Save(QStringLiteral("hostile.ZQ"));
        ASSERT_LT(QFileInfo(path).size(), 16 * 1024);

        Rig open(32, 16);
        open.AddText(kKindText, {QStringLiteral("x")});
        const QString own = open.Save(QStringLiteral("own.ZQ"));
        open.view->ProjectPath = own;
        open.view->Modified = false;
        open.dialogs.shown.clear();
        const std::vector<CControlWindow*> areas = open.view->AreasOf(open.view->ProgramArray.At(0)->Key);
        const int frameLabels = int(open.frame.Labels.size());

        const bool opened = open.view->OpenProjectFrom(path);
        EXPECT_EQ(opened, c.leftOut >= 0);
        // One message, once the open has ended (a language file the test folder lacks
        // is named in it too).
        ASSERT_EQ(open.dialogs.shown.size(), 1u);
        const QString said = open.dialogs.shown.back().text;
        EXPECT_TRUE(said.contains(QStringLiteral("hostile.ZQ"))) << said.toStdString();
        if (!opened) {
            EXPECT_EQ(open.view->AreasOf(open.view->ProgramArray.At(0)->Key), areas);
            EXPECT_EQ(open.view->ProgramArray.Size(), 1);
            EXPECT_EQ(open.view->WindowTitle(), QStringLiteral("own.ZQ - KORVA"));
            EXPECT_FALSE(open.view->Modified);
            EXPECT_EQ(open.area->TextItems.size(), 1u);
            EXPECT_GE(int(open.frame.Labels.size()), frameLabels);
            continue;
        }
        int leftOut = 0;
        for (int k = 0; k < c.areas; ++k) {
            auto& area = static_cast<CPhotoCrol&>(*open.view->AreaSlot(KindPhoto).At(k));
            leftOut += area.CostLeftOut;
            // Left out, its pages stay undrawn and its record is the file's.
            EXPECT_EQ(area.PictureItems[0]->PageRecord().PageBitmap == nullptr, area.CostLeftOut);
            if (area.CostLeftOut) {
                EXPECT_EQ(record(area), record(*hostile.view->AreaSlot(KindPhoto).At(k)));
            }
        }
        EXPECT_EQ(leftOut, c.leftOut);
        EXPECT_LE(open.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
    }
}

// A mouse resize of a picture-text area to a size past the budget is refused before
// anything of it changes: its items stay as they were (none read again, none twice),
// and the project saved after it opens whole.
TEST(PhotoProject, AResizePastTheBudgetChangesNoItem)
{
    Rig rig(64, 32);
    rig.AddCaption(kKindCaption, {QStringLiteral("ABCDEFGHIJKL")});
    rig.AddText(kKindText, {QStringLiteral("one"), QStringLiteral("two")});
    rig.AddPicture(kKindPicture, LedRed);
    ASSERT_EQ(rig.area->PlayOrder.size(), 3);
    const test::ProjectBudgetScope budget(rig.view->ProjectCost() + PictureBytes(64, 32));
    const QStringList order = rig.area->PlayOrder;
    const std::size_t said = rig.dialogs.shown.size();
    // As the mouse leaves it: the drag's size on the area, then the end of the drag.
    rig.view->resizeStart_ = {rig.area->Key, rig.area->ProgramPos, rig.area->ScreenPos, 64, 32};
    rig.view->ResizeEdge = QStringLiteral("BSIZENS");
    rig.area->Resizing = true;
    rig.area->Height = 256;
    rig.view->EndAreaResize(*rig.area);
    EXPECT_EQ(QSize(rig.area->Width, rig.area->Height), QSize(64, 32));
    EXPECT_EQ(rig.area->PlayOrder, order);
    EXPECT_EQ(rig.area->CaptionItems.size(), 1u);
    EXPECT_EQ(rig.area->TextItems.size(), 1u);
    EXPECT_EQ(rig.area->PictureItems.size(), 1u);
    ASSERT_GT(rig.dialogs.shown.size(), said);
    EXPECT_EQ(rig.dialogs.shown.back().text, ProjectTooLargeMessage(rig.area->Name));
    const QString path = rig.Save(QStringLiteral("kept.ZQ"));
    Rig other;
    ASSERT_TRUE(other.view->OpenProjectFrom(path));
    for (const auto& area : other.view->AreaSlot(KindPhoto).Array)
        EXPECT_FALSE(area->CostLeftOut);
}

} // namespace
} // namespace korva
