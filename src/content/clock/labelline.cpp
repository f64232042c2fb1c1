/*
 * Measures and draws a line with a fixed text followed by a value. LayOutLabelLine selects each
 * font on a throwaway painter to get the two widths, the line height and the value's top.
 * DrawLabelLine then paints with that layout, putting the label at x 0 and the value at the
 * label's width. Both calls must be given the same externalLeading, because ValueTop and the draw
 * format both depend on it.
 */
#include "content/clock/labelline.h"

#include <algorithm>

#include "content/clock/clockpieces.h"
#include "platform/painter.h"

namespace korva {

namespace {

// Both texts use this format, so each one is centred vertically in its box, which is the placement
// ValueTop reproduces.
unsigned Format(bool externalLeading)
{
    return dt::SingleLine | dt::VCenter | dt::NoPrefix | (externalLeading ? dt::ExternalLeading : 0u);
}

} // namespace

LabelLine LayOutLabelLine(const LineText& label, const LineText& value, bool externalLeading)
{
    // A 1x1 bitmap is enough here: the painter is only used for font extents and metrics, and
    // nothing is drawn.
    Bitmap scratch(1, 1);
    Painter dc(scratch);
    LabelLine line;
    line.LineHeight = std::max(label.height, value.height);
    dc.SelectFont(label.font);
    line.LabelWidth = label.text.isEmpty() ? 0 : dc.GetTextExtent(label.text).width();
    dc.SelectFont(value.font);
    if (value.stripCells)
        line.ValueWidth = SampleCellsWidth(value.text, value.height);
    else
        line.ValueWidth = value.text.isEmpty() ? 0 : dc.GetTextExtent(value.text).width();
    // The value's font was selected last, so these metrics, and therefore ValueTop, belong to the
    // value and not to the label.
    const TextMetrics m = dc.GetTextMetrics();
    // Example: a line height of 24, a font height of 16 and an external leading of 2 with
    // externalLeading set give a cell of 18 and a ValueTop of (24 - 18) / 2 = 3.
    const long long cell = m.height + (externalLeading ? m.externalLeading : 0);
    // As the vertical centring of a single line places it.
    line.ValueTop = int((line.LineHeight - cell) / 2);
    return line;
}

void DrawLabelLine(Bitmap& target, const LineText& label, const LineText& value, const LabelLine& line,
                   bool externalLeading)
{
    if (target.IsNull())
        return;
    Painter dc(target);
    dc.SetBkMode(BkMode::Opaque);
    dc.SetBkColor(0);
    if (!label.text.isEmpty()) {
        dc.SelectFont(label.font);
        dc.SetTextColor(label.colour);
        Rect box{0, 0, line.LabelWidth, line.LineHeight};
        dc.DrawText(label.text, box, Format(externalLeading));
    }
    if (!value.text.isEmpty() && value.stripCells) {
        // Strip-cell values are copied in as a bitmap at the layout's value position, not drawn
        // with the font.
        const Bitmap cells = SampleCells(value.text, value.height, value.colour);
        dc.BitBlt(line.LabelWidth, line.ValueTop, cells.Width(), cells.Height(), cells, 0, 0);
    } else if (!value.text.isEmpty()) {
        dc.SelectFont(value.font);
        dc.SetTextColor(value.colour);
        // The right edge is summed in long long before Rect::Saturate turns it back into the box's
        // edge.
        Rect box{line.LabelWidth, 0, Rect::Saturate((long long)line.LabelWidth + line.ValueWidth), line.LineHeight};
        dc.DrawText(value.text, box, Format(externalLeading));
    }
}

} // namespace korva
