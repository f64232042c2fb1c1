/*
 * Exercises the countdown area CCipherTimeCrol against a Berlin wall clock that is held in scope
 * around each read of "now". It covers the area's defaults, the days, hours, minutes and seconds
 * left before a target, the text of each display style, and the pixel offsets of its digit pieces.
 * It also covers what Compile builds, what Draw paints on a view's canvas, and the byte layout of
 * its stored record. Compile yields a background piece, then a piece that carries only the target,
 * then one piece per digit position, all pointing at one shared digit strip. Most tests fix "now"
 * at one second before midnight on 29 February 2024.
 */
#include <climits>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/ciphertimecrol.h"

namespace korva {
namespace {

using clocktest::BerlinClock;
using clocktest::BerlinMs;
using clocktest::Hex;
using C = CCipherTimeCrol;

class Countdown : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

// The wall clock of Berlin at an instant, as the installed clock reads it.
WallTime BerlinAt(int y, int mo, int d, int h, int mi, int s)
{
    // Now is read while berlin is still in scope, so it reports the constructed instant; the
    // WallTime returned is a plain value and outlives the clock.
    const BerlinClock berlin(BerlinMs(y, mo, d, h, mi, s));
    return CurrentLocalClock()->Now();
}

TEST_F(Countdown, ConstructorDefaultsAndTheAddCommandsEmptyText)
{
    // Holding the clock across the construction makes the default target equal to this instant, as
    // the check on Target shows.
    const BerlinClock berlin(BerlinMs(2024, 2, 29, 23, 59, 59));
    CCipherTimeCrol c;
    EXPECT_EQ(c.Target, OleDateTime(2024, 2, 29, 23, 59, 59)); // now
    EXPECT_EQ(c.FaceName, QStringLiteral("宋体"));
    EXPECT_EQ(c.Text, QStringLiteral("倒计时"));
    EXPECT_EQ(c.CharWidth, 0);
    EXPECT_EQ(c.CharHeight, 16);
    EXPECT_EQ(c.Style, 2);
    EXPECT_EQ(c.DigitHeight, 16);
    EXPECT_EQ(c.Weight, 200);
    EXPECT_EQ(c.HeightCopy, 16);
    EXPECT_EQ(c.DigitTextWidth, 0); // set before any Draw
    // A new countdown shows no days in the four-digit style.
    EXPECT_EQ(C::TextAt(c, CurrentLocalClock()->Now()), QStringLiteral("0000天"));
    // After SetAddDefaults the fixed text is empty; NameSlot, AddWidth and AddHeight are read as
    // static members and checked as they stand.
    c.SetAddDefaults();
    EXPECT_TRUE(c.Text.isEmpty());
    EXPECT_EQ(C::NameSlot, 485);
    EXPECT_EQ(C::AddWidth, 112);
    EXPECT_EQ(C::AddHeight, 16);
}

// The countdown at fixed instants in Berlin: calendar days and wall-clock fields,
// whatever the length of the days between.
TEST_F(Countdown, RemainingTimeAtFixedInstants)
{
    // Days is the signed difference in calendar days. DaysLeft, Hours, Minutes and Seconds are the
    // time still to go, counted on the wall clock, and they are all zero once the target is past.
    struct Case {
        const char* what;
        WallTime now;
        OleDateTime target;
        std::int64_t days, daysLeft;
        int h, m, s;
    };
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    // From 26 October 12:00 to 28 October 11:00 the wall clock spans 47 hours, so DaysLeft is 1
    // and Hours is 23, although the 25-hour day makes the real span 48 hours; the calendar count
    // is still 2.
    const Case cases[] = {
        {"one second to the next day", leapNight, {2024, 3, 1, 0, 0, 0}, 1, 0, 0, 0, 1},
        {"target now", leapNight, {2024, 2, 29, 23, 59, 59}, 0, 0, 0, 0, 0},
        {"over the 23-hour day", BerlinAt(2024, 3, 30, 12, 0, 0), {2024, 4, 1, 12, 0, 0}, 2, 2, 0, 0, 0},
        {"back over the 23-hour day", BerlinAt(2024, 4, 1, 12, 0, 0), {2024, 3, 30, 12, 0, 0}, -2, 0, 0, 0, 0},
        {"over the 25-hour day", BerlinAt(2024, 10, 26, 12, 0, 0), {2024, 10, 28, 11, 0, 0}, 2, 1, 23, 0, 0},
        {"back over the 25-hour day", BerlinAt(2024, 10, 28, 11, 0, 0), {2024, 10, 26, 12, 0, 0}, -2, 0, 0, 0, 0},
        // The hour skipped and the hour repeated count on the wall clock.
        {"across the skipped hour", BerlinAt(2024, 3, 31, 1, 59, 59), {2024, 3, 31, 3, 0, 0}, 0, 0, 1, 0, 1},
        {"in the repeated hour", BerlinAt(2024, 10, 27, 2, 30, 0), {2024, 10, 27, 3, 0, 0}, 0, 0, 0, 30, 0},
        {"tomorrow, earlier in the day", leapNight, {2024, 3, 1, 8, 0, 0}, 1, 0, 8, 0, 1},
        {"yesterday", leapNight, {2024, 2, 28, 23, 59, 59}, -1, 0, 0, 0, 0},
        {"today, earlier", leapNight, {2024, 2, 29, 8, 0, 0}, 0, 0, 0, 0, 0},
        {"first day a target may have", leapNight, {1900, 1, 1, 0, 0, 0}, -45349, 0, 0, 0, 0},
        {"the day before 1970", leapNight, {1969, 12, 31, 0, 0, 0}, -19783, 0, 0, 0, 0},
        {"past 3000", leapNight, {3001, 1, 1, 0, 0, 0}, 356783, 356782, 0, 0, 1},
        {"last day a target may have", leapNight, {9999, 12, 31, 23, 59, 59}, 2913114, 2913114, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every target here lies between 1 January 1900 and 31 December 9999, so Remaining is only
        // asked about countable targets.
        ASSERT_TRUE(C::Countable(c.target));
        const CountdownTime left = C::Remaining(c.target, c.now);
        EXPECT_EQ(left.Days, c.days);
        EXPECT_EQ(left.DaysLeft, c.daysLeft);
        EXPECT_EQ(left.Hours, c.h);
        EXPECT_EQ(left.Minutes, c.m);
        EXPECT_EQ(left.Seconds, c.s);
    }
}

TEST_F(Countdown, TextsOfTheStyles)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    struct Case {
        OleDateTime target;
        int style;
        const char* text;
    };
    // Styles 0, 1 and 2 show the calendar days with two, three and four digits and no sign, so
    // yesterday gives 0001天. Styles 4, 5 and 6 show DaysLeft with the same widths, followed by
    // hours, minutes and seconds. Style 3, 7 and -1 give an empty text.
    const Case cases[] = {
        {{2024, 3, 1, 0, 0, 0}, 4, "00天00时00分01秒"},
        {{2024, 3, 1, 0, 0, 0}, 0, "01天"},
        {{2024, 3, 1, 8, 0, 0}, 1, "001天"},       // tomorrow: one day
        {{2024, 3, 1, 8, 0, 0}, 5, "000天08时00分01秒"}, // and no whole day left
        {{2024, 2, 28, 23, 59, 59}, 2, "0001天"},   // yesterday: one day since
        {{2024, 2, 28, 23, 59, 59}, 6, "0000天00时00分00秒"},
        {{2024, 2, 29, 8, 0, 0}, 2, "0000天"},
        {{2024, 7, 1, 23, 59, 59}, 0, "123天"}, // more digits than the style's, drawn in full
        {{1900, 1, 1, 0, 0, 0}, 2, "45349天"},
        {{9999, 12, 31, 23, 59, 59}, 6, "2913114天00时00分00秒"},
        {{2024, 3, 1, 0, 0, 0}, 3, ""}, // no such style
        {{2024, 3, 1, 0, 0, 0}, 7, ""},
        {{2024, 3, 1, 0, 0, 0}, -1, ""},
    };
    // One look is reused across the cases; each case overwrites only Target and Style, so every
    // other field keeps its default.
    CountdownLook look;
    for (const Case& c : cases) {
        look.Target = c.target;
        look.Style = c.style;
        EXPECT_EQ(C::TextAt(look, leapNight), QString::fromUtf8(c.text)) << c.style << " " << c.text;
    }
}

TEST_F(Countdown, TargetsItCannotCountToShowNothing)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    CountdownLook look;
    // A 30 February makes no valid date, and 31 December 1899 lies below the countable range; in
    // both cases TextAt gives nothing rather than a number.
    look.Target = OleDateTime(2024, 2, 30, 0, 0, 0); // no such day
    EXPECT_FALSE(C::Countable(look.Target));
    EXPECT_TRUE(C::TextAt(look, leapNight).isEmpty());
    look.Target = OleDateTime(1899, 12, 31, 23, 59, 59);
    EXPECT_FALSE(C::Countable(look.Target));
    EXPECT_TRUE(C::TextAt(look, leapNight).isEmpty());
    EXPECT_TRUE(C::Countable(OleDateTime(1900, 1, 1, 0, 0, 0)));
}

TEST_F(Countdown, DigitPositionsOfEveryStyle)
{
    struct Case {
        int style;
        int h;
        std::vector<std::pair<int, int>> pieces; // code, offset in pixels
    };
    const Case cases[] = {
        {0, 16, {{54, 0}, {55, 8}}},
        {1, 16, {{53, 0}, {54, 8}, {55, 16}}},
        {2, 16, {{52, 0}, {53, 8}, {54, 16}, {55, 24}}},
        {4, 16, {{50, 0}, {51, 8}, {58, 32}, {59, 40}, {60, 64}, {61, 72}, {62, 96}, {63, 104}}},
        {5, 16, {{49, 0}, {50, 8}, {51, 16}, {58, 40}, {59, 48}, {60, 72}, {61, 80}, {62, 104}, {63, 112}}},
        {6, 16, {{48, 0}, {49, 8}, {50, 16}, {51, 24}, {58, 48}, {59, 56}, {60, 80}, {61, 88}, {62, 112}, {63, 120}}},
        // An odd height: the third day digit sits at h, one pixel right of 2c.
        {1, 15, {{53, 0}, {54, 7}, {55, 15}}},
        {5, 15, {{49, 0}, {50, 7}, {51, 15}, {58, 35}, {59, 42}, {60, 63}, {61, 70}, {62, 91}, {63, 98}}},
        {6, 15, {{48, 0}, {49, 7}, {50, 15}, {51, 21}, {58, 42}, {59, 49}, {60, 70}, {61, 77}, {62, 98}, {63, 105}}},
        {3, 16, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> got;
        // A style with no positions, such as 3, yields an empty list, which must match the empty
        // expectation.
        for (const C::DigitPosition& p : C::DigitPositions(c.style))
            got.emplace_back(p.code, p.cells * (c.h / 2) + p.heights * c.h);
        EXPECT_EQ(got, c.pieces) << c.style << " at " << c.h;
    }
}

std::vector<int> CountdownCodes(const ClockPieceList& pieces)
{
    // Codes are collected in list order, so one comparison checks both the codes and their order.
    std::vector<int> codes;
    for (const TextWndPro& p : pieces)
        codes.push_back(p.Code);
    return codes;
}

// An area at (8, 4) of its program without fixed text.
CCipherTimeCrol CountdownPlain(int style, int h, OleDateTime target)
{
    CCipherTimeCrol c;
    c.Key = QStringLiteral("CipherTime,1");
    c.ProgramPos = QPoint(8, 4);
    c.Width = 200;
    c.Height = 16;
    // With no fixed text the digits start at the box's left edge; DigitHeight and CharHeight are
    // set together to h.
    c.Text.clear();
    c.Style = style;
    c.DigitHeight = h;
    c.CharHeight = h;
    c.Target = target;
    return c;
}

TEST_F(Countdown, CompileGivesTheBackgroundTheTargetAndTheDigits)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    for (int style : {0, 1, 2, 4, 5, 6}) {
        CCipherTimeCrol c = CountdownPlain(style, 16, OleDateTime(2024, 3, 1, 0, 0, 0));
        ASSERT_TRUE(c.Compile({1, 1}, leapNight));
        // The count checked next must still be two plus the digit positions after the second
        // compile, so the list is rebuilt rather than appended to.
        ASSERT_TRUE(c.Compile({1, 1}, leapNight)); // not doubled
        const auto positions = C::DigitPositions(style);
        ASSERT_EQ(c.Pieces.Size(), 2 + positions.size()) << style;
        EXPECT_EQ(c.Pieces[0].Code, 1);
        EXPECT_EQ(c.Pieces[0].X, 8);
        EXPECT_EQ(c.Pieces[0].Y, 4);
        EXPECT_EQ(c.Pieces[0].Width, 200);
        EXPECT_EQ(c.Pieces[0].Height, 16);
        EXPECT_EQ(c.Pieces[0].BytesPerRow, 28); // 200 up to 224
        // The target's piece: its code alone.
        const TextWndPro& target = c.Pieces[1];
        EXPECT_EQ(target.Code, 2);
        EXPECT_EQ(target.BytesPerRow, 0);
        EXPECT_EQ(target.X, 0);
        EXPECT_EQ(target.Width, 0);
        EXPECT_FALSE(target.Buffer);
        EXPECT_EQ(target.Length, 0);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const TextWndPro& p = c.Pieces[2 + i];
            EXPECT_EQ(p.Code, positions[i].code);
            // The digit's x is the area's 8 plus cells * 8 plus heights * 16, the DigitPositions
            // offsets at h 16 with nothing before them.
            EXPECT_EQ(p.X, 8 + positions[i].cells * 8 + positions[i].heights * 16);
            EXPECT_EQ(p.Y, 4);
            EXPECT_EQ(p.Width, 8);
            EXPECT_EQ(p.Height, 16);
            EXPECT_EQ(p.BytesPerRow, 12); // ten cells of 8, up to 96
            EXPECT_EQ(p.Buffer, c.Pieces[2].Buffer); // one strip for every digit
        }
    }
}

TEST_F(Countdown, DigitsFollowTheFixedTextAndTheBorder)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    CCipherTimeCrol c = CountdownPlain(1, 15, OleDateTime(2024, 3, 1, 0, 0, 0));
    c.Text = QStringLiteral("倒计时");
    // A border of 3 shrinks the box on each side: (8, 4) 200 x 16 becomes (11, 7) 194 x 10, and
    // the digits start after the fixed text at 11 + FixedWidth.
    c.BorderOn = true;
    c.BorderWidth = 3;
    ASSERT_TRUE(c.Compile({1, 1}, leapNight));
    ASSERT_GT(c.FixedWidth, 0);
    EXPECT_EQ(CountdownCodes(c.Pieces), (std::vector<int>{1, 2, 53, 54, 55}));
    EXPECT_EQ(c.Pieces[0].X, 11);
    EXPECT_EQ(c.Pieces[0].Y, 7);
    EXPECT_EQ(c.Pieces[0].Width, 194);
    EXPECT_EQ(c.Pieces[0].Height, 10);
    EXPECT_EQ(c.Pieces[2].X, 11 + c.FixedWidth);
    // The offsets 7 and 15 are the ones DigitPositions gives for style 1 at h 15, and each digit
    // is 15 / 2 = 7 wide.
    EXPECT_EQ(c.Pieces[3].X, 11 + c.FixedWidth + 7);
    EXPECT_EQ(c.Pieces[4].X, 11 + c.FixedWidth + 15);
    EXPECT_EQ(c.Pieces[4].Width, 7);
    EXPECT_EQ(c.HeightCopy, 15);
    EXPECT_GT(c.DigitTextWidth, 0);
}

TEST_F(Countdown, StyleThreeGivesTheBackgroundAndTheTargetOnly)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    CCipherTimeCrol c = CountdownPlain(3, 16, OleDateTime(2024, 3, 1, 0, 0, 0));
    c.Text = QStringLiteral("倒计时");
    ASSERT_TRUE(c.Compile({1, 1}, leapNight));
    // Style 3 has no digit positions, so only the background and the target piece remain and no
    // digit text width is set.
    EXPECT_EQ(CountdownCodes(c.Pieces), (std::vector<int>{1, 2}));
    // Only the fixed text is drawn.
    EXPECT_GT(clocktest::LitCount(clocktest::UnpackBackground(c.Pieces[0], false)), 0);
    EXPECT_EQ(c.DigitTextWidth, 0);
}

TEST_F(Countdown, NothingInsideGivesNoPieces)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    CCipherTimeCrol c = CountdownPlain(2, 16, OleDateTime(2024, 3, 1, 0, 0, 0));
    c.BorderOn = true;
    c.BorderWidth = 8; // 16 high: nothing inside
    QString error;
    // An empty inside is not an error: Compile succeeds, leaves the list empty and writes no
    // message.
    EXPECT_TRUE(c.Compile({1, 1}, leapNight, &error));
    EXPECT_TRUE(c.Pieces.Empty());
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(Countdown, ATargetItCannotCountToFailsTheCompileWithAMessage)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    // 31 December 1899 is below 1900, and 2023 has no 29 February.
    for (const OleDateTime& target : {OleDateTime(1899, 12, 31, 0, 0, 0), OleDateTime(2023, 2, 29, 0, 0, 0)}) {
        CCipherTimeCrol c = CountdownPlain(2, 16, OleDateTime(2024, 3, 1, 0, 0, 0));
        // A good compile fills the list first, so the empty list after the failing compile shows
        // that the old pieces are dropped.
        ASSERT_TRUE(c.Compile({1, 1}, leapNight));
        c.Target = target;
        QString error;
        EXPECT_FALSE(c.Compile({1, 1}, leapNight, &error));
        EXPECT_TRUE(c.Pieces.Empty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(Countdown, AHugeBoxFailsTheCompileWithAMessage)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    CCipherTimeCrol c = CountdownPlain(2, 16, OleDateTime(2024, 3, 1, 0, 0, 0));
    // A box of INT_MAX by INT_MAX is refused with a message instead of being rendered.
    c.Width = INT_MAX;
    c.Height = INT_MAX;
    QString error;
    EXPECT_FALSE(c.Compile({1, 1}, leapNight, &error));
    EXPECT_TRUE(c.Pieces.Empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(Countdown, TheBackgroundShowsNoDaysAndTheTimeLeftNow)
{
    const WallTime leapNight = BerlinAt(2024, 2, 29, 23, 59, 59);
    // From 23:59:59 to 5 March 00:00 is four days and one second; the background draws the days as
    // zeros and the hours, minutes and seconds left at compile time.
    CCipherTimeCrol a = CountdownPlain(4, 16, OleDateTime(2024, 3, 5, 0, 0, 0));
    CCipherTimeCrol b = CountdownPlain(4, 16, OleDateTime(2024, 3, 5, 0, 0, 0));
    ASSERT_TRUE(a.Compile({1, 1}, leapNight));
    // Drawn by hand: "00天00时00分01秒", no fixed text.
    CountdownLook look = b;
    const Bitmap expected =
        C::Render(look, InnerBox{8, 4, 200, 16}, QStringLiteral("00天00时00分01秒"));
    const clocktest::Pixels bg = clocktest::UnpackBackground(a.Pieces[0], false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(bg.At(x, y), (expected.GetPixel(x, y) & 0xFF) > 17) << x << "," << y;
}

TEST_F(Countdown, DrawNeverThrowsAndShowsTheFixedTextForATargetItCannotCountTo)
{
    clocktest::ClockView v;
    const BerlinClock berlin(BerlinMs(2024, 2, 29, 23, 59, 59));
    CCipherTimeCrol c;
    // The area is attached at (8, 4) with a size of 112 by 16, the values AddWidth and AddHeight
    // hold.
    v.Attach(c, QStringLiteral("CipherTime,1"), 8, 4, 112, 16);
    c.UpdatePosition();
    // 1850 is below 1900, so no count can be made, yet Draw must still paint the fixed text.
    c.Target = OleDateTime(1850, 1, 1, 0, 0, 0);
    EXPECT_NO_THROW(c.Draw());
    const CountdownLook look = c;
    // Rendering with an empty text gives the fixed text alone, placed at the area's origin on the
    // canvas.
    const Bitmap expected = C::Render(look, InnerBox{0, 0, 112, 16}, QString());
    const Bitmap& canvas = v.view.CanvasSurface();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 112; ++x)
            ASSERT_EQ(canvas.GetPixel(8 + x, 4 + y), expected.GetPixel(x, y)) << x << "," << y;
    EXPECT_GT(c.FixedWidth, 0);
    EXPECT_EQ(c.DigitTextWidth, 0);
    // Its size, reported as drawn: its block in the card data file (ClockCompile).
    EXPECT_GT(c.DataSize, 0);
    EXPECT_EQ(c.ReportedSize, c.DataSize);

    // A countable target: the countdown follows the fixed text.
    c.Target = OleDateTime(2024, 3, 1, 0, 0, 0);
    // Drawing again with a countable target sets a digit text width, so the same Draw switches
    // back to counting.
    c.Draw();
    EXPECT_GT(c.DigitTextWidth, 0);
}

TEST_F(Countdown, RecordByHand)
{
    CCipherTimeCrol c;
    c.Key = QStringLiteral("CipherTime,3");
    c.FaceName = QStringLiteral("宋体");
    c.CharWidth = 0;
    c.CharHeight = 16;
    c.TextColor = 255;
    c.DigitColor = 65280;
    c.Style = 5;
    c.DigitHeight = 16;
    c.Weight = 800;
    c.Italic = 3; // any set flag is written as 1
    c.Underline = 0;
    c.Text = QStringLiteral("倒计时");
    c.FixedWidth = 48;
    c.HeightCopy = 16;
    c.DigitTextWidth = 0;
    c.Target = OleDateTime(2024, 3, 31, 2, 30, 0); // Berlin skips this hour; the card does not care

    // Slicing to CControlWindow gives the part the base class stores, and the countdown's own
    // fields must follow it directly.
    CControlWindow base = c;
    const QByteArray whole = clocktest::Store(c);
    const QByteArray head = clocktest::Store(base);
    ASSERT_TRUE(whole.startsWith(head));
    // Every number here is a little-endian 32-bit word, except the two flag bytes and the text,
    // which is a one-byte length followed by its six bytes. For example, weight 800 is 0x320,
    // written 20 03 00 00, and the target is 2024 (0x7e8), 3, 31, 2, 30, 0.
    EXPECT_EQ(whole.mid(head.size()),
              Hex("04 cbcecce5 00000000 10000000"        // face, char width and height
                  " ff000000 00ff0000 05000000 10000000" // colours, style, digit height
                  " 20030000 01 00"                      // weight, italic, underline
                  " 06 b5b9bcc6cab1"                     // fixed text
                  " 30000000 10000000 0000000000000000"  // fixed width, height copy, spare
                  " 00000000"                            // digit text width
                  " e8070000 03000000 1f000000 02000000 1e000000 00000000")); // target

    CCipherTimeCrol back;
    clocktest::Load(back, whole);
    // Loading and storing again reproduces the bytes, Italic comes back as 1, and a record one
    // byte short throws ArchiveException.
    EXPECT_EQ(clocktest::Store(back), whole);
    EXPECT_EQ(back.Target, c.Target);
    EXPECT_EQ(back.Italic, 1);
    EXPECT_EQ(back.Text, c.Text);
    EXPECT_THROW(clocktest::Load(back, whole.left(whole.size() - 1)), ArchiveException);

    // A target that is no date is stored as six -1 and read back as none.
    c.Target = OleDateTime(2024, 2, 30, 0, 0, 0);
    const QByteArray invalid = clocktest::Store(c);
    // The target fills the last 24 bytes, so an invalid one shows there as six words of -1; the
    // round trip keeps it invalid and byte-identical.
    EXPECT_EQ(invalid.right(24), Hex("ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff"));
    clocktest::Load(back, invalid);
    EXPECT_FALSE(back.Target.IsValid());
    EXPECT_EQ(clocktest::Store(back), invalid);
}

} // namespace
} // namespace korva
