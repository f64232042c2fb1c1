#include "platform/costbudget.h"
#include "content/text/captioncrol.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "content/bitplanes.h"
#include "content/contentdrawings.h"
#include "content/cardcontent.h"
#include "content/text/pagepictures.h"
#include "effects/pageanimator.h"
#include "platform/archivefields.h"
#include "platform/intmath.h"
#include "platform/ownedbuffer.h"
#include "platform/painter.h"
#include "platform/textcodec.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Bounds on what one caption may make: the canvas pages together, and the card data.
// A line that needs more (a damaged spacing, an absurdly long text) keeps the pages
// up to the bound.
constexpr std::int64_t MaxPagePixels = std::int64_t(1) << 26;
constexpr std::int64_t MaxCardBytes = std::int64_t(64) << 20;

// The canvas drawing's memory of another size, given back by another thread.
void LetCaptionDrawingGoElsewhere(Bitmap& drawing, int width, int height)
{
    if (!drawing.IsNull() && (drawing.Width() != width || drawing.Height() != height))
        ReleaseElsewhere(std::make_shared<Bitmap>(std::exchange(drawing, Bitmap())));
}

std::int64_t PageLimit(int width, int height)
{
    const std::int64_t pixels = std::int64_t(std::max(width, 1)) * std::max(height, 1);
    return std::max<std::int64_t>(1, MaxPagePixels / pixels);
}

// Pages the card data may hold; 0 when not even one fits.
std::int64_t CardPageLimit(std::int64_t pageBytes)
{
    return pageBytes <= 0 ? 0 : MaxCardBytes / pageBytes;
}

} // namespace

// Draws the caption's text in its font, colour and spacing: single page texts, and
// any window of the strip without ever making the whole strip.
struct CCaptionCrol::Renderer {
    explicit Renderer(const CCaptionCrol& caption)
        : font(TextFontOf(caption)),
          engine(FontEngine::For(font)),
          color(ColorRef(caption.TextColor)),
          spacing(caption.CharSpacing),
          charHeight(caption.CharHeight)
    {
    }

    int AverageWidth() const { return engine->Metrics().aveCharWidth; }

    void Prepare(Painter& dc) const
    {
        dc.SelectFont(font);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(color);
        dc.SetTextCharacterExtra(spacing);
    }

    int TextTop(int height) const { return int((std::int64_t(height) - charHeight) / 2); }

    // A page: black, the text at the left edge, centred on the character height.
    Bitmap Page(const QByteArray& pageText, int width, int height) const
    {
        Bitmap page(width, height, 0);
        if (!page.IsNull())
            PaintPage(page, pageText);
        return page;
    }
    // `page` is black already (made so, or taken from PagePictures).
    void PaintPage(Bitmap& page, const QByteArray& pageText) const
    {
        ++ContentDrawingsOnThisThread();
        Painter dc(page);
        Prepare(dc);
        dc.TextOut(0, TextTop(page.Height()), FromGbk(pageText));
    }

    // The strip's characters by window: where each one's pen stands, and which
    // windows its picture can reach.
    struct Strip {
        std::vector<GbkChar> chars;
        std::vector<std::int64_t> pen;
        std::vector<std::vector<int>> byWindow;
    };
    Strip Lay(const QByteArray& gbk, int windowWidth, std::int64_t windows) const
    {
        Strip s;
        s.chars = SplitGbk(gbk);
        s.pen.resize(s.chars.size());
        s.byWindow.resize(std::size_t(windows));
        // A glyph may reach past its advance (italic, bold, wide faces).
        const std::int64_t margin = 2 * std::int64_t(engine->EmSize()) + 4;
        std::int64_t x = 0;
        for (std::size_t i = 0; i < s.chars.size(); ++i) {
            s.pen[i] = x;
            const std::int64_t advance = engine->Advance(s.chars[i].Code);
            const std::int64_t left = std::min(x, x + advance) - margin;
            const std::int64_t right = std::max(x, x + advance) + margin;
            const std::int64_t first = std::max<std::int64_t>(0, FloorDiv(left, windowWidth));
            const std::int64_t last = std::min<std::int64_t>(windows - 1, FloorDiv(right, windowWidth));
            for (std::int64_t w = first; w <= last; ++w)
                s.byWindow[std::size_t(w)].push_back(int(i));
            x += advance + spacing;
        }
        return s;
    }

    // The characters window k of the strip shows, `width` columns wide: each one's
    // code and pen position in the window.
    using Strokes = std::vector<std::pair<char32_t, int>>;
    Strokes WindowStrokes(const Strip& s, std::int64_t k, int windowWidth, int width) const
    {
        const std::int64_t origin = k * windowWidth;
        // A window wider than a page (the packing's padding) reaches into the next ones.
        const std::int64_t lastBucket =
            std::min<std::int64_t>(std::int64_t(s.byWindow.size()) - 1, (origin + width - 1) / windowWidth);
        std::vector<int> drawn;
        for (std::int64_t b = k; b <= lastBucket; ++b)
            drawn.insert(drawn.end(), s.byWindow[std::size_t(b)].begin(), s.byWindow[std::size_t(b)].end());
        std::sort(drawn.begin(), drawn.end());
        drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
        Strokes strokes;
        strokes.reserve(drawn.size());
        for (int i : drawn) {
            const std::int64_t x = s.pen[std::size_t(i)] - origin;
            if (x < INT_MIN / 2 || x > INT_MAX / 2)
                continue;
            strokes.emplace_back(s.chars[std::size_t(i)].Code, int(x));
        }
        return strokes;
    }

    // A window (black, of its own size) of the text as drawn in the whole strip at
    // (0, TextTop(pageHeight)).
    void PaintWindow(Bitmap& out, const Strokes& strokes, int pageHeight) const
    {
        ++ContentDrawingsOnThisThread();
        Painter dc(out);
        Prepare(dc);
        dc.SetTextCharacterExtra(0); // each character stands at its own pen position
        const int top = TextTop(pageHeight);
        for (const auto& [cp, x] : strokes) {
            const char32_t one[] = {cp};
            dc.TextOut(x, top, QString::fromUcs4(one, 1));
            // Character extra adds to the underline as it does to the run.
            if (font.underline && spacing > 0) {
                const int ut = engine->UnderlineTop();
                dc.FillRect({x + engine->Advance(cp), top + ut, x + engine->Advance(cp) + spacing,
                             top + ut + engine->UnderlineThickness()},
                            color);
            }
        }
    }

    // Window k of the strip, `width` columns by `height` rows.
    Bitmap Window(const Strip& s, std::int64_t k, int windowWidth, int width, int height, int pageHeight) const
    {
        Bitmap out(width, height, 0);
        if (!out.IsNull())
            PaintWindow(out, WindowStrokes(s, k, windowWidth, width), pageHeight);
        return out;
    }

    static std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
    {
        std::int64_t q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0)))
            --q;
        return q;
    }

    Font font;
    std::shared_ptr<const FontEngine> engine;
    ColorRef color;
    int spacing;
    int charHeight;
};

CCaptionCrol::CCaptionCrol()
{
    CharWidth = 8;
    CharHeight = 16;
    Weight = 200;
    FaceName = UiTexts().Text(6);
    TextColor = LedRed;
    static_cast<EffectSettings&>(*this) = EffectSettings::CaptionDefaults();
}

void CCaptionCrol::SetDefaultText()
{
    Text = UiTexts().Text(DefaultTextSlot);
}

int CCaptionCrol::CharsPerPage(int width, int spacing, int averageWidth)
{
    const std::int64_t step = std::int64_t(spacing) + averageWidth;
    if (step <= 0)
        return 0;
    std::int64_t c = std::int64_t(width) / step;
    if (c % 2 != 0)
        c -= 1; // whole double-byte characters
    return SaturateToInt32(c);
}

std::vector<QByteArray> CCaptionCrol::CutByCharacters(const QByteArray& gbk, int c)
{
    std::vector<QByteArray> pages;
    const std::vector<GbkChar> chars = SplitGbk(gbk);
    if (chars.empty()) {
        pages.emplace_back();
        return pages;
    }
    if (c <= 0) {
        for (const GbkChar& ch : chars)
            pages.push_back(gbk.mid(ch.Offset, ch.Length));
        return pages;
    }
    const qsizetype n = gbk.size();
    const qsizetype count = n > c ? n / c + (n % c != 0 ? 1 : 0) : 1;
    pages.reserve(std::size_t(count));
    std::size_t next = 0;
    for (qsizetype p = 0; p < count; ++p) {
        // Whole characters while fewer than c bytes are taken: a double-byte character
        // across the cut comes along, so the page holds c + 1 bytes.
        const qsizetype start = next < chars.size() ? chars[next].Offset : n;
        qsizetype taken = 0;
        while (next < chars.size() && taken < c) {
            taken += chars[next].Length;
            ++next;
        }
        pages.push_back(gbk.mid(start, taken));
    }
    return pages;
}

std::int64_t CCaptionCrol::CellWidth(const QByteArray& gbk, int charWidth, int spacing)
{
    // Only the bytes' lengths and lead bytes count: nothing is decoded.
    std::int64_t width = 0;
    const char* data = gbk.constData();
    for (qsizetype pos = 0; pos < gbk.size(); pos += GbkCharLength(data, gbk.size(), pos)) {
        const bool wide = static_cast<unsigned char>(data[pos]) >= 0x80;
        width += std::int64_t(spacing) + (wide ? 2 * std::int64_t(charWidth) : charWidth);
    }
    return width;
}

std::int64_t CCaptionCrol::StripWidth(std::int64_t pixelWidth, int pageWidth)
{
    if (pageWidth <= 0)
        return 0;
    const std::int64_t strip = pixelWidth - pixelWidth % pageWidth + pageWidth;
    return std::max<std::int64_t>(strip, pageWidth);
}

std::int64_t CCaptionCrol::EstimateSize(const QByteArray& gbk, int innerWidth, int innerHeight, int charsPerLine,
                                        int colorMode, std::int32_t entryEffect, int charWidth, int spacing)
{
    const std::int64_t rowBytes = EstimateRowBytes(innerWidth);
    const std::int64_t rows = std::max(innerHeight, 0);
    std::int64_t pages = 0;
    if (innerWidth <= 0 || innerHeight <= 0) {
        pages = 0; // nothing inside the border: no page
    } else if (entryEffect == BlinkInEffect) {
        const std::int64_t m = std::max(charsPerLine, 1);
        pages = (gbk.size() + m - 1) / m;
    } else {
        pages = CellWidth(gbk, charWidth, spacing) / innerWidth + 1;
    }
    pages = std::max<std::int64_t>(pages, 0);
    return pages * (PlaneCount(colorMode) * rowBytes * rows + 16) + 16;
}

bool CCaptionCrol::CompilesAsStrip(std::int32_t entryEffect, int ledType)
{
    return entryEffect == (ledType == 2 ? 11 : 17);
}

void CCaptionCrol::Cost(CostParts& parts) const
{
    // The drawing and the pages its Draw builds, counted from the text alone.
    const InnerBox inner = InnerBoxOf(*this);
    if (inner.TooLargeToDraw())
        parts.push_back({0, TooLargeToDrawCost});
    if (!inner.Drawable())
        return;
    const QByteArray gbk = ToGbk(Text);
    const std::int64_t limit = PageLimit(inner.Width, inner.Height);
    std::int64_t pages = 0;
    if (BuildsAsStrip(EntryEffect)) {
        const std::int64_t strip = StripWidth(CellWidth(gbk, CharWidth, CharSpacing), inner.Width);
        pages = std::min(strip / inner.Width, limit);
    } else {
        const Renderer renderer(*this);
        const int c = CharsPerPage(inner.Width, CharSpacing, renderer.AverageWidth());
        pages = std::min<std::int64_t>(std::int64_t(CutByCharacters(gbk, c).size()), limit);
    }
    parts.push_back({0, PictureBytes(inner.Width, inner.Height) * (std::max<std::int64_t>(pages, 0) + 1)});
}

void CCaptionCrol::ReleasePages()
{
    shown_.Picture = Bitmap();
    shownSize_ = QSize();
    handed_.Picture = Bitmap();
    handedPages_.reset();
    pageMemo_.Clear();
    preview_.PublishPages({});
}

void CCaptionCrol::Draw()
{
    const InnerBox inner = InnerBoxOf(*this);
    const Renderer renderer(*this);
    const QByteArray gbk = ToGbk(Text);

    // Bytes of one line across the whole area, at least one.
    const std::int64_t step = std::int64_t(CharSpacing) + renderer.AverageWidth();
    int m = step > 0 ? int(std::clamp<std::int64_t>(Width / step, 1, INT_MAX)) : int(std::max<qsizetype>(gbk.size(), 1));

    const ScreenMode mode = ScreenModeOf(*this);
    if (HostOf(*this) && EstimatedColorMode(mode.Color)) {
        DataSize = SaturateToInt32(
            EstimateSize(gbk, inner.Width, inner.Height, m, mode.Color, EntryEffect, CharWidth, CharSpacing));
        ReportSizeChange(*this);
    }

    if (inner.Drawable() && HostOf(*this)) {
        // The first m bytes, never half a character.
        const std::vector<GbkChar> chars = SplitGbk(gbk);
        std::size_t shown = 0;
        while (shown < chars.size() && chars[shown].Offset + chars[shown].Length <= m)
            ++shown;
        Bitmap& render = shown_.Picture;
        LetCaptionDrawingGoElsewhere(render, inner.Width, inner.Height);
        handed_.TakeInto(render, inner.Width, inner.Height);
        if (render.Width() != inner.Width || render.Height() != inner.Height)
            ++DrawingMemoryMadeOnThisThread();
        render = Bitmap::Reused(std::move(render), inner.Width, inner.Height);
        shownSize_ = QSize(render.Width(), render.Height());
        if (!render.IsNull()) {
            Painter dc(render);
            renderer.Prepare(dc);
            dc.TextOut(0, renderer.TextTop(inner.Height), CharsToText(chars, 0, shown));
            ShowOnCanvas(*this, render, inner);
        }
    }

    handed_.Picture = Bitmap();

    if (handedPages_ && handedPages_->Basis == BasisOfPages())
        PublishPagesReleasingOld(std::move(handedPages_->Pages)); // the memo came with them
    else if (BuildsAsStrip(EntryEffect))
        BuildScrollPages();
    else
        BuildPages();
    handedPages_.reset();
    preview_.PublishPlay(*this, AnimatorArea{ScreenPos, Width, Height, BorderOn, BorderWidth});
}

bool CCaptionCrol::DrawCoversBox() const
{
    // With memory of its size in hand, the drawing fills the box.
    const InnerBox inner = InnerBoxOf(*this);
    const auto fits = [&](const Bitmap& b) { return b.Width() == inner.Width && b.Height() == inner.Height; };
    return inner.Drawable() && HostOf(*this) && (fits(shown_.Picture) || fits(handed_.Picture));
}

std::function<void()> CCaptionCrol::PrepareDrawing()
{
    return PreparePages(true);
}

std::function<void()> CCaptionCrol::PrepareLook()
{
    return PreparePages(false);
}

std::function<void()> CCaptionCrol::PreparePages(bool canvasMemory)
{
    // The pages drawn through a copy's memo, which the next Draw finds drawn the same,
    // and the memory of the canvas drawing written ahead.
    auto copy = std::make_shared<CCaptionCrol>(*this);
    if (BuildsAsStrip(EntryEffect))
        copy->BuildScrollPages();
    else
        copy->BuildPages();
    // A candidate of another size hands its area new memory: the area's is of the old.
    const InnerBox inner = InnerBoxOf(*this);
    const bool handed = !canvasMemory && QSize(inner.Width, inner.Height) != shownSize_;
    if ((canvasMemory || handed) && inner.Drawable()) {
        copy->shown_.Picture = Bitmap(inner.Width, inner.Height);
        ++DrawingMemoryMadeOnThisThread();
    }
    BuiltPages built{copy->BasisOfPages(), copy->preview_.Pages()};
    return [this, copy, built = std::move(built), canvasMemory, handed] {
        // The copy goes with this: its memo is taken, not copied.
        pageMemo_ = std::move(copy->pageMemo_);
        handedPages_ = built;
        if (canvasMemory)
            shown_.Picture = std::move(copy->shown_.Picture);
        else if (handed)
            handed_.Picture = std::move(copy->shown_.Picture);
    };
}

CCaptionCrol::PagesBasis CCaptionCrol::BasisOfPages() const
{
    // Everything the builds read of the record.
    const InnerBox inner = InnerBoxOf(*this);
    return {PageLook{TextFontOf(*this), ColorRef(TextColor), CharSpacing, CharHeight, inner.Width, inner.Height,
                     BuildsAsStrip(EntryEffect)},
            Text,
            CharWidth,
            static_cast<const EffectSettings&>(*this),
            ViewWindow,
            inner.Drawable()};
}

void CCaptionCrol::BuildPages()
{
    const InnerBox inner = InnerBoxOf(*this);
    PreviewState::PageList pages;
    if (inner.Drawable()) {
        const Renderer renderer(*this);
        const int c = CharsPerPage(inner.Width, CharSpacing, renderer.AverageWidth());
        const std::vector<QByteArray> texts = CutByCharacters(ToGbk(Text), c);
        const std::int64_t limit = PageLimit(inner.Width, inner.Height);
        // Only the pages whose text changed are drawn again.
        pageMemo_.Start(
            PageLook{renderer.font, renderer.color, CharSpacing, CharHeight, inner.Width, inner.Height, false});
        for (const QByteArray& pageText : texts) {
            if (std::int64_t(pages.size()) >= limit)
                break;
            PINGDATA page;
            page.Width = inner.Width;
            page.Height = inner.Height;
            CopyTo(page);
            page.ViewWindow = ViewWindow;
            page.PageBitmap = pageMemo_.Page(PageKey{pageText, {}}, [&](const PageKey& key) {
                auto picture = PagePictures::New(inner.Width, inner.Height);
                renderer.PaintPage(NeedPixels(*picture), key.Text);
                return picture;
            });
            pages.push_back(std::move(page));
        }
        pageMemo_.Finish();
    } else {
        pageMemo_.Clear();
    }
    PublishPagesReleasingOld(std::make_shared<const PreviewState::PageList>(std::move(pages)));
}

void CCaptionCrol::BuildScrollPages()
{
    const InnerBox inner = InnerBoxOf(*this);
    PreviewState::PageList pages;
    if (inner.Drawable()) {
        const Renderer renderer(*this);
        const QByteArray gbk = ToGbk(Text);
        const std::int64_t strip = StripWidth(CellWidth(gbk, CharWidth, CharSpacing), inner.Width);
        const std::int64_t windows = std::min(strip / inner.Width, PageLimit(inner.Width, inner.Height));
        const Renderer::Strip laid = renderer.Lay(gbk, inner.Width, windows);
        // Only the windows whose characters moved are drawn again.
        pageMemo_.Start(
            PageLook{renderer.font, renderer.color, CharSpacing, CharHeight, inner.Width, inner.Height, true});
        for (std::int64_t k = 0; k < windows; ++k) {
            PINGDATA page;
            page.Width = inner.Width;
            page.Height = inner.Height;
            CopyTo(page);
            page.ViewWindow = ViewWindow;
            PageKey key{{}, renderer.WindowStrokes(laid, k, inner.Width, inner.Width)};
            page.PageBitmap = pageMemo_.Page(std::move(key), [&](const PageKey& drawn) {
                auto picture = PagePictures::New(inner.Width, inner.Height);
                renderer.PaintWindow(NeedPixels(*picture), drawn.Strokes, inner.Height);
                return picture;
            });
            pages.push_back(std::move(page));
        }
        pageMemo_.Finish();
    } else {
        pageMemo_.Clear();
    }
    PublishPagesReleasingOld(std::make_shared<const PreviewState::PageList>(std::move(pages)));
}

void CCaptionCrol::PublishPagesReleasingOld(std::shared_ptr<const PreviewState::PageList> pages)
{
    // The pages no longer shown (a new size or look) go by another thread when letting
    // them go gives memory back to the system. Held by others too, or with every
    // picture they free taken among the kept ones, they go here: waking that thread
    // for each key would cost more, and the next key's pages find the pictures kept.
    std::shared_ptr<const PreviewState::PageList> before = preview_.Pages();
    preview_.PublishPageList(std::move(pages));
    if (before.use_count() == 1) {
        std::vector<const Bitmap*> freed;
        for (const PINGDATA& page : *before)
            if (page.PageBitmap && page.PageBitmap.use_count() == 1)
                freed.push_back(page.PageBitmap.get());
        if (!PagePictures::WouldKeepAll(freed)) {
            ReleaseElsewhere(std::move(before));
            return;
        }
    }
    before.reset();
}

void CCaptionCrol::PlayPreview()
{
    preview_.PlayPages();
}

void CCaptionCrol::Compile()
{
    const ScreenMode mode = ScreenModeOf(*this);
    Compile(mode.Color, mode.LedType);
}

void CCaptionCrol::Compile(int colorMode, int ledType)
{
    if (CompilesAsStrip(EntryEffect, ledType))
        CompileScroll(colorMode, ledType);
    else
        CompilePages(colorMode, ledType);
}

void CCaptionCrol::CompilePages(int colorMode, int ledType)
{
    CardData.clear();
    const InnerBox inner = InnerBoxOf(*this);
    if (inner.Drawable()) {
        const Renderer renderer(*this);
        // Characters per page from the inner width, as the canvas pages count them:
        // a full page is never cut off at the inner edge.
        const int c = CharsPerPage(inner.Width, CharSpacing, renderer.AverageWidth());
        const std::vector<QByteArray> texts = CutByCharacters(ToGbk(Text), c);
        const std::int64_t pageBytes = PackedPlaneBytes(inner.Width, inner.Height, ledType);
        const std::int64_t limit = CardPageLimit(pageBytes * PlaneCount(colorMode));
        for (std::size_t p = 0; p < texts.size() && std::int64_t(p) < limit; ++p) {
            const Bitmap page = renderer.Page(texts[p], inner.Width, inner.Height);
            const std::vector<std::uint8_t> packed =
                PackBitPlanes(page, inner.Width, inner.Height, colorMode, ledType, LitThreshold);
            CardData.insert(CardData.end(), packed.begin(), packed.end());
        }
    }
    CardDataSize = SaturateToInt32(std::int64_t(CardData.size()));
}

void CCaptionCrol::CompileScroll(int colorMode, int ledType)
{
    CardData.clear();
    const InnerBox inner = InnerBoxOf(*this);
    if (inner.Drawable()) {
        const Renderer renderer(*this);
        const QByteArray gbk = ToGbk(Text);
        const int w = inner.Width;
        const int h = inner.Height;
        const std::int64_t strip = StripWidth(CellWidth(gbk, CharWidth, CharSpacing), w);
        const bool columns = ledType == 2;
        const std::int64_t pageBytes = PackedPlaneBytes(w, h, ledType);
        const std::int64_t windows = std::min(strip / w, CardPageLimit(pageBytes * PlaneCount(colorMode)));
        const Renderer::Strip laid = renderer.Lay(gbk, w, windows + RoundUp32(w) / w + 2);
        for (std::int64_t k = 0; k < windows; ++k) {
            if (columns) {
                // Rows H to H + 9 come from the strip (black); below it everything is lit.
                const Bitmap window = renderer.Window(laid, k, w, w, h + 10, h);
                const auto packed = PackBitPlanes(window, w, int(RoundUp32(h)), colorMode, ledType, LitThreshold);
                CardData.insert(CardData.end(), packed.begin(), packed.end());
            } else {
                // The padding columns show what follows in the strip, up to its end.
                const int span = int(std::min<std::int64_t>(RoundUp32(w), strip - k * w));
                const Bitmap window = renderer.Window(laid, k, w, span, h, h);
                const auto packed = PackBitPlanes(window, int(RoundUp32(w)), h, colorMode, ledType, LitThreshold);
                CardData.insert(CardData.end(), packed.begin(), packed.end());
            }
        }
    }
    CardDataSize = SaturateToInt32(std::int64_t(CardData.size()));
}

void CCaptionCrol::Serialize(Archive& ar)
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
    fields(EntryOn);
    fields(EntryEffect);
    fields(EntrySpeed);
    fields(StayTime);
    fields(ExitOn);
    fields(ExitEffect);
    fields(ExitSpeed);
    fields(CharSpacing);
}

} // namespace korva
