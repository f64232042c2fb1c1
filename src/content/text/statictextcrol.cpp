/*
 * Draws a static text area: it measures the text, estimates how many wrapped lines it needs,
 * places it by alignments read from stored display texts and renders the inner box on black. Draw,
 * PrepareDrawing and Keep share one cached drawing. drawn_ records the look last published to
 * preview_, and a Draw whose LookNow equals it shows the published page instead of rendering.
 * Compile renders afresh and packs the bitmap into CardData. Serialize writes the base record and
 * then the text fields in a fixed order.
 */
#include "platform/costbudget.h"
#include "content/text/statictextcrol.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>

#include <QFile>

#include "content/bitplanes.h"
#include "content/contentdrawings.h"
#include "effects/previewplayer.h"
#include "content/text/textareasupport.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "platform/archivefields.h"
#include "platform/regularfile.h"
#include "texts/builtintexts.h"
#include "texts/languagefilereader.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Slept after every preview step, whether or not a page was presented.
constexpr int PreviewWaitMs = 100;

// An alignment text and the alignment it names: the names the kind compares with
// and those the pane's lists offer.
struct AlignmentName {
    int slot;
    CStaticTextCrol::Alignment alignment;
};
// Several slots may name one alignment, and the first match in array order wins; slot 431, the
// constructor's default HorzAlign, maps to Near.
constexpr AlignmentName kHorizontalNames[] = {{443, CStaticTextCrol::Alignment::Far},
                                              {444, CStaticTextCrol::Alignment::Centre},
                                              {445, CStaticTextCrol::Alignment::Near},
                                              {431, CStaticTextCrol::Alignment::Near}};
// VertAlign starts empty, which AlignmentOf reads as Near without looking here.
constexpr AlignmentName kVerticalNames[] = {{435, CStaticTextCrol::Alignment::Near},
                                            {441, CStaticTextCrol::Alignment::Near},
                                            {436, CStaticTextCrol::Alignment::Centre},
                                            {440, CStaticTextCrol::Alignment::Centre},
                                            {437, CStaticTextCrol::Alignment::Far},
                                            {439, CStaticTextCrol::Alignment::Far}};

// The alignment names of the language files shipped beside the program, read once.
using SlotTexts = std::map<int, QString>;
// Cached per program folder under a mutex: the first call for a folder reads the files, and later
// calls return the same vector. A folder that is empty, or whose files fail to open, caches an
// empty or shorter list that is not retried. The returned reference stays valid because std::map
// nodes do not move when others are inserted.
const std::vector<SlotTexts>& ShippedAlignmentNames()
{
    static std::mutex mutex;
    static std::map<QString, std::vector<SlotTexts>> byFolder;
    const QString folder = UiTexts().ProgramFolder();
    const std::lock_guard lock(mutex);
    auto found = byFolder.find(folder);
    if (found != byFolder.end())
        return found->second;
    std::vector<SlotTexts>& languages = byFolder[folder];
    if (folder.isEmpty())
        return languages;
    // Files are read in this order, so for a text found in both, the first file's names are
    // matched first.
    for (const char* name : {"TraditionalChinese.inf", "English.inf"}) {
        QFile file(folder + QStringLiteral("/language/") + QLatin1String(name));
        if (!OpenRegularFileToRead(file))
            continue;
        SlotTexts texts;
        LanguageFileReader::Read(file, [&texts](int slot, const QString& text) {
            // Only the alignment slots are kept; every other slot in the file is dropped while
            // reading.
            if ((slot >= 431 && slot <= 445))
                texts[slot] = text;
        });
        languages.push_back(std::move(texts));
    }
    return languages;
}

// What an alignment text names, whatever the language it was stored in: the current
// language's names decide first, then the built-in ones, then the shipped files'.
template <std::size_t N>
CStaticTextCrol::Alignment AlignmentOf(const QString& text, const AlignmentName (&names)[N])
{
    // An empty text, like the default VertAlign, is Near without any lookup.
    if (text.isEmpty())
        return CStaticTextCrol::Alignment::Near;
    // Each source is tried over all names before the next, so the current language wins even when
    // an earlier entry would match a built-in or shipped text.
    for (const AlignmentName& name : names)
        if (text == UiTexts().Text(name.slot))
            return name.alignment;
    for (const AlignmentName& name : names)
        if (text == BuiltinTextOf(name.slot))
            return name.alignment;
    for (const SlotTexts& language : ShippedAlignmentNames())
        for (const AlignmentName& name : names) {
            const auto entry = language.find(name.slot);
            if (entry != language.end() && text == entry->second)
                return name.alignment;
        }
    // Unrecognised text falls back to Near, the same as empty.
    return CStaticTextCrol::Alignment::Near;
}

} // namespace

CStaticTextCrol::Alignment CStaticTextCrol::HorizontalAlignment() const
{
    return AlignmentOf(HorzAlign, kHorizontalNames);
}

CStaticTextCrol::Alignment CStaticTextCrol::VerticalAlignment() const
{
    return AlignmentOf(VertAlign, kVerticalNames);
}

CStaticTextCrol::CStaticTextCrol()
{
    CharWidth = 0;
    CharHeight = 16;
    Weight = 200;
    FaceName = UiTexts().Text(430);
    TextColor = LedRed;
    // Stored as the current language's display text; reading resolves it back to Near in any
    // language.
    HorzAlign = UiTexts().Text(431);
}

void CStaticTextCrol::SetDefaultText()
{
    Text = UiTexts().Text(DefaultTextSlot);
}

CStaticTextCrol::Layout CStaticTextCrol::ComputeLayout(Painter& dc, int width, int height) const
{
    Layout layout;
    // Measured on one line, with the text as it will be stored, so the wrapping below is only
    // estimated from this width.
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
    // Example: a text 150 wide in a width of 64 gives 150/64+1 = 3 lines, and at TextHeight 16 the
    // estimate is (16+1.95)*3 = 53.85, truncated to 53. A text 128 wide also gives 3 lines, since
    // only an exact single width counts as one.
    const double estimate = (layout.TextHeight + 1.95) * double(layout.Lines);
    // Clamped before the cast, because a huge line count would overflow int.
    layout.EstimatedHeight = estimate >= double(INT_MAX) ? INT_MAX : int(estimate);

    // Alignments are stored as display texts; what they name does not change with
    // the language of the moment.
    unsigned format = dt::WordBreak | dt::ExternalLeading;
    const Alignment horizontal = HorizontalAlignment();
    if (horizontal == Alignment::Far)
        format |= dt::Right;
    else if (horizontal == Alignment::Centre)
        format |= dt::Center;
    layout.Format = format;

    // Vertical alignment applies only when the estimate fits; otherwise Top stays 0 whatever the
    // alignment. With height 100 and estimate 53, Centre gives Top 23 and Far gives 47.
    if (height >= layout.EstimatedHeight) {
        const Alignment vertical = VerticalAlignment();
        if (vertical == Alignment::Centre)
            layout.Top = (height - layout.EstimatedHeight) / 2;
        else if (vertical == Alignment::Far)
            layout.Top = height - layout.EstimatedHeight;
    }
    return layout;
}

Bitmap CStaticTextCrol::Render() const
{
    // The thread's drawing counter rises on every call, including those that return a null bitmap.
    ++ContentDrawingsOnThisThread();
    const InnerBox inner = InnerBoxOf(*this);
    // Empty and too-large boxes give a null bitmap, which Compile turns into empty card data and
    // Keep into an empty page list.
    if (!inner.Drawable())
        return {};
    // A failed allocation also returns the null bitmap.
    Bitmap render(inner.Width, inner.Height, 0);
    if (render.IsNull())
        return render;
    Painter dc(render);
    dc.SetBkMode(BkMode::Opaque);
    dc.SetBkColor(0);
    dc.SetTextColor(ColorRef(TextColor));
    dc.SelectFont(TextFontOf(*this));
    const Layout layout = ComputeLayout(dc, inner.Width, inner.Height);
    // The rectangle starts at Top and keeps the full inner height below it, saturating so a large
    // Top cannot overflow the bottom edge.
    Rect rect{0, layout.Top, inner.Width, Rect::Saturate(static_cast<long long>(inner.Height) + layout.Top)};
    dc.DrawText(StoredForm(Text), rect, layout.Format);
    return render;
}

void CStaticTextCrol::Cost(CostParts& parts) const
{
    // Its drawing, held as the preview's page.
    const InnerBox inner = InnerBoxOf(*this);
    // An empty box adds no part, and a too-large one adds a cost above any budget.
    if (inner.Drawable())
        parts.push_back({0, PictureBytes(inner.Width, inner.Height)});
    else if (inner.TooLargeToDraw())
        parts.push_back({0, TooLargeToDrawCost});
}

void CStaticTextCrol::ReleasePages()
{
    // Publishing an empty list and forgetting the look makes the next Draw render again rather
    // than show a page that is no longer published.
    preview_.PublishPages({});
    drawn_.reset();
}

CStaticTextCrol::DrawnLook CStaticTextCrol::LookNow() const
{
    const InnerBox inner = InnerBoxOf(*this);
    return {inner.Width,     inner.Height,          StoredForm(Text), TextFontOf(*this),
            TextColor,       HorizontalAlignment(), VerticalAlignment()};
}

bool CStaticTextCrol::DrawCoversBox() const
{
    const InnerBox inner = InnerBoxOf(*this);
    // False unless the area is in a view, the cached look still matches and the first published
    // page has exactly the inner box's size; a smaller or missing page would leave part of the box
    // uncovered.
    if (!inner.Drawable() || !HostOf(*this) || !drawn_ || !(*drawn_ == LookNow()))
        return false;
    const PreviewState::Snapshot shown = preview_.Take();
    return !shown.Pages->empty() && shown.Pages->front().PageBitmap &&
           shown.Pages->front().PageBitmap->Width() == inner.Width &&
           shown.Pages->front().PageBitmap->Height() == inner.Height;
}

void CStaticTextCrol::Draw()
{
    const InnerBox inner = InnerBoxOf(*this);
    const ScreenMode mode = ScreenModeOf(*this);
    // The estimate is made only in a view and only for the one- and two-colour modes. Example: an
    // inner box of 64x32 gives EstimateRowBytes 8, so DataSize is 8*32+32 = 288.
    if (HostOf(*this) && EstimatedColorMode(mode.Color)) {
        // One plane is counted in both colour modes.
        const std::int64_t rows = std::max(inner.Height, 0);
        DataSize = SaturateToInt32(EstimateRowBytes(inner.Width) * rows + 32);
        ReportSizeChange(*this);
    }
    // Every repaint of the canvas draws each area: a large area is rendered again
    // only when what it shows has changed.
    DrawnLook look = LookNow();
    // Cached path: shows the published page (nothing when Keep published none) and republishes the
    // play settings without rendering.
    if (drawn_ && *drawn_ == look) {
        const PreviewState::Snapshot shown = preview_.Take();
        if (!shown.Pages->empty())
            ShowOnCanvas(*this, *shown.Pages->front().PageBitmap, inner);
        preview_.PublishPlay(EffectSettings{}, AnimatorArea{ScreenPos, Width, Height, BorderOn, BorderWidth});
        return;
    }
    // Forgotten before rendering, so the cache never names a look while its page is being
    // replaced.
    drawn_.reset();
    Bitmap render = Render();
    ShowOnCanvas(*this, render, inner);
    // The render is shown on the canvas first, then moved into the published page.
    Keep(std::move(render), inner, std::move(look));
    preview_.PublishPlay(EffectSettings{}, AnimatorArea{ScreenPos, Width, Height, BorderOn, BorderWidth});
}

void CStaticTextCrol::Keep(Bitmap render, const InnerBox& inner, DrawnLook look)
{
    // What a preview shows of the area: this drawing, at the inner area.
    PreviewState::PageList shown;
    // A null render publishes an empty list, but the look is still recorded, so the next Draw with
    // the same look shows nothing and does not render again.
    if (!render.IsNull()) {
        PINGDATA page;
        page.Width = inner.Width;
        page.Height = inner.Height;
        page.ViewWindow = ViewWindow;
        page.PageBitmap = std::make_shared<Bitmap>(std::move(render));
        shown.push_back(std::move(page));
    }
    preview_.PublishPages(std::move(shown));
    drawn_ = std::move(look);
}

std::function<void()> CStaticTextCrol::PrepareDrawing()
{
    DrawnLook look = LookNow();
    // When the look is already kept there is nothing to prepare, and an empty function is
    // returned.
    if (drawn_ && *drawn_ == look)
        return {};
    // Rendered from the look alone: the Draw that finds it kept shows it as made.
    auto made = std::make_shared<Bitmap>(Render());
    if (InnerBoxOf(*this).Drawable())
        NeedPixels(*made);
    // The function captures this, so it must run while the area exists.
    return [this, made, inner = InnerBoxOf(*this), look = std::move(look)] {
        if (LookNow() == look)
            Keep(std::move(*made), inner, look);
    };
}

void CStaticTextCrol::PlayPreview()
{
    const PreviewPlayer* player = CurrentPreviewPlayer();
    if (!player)
        return;
    const PreviewState::Snapshot state = preview_.Take();
    // A page is presented only with a sink, at least one page and a running player; the sleep
    // below happens whenever there is a clock, even when nothing was shown.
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
    // Renders afresh rather than using the cached drawing, so the packing never depends on whether
    // Draw ran.
    const Bitmap render = Render();
    if (render.IsNull())
        CardData.clear();
    else
        CardData = PackBitPlanes(render, render.Width(), render.Height(), colorMode, ledType, LitThreshold);
    // Follows CardData's size, which is 0 for a null render.
    CardDataSize = SaturateToInt32(std::int64_t(CardData.size()));
}

void CStaticTextCrol::Serialize(Archive& ar)
{
    // The base record comes first, and the field order here is the record layout; reordering it
    // changes how stored records are read.
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    fields(Text);
    fields(CharWidth);
    fields(CharHeight);
    fields(Weight);
    fields(FaceName);
    // Flags are written as 0 or 1 but read back as stored.
    SerializeFlag(fields, Italic);
    SerializeFlag(fields, Underline);
    fields(TextColor);
    fields(HorzAlign);
    fields(VertAlign);
}

} // namespace korva
