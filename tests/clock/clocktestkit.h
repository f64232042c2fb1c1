#pragma once

// Fixed instants in a real zone, the bit planes of the card read back into pixels,
// and a view with one program for clock areas to live in.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "compiler/barledlayout.h"
#include "compiler/carddatacompiler.h"
#include "compiler/cardsources.h"
#include "compiler/posterledlayout.h"
#include "content/clock/clockpieces.h"
#include "content/clock/localclock.h"
#include "content/textkindtestkit.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

namespace korva::clocktest {

inline QTimeZone Berlin()
{
    return QTimeZone("Europe/Berlin");
}

// The instant at which Berlin's clocks show this date and time (the first of two
// when the hour repeats).
inline std::int64_t BerlinMs(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Berlin()).toMSecsSinceEpoch();
}

inline std::int64_t UtcMs(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch();
}

// A clock that shows Berlin at a fixed instant, in place for the scope.
struct BerlinClock {
    explicit BerlinClock(std::int64_t ms) : clock(std::make_shared<FixedLocalClock>(ms, Berlin())), scope(clock) {}
    std::shared_ptr<FixedLocalClock> clock;
    LocalClockScope scope;
};

// Pixels read back from packed planes: lit or not, upright.
struct Pixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Lit; // row by row

    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < Width && y < Height && Lit[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
    }
};

// Bit i of a packed line: words of 32 pixels, little-endian, first pixel in bit 31.
inline bool PackedBit(const std::uint8_t* line, int i)
{
    const std::uint8_t* word = line + (i / 32) * 4;
    const std::uint32_t w = std::uint32_t(word[0]) | (std::uint32_t(word[1]) << 8) | (std::uint32_t(word[2]) << 16)
                            | (std::uint32_t(word[3]) << 24);
    return (w >> (31 - i % 32)) & 1u;
}

// One plane of a background of width x height, rows (horizontal) or columns from the
// right (vertical), back into upright pixels.
inline Pixels UnpackBackground(const TextWndPro& piece, bool vertical, int plane = 0)
{
    Pixels p{piece.Width, piece.Height, std::vector<std::uint8_t>(std::size_t(piece.Width) * std::size_t(piece.Height))};
    const int lines = vertical ? piece.Width : piece.Height;
    const std::uint8_t* base = piece.Buffer->data() + std::size_t(plane) * std::size_t(lines) * std::size_t(piece.BytesPerRow);
    for (int l = 0; l < lines; ++l) {
        const std::uint8_t* line = base + std::size_t(l) * std::size_t(piece.BytesPerRow);
        const int along = vertical ? piece.Height : piece.Width;
        for (int i = 0; i < along; ++i) {
            const int x = vertical ? piece.Width - 1 - l : i;
            const int y = vertical ? i : l;
            p.Lit[std::size_t(y) * std::size_t(p.Width) + std::size_t(x)] = PackedBit(line, i);
        }
    }
    return p;
}

// The upright picture of the cell a strip piece shows for `value`.
inline Pixels StripCell(const TextWndPro& piece, int value, bool vertical, int planes, int plane = 0)
{
    const int w = piece.Width;
    const int h = piece.Height;
    Pixels p{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h))};
    const int rows = piece.Length / planes / piece.BytesPerRow;
    const std::uint8_t* base = piece.Buffer->data() + std::size_t(plane) * std::size_t(rows) * std::size_t(piece.BytesPerRow);
    const int start = piece.StripOffset + value * (vertical ? h : w);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // A turned cell: its column j, read from the bottom up, is the upright row.
            const int sx = vertical ? start + j : start + i;
            const int sy = vertical ? w - 1 - i : j;
            if (sy < rows && sx < piece.BytesPerRow * 8)
                p.Lit[std::size_t(j) * std::size_t(w) + std::size_t(i)] =
                    PackedBit(base + std::size_t(sy) * std::size_t(piece.BytesPerRow), sx);
        }
    return p;
}

// The background under a piece's cell, upright.
inline Pixels CellUnder(const Pixels& background, const TextWndPro& bg, const TextWndPro& piece)
{
    Pixels p{piece.Width, piece.Height, std::vector<std::uint8_t>(std::size_t(piece.Width) * std::size_t(piece.Height))};
    for (int y = 0; y < piece.Height; ++y)
        for (int x = 0; x < piece.Width; ++x)
            p.Lit[std::size_t(y) * std::size_t(piece.Width) + std::size_t(x)] =
                background.At(piece.X - bg.X + x, piece.Y - bg.Y + y);
    return p;
}

inline int LitCount(const Pixels& p)
{
    int n = 0;
    for (std::uint8_t v : p.Lit)
        n += v;
    return n;
}

using testkit::Load;
using testkit::Store;

inline QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

using Bytes = std::vector<std::uint8_t>;

inline Bytes HexBytes(const char* text)
{
    const QByteArray b = Hex(text);
    return Bytes(b.begin(), b.end());
}

// n bytes from `at`; nothing when there are fewer.
inline Bytes Slice(const Bytes& b, std::size_t at, std::size_t n)
{
    if (at + n > b.size())
        return {};
    return Bytes(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
}

// A row of a kind's table of pane changes: its code, whether the kind's own handling
// ends it (false: the view's shared handling runs next) and the fields it copies
// from the working copy (none: nothing).
template <typename T>
struct ChangeRow {
    int code;
    bool own;
    std::function<void(T& to, const T& from)> copies;
};

// Each code of a table against an area in its defaults, with the copy's key: exactly
// the fields the row names reach the area (compared through the whole stored record).
template <typename T>
void ExpectEachCodeCopies(const T& copy, std::span<const ChangeRow<T>> rows,
                          bool (*change)(CControlWindow&, const CControlWindow&, int))
{
    for (const ChangeRow<T>& row : rows) {
        SCOPED_TRACE(row.code);
        T area;
        area.Key = copy.Key;
        T expected = area;
        if (row.copies)
            row.copies(expected, copy);
        EXPECT_EQ(change(area, copy, row.code), row.own);
        EXPECT_EQ(Store(area), Store(expected));
    }
}

// Tests run in each language: the built-in texts (0), traditional Chinese (1) and
// English (2) from the shipped language files.
class InLanguages : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        UiTexts().SetBuiltinTexts();
        if (GetParam() > 0) {
            const char* file = GetParam() == 1 ? "TraditionalChinese.inf" : "English.inf";
            ASSERT_TRUE(UiTexts().LoadLanguageFile(QStringLiteral(KORVA_TEST_DATA "/../../config/language/")
                                                   + QLatin1String(file)));
        }
    }
    void TearDown() override { UiTexts().SetBuiltinTexts(); }
};

inline std::string LanguageName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 0 ? "Builtin" : info.param == 1 ? "Traditional" : "English";
}

// A view with one program at the canvas origin, one-colour horizontal by default.
struct ClockView {
    CKORVAView view;
    CLEDView* program = nullptr;

    ClockView()
    {
        UiTexts().SetBuiltinTexts();
        program = testkit::AddProgram(view);
        view.LedParameters.LedWidth = 256;
        view.LedParameters.LedHeight = 128;
    }

    template <typename T>
    T& Attach(T& area, const QString& key, int x, int y, int w, int h)
    {
        return testkit::AttachArea(view, program, area, key, x, y, w, h);
    }

    // Hands an attached area to the view: into its kind's list and the program's
    // windows.
    template <typename T>
    T& Keep(int kind, std::unique_ptr<T> area)
    {
        T& kept = *area;
        program->WindowKeys.append(kept.Key);
        ++program->WindowCount;
        view.AreaSlot(kind).Array.push_back(std::move(area));
        return kept;
    }
};

// The card data file of one area of a kind at (8, 4) of the only program of a 128 x 64
// screen, compiled at Berlin's leap night with the sources' compile, and the area's
// pieces after it. set: the area's own fields.
struct CompiledArea {
    Bytes file;
    ClockPieceList pieces;
};

template <typename T>
CompiledArea CompileInProgram(int kind, const QString& key, int w, int h, bool vertical, CardSources& sources,
                              const std::function<void(T&)>& set)
{
    ClockView v;
    v.view.LedParameters.LedType = vertical ? BarLed : PosterLed;
    v.view.LedParameters.LedWidth = 128;
    v.view.LedParameters.LedHeight = 64;
    const BerlinClock berlin(BerlinMs(2024, 2, 29, 23, 59, 59));
    auto owned = std::make_unique<T>();
    set(v.Attach(*owned, key, 8, 4, w, h));
    T& area = v.Keep(kind, std::move(owned));
    auto& slot = v.view.AreaSlot(kind);
    slot.HighestIndex = 0;
    slot.RunningNumber = 1;

    static const PosterLedLayout poster;
    static const BarLedLayout bar;
    CardDataCompiler compiler(v.view, vertical ? static_cast<const CardLayout&>(bar) : poster, sources);
    CompiledArea out;
    QString error;
    EXPECT_TRUE(compiler.Build(out.file, &error)) << error.toStdString();
    // The compile handed its pieces to the card: the area's own compile, at the same
    // installed time, gives them again to compare the file with.
    EXPECT_TRUE(area.Pieces.Empty());
    EXPECT_TRUE(area.Compile());
    out.pieces = area.Pieces;
    return out;
}

} // namespace korva::clocktest
