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
#include "content/clock/localclock.h"
#include "content/text/textareasupport.h"
#include "content/text/textlook.h"
#include "platform/bitmap.h"
#include "platform/oledatetime.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;
struct CardContent;

// What a countdown looks like: the fixed text with its font (the text look: Text is
// the fixed text, TextColor its colour), the target and the countdown's own look.
struct CountdownLook : TextLook {
    OleDateTime Target;
    std::int32_t DigitColor = 255;
    std::int32_t Style = 2;        // 0, 1, 2 days only; 4, 5, 6 days and time
    std::int32_t DigitHeight = 16; // the countdown's characters; a digit cell is half as wide

    bool operator==(const CountdownLook&) const = default;
};

// The time from a moment to the target, counted on the calendar and the wall clock
// (the card keeps local time): whole days between the two dates, then the time of
// day taken apart field by field, borrowing as on paper.
struct CountdownTime {
    std::int64_t Days = 0;     // target date less today, in days
    std::int64_t DaysLeft = 0; // after the borrow of the time of day; 0 once passed
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
};

// A countdown: a fixed text followed by the days (and time) left until a target. The
// canvas and the preview show it at the local time; Compile gives the card a
// background, the target and one piece per digit, which the card counts down.
class CCipherTimeCrol : public CControlWindow, public CountdownLook {
public:
    // The add command's name format (text slot) and size.
    static constexpr int NameSlot = 485;
    static constexpr int AddWidth = 112;
    static constexpr int AddHeight = 16;
    static constexpr int PreviewWaitMs = 100;
    // The first and last years a target may have.
    static constexpr int FirstYear = 1900;
    static constexpr int LastYear = 9999;

    CCipherTimeCrol();
    ~CCipherTimeCrol() override = default;
    CCipherTimeCrol(const CCipherTimeCrol&) = default;
    CCipherTimeCrol& operator=(const CCipherTimeCrol&) = default;

    // Draws the area at the local time onto the canvas at its inner box, reports its
    // size (CardBytes) and publishes what a preview draws. A target that cannot be
    // counted to shows the fixed text alone.
    void Draw() override;
    // The bytes of the area's block in the card data file for a box of its size, as
    // a compile makes it, counted without drawing anything.
    std::int64_t CardBytes(const InnerBox& box, clockhost::Screen screen) const;
    void ReleasePages() override { drawing_.Release(); }
    // With a drawing or its memory kept, the next Draw covers the inner box.
    bool DrawCoversBox() const override;
    // The drawing of the moment at a new size, made ahead for the next Draw.
    std::function<void()> PrepareDrawing() override;
    std::function<void()> PrepareLook() override { return PrepareDrawing(); }
    bool PreparesLook() const override { return true; }
    // During a preview: the published look at the time of the moment to the player's
    // sink, then 100 ms on the player's clock. Writes nothing.
    void PlayPreview() override;

    // Rebuilds Pieces for the screen of the area's view at the local time. False,
    // with the reason, when the area cannot be compiled; Pieces is then empty.
    bool Compile(QString* error = nullptr);
    bool Compile(clockhost::Screen screen, const WallTime& now, QString* error = nullptr);

    void Serialize(Archive& ar);

    // The add command's content default: no fixed text.
    void SetAddDefaults() { Text.clear(); }

    // The card data compiler's hook: Compile, then the pieces and the target.
    static bool CompileCard(CControlWindow& area, CardContent& out, QString* error);

    // A target the countdown can count to: a date of the calendar from 1900 on.
    static bool Countable(const OleDateTime& target);
    // The time from now to a countable target.
    static CountdownTime Remaining(const OleDateTime& target, const WallTime& now);
    // The countdown text of a style: the days between the dates (counting up again
    // once the target day has passed) or the days and time left; empty for a style
    // that does not exist.
    static QString CountdownText(std::int32_t style, const CountdownTime& left);
    // What the countdown shows at a moment; empty for a target it cannot count to.
    static QString TextAt(const CountdownLook& look, const WallTime& now);

    // The fixed text and the countdown text as one line of a look.
    static LineText FixedLine(const CountdownLook& look);
    static LineText CountdownLine(const CountdownLook& look, const QString& text);
    // The inner box drawn on black; null when there is nothing to draw. laidOut, when
    // given, gets the line's layout, drawn or not.
    static Bitmap Render(const CountdownLook& look, const InnerBox& box, const QString& countdown,
                         LabelLine* laidOut = nullptr, Bitmap recycled = {});

    // A digit piece of a style: its code and its distance from the countdown text's
    // left edge in digit cells c and heights h (c = h / 2).
    struct DigitPosition {
        int code;
        int cells;
        int heights;
    };
    static std::span<const DigitPosition> DigitPositions(std::int32_t style);

    std::int32_t FixedWidth = 0; // measured by the last Draw or Compile
    std::int32_t HeightCopy = 16;
    std::int32_t Spare[2] = {0, 0};
    std::int32_t DigitTextWidth = 0;
    ClockPieceList Pieces;

private:
    void Measure(const LabelLine& line);

    // What a drawing shows: the look, the box's size and the countdown of the moment.
    struct DrawnFrom {
        CountdownLook look;
        int width = 0;
        int height = 0;
        QString countdown;
        bool operator==(const DrawnFrom&) const = default;
    };

    ClockPreviewSlot<CountdownLook> preview_;
    ClockDrawing<DrawnFrom> drawing_;
};

} // namespace korva
