// The card shows a clock by laying, for each piece, the strip cell of the value it
// reads over the background. At the moment of compiling the background already shows
// those values: each piece's cell must equal the background under it, or the sign
// would show a mix of two drawings.

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/datecrol.h"

namespace korva {
namespace {

using E = CDateCrol;

// The value the card reads for a piece at a moment; the lunar pieces read the
// sample the background shows (month 12, day 1).
int ValueOf(int code, const WallTime& t)
{
    switch (code) {
    case 16: return t.Year / 1000 % 10;
    case 17: return t.Year / 100 % 10;
    case 18: return t.Year / 10 % 10;
    case 19: return t.Year % 10;
    case 20: return t.Month / 10;
    case 21: return t.Month % 10;
    case 22: return t.Day / 10;
    case 23: return t.Day % 10;
    case 25: return t.Weekday;
    case 26: return t.Hour / 10;
    case 27: return t.Hour % 10;
    case 28: return t.Minute / 10;
    case 29: return t.Minute % 10;
    case 30: return t.Second / 10;
    case 31: return t.Second % 10;
    case 32: return 12;
    case 34: return 1;
    case 36: return 0; // "01月01日"
    case 37: return 1;
    case 38: return 0;
    case 39: return 1;
    default: return -1;
    }
}

struct Shown {
    const char* name;
    int date, weekday, time, lunar; // format, or -1 for not shown
    int mode = 0;
    bool fixedText = false;
};

const Shown kConfigs[] = {
    {"date 0", 0, -1, -1, -1},   {"date 1", 1, -1, -1, -1},  {"date 2", 2, -1, -1, -1},
    {"date 3", 3, -1, -1, -1},   {"date 4", 4, -1, -1, -1},  {"date 5", 5, -1, -1, -1},
    {"weekday", -1, 0, -1, -1},  {"time 0", -1, -1, 0, -1},  {"time 1", -1, -1, 1, -1},
    {"time 2", -1, -1, 2, -1},   {"time 3", -1, -1, 3, -1},  {"lunar 5", -1, -1, -1, 5},
    {"lunar 6", -1, -1, -1, 6},  {"lunar 7", -1, -1, -1, 7}, {"lunar 8", -1, -1, -1, 8},
    {"all on one line", 0, 0, 0, 7, 0, true},
    {"all one per line", 3, 0, 1, 8, 1, true},
};

class DateOverlay : public clocktest::InLanguages {
protected:
    // Compiles every configuration at the moment, on both screens and in two colours,
    // and compares each piece's cell with the background; returns the pieces checked.
    int CheckAt(const WallTime& now, int h)
    {
        int checked = 0;
        for (const bool vertical : {false, true}) {
            for (const Shown& s : kConfigs) {
                SCOPED_TRACE(testing::Message() << s.name << (vertical ? " vertical" : " horizontal") << " h " << h);
                CDateCrol date;
                date.ProgramPos = QPoint(16, 8);
                date.Width = 96;
                date.Height = 24;
                date.Text = s.fixedText ? QStringLiteral("文本") : QString();
                date.DisplayMode = s.mode;
                date.DateShown = s.date >= 0 ? 1 : 0;
                date.WeekdayShown = s.weekday >= 0 ? 2 : 0;
                date.TimeShown = s.time >= 0 ? 3 : 0;
                date.LunarShown = s.lunar >= 0 ? 4 : 0;
                date.DateFormat = std::max(s.date, 0);
                date.WeekdayFormat = std::max(s.weekday, 0);
                date.TimeFormat = std::max(s.time, 0);
                date.LunarFormat = std::max(s.lunar, 5);
                date.DateHeight = date.WeekdayHeight = date.TimeHeight = date.LunarHeight = h;
                date.DateColour = 65535; // yellow: both planes carry the glyphs
                date.TimeColour = 65280;
                EXPECT_TRUE(date.Compile({2, vertical ? 2 : 1}, now));
                EXPECT_GT(date.Pieces.Size(), 1u);
                const TextWndPro& bg = date.Pieces[0];
                for (int plane = 0; plane < 2; ++plane) {
                    const clocktest::Pixels background = clocktest::UnpackBackground(bg, vertical, plane);
                    for (std::size_t i = 1; i < date.Pieces.Size(); ++i) {
                        const TextWndPro& piece = date.Pieces[i];
                        const int value = ValueOf(piece.Code, now);
                        const clocktest::Pixels cell = clocktest::StripCell(piece, value, vertical, 2, plane);
                        const clocktest::Pixels under = clocktest::CellUnder(background, bg, piece);
                        EXPECT_EQ(cell.Lit, under.Lit) << "code " << piece.Code << " value " << value << " plane " << plane;
                        // Date yellow (both planes), time green (the second), the rest red.
                        const bool dateCode = piece.Code >= 16 && piece.Code <= 23;
                        const bool timeCode = piece.Code >= 26 && piece.Code <= 31;
                        const bool lights = dateCode || (plane == 0 ? !timeCode : timeCode);
                        if (!lights) {
                            EXPECT_EQ(clocktest::LitCount(cell), 0) << "code " << piece.Code;
                        } else {
                            EXPECT_GT(clocktest::LitCount(cell), 0) << "code " << piece.Code;
                            // Another value's cell would not fit: the check tells cells apart.
                            const int other = piece.Code == 32 ? 11 : piece.Code == 34 ? 2 : piece.Code == 25 ? (value + 1) % 7 : (value + 1) % 10;
                            EXPECT_NE(clocktest::StripCell(piece, other, vertical, 2, plane).Lit, under.Lit);
                        }
                        ++checked;
                    }
                }
            }
        }
        return checked;
    }
};

TEST_P(DateOverlay, EveryPieceShowsWhatTheBackgroundShowsUnderIt)
{
    // A Thursday night, and a Sunday afternoon (weekday cell 0).
    EXPECT_GT(CheckAt(WallTime{2024, 2, 29, 23, 59, 58, 4}, 16), 200);
    CheckAt(WallTime{2024, 3, 3, 14, 7, 31, 0}, 24);
}

INSTANTIATE_TEST_SUITE_P(Languages, DateOverlay, ::testing::Values(0, 1, 2), clocktest::LanguageName);

} // namespace
} // namespace korva
