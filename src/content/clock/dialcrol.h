#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QPoint>
#include <QString>

#include "content/clock/clockhost.h"
#include "content/clock/clockpieces.h"
#include "content/clock/clockpreview.h"
#include "content/clock/dialshapes.h"
#include "content/clock/localclock.h"
#include "content/text/textareasupport.h"
#include "platform/bitmap.h"
#include "platform/costbudget.h"
#include "shell/controlwindow.h"

namespace korva {


class Archive;
struct CardContent;

// What an analog dial looks like: its marks, its hands and the optional line of
// background text. Hand colours are indexes: 0 none (black), 1 red, 2 green, 3 yellow.
struct DialLook {
    std::int32_t QuarterMarkRadius = 3; // the marks at 12, 3, 6 and 9 o'clock
    std::int32_t QuarterMarkColor = 255;
    std::int32_t HourMarkRadius = 2;
    std::int32_t HourMarkColor = 255;
    std::int32_t HourHandWidth = 8;
    std::int32_t MinuteHandWidth = 6;
    std::int32_t HourHandColor = 1;
    std::int32_t MinuteHandColor = 1;
    std::int32_t SecondHandColor = 1;
    // The time difference is kept and edited, never applied.
    std::int16_t ZoneSign = 0; // 0 "+", 1 "-"
    std::int16_t ZoneHours = 0;
    std::int16_t ZoneMinutes = 0;
    QString TextFace;
    std::int32_t TextHeight = 12;
    std::uint8_t TextOn = 0;
    std::int32_t TextWeight = 200;
    std::uint8_t TextItalic = 0;
    std::uint8_t TextUnderline = 0;
    QPoint TextPos; // from the inner box's top-left corner
    QString Text;
    std::int32_t TextColor = 255;

    bool operator==(const DialLook&) const = default;
};

// An analog clock: a round face with twelve marks, three hands and a line of text.
// The canvas and the preview show the local time; Compile gives the card a record of
// the dial's place and, for each hand, a strip of 60 frames of the face with the hand
// in each of its positions.
class CDialCrol : public CControlWindow, public DialLook {
public:
    // The add command's name format (text slot) and size.
    static constexpr int NameSlot = 484;
    static constexpr int AddWidth = 64;
    static constexpr int AddHeight = 64;
    static constexpr int PreviewWaitMs = 100;
    static constexpr int Frames = 60;

    enum Hand { HourHand = 1, MinuteHand = 2, SecondHand = 3 };

    CDialCrol();
    ~CDialCrol() override = default;
    CDialCrol(const CDialCrol&) = default;
    CDialCrol& operator=(const CDialCrol&) = default;

    // Draws the dial at the local time onto the canvas at its inner box, reports its
    // size (CardBytes) and publishes what a preview draws.
    void Draw() override;
    // Once the face is made at the inner size, with memory of that size to draw the
    // hands in, a draw puts the whole inner box on the canvas.
    bool DrawCoversBox() const override;
    // The bytes of the area's block in the card data file for a screen, as a compile
    // makes it, counted without drawing anything.
    std::int64_t CardBytes(clockhost::Screen screen) const;
    // What the record declares to hold, before anything is drawn.
    void Cost(CostParts& parts) const;
    void ReleasePages() override;
    // During a preview: the published dial at the time of the moment to the player's
    // sink, then 100 ms on the player's clock. Writes nothing.
    void PlayPreview() override;
    void RebuildPages() override {}
    // The face and the drawing's memory, made ahead.
    std::function<void()> PrepareDrawing() override;
    // The face, and at a new size the memory the hands are drawn in, handed to the
    // area that takes the candidate.
    std::function<void()> PrepareLook() override;
    bool PreparesLook() const override { return true; }

    // Rebuilds Pieces for the screen of the area's view: the dial record (code 0) and
    // the hour, minute and second strips. False, with the reason, when the strips
    // would be too large to make; Pieces is then empty.
    bool Compile(QString* error = nullptr);
    bool Compile(clockhost::Screen screen, QString* error = nullptr);

    void Serialize(Archive& ar);

    // The dial's end of a mouse resize by the named edge.
    void EndResize(const QString& edge);
    // The size and place a resize ends at, nothing drawn or made again.
    void EndResizeGeometry(const QString& edge);

    // The add command's content default: no background text.
    void SetAddDefaults() { Text.clear(); }

    static bool CompileCard(CControlWindow& area, CardContent& out, QString* error);

    // Where the face lies in a box of w x h: the circle's diameter and radius and the
    // offset of its square (centred across the longer side).
    struct Face {
        std::int64_t Width = 0;
        std::int64_t Height = 0;
        std::int64_t Diameter = 0;
        std::int64_t Radius = 0;
        Point64 Offset;
    };
    static Face FaceIn(std::int64_t width, std::int64_t height);

    // A hand at one position: its angle in degrees, the quarter whose formulas place
    // it, and its lengths: tail and tip along the hand, half its width across it.
    struct HandShape {
        Hand hand = SecondHand;
        int Degrees = 0;
        int Quarter = 0;
        std::int64_t Tail = 0;
        std::int64_t Tip = 0;
        std::int64_t HalfWidth = 0;
    };
    static HandShape SecondShape(std::int64_t radius, int second);
    static HandShape MinuteShape(const DialLook& look, std::int64_t radius, int minute);
    static HandShape HourShape(const DialLook& look, std::int64_t radius, int hour, int minute);
    // The hand's points in the drawing, with pi taken as given: the second hand's end
    // point, or the tail, side, tip and side of the others.
    static std::vector<Point64> HandPoints(const Face& face, const HandShape& shape, double pi);

    // The hand position that frame k of a strip shows.
    static constexpr int FramePosition(int k) { return (k + 1) % Frames; }
    // The pixels of a strip for frames of width f: more than 60 f, up to the next 32.
    static constexpr std::int64_t StripWidth(std::int64_t f) { return Frames * f - (Frames * f) % 32 + 32; }
    // GDI colour of a hand colour index; a damaged index draws black.
    static ColorRef HandColour(std::int32_t index);

    // The face of a look in a w x h box: marks, then the text when it is on.
    static Bitmap RenderFace(const DialLook& look, int width, int height);
    // The face with the hands of a moment, as the canvas shows it.
    static Bitmap RenderAt(const DialLook& look, int width, int height, const WallTime& now);

    std::int32_t Diameter = 0;
    std::int32_t LastWidth = 0; // inner size seen by the last Draw or Compile
    std::int32_t LastHeight = 0;
    Bitmap FaceBitmap;          // the face of the last Draw
    ClockPieceList Pieces;

private:
    // The look the next Draw draws in a box of the inner size.
    DialLook LookFor(const InnerBox& inner) const;
    enum class DrawingMemory { None, Kept, Handed };
    std::function<void()> PrepareFace(DrawingMemory memory);
    // The inner box's size; the text goes back to a quarter of it when both changed.
    void TakeInnerSize(std::int64_t width, std::int64_t height);

    ClockPreviewSlot<DialLook> preview_;
    // What FaceBitmap was drawn for: a Draw of the same look and size keeps it.
    DialLook faceLook_;
    // The face with the hands, drawn again over the face at each Draw.
    KeptDrawing drawing_;
    // The moment whose hands drawing_ shows over the kept face: a draw at the same
    // second puts it on the canvas as it is. A copy, or an area given another's
    // record, draws its hands anew.
    struct HandsShown {
        HandsShown() = default;
        HandsShown(const HandsShown&) {}
        HandsShown& operator=(const HandsShown&)
        {
            Valid = false;
            return *this;
        }
        bool Valid = false;
        int Hour = 0;
        int Minute = 0;
        int Second = 0;
        bool At(const WallTime& now) const
        {
            return Valid && Hour == now.Hour && Minute == now.Minute && Second == now.Second;
        }
    };
    HandsShown hands_;
    // The face Draw keeps for the look and size as they stand.
    bool FaceKept(const InnerBox& inner) const;
    // Its memory at a new size, made with the candidate's face.
    HandedDrawing handed_;
    // The face a candidate's new one replaced, let go by another thread at the next Draw.
    HandedDrawing replacedFace_;
};

} // namespace korva
