#include "content/clock/clockhost.h"

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "content/text/textareasupport.h"
#include "platform/painter.h"

namespace korva::clockhost {

Screen ScreenOf(const CControlWindow& area)
{
    const ScreenMode mode = ScreenModeOf(area);
    return {mode.Color, mode.LedType};
}

void ShowOnCanvas(const CControlWindow& area, const Bitmap& drawing, QPoint at)
{
    CKORVAView* view = OwningView(area);
    if (!view || drawing.IsNull())
        return;
    Painter canvas(view->CanvasSurface());
    canvas.BitBlt(at.x(), at.y(), drawing.Width(), drawing.Height(), drawing, 0, 0);
}

std::optional<QSize> ScreenSize(const CControlWindow& area)
{
    const CKORVAView* view = OwningView(area);
    if (!view)
        return std::nullopt;
    return QSize(view->LedParameters.LedWidth, view->LedParameters.LedHeight);
}

void DrawResizeBand(CControlWindow& area)
{
    if (!OwningView(area))
        return;
    DrawRubberBand(area, area.ScreenPos.x(), area.ScreenPos.y(), SaturatedSum(area.ScreenPos.x(), area.Width),
                   SaturatedSum(area.ScreenPos.y(), area.Height));
}

} // namespace korva::clockhost
