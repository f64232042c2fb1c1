#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QSize>
#include <QString>

#include "content/text/pagememo.h"
#include "effects/effectsettings.h"
#include "content/previewstate.h"
#include "content/text/textareasupport.h"
#include "content/text/textlook.h"
#include "platform/bitmap.h"
#include "platform/costbudget.h"
#include "shell/controlwindow.h"

namespace korva {


class Archive;
class Painter;

// A single-line caption: one line of text in one font and colour that the card shows
// page by page, or as one continuous strip cut into windows of the inner width that
// a pushing effect scrolls through. Draw shows the start of the line, estimates the
// card size and rebuilds the pages; Compile packs the same cuts for the card.
class CCaptionCrol : public CControlWindow, public TextLook, public EffectSettings {
public:
    static constexpr int NameSlot = 478;
    static constexpr int DefaultTextSlot = 479;
    // EntryEffect "闪烁入": the estimate counts pages by characters per line.
    static constexpr std::int32_t BlinkInEffect = 3;

    CCaptionCrol();
    ~CCaptionCrol() override = default;
    CCaptionCrol(const CCaptionCrol&) = default;
    CCaptionCrol& operator=(const CCaptionCrol&) = default;

    void Draw() override;
    bool DrawCoversBox() const override;
    // What the record declares to hold, before anything is drawn.
    void Cost(CostParts& parts) const;
    void ReleasePages() override;
    // The pages and the canvas drawing's memory, made ahead.
    std::function<void()> PrepareDrawing() override;
    // The pages, and at a new size the canvas drawing's memory, handed to the area
    // that takes the candidate.
    std::function<void()> PrepareLook() override;
    bool PreparesLook() const override { return true; }
    // One pass: every page with its entry, stay and exit, through the preview
    // player's animator; pages are skipped once the preview stops.
    void PlayPreview() override;

    // The canvas pages: cut by characters, or as windows of the strip.
    void BuildPages();
    void BuildScrollPages();
    // The strip when EntryEffect is the continuous-left code of the screen's table
    // (11 on vertical screens, 17 otherwise), else pages cut by characters.
    void Compile();
    void Compile(int colorMode, int ledType);
    void CompilePages(int colorMode, int ledType);
    void CompileScroll(int colorMode, int ledType);

    void Serialize(Archive& ar);
    void SetDefaultText();

    // The pages of the last Draw (or build), in play order.
    std::shared_ptr<const PreviewState::PageList> Pages() const { return preview_.Pages(); }

    // ---- The arithmetic of the cuts, for the builds, the compile and the estimate ----

    // Characters (bytes) per page: width div (spacing + average width), made even; 0
    // or less when not even two bytes fit.
    static int CharsPerPage(int width, int spacing, int averageWidth);
    // The page texts of a cut by characters: every page takes c bytes, or c + 1 when
    // a double-byte character straddles the cut; with c of 0 or less, one character
    // a page. An empty text gives one empty page.
    static std::vector<QByteArray> CutByCharacters(const QByteArray& gbk, int c);
    // Pixel width of the line by the character cells: spacing + width for a
    // single-byte character, spacing + 2 x width for a double-byte one.
    static std::int64_t CellWidth(const QByteArray& gbk, int charWidth, int spacing);
    // Width of the strip: the line width raised to the next whole page (a whole page
    // more when it is one already); at least one page.
    static std::int64_t StripWidth(std::int64_t pixelWidth, int pageWidth);
    // The size estimate of Draw, or nothing for a colour mode it does not know.
    static std::int64_t EstimateSize(const QByteArray& gbk, int innerWidth, int innerHeight, int charsPerLine,
                                     int colorMode, std::int32_t entryEffect, int charWidth, int spacing);
    // Whether Compile takes the strip for this effect on this screen.
    static bool CompilesAsStrip(std::int32_t entryEffect, int ledType);
    // Whether the canvas pages are the strip's windows (the code alone decides).
    static bool BuildsAsStrip(std::int32_t entryEffect) { return entryEffect == 17 || entryEffect == 19; }

    std::int32_t CharSpacing = 0;
    std::vector<std::uint8_t> CardData;
    std::int32_t CardDataSize = 0;

private:
    struct Renderer;
    // PrepareDrawing, with the canvas drawing's memory or without it.
    std::function<void()> PreparePages(bool canvasMemory);
    // What a page picture shows besides its key: the text of a page, or the places of
    // a strip window's characters.
    struct PageLook {
        Font TextFont;
        std::uint32_t Color = 0;
        int Spacing = 0;
        int CharHeight = 0;
        int Width = 0;
        int Height = 0;
        bool Strip = false;
        bool operator==(const PageLook&) const = default;
    };
    struct PageKey {
        QByteArray Text;
        std::vector<std::pair<char32_t, int>> Strokes;
        bool operator==(const PageKey&) const = default;
    };
    // What a build's pages follow from. Pages built on a candidate come with theirs, so
    // that the area's Draw takes them as they are when its record still asks for the
    // same, instead of walking the memo once more.
    struct PagesBasis {
        PageLook Look;
        QString Text;
        int CharWidth = 0;
        EffectSettings Effects;
        MessageTarget* View = nullptr;
        bool Drawable = false;
        bool operator==(const PagesBasis&) const = default;
    };
    struct BuiltPages {
        PagesBasis Basis;
        std::shared_ptr<const PreviewState::PageList> Pages;
    };
    PagesBasis BasisOfPages() const;
    void PublishPagesReleasingOld(std::shared_ptr<const PreviewState::PageList> pages);
    PreviewState preview_;
    PageMemo<PageLook, PageKey> pageMemo_;
    KeptDrawing shown_; // the canvas drawing
    QSize shownSize_;   // its size at the last Draw (a copy knows what its area holds)
    HandedDrawing handed_;
    std::optional<BuiltPages> handedPages_; // until the next Draw
};

} // namespace korva
