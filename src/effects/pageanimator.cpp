#include "effects/pageanimator.h"

#include <algorithm>
#include <optional>

#include "effects/effectcanvas.h"
#include "effects/effectplay.h"
#include "effects/effectrun.h"
#include "effects/effecttiming.h"

namespace korva {

namespace {

constexpr int RandomCodeSpan = 124;

// Effects copy page rows straight into the frame; a page in any other pixel format
// is converted once.
const Bitmap* AsRgb32(const Bitmap* page, std::optional<Bitmap>& converted)
{
    if (!page || page->IsNull())
        return nullptr;
    if (page->Image().format() == QImage::Format_RGB32)
        return page;
    converted.emplace();
    converted->Image() = page->Image().convertToFormat(QImage::Format_RGB32);
    return &*converted;
}

} // namespace

QRect InnerArea(const AnimatorArea& area)
{
    // A negative border width would widen the area beyond itself.
    const int b = area.BorderOn ? std::max(area.BorderWidth, 0) : 0;
    return QRect(area.Position.x() + b, area.Position.y() + b, area.Width - 2 * b, area.Height - 2 * b);
}

std::int32_t PageAnimator::DrawEntryCode()
{
    random_.Seed(std::uint32_t(clock_.CurrentSeconds()));
    const int r = random_.Next() % RandomCodeSpan;
    return r % 2 == 0 ? r + 1 : r;
}

std::int32_t PageAnimator::DrawExitCode()
{
    random_.Seed(std::uint32_t(clock_.CurrentSeconds()));
    const int r = random_.Next() % RandomCodeSpan;
    return r % 2 != 0 ? r + 1 : r;
}

void PageAnimator::PlayEffects(const QRect& inner, const EffectSettings& raw, const Bitmap* oldPage,
                               const Bitmap* newPage)
{
    const EffectSettings settings = ClampEffectSettings(raw);

    // An area with nothing inside its border shows nothing but keeps its pace.
    if (inner.width() <= 0 || inner.height() <= 0) {
        clock_.Sleep(settings.StayTime);
        if (settings.ExitOn && !clock_.Cancelled())
            clock_.Sleep(ExitWaitMs);
        return;
    }

    std::optional<Bitmap> oldConverted, newConverted;
    const Bitmap* oldImage = AsRgb32(oldPage, oldConverted);
    const Bitmap* newImage = AsRgb32(newPage, newConverted);

    EffectCanvas canvas(inner.width(), inner.height(), &strips_);
    if (canvas.Frame().IsNull()) { // no memory for the frame: the waits alone
        clock_.Sleep(settings.StayTime);
        if (settings.ExitOn)
            clock_.Sleep(ExitWaitMs);
        return;
    }
    EffectStepper stepper(sink_, clock_, running_, inner, canvas);

    // Every page starts from a black area, whatever the last call left.
    stepper.ShowNow();

    if (settings.EntryOn && !clock_.Cancelled()) {
        const EffectCode code = settings.EntryEffect == RandomEffect ? DrawEntryCode() : settings.EntryEffect;
        stepper.SetStepDelay(StepDelayMs(EntryDelayClass(code), settings.EntrySpeed));
        EffectRun run(canvas, oldImage, newImage, stepper, random_);
        PlayEntryFrames(code, run);
        stepper.Flush();
    }

    if (clock_.Cancelled())
        return;
    clock_.Sleep(settings.StayTime);

    if (settings.ExitOn && !clock_.Cancelled()) {
        const EffectCode code = settings.ExitEffect == RandomEffect ? DrawExitCode() : settings.ExitEffect;
        stepper.SetStepDelay(StepDelayMs(ExitDelayClass(code), settings.ExitSpeed));
        // The exit takes the page away: the page is the image its frames move or keep.
        EffectRun run(canvas, newImage, nullptr, stepper, random_);
        PlayExitFrames(code, run);
        stepper.Flush();
        clock_.Sleep(ExitWaitMs);
    }
}

} // namespace korva
