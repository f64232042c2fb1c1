/*
 * Checks the date area from its pure parts down to its stored record. TextsAt turns a look and a
 * wall time into each element's text, LayOut places those texts in an inner box and grows the box
 * when they do not fit, and Render draws the layout into a bitmap. Draw runs the same chain
 * against the view's local clock and keeps each placed element in canvas coordinates. Later tests
 * cover redrawing a second later, which edits need a drawing ahead, and the bytes that storing and
 * loading must keep.
 */
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/datecrol.h"
#include "content/contentdrawings.h"
#include "texts/builtintexts.h"

namespace korva {
namespace {

using clocktest::BerlinClock;
using clocktest::BerlinMs;
using clocktest::Hex;
using E = CDateCrol;

// Every test starts and ends with the built-in UI texts, so a translation set by one test, as in
// the weekday test, cannot reach the next.
class DateArea : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
    void TearDown() override { UiTexts().SetBuiltinTexts(); }
};

// A default look with the face the width table below is measured in and no fixed text, so only the
// dated elements take part unless a case sets Text.
DateLook Look()
{
    DateLook look;
    look.FaceName = QStringLiteral("宋体");
    look.Text.clear();
    return look;
}

TEST_F(DateArea, ConstructorDefaultsAndTheAddCommandsEmptyText)
{
    CDateCrol date;
    EXPECT_EQ(date.Text, QStringLiteral("文本"));
    EXPECT_EQ(date.FaceName, QStringLiteral("宋体"));
    EXPECT_EQ(date.CharHeight, 16);
    EXPECT_EQ(date.CharWidth, 0);
    EXPECT_EQ(date.Weight, 200);
    EXPECT_EQ(date.LunarFormat, 7);
    EXPECT_EQ(date.Alignment, 2);
    EXPECT_EQ(date.DateShown, 1);
    EXPECT_EQ(date.TimeShown, 0);
    // SetAddDefaults clears the fixed text the constructor gives, so an area made by the add
    // command starts without a fixed element.
    date.SetAddDefaults();
    EXPECT_TRUE(date.Text.isEmpty());
}

TEST_F(DateArea, ElementTextsOfEveryFormat)
{
    // The leap day late at night, with weekday 4 given in the last field.
    const WallTime leap{2024, 2, 29, 23, 59, 58, 4};
    struct Case {
        int date, weekday, time, lunar;
        const char16_t *dateText, *weekdayText, *timeText, *lunarText;
    };
    // Each row sets all four formats at once. In these rows, date format 6, weekday format 1, time
    // formats 4 and -1 and lunar formats 4 and 9 give an empty text, and date format 2 drops the
    // day. The lunar columns do not follow 29 February: the next test gets the same lunar text for
    // 4 March.
    const Case cases[] = {
        {0, 0, 0, 5, u"2024年02月29日", u"星期四", u"23时59分58秒", u"01月01日"},
        {1, 0, 1, 6, u"2024-02-29", u"星期四", u"23:59:58", u"农历01月01日"},
        {2, 0, 2, 7, u"24年02月", u"星期四", u"23时59分", u"十二月初一"},
        {3, 0, 3, 8, u"24年02月29日", u"星期四", u"23:59", u"农历十二月初一"},
        {4, 1, 4, 9, u"24-02-29", u"", u"", u""},
        {5, 0, -1, 4, u"02月29日", u"星期四", u"", u""},
        {6, 0, 0, 7, u"", u"星期四", u"23时59分58秒", u"十二月初一"},
    };
    for (const Case& c : cases) {
        DateLook look = Look();
        look.DateFormat = c.date;
        look.WeekdayFormat = c.weekday;
        look.TimeFormat = c.time;
        look.LunarFormat = c.lunar;
        const auto texts = CDateCrol::TextsAt(look, leap);
        EXPECT_EQ(texts[E::DateElement], QString::fromUtf16(c.dateText)) << c.date;
        EXPECT_EQ(texts[E::WeekdayElement], QString::fromUtf16(c.weekdayText)) << c.weekday;
        EXPECT_EQ(texts[E::TimeElement], QString::fromUtf16(c.timeText)) << c.time;
        EXPECT_EQ(texts[E::LunarElement], QString::fromUtf16(c.lunarText)) << c.lunar;
    }
    DateLook look = Look();
    const char16_t* names[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
    // The name is picked by the WallTime's last field, 0 giving the first name, while the day of
    // the month runs from 3 to 9 March alongside it.
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(CDateCrol::TextsAt(look, WallTime{2024, 3, 3 + d, 0, 0, 0, d})[E::WeekdayElement],
                  QString::fromUtf16(names[d]));
}

TEST_F(DateArea, WeekdayAndLunarTextsStayBuiltInInEveryLanguage)
{
    // The card's strips hold the built-in glyphs: a translated name would not match them.
    UiTexts().SetText(73, QStringLiteral("Monday"));
    UiTexts().SetText(93, QStringLiteral("Month 12 Day 1"));
    // The date format, unlike the weekday and lunar names, is read from the translated texts, so 4
    // March 2024 comes out as 2024Y 03M 04D.
    UiTexts().SetText(61, QStringLiteral("%.4dY %.2dM %.2dD"));
    DateLook look = Look();
    look.WeekdayFormat = 0;
    look.LunarFormat = 7;
    const auto texts = CDateCrol::TextsAt(look, WallTime{2024, 3, 4, 9, 5, 0, 1});
    EXPECT_EQ(texts[E::WeekdayElement], QStringLiteral("星期一"));
    EXPECT_EQ(texts[E::LunarElement], QStringLiteral("十二月初一"));
    EXPECT_EQ(texts[E::DateElement], QStringLiteral("2024Y 03M 04D"));
}

// One row of the layout table: the box handed to LayOut, which elements take part, and the
// expected box and element places, each measured from the box's origin.
struct LayoutCase {
    const char* name;
    int mode, alignment;
    int boxW, boxH;
    bool fixed, date, time;
    std::int64_t W, H;            // the box after layout
    std::int64_t fixedLeft, fixedTop;
    std::int64_t dateLeft, dateTop;
    std::int64_t timeLeft, timeTop;
};

// Widths at height 16: "文本" 32, "2024年02月29日" 112, "23时59分58秒" 96.
const LayoutCase kLayouts[] = {
    {"remaining width is one gap", 0, 2, 200, 32, true, true, false, 200, 32, 0, 8, 88, 8, 0, 0},
    {"too narrow grows, no gap", 0, 2, 112, 32, true, true, false, 144, 32, 0, 8, 32, 8, 0, 0},
    {"top", 0, 1, 240, 20, false, true, true, 240, 20, 0, 0, 0, 0, 144, 0},
    {"bottom grows a short box", 0, 3, 240, 10, false, true, true, 240, 16, 0, 0, 0, 0, 144, 0},
    {"per line, left", 1, 1, 160, 64, false, true, true, 160, 64, 0, 0, 0, 0, 0, 48},
    {"per line, centre", 1, 2, 160, 64, false, true, true, 160, 64, 0, 0, 24, 0, 32, 48},
    {"per line, right, narrow", 1, 3, 80, 20, true, true, true, 112, 48, 80, 0, 0, 16, 16, 32},
    {"one element keeps its place", 0, 2, 200, 16, false, false, true, 200, 16, 0, 0, 0, 0, 0, 0},
};

TEST_F(DateArea, LayoutCases)
{
    // Worked rows: a fixed text and the date in a 200 wide box take 32 + 112 = 144 and leave 56 as
    // one gap, so the date starts at 88, and both sit at (32 - 16) / 2 = 8. In a 112 wide box the
    // same pair grows the box to 144 and the date follows at 32. Date and time in 240 leave 32, so
    // the time starts at 112 + 32 = 144.
    for (const LayoutCase& c : kLayouts) {
        DateLook look = Look();
        look.DisplayMode = c.mode;
        look.Alignment = c.alignment;
        look.Text = c.fixed ? QStringLiteral("文本") : QString();
        look.DateShown = c.date ? 1 : 0;
        look.TimeShown = c.time ? 3 : 0;
        const auto texts = CDateCrol::TextsAt(look, WallTime{2024, 2, 29, 23, 59, 58, 4});
        const InnerBox box{8, 4, c.boxW, c.boxH};
        // Per line mode stacks the elements: right aligned in an 80 by 20 box, the widest text,
        // 112, sets the width and three lines of 16 the height 48, and each element starts at 112
        // minus its width, giving 80 for the fixed text and 16 for the time.
        const E::Layout l = CDateCrol::LayOut(look, box, texts);
        SCOPED_TRACE(c.name);
        // The box keeps its origin whatever it grows to; only its width and height change.
        EXPECT_EQ(l.X, 8);
        EXPECT_EQ(l.Y, 4);
        EXPECT_EQ(l.Width, c.W);
        EXPECT_EQ(l.Height, c.H);
        EXPECT_EQ(l.TakesPart[E::FixedTextElement], c.fixed);
        // No row switches the weekday on, so it never takes part.
        EXPECT_EQ(l.TakesPart[E::WeekdayElement], false);
        if (c.fixed) {
            EXPECT_EQ(l.Widths[E::FixedTextElement], 32);
            EXPECT_EQ(l.Left[E::FixedTextElement], c.fixedLeft);
            EXPECT_EQ(l.Top[E::FixedTextElement], c.fixedTop);
        }
        if (c.date) {
            EXPECT_EQ(l.Widths[E::DateElement], 112);
            EXPECT_EQ(l.Left[E::DateElement], c.dateLeft);
            EXPECT_EQ(l.Top[E::DateElement], c.dateTop);
        }
        if (c.time) {
            EXPECT_EQ(l.Widths[E::TimeElement], 96);
            EXPECT_EQ(l.Left[E::TimeElement], c.timeLeft);
            EXPECT_EQ(l.Top[E::TimeElement], c.timeTop);
        }
    }
}

TEST_F(DateArea, NothingShownLeavesTheBlackBox)
{
    DateLook look = Look();
    look.DateShown = 0;
    // With the date off and no fixed text, the 32 by 16 box keeps its size and every pixel stays
    // 0.
    const auto texts = CDateCrol::TextsAt(look, WallTime{});
    const E::Layout l = CDateCrol::LayOut(look, InnerBox{0, 0, 32, 16}, texts);
    const Bitmap drawing = CDateCrol::Render(look, l, texts);
    ASSERT_EQ(drawing.Width(), 32);
    ASSERT_EQ(drawing.Height(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(drawing.GetPixel(x, y), 0u);
    // A box with nothing inside it and nothing to show is not drawn at all.
    EXPECT_TRUE(CDateCrol::Render(look, CDateCrol::LayOut(look, InnerBox{0, 0, 0, 16}, texts), texts).IsNull());
}

TEST_F(DateArea, DrawShowsTheLocalTimeOnTheCanvasAndKeepsCanvasPlaces)
{
    clocktest::ClockView v;
    const BerlinClock berlin(BerlinMs(2024, 2, 29, 23, 59, 59));
    // The program origin 16,8 plus the area's 8,4 puts the area's box at 24,12 on the canvas, the
    // offset onCanvas compares at.
    v.program->Origin = QPoint(16, 8);
    CDateCrol date;
    v.Attach(date, QStringLiteral("Date,1"), 8, 4, 112, 32);
    date.Text.clear();
    date.TimeShown = 3;
    date.Draw();
    // One line: date at 0, time after the gap; canvas coordinates.
    EXPECT_EQ(date.ElementX[E::DateElement], 24);
    // 20 is 12 plus (32 - 16) / 2, the date centred in the 32 high area.
    EXPECT_EQ(date.ElementY[E::DateElement], 20);
    EXPECT_EQ(date.ElementWidth[E::DateElement], 112);
    // The time follows the date with no gap: 112 + 96 = 208 is wider than the 112 wide area, which
    // grows instead.
    EXPECT_EQ(date.ElementX[E::TimeElement], 24 + 112);
    EXPECT_EQ(date.ElementWidth[E::TimeElement], 96);
    // Its size, reported as drawn: its block in the card data file (ClockCompile).
    EXPECT_GT(date.DataSize, 0);
    EXPECT_EQ(date.ReportedSize, date.DataSize);

    const auto texts = CDateCrol::TextsAt(date, WallTime{2024, 2, 29, 23, 59, 59, 4});
    // Rebuilt from TextsAt, LayOut and Render at the same moment, the drawing must match the
    // pixels Draw left on the canvas.
    const Bitmap expected = CDateCrol::Render(date, CDateCrol::LayOut(date, InnerBoxOf(date), texts), texts);
    ASSERT_EQ(expected.Width(), 208); // grown past the area
    const Bitmap& canvas = v.view.CanvasSurface();
    auto onCanvas = [&](const Bitmap& drawing) {
        for (int y = 0; y < drawing.Height(); ++y)
            for (int x = 0; x < drawing.Width(); ++x)
                if (canvas.GetPixel(24 + x, 12 + y) != drawing.GetPixel(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(onCanvas(expected));

    // The next second is the next day.
    berlin.clock->Advance(1000);
    date.Draw();
    // The clock the view reads now stands at the advanced moment, so these are the texts Draw
    // used.
    const auto next = CDateCrol::TextsAt(date, CurrentLocalClock()->Now());
    EXPECT_EQ(next[E::DateElement], QStringLiteral("2024年03月01日"));
    EXPECT_EQ(next[E::TimeElement], QStringLiteral("00时00分00秒"));
    const Bitmap after = CDateCrol::Render(date, CDateCrol::LayOut(date, InnerBoxOf(date), next), next);
    EXPECT_TRUE(onCanvas(after));
    // The redraw replaced the old picture: the fresh drawing matches and the one from a second
    // earlier no longer does.
    EXPECT_FALSE(onCanvas(expected));
}

// Drawn again a second later, an area draws on the window's thread only what the
// second changed: nothing where no element it shows changed (the time it does not
// show ticks all the same), the changed elements' cells where one did, also across
// midnight; the canvas shows what a drawing made afresh at that moment shows.
TEST_F(DateArea, ASecondLaterOnlyTheChangedCellsAreDrawn)
{
    struct Case {
        const char* name;
        std::function<void(CDateCrol&)> set;
        // The moment the clock starts at before the second is added.
        std::int64_t from; // ms
    };
    const Case cases[] = {
        {"the date alone", [](CDateCrol&) {}, BerlinMs(2024, 2, 29, 12, 0, 0)},
        {"the time too", [](CDateCrol& d) { d.TimeShown = 3; }, BerlinMs(2024, 2, 29, 12, 0, 0)},
        {"every element, one per line, with a fixed text",
         [](CDateCrol& d) {
             d.Text = QStringLiteral("Open");
             d.WeekdayShown = 2;
             d.TimeShown = 3;
             d.TimeFormat = 1;
             d.LunarShown = 4;
             d.DisplayMode = 1;
             d.Alignment = 3;
         },
         BerlinMs(2024, 2, 29, 12, 0, 0)},
        {"the time and weekday at midnight",
         [](CDateCrol& d) {
             d.WeekdayShown = 2;
             d.TimeShown = 3;
         },
         BerlinMs(2024, 2, 29, 23, 59, 59)},
    };
    // Each case gets its own view, a clock at its own start and an area 248 wide, so every element
    // fits on one line.
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        clocktest::ClockView v;
        const BerlinClock berlin(one.from);
        CDateCrol date;
        // Room on the screen for every element on one line.
        v.Attach(date, QStringLiteral("Date,1"), 0, 4, 248, 96);
        date.Text.clear();
        one.set(date);
        date.Draw();
        // Builds afresh, at the clock's current moment, the image the area should show and where
        // its box sits on the canvas.
        const auto drawn = [&] {
            const auto texts = CDateCrol::TextsAt(date, CurrentLocalClock()->Now());
            const CDateCrol::Layout layout = CDateCrol::LayOut(date, InnerBoxOf(date), texts);
            return std::pair(CDateCrol::Render(date, layout, texts).Image(), QPoint(int(layout.X), int(layout.Y)));
        };
        const auto onCanvas = [&] {
            const auto [picture, at] = drawn();
            return v.view.CanvasSurface().Image().copy(QRect(at, picture.size())) == picture;
        };
        ASSERT_TRUE(onCanvas());
        const QImage before = drawn().first;

        // Counts taken before the tick: the redraw must add neither a content drawing nor drawing
        // memory on this thread.
        const int drawnHere = ContentDrawingsOnThisThread();
        const int madeHere = DrawingMemoryMadeOnThisThread();
        berlin.clock->Advance(1000);
        date.Draw();
        EXPECT_EQ(ContentDrawingsOnThisThread() - drawnHere, 0);
        EXPECT_EQ(DrawingMemoryMadeOnThisThread() - madeHere, 0);
        EXPECT_TRUE(onCanvas());
        // The picture changes only in cases with TimeShown 3: the date alone at noon looks the
        // same one second later.
        EXPECT_EQ(drawn().first != before, date.TimeShown == 3);
    }
}

// An edit that changes nothing the area draws makes no drawing ahead for it: the time
// difference (not applied), the format, colour or size of an element not shown, the
// font of an empty fixed text. What it shows changed, a drawing is made.
TEST_F(DateArea, OnlyAChangeOfWhatIsDrawnMakesADrawingAhead)
{
    struct Case {
        const char* name;
        std::function<void(CDateCrol&)> set;
        // Whether the edit must make a drawing ahead.
        bool makes;
    };
    const Case cases[] = {
        {"time difference", [](CDateCrol& d) { d.TimeDiffHours = 5; }, false},
        {"time difference sign", [](CDateCrol& d) { d.TimeDiffSign = 1; }, false},
        {"format of the time not shown", [](CDateCrol& d) { d.TimeFormat = 2; }, false},
        {"colour of the weekday not shown", [](CDateCrol& d) { d.WeekdayColour = 65280; }, false},
        {"size of the lunar date not shown", [](CDateCrol& d) { d.LunarHeight = 40; }, false},
        {"face of an empty fixed text", [](CDateCrol& d) { d.FaceName = QStringLiteral("黑体"); }, false},
        {"height of an empty fixed text", [](CDateCrol& d) { d.CharHeight = 40; }, false},
        {"colour of the date", [](CDateCrol& d) { d.DateColour = 65280; }, true},
        {"the time shown", [](CDateCrol& d) { d.TimeShown = 3; }, true},
        {"a fixed text", [](CDateCrol& d) { d.Text = QStringLiteral("A"); }, true},
    };
    // Ticks of the clock on an unchanged area, each checked through a renamed copy.
    const struct {
        const char* name;
        int timeShown;
        std::int64_t later; // ms
        bool makes;
    } ticks[] = {
        // Drawn into the drawing in use, cell by cell.
        {"a second later, with the time", 3, 1000, false},
        {"a second later, without it", 0, 1000, false},
        {"across midnight, with the time", 3, 12 * 3600 * 1000, false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        clocktest::ClockView v;
        const BerlinClock berlin(BerlinMs(2024, 2, 29, 12, 0, 0));
        CDateCrol date;
        v.Attach(date, QStringLiteral("Date,1"), 8, 4, 240, 96);
        date.Text.clear();
        date.Draw();
        // The candidate starts as a copy of the area already drawn, so only the edit made by set
        // differs; PreparesLook and PrepareLook must both agree with makes.
        CDateCrol candidate(date);
        one.set(candidate);
        EXPECT_EQ(candidate.PreparesLook(), one.makes);
        EXPECT_EQ(static_cast<bool>(candidate.PrepareLook()), one.makes);
    }
    for (const auto& one : ticks) {
        SCOPED_TRACE(one.name);
        clocktest::ClockView v;
        const BerlinClock berlin(BerlinMs(2024, 2, 29, 12, 0, 0));
        CDateCrol date;
        v.Attach(date, QStringLiteral("Date,1"), 8, 4, 240, 96);
        date.Text.clear();
        date.TimeShown = one.timeShown;
        date.Draw();
        berlin.clock->Advance(one.later);
        CDateCrol candidate(date);
        // Only the name differs from the drawn area, and even twelve hours after noon, which
        // reaches midnight of 1 March, no drawing is made ahead.
        candidate.Name = QStringLiteral("n");
        EXPECT_EQ(candidate.PreparesLook(), one.makes);
        EXPECT_EQ(static_cast<bool>(candidate.PrepareLook()), one.makes);
    }
}

TEST_F(DateArea, RecordByHand)
{
    CDateCrol date;
    date.Key = QStringLiteral("Date,3");
    date.Width = 112;
    date.Height = 32;
    date.CharHeight = 16;
    date.Italic = 7; // any set flag is written as 1
    date.TextColor = 65280;
    date.Text = QStringLiteral("ab");
    date.TimeDiffSign = 1;
    date.TimeDiffHours = 5;
    date.TimeDiffMinutes = 30;
    date.DateFormat = 5;
    date.TimeFormat = 3;
    date.LunarFormat = 8;
    date.WeekdayColour = 65535;
    date.LunarColour = 65280;
    date.DisplayMode = 1;
    date.WeekdayShown = 2;
    date.LunarShown = 4;
    date.WeekdayHeight = 24;
    date.LunarHeight = 12;
    // Each of the fifteen element words gets its own value, so its position in the record can be
    // told apart in the bytes below.
    date.ElementY = {0, 1, 2, 3, 4};
    date.ElementX = {5, 6, 7, 8, 9};
    date.ElementWidth = {10, 11, 12, 13, 14};
    date.Alignment = 3;

    // Sliced to its base, the area stores only the base's bytes; the area's own fields must follow
    // these unchanged.
    CControlWindow base = date;
    const QByteArray whole = clocktest::Store(date);
    const QByteArray head = clocktest::Store(base);
    ASSERT_TRUE(whole.startsWith(head));
    // Numbers are 4-byte little-endian words except where a single byte is written: the face and
    // the fixed text are each a length byte followed by that many bytes, and italic and underline
    // take one byte each. So TextColor 65280 reads 00ff0000 and the text ab is 02 6162.
    EXPECT_EQ(whole.mid(head.size()),
              Hex("00000000 10000000 c8000000"           // character width, height, weight
                  " 04 cbcecce5"                          // face
                  " 01 00"                                // italic, underline
                  " 00ff0000 02 6162"                     // fixed colour and text
                  " 01000000 05000000 1e000000"           // time difference
                  " 05000000 00000000 03000000 08000000"  // formats
                  " ff000000 ffff0000 ff000000 00ff0000"  // colours
                  " 01000000"                             // display mode
                  " 01000000 02000000 00000000 04000000"  // shown
                  " 10000000 18000000 10000000 0c000000"  // heights
                  " 00000000 01000000 02000000 03000000 04000000"
                  " 05000000 06000000 07000000 08000000 09000000"
                  " 0a000000 0b000000 0c000000 0d000000 0e000000"
                  " 03000000"));                          // alignment, last

    CDateCrol back;
    clocktest::Load(back, whole);
    // Loading and storing again must give the same bytes, and the checks below show where single
    // fields land, Italic coming back as 1, not 7.
    EXPECT_EQ(clocktest::Store(back), whole);
    EXPECT_EQ(back.Alignment, 3);
    EXPECT_EQ(back.DisplayMode, 1);
    EXPECT_EQ(back.Text, QStringLiteral("ab"));
    EXPECT_EQ(back.Italic, 1);
    EXPECT_EQ(back.WeekdayHeight, 24);
    EXPECT_EQ(back.ElementWidth[4], 14);
    EXPECT_EQ(back.TimeDiffMinutes, 30);
    EXPECT_EQ(back.Key, QStringLiteral("Date,3"));
}

TEST_F(DateArea, ShortRecordIsADamagedFile)
{
    CDateCrol date;
    const QByteArray whole = clocktest::Store(date);
    CDateCrol back;
    // Cutting the last two bytes leaves the final alignment word short, and loading reports this
    // by throwing ArchiveException.
    EXPECT_THROW(clocktest::Load(back, whole.left(whole.size() - 2)), ArchiveException);
}

} // namespace
} // namespace korva
