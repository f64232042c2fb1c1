/*
 * Clamps run sizes and caches one font and font engine per look of a run: face, height, bold,
 * italic and underline. The last look is kept aside, so a run that looks like the one before it
 * skips the hash lookup. The static helpers turn a run's code-page-936 bytes into characters and
 * measure them with an engine. TextWidth sums advances plus spacing, and InkOf also follows each
 * glyph's spans.
 */
#include "content/picture/runfonts.h"

#include <algorithm>

#include <QHash>

#include "content/picture/rtfdoc.h"
#include "platform/textcodec.h"

namespace korva {

int ClampGlyphHeight(std::int64_t height)
{
    return int(std::clamp<std::int64_t>(height, -MaxRunGlyphHeight, MaxRunGlyphHeight));
}

int ClampSpacing(std::int64_t spacing)
{
    return int(std::clamp<std::int64_t>(spacing, -MaxRunSpacing, MaxRunSpacing));
}

std::size_t RunFonts::KeyHash::operator()(const Key& k) const noexcept
{
    std::size_t h = qHash(k.face);
    // The height is spread by a multiplicative constant, and the three style bits are shifted to
    // distinct positions before they are xored in.
    h ^= std::size_t(k.height) * 0x9e3779b97f4a7c15ull;
    h ^= std::size_t(k.bold) << 1 ^ std::size_t(k.italic) << 2 ^ std::size_t(k.underline) << 3;
    return h;
}

const RunFonts::Entry& RunFonts::EntryOf(const CRtfText& run, int height)
{
    Key key{run.Face, height, std::uint8_t(run.Bold != 0), std::uint8_t(run.Italic != 0),
            std::uint8_t(run.Underline != 0)};
    // Neighbouring runs mostly share a look.
    if (last_ && key == lastKey_)
        return *last_;
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Entry e;
        e.font.face = FromGbk(run.Face);
        e.font.height = height;
        e.font.weight = run.Bold ? 800 : 200;
        e.font.italic = run.Italic != 0;
        e.font.underline = run.Underline != 0;
        e.engine = FontEngine::For(e.font);
        it = entries_.emplace(key, std::move(e)).first;
    }
    // last_ points into a map node. An unordered_map keeps element addresses across insertions and
    // rehashes, so the pointer holds until the map is cleared.
    last_ = &it->second;
    lastKey_ = std::move(key);
    return *last_;
}

Font RunFonts::FontOf(const CRtfText& run, int height)
{
    return EntryOf(run, height).font;
}

const FontEngine& RunFonts::EngineOf(const CRtfText& run, int height)
{
    return *EntryOf(run, height).engine;
}

std::vector<char32_t> RunFonts::CodePoints(const QByteArray& text)
{
    std::vector<char32_t> cps;
    bool ascii = true;
    // Pure ASCII bytes map one to one, which skips the conversion.
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        for (char c : text)
            cps.push_back(char32_t(static_cast<unsigned char>(c)));
        return cps;
    }
    const QString s = FromGbk(text);
    for (char32_t cp : s.toUcs4())
        cps.push_back(cp);
    return cps;
}

QString RunFonts::TextOf(const QByteArray& text)
{
    return FromGbk(text);
}

std::int64_t RunFonts::TextWidth(const FontEngine& engine, const QByteArray& text, int extra)
{
    std::int64_t width = 0;
    // A single ASCII byte is measured directly, without building a vector.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
        return std::int64_t(engine.Advance(char32_t(text[0]))) + extra;
    for (char32_t cp : CodePoints(text))
        width += std::int64_t(engine.Advance(cp)) + extra;
    return width;
}

RunFonts::Ink RunFonts::InkOf(const FontEngine& engine, const std::vector<char32_t>& cps, int extra)
{
    Ink ink;
    std::int64_t pen = 0;
    for (char32_t cp : cps) {
        const Glyph& g = engine.GlyphFor(cp);
        for (const Glyph::Span& s : g.spans) {
            // Span offsets are relative to the glyph's pen position, so a negative x0 reaches left
            // of the pen.
            ink.Left = std::min<std::int64_t>(ink.Left, pen + s.x0);
            ink.Right = std::max<std::int64_t>(ink.Right, pen + s.x1);
        }
        pen += std::int64_t(g.advance) + extra;
    }
    // The final pen position is included so the underline over every advance counts, trailing
    // spacing too. Example: two glyphs of advance 8 with extra 2 give a Right of at least 20. With
    // no characters, Left and Right stay 0.
    ink.Left = std::min(ink.Left, pen);
    ink.Right = std::max(ink.Right, pen);
    return ink;
}

} // namespace korva
