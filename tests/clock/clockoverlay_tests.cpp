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
#include "content/text/textareasupport.h"
#include "platform/painter.h"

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
    QPoint Corner() const { return {x, y}; }
};

// The lit pixels of a part of a bitmap, read a row at a time.
clocktest::Pixels LitIn(const Bitmap& bitmap, int left, int top, int width, int height)
{
    clocktest::Pixels p{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height))};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bitmap.Image().constScanLine(top + y)) + left;
        for (int x = 0; x < width; ++x)
            p.Lit[std::size_t(y) * std::size_t(width) + std::size_t(x)] = (row[x] & 0xFFFFFFu) != 0;
    }
    return p;
}

// The pixels the date area's fixed text lights when drawn alone and unclipped, from
// the top-left of its cell: at most heights its glyphs reach past the cell.
std::vector<QPoint> FixedTextInk(const DateLook& look, const QString& text)
{
    const int pad = std::max<int>(look.CharHeight, 8);
    Bitmap scratch(1, 1);
    Painter measure(scratch);
    measure.SelectFont(TextFontOf(look));
    Bitmap alone(measure.GetTextExtent(text).width() + 2 * pad, look.CharHeight + 2 * pad, 0);
    Painter dc(alone);
    dc.SetBkMode(BkMode::Transparent);
    dc.SelectFont(TextFontOf(look));
    dc.SetTextColor(RGBColor(255, 255, 255));
    dc.TextOut(pad, pad, text);
    const clocktest::Pixels lit = LitIn(alone, 0, 0, alone.Width(), alone.Height());
    std::vector<QPoint> ink;
    for (int y = 0; y < lit.Height; ++y)
        for (int x = 0; x < lit.Width; ++x)
            if (lit.Lit[std::size_t(y) * std::size_t(lit.Width) + std::size_t(x)]) {
                EXPECT_TRUE(x > 0 && y > 0 && x < lit.Width - 1 && y < lit.Height - 1) << "ink at the edge";
                ink.push_back(QPoint(x - pad, y - pad));
            }
    return ink;
}

// Where a picture of lit pixels departs from a fixed text whose cell starts at `at`:
// glyph pixels left dark, and pixels lit outside both the glyphs and the boxes of
// the other elements. Inside those boxes the card's cells cover whatever lies under
// them; the picture's own edge is the only other clip.
struct TextDeparture {
    int missing = 0;
    int stray = 0;
};
TextDeparture CompareFixedText(const clocktest::Pixels& lit, QPoint at, const std::vector<QPoint>& ink,
                               const std::vector<Box>& boxes)
{
    const auto boxed = [&](int x, int y) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.Holds(x, y); });
    };
    std::vector<std::uint8_t> glyph(lit.Lit.size());
    TextDeparture d;
    for (const QPoint& p : ink) {
        const int x = at.x() + p.x();
        const int y = at.y() + p.y();
        if (x < 0 || y < 0 || x >= lit.Width || y >= lit.Height)
            continue;
        glyph[std::size_t(y) * std::size_t(lit.Width) + std::size_t(x)] = 1;
        if (!lit.At(x, y) && !boxed(x, y))
            ++d.missing;
    }
    for (int y = 0; y < lit.Height; ++y)
        for (int x = 0; x < lit.Width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(lit.Width) + std::size_t(x);
            if (lit.Lit[i] && !glyph[i] && !boxed(x, y))
                ++d.stray;
        }
    return d;
}

// Each strip piece's cell of the sample equals the background under it, and nothing
// of the background is lit outside the boxes of what was laid out (but for the fixed
// text's glyphs, which it holds whole).
template <typename ValueOf>
void CheckSample(const ClockPieceList& pieces, std::size_t skip, ValueOf value, const std::vector<Box>& boxes,
                 QPoint textAt = {}, const std::vector<QPoint>& textInk = {})
{
    const TextWndPro& bg = pieces[0];
    const clocktest::Pixels background = clocktest::UnpackBackground(bg, false);
    for (std::size_t i = skip; i < pieces.Size(); ++i) {
        const TextWndPro& piece = pieces[i];
        EXPECT_EQ(clocktest::StripCell(piece, value(piece.Code), false, 1).Lit,
                  clocktest::CellUnder(background, bg, piece).Lit)
            << "code " << piece.Code;
    }
    const TextDeparture d = CompareFixedText(background, textAt, textInk, boxes);
    EXPECT_EQ(d.stray, 0);
    EXPECT_EQ(d.missing, 0);
}

// Every digit height the panes offer (6 to 122), and an odd one a file may hold: the
// background's sample is drawn from the glyphs the strips hold, so the sign shows no
// stray pixel at compile time. The date area's fixed text, at every height its pane
// offers (5 up), lights its own glyphs and nothing else.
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
            const int e = CDateCrol::FixedTextElement;
            if (label) {
                ASSERT_GT(date.ElementWidth[e], 0);
            }
            const auto value = [&](int code) {
                const int digits[] = {2, 0, 2, 4, 0, 2, 2, 9, -1, 4, 1, 8, 4, 9, 3, 7};
                return code == 32 ? 12 : code == 34 ? 1 : digits[code - 16];
            };
            CheckSample(date.Pieces, 1, value, boxes, QPoint(date.ElementX[e] - bg.X, date.ElementY[e] - bg.Y),
                        label ? FixedTextInk(date, CDateCrol::TextsAt(date, now)[e]) : std::vector<QPoint>{});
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

// Labels with descenders and accents at every height the pane offers, in an area of
// the add command's size, beside digits taller and shorter than them, on one line
// and one element a line: every glyph is drawn whole in the card's background and on
// the canvas, cut only where it passes the area's edge, and nothing else is lit.
TEST(ClockSample, TheFixedTextIsDrawnWholeAtEveryHeight)
{
    UiTexts().SetBuiltinTexts();
    const WallTime now{2024, 2, 29, 18, 49, 37, 4};
    const clocktest::BerlinClock berlin(clocktest::BerlinMs(2024, 2, 29, 18, 49, 37));
    clocktest::ClockView v;
    v.view.LedParameters.LedWidth = 1600;
    v.view.LedParameters.LedHeight = 256;
    // As the card's code page holds them: "?g j?q", then Cyrillic and pinyin accents
    // in full-width cells and Latin letters in half-width ones, and the default text.
    const QString texts[] = {QStringLiteral("Ég jÅq"), QStringLiteral("Ёǚ àé Qgjpy_"), UiTexts().Text(58)};
    for (int h = 5; h <= 123; ++h) {
        for (const QString& text : texts) {
            constexpr int e = CDateCrol::FixedTextElement;
            std::vector<QPoint> ink;
            for (const int mode : {0, 1}) {
                for (const int alignment : {1, 2, 3}) {
                    SCOPED_TRACE(testing::Message() << "h " << h << " mode " << mode << " alignment " << alignment
                                                    << " " << text.toStdString());
                    CDateCrol date;
                    v.Attach(date, QStringLiteral("Date,1"), 8, 4, CDateCrol::AddWidth, CDateCrol::AddHeight);
                    date.Text = text;
                    date.CharHeight = h;
                    date.DisplayMode = mode;
                    date.Alignment = alignment;
                    const CDateCrol::ElementTexts shown = CDateCrol::TextsAt(date, now);
                    if (ink.empty())
                        ink = FixedTextInk(date, shown[e]);

                    ASSERT_TRUE(date.Compile({1, 1}, now));
                    const TextWndPro& bg = date.Pieces[0];
                    const QPoint at(bg.X, bg.Y);
                    const auto boxOf = [&](int element, int height) {
                        return Box{date.ElementX[element] - at.x(), date.ElementY[element] - at.y(),
                                   date.ElementWidth[element], height};
                    };
                    const TextDeparture card =
                        CompareFixedText(clocktest::UnpackBackground(bg, false), boxOf(e, h).Corner(), ink,
                                         {boxOf(CDateCrol::DateElement, date.DateHeight)});
                    ASSERT_EQ(card.missing, 0);
                    ASSERT_EQ(card.stray, 0);

                    // The canvas shows the same drawing at the grown box of the area (as
                    // the add command makes it: one line, centred).
                    if (mode != 0 || alignment != 2)
                        continue;
                    date.Draw();
                    const CDateCrol::Layout layout = CDateCrol::LayOut(date, InnerBoxOf(date), shown);
                    const Bitmap& canvas = v.view.CanvasSurface();
                    ASSERT_LE(layout.X + layout.Width, canvas.Width());
                    ASSERT_LE(layout.Y + layout.Height, canvas.Height());
                    const QPoint origin(int(layout.X), int(layout.Y));
                    const TextDeparture onCanvas = CompareFixedText(
                        LitIn(canvas, origin.x(), origin.y(), int(layout.Width), int(layout.Height)),
                        QPoint(date.ElementX[e], date.ElementY[e]) - origin, ink,
                        {{date.ElementX[CDateCrol::DateElement] - origin.x(),
                          date.ElementY[CDateCrol::DateElement] - origin.y(),
                          date.ElementWidth[CDateCrol::DateElement], date.DateHeight}});
                    ASSERT_EQ(onCanvas.missing, 0);
                    ASSERT_EQ(onCanvas.stray, 0);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ClockOverlay, ::testing::Values(0, 1, 2), clocktest::LanguageName);

} // namespace
} // namespace korva
