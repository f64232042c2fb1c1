#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/font.h"

namespace korva {

class CRtfText;

// Largest glyph height the layouts take from a run; sizes in files may be anything.
constexpr int MaxRunGlyphHeight = 1024;
// Largest character spacing the layouts take, either way.
constexpr int MaxRunSpacing = 1 << 16;

int ClampGlyphHeight(std::int64_t height);
int ClampSpacing(std::int64_t spacing);

// The fonts of a document's runs, made once per look: a logical font of the run's
// face at a given height, weight 800 for bold and 200 otherwise, with the run's
// italic and underline.
class RunFonts {
public:
    RunFonts() = default;
    // A copy starts with an empty cache: the cache points into itself.
    RunFonts(const RunFonts&) {}
    RunFonts& operator=(const RunFonts&)
    {
        entries_.clear();
        last_ = nullptr;
        return *this;
    }

    Font FontOf(const CRtfText& run, int height);
    const FontEngine& EngineOf(const CRtfText& run, int height);

    // The characters of a run's code-page-936 text.
    static std::vector<char32_t> CodePoints(const QByteArray& text);
    static QString TextOf(const QByteArray& text);

    // Width of the text in the engine's font with extra pixels after every character.
    static std::int64_t TextWidth(const FontEngine& engine, const QByteArray& text, int extra);

    // Columns, relative to the pen, that drawing the text can touch: glyphs that reach
    // left of the pen or past their advance, and the underline over the advances.
    struct Ink {
        std::int64_t Left = 0;
        std::int64_t Right = 0;
    };
    static Ink InkOf(const FontEngine& engine, const std::vector<char32_t>& cps, int extra);

private:
    struct Key {
        QByteArray face;
        int height;
        std::uint8_t bold;
        std::uint8_t italic;
        std::uint8_t underline;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Entry {
        Font font;
        std::shared_ptr<const FontEngine> engine;
    };
    const Entry& EntryOf(const CRtfText& run, int height);

    std::unordered_map<Key, Entry, KeyHash> entries_;
    const Entry* last_ = nullptr;
    Key lastKey_{};
};

} // namespace korva
