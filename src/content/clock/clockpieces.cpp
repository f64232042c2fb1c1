/*
 * Builds what a clock area hands to the card: a background packed into bit planes, and strip
 * pieces that share one rendered glyph strip. A kind's Compile fills a ClockPieceList, and
 * PiecesForCard copies it into CardContent through ToCard and then empties it. ClockBlockSize
 * predicts the bytes of the same block without drawing anything. It uses ClockStripBytes, which
 * renders each strip size once and caches its length, and it pads backgrounds by the same rule as
 * PackBackground, so the size an area reports follows what a compile would write.
 */
#include "content/clock/clockpieces.h"

#include <map>
#include <mutex>
#include <tuple>

#include "content/cardcontent.h"
#include "content/bitplanes.h"
#include "content/text/textareasupport.h"
#include "shell/controlwindow.h"
#include "shell/ledparameterset.h"
#include "platform/intmath.h"
#include "platform/painter.h"
#include "shell/glyphstrip.h"

namespace korva {

namespace {

// The face, weight and style every clock strip is drawn in.
constexpr int StripWeight = 400;
// A function-local static, built on first use and then returned as the same string for every strip
// and sample.
const QString& StripFace()
{
    static const QString face = QStringLiteral("宋体");
    return face;
}

} // namespace

void ClockPieceList::ToCard(CardContent& out) const
{
    // Clearing first makes ToCard replace the card's pieces rather than add to them.
    out.Pieces.clear();
    out.Pieces.reserve(pieces_.size());
    for (const TextWndPro& p : pieces_) {
        CardPiece card;
        card.Code = p.Code;
        card.BytesPerRow = p.BytesPerRow;
        // The strip offset goes into the card record's fourth word.
        card.FourthWord = p.StripOffset;
        card.X = p.X;
        card.Y = p.Y;
        card.Width = p.Width;
        card.Height = p.Height;
        // Never trust a length beyond the buffer it describes.
        if (p.Buffer) {
            // A negative Length counts as 0. For example, a Length of 100 over a 64-byte buffer
            // copies 64 bytes.
            const std::size_t length = std::min<std::size_t>(std::size_t(std::max(p.Length, 0)), p.Buffer->size());
            card.Data.assign(p.Buffer->begin(), p.Buffer->begin() + std::ptrdiff_t(length));
        }
        out.Pieces.push_back(std::move(card));
    }
}

InnerBox ProgramInnerBoxOf(const CControlWindow& area)
{
    // The box the canvas shows, moved to the program's corner.
    InnerBox box = InnerBoxOf(area);
    // The border shifts the box by its width from the program position. The sums are taken in 64
    // bits before SaturateToInt32 narrows them.
    const std::int64_t b = area.BorderOn ? area.BorderWidth : 0;
    box.X = SaturateToInt32(area.ProgramPos.x() + b);
    box.Y = SaturateToInt32(area.ProgramPos.y() + b);
    return box;
}

TextWndPro BackgroundPiece(const Bitmap& drawing, std::int32_t x, std::int32_t y, clockhost::Screen screen)
{
    std::int32_t bytesPerRow = 0;
    std::vector<std::uint8_t> planes = PackBackground(drawing, screen, bytesPerRow);
    // PackBackground gives no planes for a null or empty drawing, and then Length and BytesPerRow
    // are both 0.
    const auto length = std::int32_t(planes.size());
    return {.Code = piece::Background,
            .BytesPerRow = bytesPerRow,
            .X = x,
            .Y = y,
            .Width = drawing.Width(),
            .Height = drawing.Height(),
            .Buffer = std::make_shared<const std::vector<std::uint8_t>>(std::move(planes)),
            .Length = length};
}

TextWndPro StripPiece(const GlyphStrip& strip, int code, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, std::int32_t stripOffset)
{
    // The piece copies the strip's shared pointer, not its bytes, so every digit cut from one
    // strip points at the same buffer.
    return {.Code = code,
            .BytesPerRow = strip.BytesPerRow(),
            .StripOffset = stripOffset,
            .X = x,
            .Y = y,
            .Width = width,
            .Height = height,
            .Buffer = strip.Buffer,
            .Length = strip.Length};
}

bool PiecesForCard(bool compiled, ClockPieceList& pieces, CardContent& out)
{
    out.Pieces.clear();
    if (compiled)
        pieces.ToCard(out);
    // The card has its copy: the area holds no pieces between compiles.
    pieces.Clear();
    return compiled;
}

QString StripText(StripKind kind)
{
    switch (kind) {
    case StripKind::Digits:
        return QStringLiteral("0123456789");
    case StripKind::Weekdays:
        return QStringLiteral("日一二三四五六");
    case StripKind::LunarNames:
        return QStringLiteral("　　　正　二　三　四　五　六　七　八　九　十十一十二"
                              "初一初二初三初四初五初六初七初八初九初十"
                              "十一十二十三十四十五十六十七十八十九二十"
                              "廿一廿二廿三廿四廿五廿六廿七廿八廿九三十");
    case StripKind::Temperature:
        return QStringLiteral("0123456789 +-");
    }
    // Reached only for a value outside the four enumerators, and it gives an empty text.
    return {};
}

GlyphStrip RenderClockStrip(StripKind kind, int height, ColorRef colour, clockhost::Screen screen)
{
    const GlyphStripScreen on{screen.Color, screen.LedType};
    const QString text = StripText(kind);
    // Weekday and lunar names are rendered as two-byte characters; digits and temperature signs
    // are rendered as one-byte ones.
    const bool doubleByte = kind == StripKind::Weekdays || kind == StripKind::LunarNames;
    std::int32_t length = 0;
    std::int32_t width = 0;
    std::vector<std::uint8_t> planes;
    // Only lunar names on a BarLed screen go through the wide renderer. Every other kind and
    // screen uses the common renderer with cells of height h.
    if (kind == StripKind::LunarNames && screen.LedType == BarLed)
        planes = RenderWideGlyphStrip(height, on, length, width, text, true, height, StripWeight, false, false,
                                      StripFace(), colour);
    else
        planes = RenderGlyphStrip(height, height, on, length, width, text, doubleByte, StripWeight, false, false,
                                  StripFace(), colour);
    GlyphStrip strip;
    // An empty result or a non-positive length leaves Buffer null. Rendered() is then false, and
    // ClockStripBytes records 0 bytes for that size.
    if (planes.empty() || length <= 0)
        return strip;
    strip.Length = length;
    strip.Width = width;
    strip.Buffer = std::make_shared<const std::vector<std::uint8_t>>(std::move(planes));
    return strip;
}

Bitmap SampleCells(const QString& text, int height, ColorRef colour)
{
    return RenderGlyphCells(height, height, text, StripWeight, false, false, StripFace(), colour);
}

int SampleCellsWidth(const QString& text, int height)
{
    return SaturateToInt32(GlyphCellsWidth(height, text));
}

std::vector<std::uint8_t> PackBackground(const Bitmap& drawing, clockhost::Screen screen,
                                         std::int32_t& bytesPerRow)
{
    bytesPerRow = 0;
    const int w = drawing.Width();
    const int h = drawing.Height();
    // A null or empty drawing packs to nothing, with bytesPerRow left at 0.
    if (drawing.IsNull() || w <= 0 || h <= 0)
        return {};
    const bool columns = screen.LedType == BarLed;
    // The common packing lights what lies outside its picture; a black margin up to
    // the next 32 pixels keeps the padding of a background dark.
    const int paddedW = columns ? w : int(RoundUp32(w));
    const int paddedH = columns ? int(RoundUp32(h)) : h;
    Bitmap padded(paddedW, paddedH, 0);
    if (padded.IsNull())
        return {};
    Painter(padded).BitBlt(0, 0, w, h, drawing, 0, 0);
    bytesPerRow = (columns ? paddedH : paddedW) / 8;
    return PackBitPlanes(padded, paddedW, paddedH, screen.Color, screen.LedType, LitThreshold);
}

void ClockBlockSize::Background(std::int64_t w, std::int64_t h)
{
    // A zero-sized background still counts its record but adds no data.
    ++pieces_;
    if (w <= 0 || h <= 0)
        return;
    // Padded as PackBackground pads it.
    const bool columns = screen_.LedType == BarLed;
    const std::int64_t paddedW = columns ? w : RoundUp32(w);
    const std::int64_t paddedH = columns ? RoundUp32(h) : h;
    // For example, a horizontal two-colour 50 x 20 background adds PackedPlaneBytes(64, 20) times
    // PlaneCount(2).
    data_ += PackedPlaneBytes(paddedW, paddedH, screen_.LedType) * PlaneCount(screen_.Color);
}

void ClockBlockSize::Strips(StripKind kind, int height, std::int64_t n)
{
    Pieces(n, ClockStripBytes(kind, height, screen_));
}

void ClockBlockSize::Pieces(std::int64_t n, std::int64_t bytes)
{
    // A zero or negative count adds neither records nor bytes.
    if (n <= 0)
        return;
    pieces_ += n;
    data_ += n * bytes;
}

std::int64_t ClockBlockSize::Bytes(bool endRecord) const
{
    // Each piece costs one 32-byte record, plus one for the end record, and then the data is
    // added. Three pieces with 1000 data bytes give 32 * 4 + 1000 = 1128.
    return RecordBytes * (pieces_ + (endRecord ? 1 : 0)) + data_;
}

std::int64_t ClockStripBytes(StripKind kind, int height, clockhost::Screen screen)
{
    // One table for every area, guarded for whichever thread draws one.
    static std::mutex lock;
    static std::map<std::tuple<int, int, int, int>, std::int64_t> known;
    // Colour is not part of the key, so strips that differ only in colour share one entry.
    const auto key = std::make_tuple(int(kind), height, screen.Color, screen.LedType);
    {
        const std::lock_guard guard(lock);
        // The lock is not held while rendering, so two threads may render the same size at once.
        // emplace then leaves an entry that is already there in place.
        if (const auto it = known.find(key); it != known.end())
            return it->second;
    }
    // The colour lights pixels; it does not change the size.
    const std::int64_t bytes = RenderClockStrip(kind, height, LedRed, screen).Length;
    const std::lock_guard guard(lock);
    known.emplace(key, bytes);
    return bytes;
}

void ReportClockSize(CControlWindow& area, std::int64_t bytes)
{
    // Only an area of a view counts in totals; a pane's working copy draws nowhere.
    if (!HostOf(area))
        return;
    // The size is stored narrowed to int32 before ReportSizeChange is told about the area.
    area.DataSize = SaturateToInt32(bytes);
    ReportSizeChange(area);
}

} // namespace korva
