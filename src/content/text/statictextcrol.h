#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "content/previewstate.h"
#include "content/text/textlook.h"
#include "platform/bitmap.h"
#include "platform/painter.h"
#include "platform/costbudget.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;
struct InnerBox;

// A static text area: one block of text, word-wrapped inside the area and aligned
// horizontally and vertically, without pages or effects. Its Compile is the
// reference instance of the card packing.
class CStaticTextCrol : public CControlWindow, public TextLook {
public:
    // The add command's name format and text (text slots).
    static constexpr int NameSlot = 474;
    static constexpr int DefaultTextSlot = 475;

    CStaticTextCrol();
    ~CStaticTextCrol() override = default;
    CStaticTextCrol(const CStaticTextCrol&) = default;
    CStaticTextCrol& operator=(const CStaticTextCrol&) = default;

    // Renders the inner area onto the canvas, estimates the card size into DataSize
    // and keeps the tree's size labels in step.
    void Draw() override;
    // What the record declares to hold, before anything is drawn.
    void Cost(CostParts& parts) const;
    void ReleasePages() override;
    // During a preview: shows the area's last drawing, then waits 100 ms.
    void PlayPreview() override;
    void RebuildPages() override {}
    // The inner area rendered, kept as a Draw keeps it.
    std::function<void()> PrepareDrawing() override;
    // The drawing is kept with the record: a candidate makes it as an open does.
    std::function<void()> PrepareLook() override { return PrepareDrawing(); }
    bool PreparesLook() const override { return true; }
    // Its kept drawing, when the look is the one it shows, covers the inner box.
    bool DrawCoversBox() const override;

    // Renders the inner area and packs it into CardData by the screen parameters of
    // the moment (or those given); sends nothing and changes no size field.
    void Compile();
    void Compile(int colorMode, int ledType);

    void Serialize(Archive& ar);

    // The add command's content default.
    void SetDefaultText();


    // How the text sits in an inner area of width x height.
    struct Layout {
        int TextWidth = 0;     // measured in one line
        int TextHeight = 0;    // cell height of that line
        long long Lines = 0;   // the line estimate
        int EstimatedHeight = 0;
        int Top = 0;           // where the formatting rectangle starts
        unsigned Format = 0;   // DrawText format
    };
    Layout ComputeLayout(Painter& dc, int width, int height) const;
    // The inner area rendered on black; a null bitmap for an empty inner area.
    Bitmap Render() const;

    // Alignments are kept as the display text they were given (the file keeps its
    // bytes) and read as the alignment that text names in any language.
    QString HorzAlign;
    QString VertAlign;
    enum class Alignment { Near, Centre, Far }; // left/top, centred, right/bottom
    Alignment HorizontalAlignment() const;
    Alignment VerticalAlignment() const;
    std::vector<std::uint8_t> CardData;
    std::int32_t CardDataSize = 0;

private:
    // What the drawing depends on: a Draw that finds the look unchanged shows the
    // drawing it published last instead of rendering the inner area again.
    struct DrawnLook {
        int Width = 0;
        int Height = 0;
        QString Text;
        Font TextFont;
        std::int32_t Colour = 0;
        Alignment Horizontal = Alignment::Near;
        Alignment Vertical = Alignment::Near;
        bool operator==(const DrawnLook&) const = default;
    };
    DrawnLook LookNow() const;
    // Keeps a drawing of the look as the preview's page and the next Draw's.
    void Keep(Bitmap render, const InnerBox& inner, DrawnLook look);

    PreviewState preview_;
    std::optional<DrawnLook> drawn_;
};

} // namespace korva
