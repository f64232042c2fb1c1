#include "content/text/statictextcrol.h"

#include <algorithm>
#include <climits>

#include "compiler/cardcontent.h"
#include "content/text/bitplanes.h"
#include "content/text/previewplayer.h"
#include "content/text/textareasupport.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "platform/archivefields.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

constexpr int PreviewWaitMs = 100;

} // namespace

CStaticTextCrol::CStaticTextCrol()
{
    CharWidth = 0;
    CharHeight = 16;
    Weight = 200;
    FaceName = UiTexts().Text(430);
    TextColor = LedRed;
    HorzAlign = UiTexts().Text(431);
}

void CStaticTextCrol::SetDefaultText()
{
    Text = UiTexts().Text(DefaultTextSlot);
}

CStaticTextCrol::Layout CStaticTextCrol::ComputeLayout(Painter& dc, int width, int height) const
{
    Layout layout;
    const QSize extent = dc.GetTextExtent(StoredForm(Text));
    layout.TextWidth = extent.width();
    layout.TextHeight = extent.height();
    // One line more than whole widths, except a text exactly one width wide.
    if (width <= 0)
        layout.Lines = 1;
    else if (layout.TextWidth == width)
        layout.Lines = 1;
    else
        layout.Lines = layout.TextWidth / width + 1;
    const double estimate = (layout.TextHeight + 1.95) * double(layout.Lines);
    layout.EstimatedHeight = estimate >= double(INT_MAX) ? INT_MAX : int(estimate);

    // Alignments are display texts, compared with the current language's names.
    UiTextTable& texts = UiTexts();
    unsigned format = dt::WordBreak | dt::ExternalLeading;
    if (HorzAlign == texts.Text(443))
        format |= dt::Right;
    else if (HorzAlign == texts.Text(444))
        format |= dt::Center;
    layout.Format = format;

    if (height >= layout.EstimatedHeight) {
        if (VertAlign == texts.Text(436))
            layout.Top = (height - layout.EstimatedHeight) / 2;
        else if (VertAlign == texts.Text(437))
            layout.Top = height - layout.EstimatedHeight;
    }
    return layout;
}

Bitmap CStaticTextCrol::Render() const
{
    const InnerBox inner = InnerBoxOf(*this);
    if (!inner.Drawable())
        return {};
    Bitmap render(inner.Width, inner.Height, 0);
    if (render.IsNull())
        return render;
    Painter dc(render);
    dc.SetBkMode(BkMode::Opaque);
    dc.SetBkColor(0);
    dc.SetTextColor(ColorRef(TextColor));
    dc.SelectFont(TextFontOf(*this));
    const Layout layout = ComputeLayout(dc, inner.Width, inner.Height);
    Rect rect{0, layout.Top, inner.Width, Rect::Saturate(static_cast<long long>(inner.Height) + layout.Top)};
    dc.DrawText(StoredForm(Text), rect, layout.Format);
    return render;
}

void CStaticTextCrol::Draw()
{
    const InnerBox inner = InnerBoxOf(*this);
    const ScreenMode mode = ScreenModeOf(*this);
    if (OwningView(*this) && EstimatedColorMode(mode.Color)) {
        // One plane is counted in both colour modes.
        const std::int64_t rows = std::max(inner.Height, 0);
        DataSize = SaturateToInt32(EstimateRowBytes(inner.Width) * rows + 32);
        ReportSizeChange(*this);
    }
    Bitmap render = Render();
    ShowOnCanvas(*this, render, inner);

    // What a preview shows of the area: this drawing, at the inner area.
    PreviewState::PageList shown;
    if (!render.IsNull()) {
        PINGDATA page;
        page.Width = inner.Width;
        page.Height = inner.Height;
        page.ViewWindow = ViewWindow;
        page.PageBitmap = std::make_shared<Bitmap>(std::move(render));
        shown.push_back(std::move(page));
    }
    preview_.PublishPages(std::move(shown));
    preview_.PublishPlay(EffectSettings{}, AnimatorArea{ScreenPos, Width, Height, BorderOn, BorderWidth});
}

void CStaticTextCrol::PlayPreview()
{
    const PreviewPlayer* player = CurrentPreviewPlayer();
    if (!player)
        return;
    const PreviewState::Snapshot state = preview_.Take();
    if (player->Sink && !state.Pages->empty() && player->IsRunning()) {
        const PINGDATA& page = state.Pages->front();
        player->Sink->Present(*page.PageBitmap, InnerArea(state.Area));
    }
    if (player->Clock)
        player->Clock->Sleep(PreviewWaitMs);
}

void CStaticTextCrol::Compile()
{
    const ScreenMode mode = ScreenModeOf(*this);
    Compile(mode.Color, mode.LedType);
}

void CStaticTextCrol::Compile(int colorMode, int ledType)
{
    const Bitmap render = Render();
    if (render.IsNull())
        CardData.clear();
    else
        CardData = PackBitPlanes(render, render.Width(), render.Height(), colorMode, ledType, LitThreshold);
    CardDataSize = SaturateToInt32(std::int64_t(CardData.size()));
}

void CStaticTextCrol::CompileCard(CControlWindow& area, CardContent& out)
{
    auto& text = static_cast<CStaticTextCrol&>(area);
    text.Compile();
    out.Data = text.CardData;
    out.TextEmpty = text.Text.isEmpty();
}

void CStaticTextCrol::Serialize(Archive& ar)
{
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    fields(Text);
    fields(CharWidth);
    fields(CharHeight);
    fields(Weight);
    fields(FaceName);
    SerializeFlag(fields, Italic);
    SerializeFlag(fields, Underline);
    fields(TextColor);
    fields(HorzAlign);
    fields(VertAlign);
}

} // namespace korva
