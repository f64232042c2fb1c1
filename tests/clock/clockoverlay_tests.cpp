// The countdown and the temperature as the card shows them: for each piece, the
// strip cell of the value it reads over the background. At the moment of compiling
// the background already shows those values, so each cell must equal the background
// under it.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/zqcrol.h"

namespace korva {
namespace {

// Compares every piece after the first `skip` with the background, in both planes;
// `value` gives the strip cell a piece reads. Returns the pieces compared.
template <typename ValueOf>
int CheckPieces(const ClockPieceList& pieces, std::size_t skip, bool vertical, ValueOf value, int cells)
{
    int checked = 0;
    const TextWndPro& bg = pieces[0];
    for (int plane = 0; plane < 2; ++plane) {
        const clocktest::Pixels background = clocktest::UnpackBackground(bg, vertical, plane);
        for (std::size_t i = skip; i < pieces.Size(); ++i) {
            const TextWndPro& piece = pieces[i];
            const int v = value(piece.Code);
            const clocktest::Pixels cell = clocktest::StripCell(piece, v, vertical, 2, plane);
            const clocktest::Pixels under = clocktest::CellUnder(background, bg, piece);
            EXPECT_EQ(cell.Lit, under.Lit) << "code " << piece.Code << " value " << v << " plane " << plane;
            EXPECT_NE(clocktest::StripCell(piece, (v + 1) % cells, vertical, 2, plane).Lit, under.Lit)
                << "code " << piece.Code;
            ++checked;
        }
    }
    return checked;
}

class ClockOverlay : public clocktest::InLanguages {};

TEST_P(ClockOverlay, CountdownDigitsShowWhatTheBackgroundShows)
{
    // 5 h 37 min 42 s left on the wall clock; the background shows no days.
    const WallTime now{2024, 2, 29, 18, 22, 17, 4};
    int checked = 0;
    for (const bool vertical : {false, true})
        for (int h : {16, 24})
            for (int style : {0, 1, 2, 4, 5, 6}) {
                SCOPED_TRACE(testing::Message() << "style " << style << " h " << h << (vertical ? " vertical" : ""));
                CCipherTimeCrol c;
                c.ProgramPos = QPoint(16, 8);
                c.Width = 320;
                c.Height = 32;
                c.Target = OleDateTime(2024, 3, 9, 23, 59, 59);
                c.Style = style;
                c.DigitHeight = h;
                c.CharHeight = 20;
                c.DigitColor = 65535; // both planes
                ASSERT_TRUE(c.Compile({2, vertical ? 2 : 1}, now));
                const auto value = [](int code) {
                    switch (code) {
                    case 58: return 0;
                    case 59: return 5;
                    case 60: return 3;
                    case 61: return 7;
                    case 62: return 4;
                    case 63: return 2;
                    default: return 0; // the days
                    }
                };
                checked += CheckPieces(c.Pieces, 2, vertical, value, 10);
            }
    EXPECT_EQ(checked, 2 * 2 * 2 * (2 + 3 + 4 + 8 + 9 + 10));
}

TEST_P(ClockOverlay, TemperatureWindowsShowTheSample)
{
    int checked = 0;
    for (const bool vertical : {false, true})
        for (int h : {16, 24})
            for (int format : {0, 1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << "format " << format << " h " << h << (vertical ? " vertical" : ""));
                CZqCrol t;
                t.ProgramPos = QPoint(16, 8);
                t.Width = 200;
                t.Height = 32;
                t.TextHeight = 20;
                t.Format = format;
                t.DigitHeight = h;
                t.DigitColor = 65535;
                ASSERT_TRUE(t.Compile({2, vertical ? 2 : 1}));
                // The sample "+23.4": cells of "0123456789 +-".
                const auto value = [](int code) { return code == 64 ? 11 : code == 65 ? 2 : code == 66 ? 3 : 4; };
                checked += CheckPieces(t.Pieces, 1, vertical, value, 13);
            }
    EXPECT_EQ(checked, 2 * 2 * 2 * (4 + 3 + 4 + 3));
}

// Boxes of the background, relative to it, inside which its drawing may light pixels.
struct Box {
    int x, y, w, h;
    bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Each strip piece's cell of the sample equals the background under it, and nothing
// of the background is lit outside the boxes of what was laid out.
template <typename ValueOf>
void CheckSample(const ClockPieceList& pieces, std::size_t skip, ValueOf value, const std::vector<Box>& boxes)
{
    const TextWndPro& bg = pieces[0];
    const clocktest::Pixels background = clocktest::UnpackBackground(bg, false);
    for (std::size_t i = skip; i < pieces.Size(); ++i) {
        const TextWndPro& piece = pieces[i];
        EXPECT_EQ(clocktest::StripCell(piece, value(piece.Code), false, 1).Lit,
                  clocktest::CellUnder(background, bg, piece).Lit)
            << "code " << piece.Code;
    }
    int stray = 0;
    for (int y = 0; y < background.Height; ++y)
        for (int x = 0; x < background.Width; ++x)
            if (background.At(x, y)
                && std::none_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.Holds(x, y); }))
                ++stray;
    EXPECT_EQ(stray, 0);
}

// Every digit height the panes offer (6 to 122), and an odd one a file may hold: the
// background's sample is drawn from the glyphs the strips hold, so the sign shows no
// stray pixel at compile time. The date area's fixed text, at every height its pane
// offers (5 up), stays in its box as well.
TEST(ClockSample, MatchesTheStripsAtEveryDigitHeight)
{
    UiTexts().SetBuiltinTexts();
    const WallTime now{2024, 2, 29, 18, 49, 37, 4};
    std::vector<int> heights{5};
    for (int h = 6; h <= 122; h += 2)
        heights.push_back(h);
    heights.push_back(15);
    for (int h : heights) {
        SCOPED_TRACE(testing::Message() << "h " << h);
        for (const bool label : {false, true}) {
            SCOPED_TRACE(label ? "with its fixed text" : "without a fixed text");
            CDateCrol date;
            date.ProgramPos = QPoint(16, 8);
            date.Width = 8;
            date.Height = 4;
            if (!label)
                date.Text.clear();
            date.CharHeight = h;
            // At the bottom of the line: the fixed text starts below its top when the
            // digits are taller.
            date.Alignment = 3;
            date.DateShown = 1;
            date.WeekdayShown = 2;
            date.TimeShown = 3;
            date.LunarShown = 4;
            date.DateFormat = 0;
            date.TimeFormat = 1; // "18:49:37"
            date.LunarFormat = 7;
            date.DateHeight = date.WeekdayHeight = date.TimeHeight = date.LunarHeight = std::max(h, 6);
            ASSERT_TRUE(date.Compile({1, 1}, now));
            const TextWndPro& bg = date.Pieces[0];
            std::vector<Box> boxes;
            for (int e = CDateCrol::DateElement; e <= CDateCrol::LunarElement; ++e)
                boxes.push_back({date.ElementX[e] - bg.X, date.ElementY[e] - bg.Y, date.ElementWidth[e], std::max(h, 6)});
            if (label) {
                const int e = CDateCrol::FixedTextElement;
                ASSERT_GT(date.ElementWidth[e], 0);
                boxes.push_back({date.ElementX[e] - bg.X, date.ElementY[e] - bg.Y, date.ElementWidth[e], h});
            }
            const auto value = [&](int code) {
                const int digits[] = {2, 0, 2, 4, 0, 2, 2, 9, -1, 4, 1, 8, 4, 9, 3, 7};
                return code == 32 ? 12 : code == 34 ? 1 : digits[code - 16];
            };
            CheckSample(date.Pieces, 1, value, boxes);
        }
        // At an odd height the countdown's third day digit piece sits at h, a pixel
        // past its cell in the text; the pieces keep that place.
        if (h % 2 == 0) {
            CCipherTimeCrol c;
            c.ProgramPos = QPoint(16, 8);
            c.Width = 1200;
            c.Height = 130;
            c.Text.clear();
            c.Target = OleDateTime(2024, 3, 9, 23, 59, 59); // 5 h 10 min 22 s left
            c.Style = 6;
            c.DigitHeight = h;
            ASSERT_TRUE(c.Compile({1, 1}, now));
            const auto value = [](int code) {
                switch (code) {
                case 58: return 0;
                case 59: return 5;
                case 60: return 1;
                case 61: return 0;
                case 62: return 2;
                case 63: return 2;
                default: return 0; // the days
                }
            };
            CheckSample(c.Pieces, 2, value,
                        {{c.FixedWidth, c.Pieces[2].Y - c.Pieces[0].Y, c.DigitTextWidth, h}});
        }
        {
            CZqCrol t;
            t.ProgramPos = QPoint(16, 8);
            t.Width = 800;
            t.Height = 130;
            t.Text.clear();
            t.Format = 0;
            t.DigitHeight = h;
            ASSERT_TRUE(t.Compile({1, 1}));
            const auto value = [](int code) { return code == 64 ? 11 : code == 65 ? 2 : code == 66 ? 3 : 4; };
            CheckSample(t.Pieces, 1, value, {{t.TextExtent, t.Pieces[1].Y - t.Pieces[0].Y, t.SampleExtent, h}});
        }
    }
}

// The fixed text at every height its pane offers, beside digits taller and shorter
// than it, on one line and one element a line: it lights nothing outside its box.
TEST(ClockSample, TheFixedTextStaysInItsBoxAtEveryHeight)
{
    UiTexts().SetBuiltinTexts();
    const WallTime now{2024, 2, 29, 18, 49, 37, 4};
    for (int h = 5; h <= 123; ++h) {
        for (const QString& text : {UiTexts().Text(58), QStringLiteral("Ég")}) {
            for (const int mode : {0, 1}) {
                for (const int alignment : {1, 2, 3}) {
                    SCOPED_TRACE(testing::Message() << "h " << h << " mode " << mode << " alignment " << alignment
                                                    << " " << text.toStdString());
                    CDateCrol date;
                    date.ProgramPos = QPoint(16, 8);
                    date.Width = 8;
                    date.Height = 4;
                    date.Text = text;
                    date.CharHeight = h;
                    date.DisplayMode = mode;
                    date.Alignment = alignment;
                    date.DateShown = 1;
                    date.DateHeight = 16;
                    ASSERT_TRUE(date.Compile({1, 1}, now));
                    const TextWndPro& bg = date.Pieces[0];
                    std::vector<Box> boxes;
                    for (int e : {int(CDateCrol::FixedTextElement), int(CDateCrol::DateElement)})
                        boxes.push_back({date.ElementX[e] - bg.X, date.ElementY[e] - bg.Y, date.ElementWidth[e],
                                         e == CDateCrol::FixedTextElement ? h : 16});
                    const clocktest::Pixels background = clocktest::UnpackBackground(bg, false);
                    int stray = 0;
                    for (int y = 0; y < background.Height; ++y)
                        for (int x = 0; x < background.Width; ++x)
                            if (background.At(x, y)
                                && std::none_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.Holds(x, y); }))
                                ++stray;
                    ASSERT_EQ(stray, 0);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ClockOverlay, ::testing::Values(0, 1, 2), clocktest::LanguageName);

} // namespace
} // namespace korva
