#pragma once

#include <QString>

#include "platform/bitmap.h"
#include "platform/font.h"

namespace korva {

// One text of a label line: its font, the height it asks for, its text and colour.
struct LineText {
    Font font;
    int height = 0;
    QString text;
    ColorRef colour = 0;
    // Drawn from the glyphs of the card's strips (a value the pieces cover), not in
    // the font.
    bool stripCells = false;
};

// A fixed text followed by a value on one line, as the countdown and the temperature
// draw them: both vertically centred in a line as tall as the taller of the two
// heights asked for, the value starting where the fixed text ends.
struct LabelLine {
    int LabelWidth = 0;
    int ValueWidth = 0;
    int LineHeight = 0;
    // Where the value's character cells start below the top of the line: the card's
    // value pieces go there, so that they cover the value the background shows.
    int ValueTop = 0;
};

// externalLeading: the line of each text also counts its font's external leading.
LabelLine LayOutLabelLine(const LineText& label, const LineText& value, bool externalLeading);
// Draws both texts, opaque on black, with the line's top-left at (0, 0).
void DrawLabelLine(Bitmap& target, const LineText& label, const LineText& value, const LabelLine& line,
                   bool externalLeading);

} // namespace korva
