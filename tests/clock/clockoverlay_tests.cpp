// The countdown and the temperature as the card shows them: for each piece, the
// strip cell of the value it reads over the background. At the moment of compiling
// the background already shows those values, so each cell must equal the background
// under it.

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/ciphertimecrol.h"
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

INSTANTIATE_TEST_SUITE_P(Languages, ClockOverlay, ::testing::Values(0, 1, 2), clocktest::LanguageName);

} // namespace
} // namespace korva
