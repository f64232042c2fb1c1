#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace korva {

// A font as the content kinds describe it, in the terms of a logical font.
struct Font {
    QString face;
    // > 0: cell height (ascent + descent) in pixels; < 0: character (em) height; 0: default.
    int height = 0;
    // Average character width in pixels; 0 takes the face's own width for the height.
    int width = 0;
    // 0-1000; 600 and above is drawn bold, anything below as normal.
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const Font&) const = default;

    // The QFont of the face's main family at the font's pixel size, aliased and fully
    // hinted, for code that draws with QPainter itself. The painter does not use it:
    // it draws from the glyph cache of FontEngine.
    QFont ToQFont() const;
};

struct FontHash {
    std::size_t operator()(const Font& f) const noexcept;
};

// The installed family that stands in for a face name at a pixel size. Chinese face
// names (宋体 and the like) go to a bitmap song face at 12-16 pixels and to an outline
// CJK face elsewhere; Latin names to the DejaVu faces; a name that is neither in the
// alias table nor installed falls back to the 宋体 mapping.
QString ResolveFace(const QString& face, int pixelSize = 16);

// Text metrics in pixels, in the sense of the platform's text metrics.
struct TextMetrics {
    int height = 0; // cell height: ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// One character's picture: the lit pixels as horizontal spans relative to the pen
// position at the top-left of the character cell.
struct Glyph {
    struct Span {
        int y;
        int x0; // first lit pixel
        int x1; // one past the last
    };
    int advance = 0;
    std::vector<Span> spans;
};

// The rendered form of one Font: metrics, advances and aliased glyph pictures, made
// once per character and kept. Shared between painters and threads; use For().
//
// Fixed-advance faces (the Chinese ones) place every character in a cell: characters
// below U+0080 (and half-width forms) take the average width, all others twice that,
// as the Chinese system faces do. Other faces use the glyphs' own advances.
class FontEngine {
public:
    static std::shared_ptr<const FontEngine> For(const Font& font);

    explicit FontEngine(const Font& font);
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    const Font& Description() const { return font_; }
    const TextMetrics& Metrics() const { return metrics_; }
    // Pixel size of the em square the glyphs are made at.
    int EmSize() const { return em_; }
    bool FixedAdvance() const { return fixed_; }
    // Rows of the underline, relative to the cell top.
    int UnderlineTop() const { return underlineTop_; }
    int UnderlineThickness() const { return underlineThickness_; }
    // Top row of the strike-out line, relative to the cell top (same thickness).
    int StrikeOutTop() const { return strikeOutTop_; }

    // Thread-safe; the reference stays valid for the engine's lifetime.
    const Glyph& GlyphFor(char32_t cp) const;
    int Advance(char32_t cp) const { return GlyphFor(cp).advance; }

    // True for the characters a fixed-advance face draws in a half cell.
    static bool IsNarrow(char32_t cp);

private:
    struct Face;

    Glyph Render(char32_t cp) const;

    Font font_;
    int em_ = 16;
    bool fixed_ = false;
    bool usable_ = false; // false without a GUI application: metrics only, no ink
    int cellWidth_ = 8;   // fixed-advance faces: the narrow advance
    TextMetrics metrics_;
    int underlineTop_ = 0;
    int underlineThickness_ = 1;
    int strikeOutTop_ = 0;
    std::vector<std::unique_ptr<Face>> faces_; // looked through in order for a glyph
    const Face* narrowFace_ = nullptr;         // fixed cells: first choice below U+0080

    mutable std::mutex mutex_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
    mutable std::array<std::atomic<const Glyph*>, 128> ascii_{};
};

} // namespace korva
