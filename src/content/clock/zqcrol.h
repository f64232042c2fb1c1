#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include <QString>

#include "content/clock/clockdrawing.h"
#include "content/clock/clockhost.h"
#include "content/clock/clockpieces.h"
#include "content/clock/clockpreview.h"
#include "content/clock/labelline.h"
#include "content/text/textareasupport.h"
#include "platform/bitmap.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;
struct CardContent;

// What a temperature area looks like: the label with its font, and the reading's
// format, colour and height.
struct TemperatureLook {
    QString TextFace;
    std::int32_t TextHeight = 16;
    std::int32_t TextWidth = 0; // 0: the face's own width
    QString Text;               // the label
    std::int32_t TextColor = 255;
    std::int32_t Format = 3; // 0 "温度+23.4℃", 1 "温度+23℃", 2 "+23.4℃", 3 "+23℃"
    std::int32_t DigitColor = 255;
    std::int32_t DigitHeight = 16; // a digit cell is half as wide
    std::int32_t TextWeight = 200;
    std::uint8_t TextItalic = 0;
    std::uint8_t TextUnderline = 0;

    bool operator==(const TemperatureLook&) const = default;
};

// A temperature area: a label followed by a reading. The program knows no
// temperature: the canvas shows a sample reading of the format, and Compile gives the
// card a background and one piece per sign or digit, which the card fills from its
// sensor. The card fills in degrees Celsius; nothing here converts units.
class CZqCrol : public CControlWindow, public TemperatureLook {
public:
    // The add command's name format (text slot) and size.
    static constexpr int NameSlot = 486;
    static constexpr int AddWidth = 64;
    static constexpr int AddHeight = 16;
    static constexpr int PreviewWaitMs = 100;

    CZqCrol();
    ~CZqCrol() override = default;
    CZqCrol(const CZqCrol&) = default;
    CZqCrol& operator=(const CZqCrol&) = default;

    // Draws the label and the sample onto the canvas at the inner box, reports its
    // size (CardBytes) and publishes what a preview draws.
    void Draw() override;
    // The bytes of the area's block in the card data file for a box of its size, as
    // a compile makes it, counted without drawing anything.
    std::int64_t CardBytes(const InnerBox& box, clockhost::Screen screen) const;
    void ReleasePages() override { drawing_.Release(); }
    // With a drawing or its memory kept, the next Draw covers the inner box.
    bool DrawCoversBox() const override;
    // The drawing at a new size, made ahead for the next Draw.
    std::function<void()> PrepareDrawing() override;
    std::function<void()> PrepareLook() override { return PrepareDrawing(); }
    bool PreparesLook() const override { return true; }
    // During a preview: the published look to the player's sink, then 100 ms on the
    // player's clock. Writes nothing.
    void PlayPreview() override;

    // Rebuilds Pieces for the screen of the area's view. False, with the reason, when
    // the area cannot be compiled; Pieces is then empty.
    bool Compile(QString* error = nullptr);
    bool Compile(clockhost::Screen screen, QString* error = nullptr);

    void Serialize(Archive& ar);

    // The add command's content default: no label.
    void SetAddDefaults() { Text.clear(); }

    static bool CompileCard(CControlWindow& area, CardContent& out, QString* error);

    // The sample reading of a format; empty for a format that does not exist.
    static QString SampleOf(std::int32_t format);
    // The card's windows of a format: sign, tens, units and tenths, in half-width
    // cells after the label.
    struct DigitWindow {
        int code;
        int cell;
    };
    static std::span<const DigitWindow> DigitWindows(std::int32_t format);

    static LineText LabelLineOf(const TemperatureLook& look);
    static LineText SampleLineOf(const TemperatureLook& look);
    // The inner box drawn on black; null when there is nothing to draw. laidOut, when
    // given, gets the line's layout, drawn or not.
    static Bitmap Render(const TemperatureLook& look, const InnerBox& box, LabelLine* laidOut = nullptr,
                         Bitmap recycled = {});

    std::int32_t MeasuredHeight = 0; // the label height of the last Draw or Compile
    std::int32_t TextExtent = 0;     // the label's width, measured then
    ClockPieceList Pieces;
    std::int32_t SampleExtent = 0; // the sample's width, measured then

private:
    void Measure(const LabelLine& line);

    // What a drawing shows: the look and the box's size.
    struct DrawnFrom {
        TemperatureLook look;
        int width = 0;
        int height = 0;
        bool operator==(const DrawnFrom&) const = default;
    };

    ClockPreviewSlot<TemperatureLook> preview_;
    ClockDrawing<DrawnFrom> drawing_;
};

} // namespace korva
