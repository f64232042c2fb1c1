#include "content/clock/clockhost.h"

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

} // namespace korva::clockhost
