#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "content/text/pagememo.h"
#include "effects/effectsettings.h"
#include "content/previewstate.h"
#include "content/text/textlook.h"
#include "platform/costbudget.h"
#include "platform/font.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;

// A multi-line text: wrapped into lines inside the area, aligned per line, and cut
// into pages when it is longer than the area; the pages play with the area's effect
// settings. RebuildPages lays the text out and renders the pages, Draw shows the
// first one and reports the size, Compile packs the pages for the card.
class CMovingCrol : public CControlWindow, public TextLook, public EffectSettings {
public:
    static constexpr int NameSlot = 476;
    static constexpr int DefaultTextSlot = 477;

    CMovingCrol();
    ~CMovingCrol() override = default;
    CMovingCrol(const CMovingCrol&) = default;
    CMovingCrol& operator=(const CMovingCrol&) = default;

    void Draw() override;
    bool DrawCoversBox() const override;
    void PlayPreview() override;
    void RebuildPages() override;
    // The pages, drawn ahead for the rebuild.
    std::function<void()> PrepareDrawing() override;
    // What the pages the record lays out to hold, before any is drawn.
    void Cost(CostParts& parts) const;
    void ReleasePages() override;

    void Compile();
    void Compile(int colorMode, int ledType);
    void Serialize(Archive& ar);
    // The add command's content default; the pages follow it.
    void SetDefaultText();

    // Width in pixels of the text drawn in the font.
    static int MeasureTextWidth(const QString& text, const Font& font);
    // Whether a face lays single-byte characters out in cells of CharWidth + 1.
    static bool IsFixedAdvanceFace(const QString& faceName);

    // What the measuring pass found: the width of every line in order (the last one
    // followed by a 0), the text's height, and the pages it counted beyond the first.
    struct Measure {
        std::vector<std::int64_t> LineWidths;
        std::int64_t TextHeight = 0;
        int ExtraPages = 0;
    };
    Measure MeasureText(int width, int height) const;

    std::shared_ptr<const PreviewState::PageList> Pages() const { return preview_.Pages(); }

    std::int32_t CharSpacing = 0;
    std::int32_t LineSpacing = 0;
    std::int32_t HorzAlign = 0; // 0 left, 1 centre, 2 right
    std::vector<std::uint8_t> CardData;
    std::int32_t CardDataSize = 0;
    std::int32_t VertAlign = 1; // 1 top, 2 centre, 3 bottom; not stored
    std::int32_t TopOffset = 0;

private:
    struct Layout;
    class PositionStream;
    Layout LayOut() const;
    Measure MeasureLayout(const Layout& layout, int width, int height) const;
    // The measuring pass over the layout's positions, listed or made as it reads them.
    template <typename Positions>
    Measure MeasurePositions(const Positions& positions, int width, int height) const;

    // One character as a page draws it.
    struct Stroke {
        int X = 0;
        int Y = 0;
        char32_t Code = 0;
        bool operator==(const Stroke&) const = default;
    };
    // What a page picture shows besides its strokes.
    struct PageLook {
        Font TextFont;
        std::uint32_t Color = 0;
        int Spacing = 0;
        int Width = 0;
        int Height = 0;
        bool operator==(const PageLook&) const = default;
    };
    struct PageKey {
        int BitmapWidth = 0;
        std::vector<Stroke> Strokes;
        bool operator==(const PageKey&) const = default;
    };
    int TopOffsetFor(const Measure& measure, int h) const;
    // The pages the layout fills, with the characters each draws when asked.
    std::vector<PageKey> LayPages(const Layout& layout, const Measure& measure, int w, int h, bool strokes) const;
    template <typename Positions>
    std::vector<PageKey> LayPositions(const Positions& positions, const Measure& measure, int w, int h,
                                      bool strokes) const;

    // What the layout of the cost read, and the bytes it found.
    struct CostLook {
        QString Text;
        Font TextFont;
        std::int32_t CharWidth, CharHeight, CharSpacing, LineSpacing, HorzAlign, VertAlign;
        int Width, Height;
        bool operator==(const CostLook&) const = default;
    };
    mutable std::shared_ptr<const std::pair<CostLook, std::int64_t>> costMemo_;

    PreviewState preview_;
    PageMemo<PageLook, PageKey> pageMemo_;
};

} // namespace korva
