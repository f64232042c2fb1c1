// The border operations of areas and programs: build the steps from the border
// picture, draw one step on the canvas, pack the steps for the card.
#include <algorithm>
#include <optional>

#include <QFile>
#include <QImageReader>

#include "shell/ledparameterset.h"
#include "platform/costbudget.h"
#include "platform/painter.h"
#include "platform/regularfile.h"
#include "shell/areahost.h"
#include "shell/controlwindow.h"
#include "shell/framepicture.h"
#include "shell/ledview.h"

namespace korva {

namespace {

struct BorderSource {
    bool on;
    const QString& path;
    std::int32_t colour;
    const QString& colourClass;
    std::int32_t effect;
};

// Null when the border is off, its picture cannot be read from the class folders, or
// the frame cannot carry a border.
std::shared_ptr<const FrameSteps> BuildSteps(const BorderSource& border, int width, int height,
                                             const AreaHost* view)
{
    if (!border.on)
        return nullptr;
    const QString folder = FrameProgramFolder(view ? view->ProgramFolder() : QString());
    Bitmap picture = LoadFramePicture(ResolveFramePicturePath(border.path, folder));
    if (picture.IsNull())
        return nullptr;
    if (ColorRef(border.colour) != LedRed && border.colourClass == QLatin1String(OneColorClass))
        RecolourRed(picture, ColorRef(border.colour), picture.Width(), picture.Height());
    return FrameSteps::Build(picture, width, height, border.effect);
}

// The tile length and thickness of a border's steps, from the border's record and
// the frame's size alone, as Build makes them: the picture's header gives its size;
// nothing is drawn. Nothing where no steps would be built.
std::optional<QSize> StepShape(const BorderSource& border, int width, int height, const AreaHost* view)
{
    if (!border.on)
        return std::nullopt;
    const QString folder = FrameProgramFolder(view ? view->ProgramFolder() : QString());
    const QString path = ResolveFramePicturePath(border.path, folder);
    if (path.isEmpty())
        return std::nullopt;
    // A pipe or a device in the picture's place is refused, never waited on.
    QFile file(path);
    if (!OpenRegularFileToRead(file))
        return std::nullopt;
    QImageReader reader(&file, "bmp");
    const QSize picture = reader.size();
    const int pw = picture.width();
    const int ph = picture.height();
    if (!picture.isValid() || pw <= 0 || ph <= 0 || pw > MaxFramePictureWidth || ph > MaxFramePictureHeight)
        return std::nullopt;
    if (width <= 0 || height <= 0 || width > MaxFrameSide || height > MaxFrameSide)
        return std::nullopt;
    const int bw = std::min({ph, width / 2, height / 2});
    if (bw <= 0)
        return std::nullopt;
    return QSize(pw, bw);
}

// What the steps of a border take: the four turnings of the picture cut to the
// border width.
std::int64_t BorderBytes(const BorderSource& border, int width, int height, const AreaHost* view)
{
    const std::optional<QSize> shape = StepShape(border, width, height, view);
    return shape ? 4 * PictureBytes(shape->width(), shape->height()) : 0;
}

template <typename Owner>
void Adopt(Owner& owner, FrameStepsSlot& slot, std::shared_ptr<const FrameSteps> steps)
{
    owner.BorderSteps.clear();
    if (steps) {
        owner.BorderWidth = steps->BorderWidth();
        owner.BorderSteps.assign(std::size_t(steps->Count()), steps->Picture());
    }
    slot.Set(std::move(steps));
}

// Packs the steps for the view's screen; a screen without a view packs as a
// one-colour horizontal one.
bool Compile(const std::shared_ptr<const FrameSteps>& steps, const AreaHost* view,
             std::vector<std::uint8_t>& data, std::int32_t& size)
{
    const CLedParameterSet screen = view ? view->ScreenParameters() : CLedParameterSet();
    data = steps ? steps->Compile(screen.Color, screen.LedType) : std::vector<std::uint8_t>();
    size = std::int32_t(data.size());
    return !steps || !data.empty();
}

const AreaHost* ViewOf(const CControlWindow& area)
{
    return area.Program ? HostOnThisThread(area.Program->View) : nullptr;
}

} // namespace

// --- areas ---

void CControlWindow::BuildFrameBitmaps()
{
    const BorderSource border{BorderOn, BorderPicturePath, BorderColour, BorderColourClass, BorderEffect};
    Adopt(*this, frameSteps_, BuildSteps(border, Width, Height, ViewOf(*this)));
}

void CControlWindow::DrawFrameStep(int step, Painter& dc, QPoint scroll) const
{
    if (const auto steps = frameSteps_.Get())
        steps->Draw(step, dc, 1LL * ScreenPos.x() - scroll.x(), 1LL * ScreenPos.y() - scroll.y());
}

bool CControlWindow::CompileFrame()
{
    return Compile(frameSteps_.Get(), ViewOf(*this), BorderData, BorderDataSize);
}

int CControlWindow::FrameStepCount() const
{
    const auto steps = frameSteps_.Get();
    return steps ? steps->Count() : 0;
}

std::shared_ptr<const FrameSteps> CControlWindow::CurrentFrameSteps() const
{
    return frameSteps_.Get();
}

void CControlWindow::BorderCost(CostParts& parts) const
{
    const BorderSource border{BorderOn, BorderPicturePath, BorderColour, BorderColourClass, BorderEffect};
    if (const std::int64_t bytes = BorderBytes(border, Width, Height, ViewOf(*this)))
        parts.push_back({0, bytes});
}

void CControlWindow::SetBorderWidthAsBuilt()
{
    const BorderSource border{BorderOn, BorderPicturePath, BorderColour, BorderColourClass, BorderEffect};
    if (const std::optional<QSize> shape = StepShape(border, Width, Height, ViewOf(*this)))
        BorderWidth = shape->height();
}

void CControlWindow::ReleaseFrameBitmaps()
{
    Adopt(*this, frameSteps_, nullptr);
}

// --- programs: the frame is the whole screen ---

void CLEDView::BuildFrameBitmaps()
{
    const BorderSource border{BorderOn, BorderPicturePath, BorderColour, BorderColourClass, BorderEffect};
    std::shared_ptr<const FrameSteps> steps;
    // Built by other work, the program asks the stand-in of that work.
    const AreaHost* host = HostOnThisThread(View);
    if (host && !BorderLeftOut)
        steps = BuildSteps(border, host->ScreenParameters().LedWidth, host->ScreenParameters().LedHeight, host);
    Adopt(*this, frameSteps_, std::move(steps));
}

void CLEDView::TakeFrameSteps(const CLEDView& built)
{
    BorderWidth = built.BorderWidth;
    BorderSteps = built.BorderSteps;
    frameSteps_ = built.frameSteps_;
}

void CLEDView::DrawFrameStep(int step, Painter& dc, QPoint scroll) const
{
    if (const auto steps = frameSteps_.Get())
        steps->Draw(step, dc, 1LL * Origin.x() - scroll.x(), 1LL * Origin.y() - scroll.y());
}

bool CLEDView::CompileFrame()
{
    return Compile(frameSteps_.Get(), View, BorderData, BorderDataSize);
}

int CLEDView::FrameStepCount() const
{
    const auto steps = frameSteps_.Get();
    return steps ? steps->Count() : 0;
}

std::shared_ptr<const FrameSteps> CLEDView::CurrentFrameSteps() const
{
    return frameSteps_.Get();
}

void CLEDView::BorderCost(CostParts& parts) const
{
    if (!View)
        return;
    const BorderSource border{BorderOn, BorderPicturePath, BorderColour, BorderColourClass, BorderEffect};
    const std::int64_t bytes =
        BorderBytes(border, View->ScreenParameters().LedWidth, View->ScreenParameters().LedHeight, View);
    if (bytes)
        parts.push_back({0, bytes});
}

} // namespace korva
