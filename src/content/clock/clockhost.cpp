/*
 * Adapters through which the clock kinds reach the view that owns an area. ShowOnCanvas,
 * ScreenSize and DrawResizeBand each look up the area's host with HostOf, and do nothing or return
 * nothing when the area has none. ScreenOf reads the area's screen mode instead, and DrawingCost
 * adds a part sized from the inner box.
 */
#include "platform/costbudget.h"
#include "content/clock/clockhost.h"

#include "content/text/textareasupport.h"
#include "platform/painter.h"
#include "shell/areahost.h"
#include "shell/ledparameterset.h"

namespace korva::clockhost {

Screen ScreenOf(const CControlWindow& area)
{
    const ScreenMode mode = ScreenModeOf(area);
    return {mode.Color, mode.LedType};
}

void ShowOnCanvas(const CControlWindow& area, const Bitmap& drawing, QPoint at)
{
    AreaHost* host = HostOf(area);
    // A null drawing is left off the canvas just as a missing host is, so callers need not check
    // either one.
    if (!host || drawing.IsNull())
        return;
    Painter canvas(host->CanvasSurface());
    canvas.BitBlt(at.x(), at.y(), drawing.Width(), drawing.Height(), drawing, 0, 0);
}

std::optional<QSize> ScreenSize(const CControlWindow& area)
{
    const AreaHost* host = HostOf(area);
    if (!host)
        return std::nullopt;
    const CLedParameterSet& screen = host->ScreenParameters();
    return QSize(screen.LedWidth, screen.LedHeight);
}

void DrawResizeBand(CControlWindow& area)
{
    if (AreaHost* host = HostOf(area))
        host->DrawResizeBand(area);
}

void DrawingCost(const CControlWindow& area, CostParts& parts)
{
    const InnerBox inner = InnerBoxOf(area);
    // A box that cannot be drawn adds no part, so such an area costs nothing here.
    if (inner.Drawable())
        parts.push_back({0, PictureBytes(inner.Width, inner.Height)});
}

} // namespace korva::clockhost
