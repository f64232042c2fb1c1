#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QString>

#include "content/clock/clockdrawing.h"
#include "content/clock/clockhost.h"
#include "content/clock/clockpieces.h"
#include "content/clock/clockpreview.h"
#include "content/clock/localclock.h"
#include "content/text/textareasupport.h"
#include "content/text/textlook.h"
#include "platform/bitmap.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;
struct CardContent;

// What a date and time area looks like: the fixed text with its own font (the text
// look: Text is the fixed text, TextColor its colour) and the four elements the card
// fills in. The "shown" fields hold the element's number (date 1, weekday 2, time 3,
// lunar 4) when it is shown, else 0.
struct DateLook : TextLook {
    std::int32_t TimeDiffSign = 0; // 0 "(+)", 1 "(-)"; kept, not applied
    std::int32_t TimeDiffHours = 0;
    std::int32_t TimeDiffMinutes = 0;
    std::int32_t DateFormat = 0;    // 0..5
    std::int32_t WeekdayFormat = 0; // only 0 names a weekday
    std::int32_t TimeFormat = 0;    // 0..3, 24-hour
    std::int32_t LunarFormat = 7;   // 5..8, fixed samples
    std::int32_t DateColour = 255;
    std::int32_t WeekdayColour = 255;
    std::int32_t TimeColour = 255;
    std::int32_t LunarColour = 255;
    std::int32_t DisplayMode = 0; // 0 one line, 1 one element per line
    std::int32_t Alignment = 2;   // 1..3: top, centre, bottom (one line); left, centre, right
    std::int32_t DateShown = 1;
    std::int32_t WeekdayShown = 0;
    std::int32_t TimeShown = 0;
    std::int32_t LunarShown = 0;
    std::int32_t DateHeight = 16;
    std::int32_t WeekdayHeight = 16;
    std::int32_t TimeHeight = 16;
    std::int32_t LunarHeight = 16;

    bool operator==(const DateLook&) const = default;
};

// A date and time area: the fixed text, the date, the weekday, the time and the
// lunar date, on one line or one under the other. The canvas and the preview show
// the local date and time of the moment; Compile turns the area into a background
// and the glyph strips the card overlays at run time.
class CDateCrol : public CControlWindow, public DateLook {
public:
    // The add command's name format (text slot) and size.
    static constexpr int NameSlot = 483;
    static constexpr int AddWidth = 112;
    static constexpr int AddHeight = 32;
    static constexpr int PreviewWaitMs = 500;

    enum Element { FixedTextElement, DateElement, WeekdayElement, TimeElement, LunarElement, ElementCount };
    using ElementTexts = std::array<QString, ElementCount>;

    CDateCrol();
    ~CDateCrol() override = default;
    CDateCrol(const CDateCrol&) = default;
    CDateCrol& operator=(const CDateCrol&) = default;

    // Draws the area at the local time onto the canvas, at its (grown) box, reports
    // its size (CardBytes) and publishes what a preview draws.
    void Draw() override;
    void ReleasePages() override { drawing_.Release(); }
    // With the moment's drawing or its memory kept, the next Draw covers the inner box.
    bool DrawCoversBox() const override;
    // During a preview: draws the published look at the time of the moment to the
    // player's sink, then waits 500 ms on the player's clock. Writes nothing.
    void PlayPreview() override;
    void RebuildPages() override {}
    // The drawing of the moment at a new size, made ahead for the next Draw.
    std::function<void()> PrepareDrawing() override;
    std::function<void()> PrepareLook() override { return PrepareDrawing(); }
    // Only while its drawing of the moment is not the one it drew last: a key that
    // leaves what it shows (its name, its place, the time difference) hands no work over.
    bool PreparesLook() const override;

    // Rebuilds Pieces for the screen of the area's view at the local time. False,
    // with the reason, when the area cannot be compiled; Pieces is then empty.
    bool Compile(QString* error = nullptr);
    bool Compile(clockhost::Screen screen, const WallTime& now, QString* error = nullptr);

    void Serialize(Archive& ar);

    // The add command's content default: no fixed text.
    void SetAddDefaults() { Text.clear(); }

    // The card data compiler's hook: Compile, then the pieces. False with the reason
    // when the compile failed: nothing of the area may reach the card.
    static bool CompileCard(CControlWindow& area, CardContent& out, QString* error);

    // The element texts of a look at a moment: the date and time in the formats of
    // the current language, the weekday and lunar sample in the built-in texts (the
    // card's strips hold those glyphs).
    static ElementTexts TextsAt(const DateLook& look, const WallTime& now);

    // Where the elements go in a box. The box grows to what the elements need.
    struct Layout {
        std::int64_t X = 0;
        std::int64_t Y = 0;
        std::int64_t Width = 0;
        std::int64_t Height = 0;
        std::array<bool, ElementCount> TakesPart{};
        std::array<std::int64_t, ElementCount> Left{}; // inside the box
        std::array<std::int64_t, ElementCount> Top{};
        std::array<int, ElementCount> Widths{};        // measured

        bool Empty() const { return Width <= 0 || Height <= 0; }
        // Something to draw, and not more than a drawing may hold.
        bool Drawable() const { return !Empty() && Width <= MaxRenderPixels / Height; }
    };
    static Layout LayOut(const DateLook& look, const InnerBox& box, const ElementTexts& texts);
    // The bytes of the area's block in the card data file for a layout, as a compile
    // of the same moment makes it, counted without drawing anything.
    std::int64_t CardBytes(const Layout& layout, clockhost::Screen screen) const;
    // The box drawn on black: every element that takes part, in its font and colour.
    static Bitmap Render(const DateLook& look, const Layout& layout, const ElementTexts& texts,
                         Bitmap recycled = {});

    // The number a shown element holds in its "shown" field.
    static constexpr std::int32_t ShownValue(Element e) { return std::int32_t(e); }
    static std::int32_t HeightOf(const DateLook& look, Element e);

    // Top, left and measured width of each element as last laid out (canvas
    // coordinates after Draw, program coordinates after Compile).
    std::array<std::int32_t, ElementCount> ElementY{};
    std::array<std::int32_t, ElementCount> ElementX{};
    std::array<std::int32_t, ElementCount> ElementWidth{};
    ClockPieceList Pieces;

private:
    void Keep(const Layout& layout);

    // What a drawing shows: the look as far as it is drawn, the box's size and the
    // texts drawn (those of the elements that take part).
    struct DrawnFrom {
        DateLook look;
        int width = 0;
        int height = 0;
        ElementTexts texts;
        bool operator==(const DrawnFrom&) const = default;
    };
    DrawnFrom DrawnFromNow(const InnerBox& inner, const ElementTexts& texts, const Layout& layout) const;
    // Whether a drawing of `was` shows `now` once the elements whose texts changed into
    // cells of the same width are drawn again (the clock's tick), nothing else changed.
    static bool TickedOnly(const DrawnFrom& was, const DrawnFrom& now, const Layout& layout);
    // Makes `drawing`, which shows `was`, show `now` so. False when anything else
    // changed: the drawing is then to be drawn whole.
    static bool DrawChangedCells(Bitmap& drawing, const DrawnFrom& was, const DrawnFrom& now, const Layout& layout);
    // Whether the drawing of the moment is made ahead by other work: not when it is the
    // one drawn last, or that one with a tick.
    bool MakesAhead(const DrawnFrom& from, const Layout& layout) const;

    ClockPreviewSlot<DateLook> preview_;
    ClockDrawing<DrawnFrom> drawing_;
};

} // namespace korva
