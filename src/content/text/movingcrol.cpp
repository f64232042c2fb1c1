#include "content/text/movingcrol.h"

#include <algorithm>
#include <climits>

#include "content/bitplanes.h"
#include "content/cardcontent.h"
#include "content/text/pagepictures.h"
#include "content/text/textareasupport.h"
#include "effects/pageanimator.h"
#include "shell/areahost.h"
#include "platform/archivefields.h"
#include "platform/intmath.h"
#include "platform/painter.h"
#include "platform/textcodec.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Pages one area may hold together (canvas and card alike); a text that needs more
// keeps the pages up to the bound.
constexpr std::int64_t MovingMaxPagePixels = std::int64_t(1) << 26;
constexpr std::int64_t MovingMaxCardBytes = std::int64_t(64) << 20;

} // namespace

// The text as the two passes walk it: every character with its advance, and the
// empty position after the last one. The byte after a carriage return is left out,
// as both passes skip it.
struct CMovingCrol::Layout {
    struct Position {
        std::int64_t Advance = 0;
        char32_t Code = 0;
        bool CarriageReturn = false;
        bool End = false;
    };

    // The positions' memory of the last layout on this thread serves the next: a key's
    // layouts (its cost on the window's thread, its pages on the work's) then write
    // memory in use, not memory the C library has just given back to the system.
    Layout() : Positions(std::move(Kept())) { Positions.clear(); }
    ~Layout()
    {
        std::vector<Position>& kept = Kept();
        if (Positions.capacity() > kept.capacity() && Positions.capacity() <= kKeptPositions)
            kept = std::move(Positions);
    }
    Layout(Layout&&) = default;
    Layout& operator=(Layout&&) = default;

    std::vector<Position> Positions;
    Font TextFont;

private:
    // A text of up to 64 K characters; a longer one's memory goes when it is done.
    static constexpr std::size_t kKeptPositions = std::size_t(1) << 16;
    static std::vector<Position>& Kept()
    {
        thread_local std::vector<Position> kept;
        return kept;
    }
};

CMovingCrol::CMovingCrol()
{
    CharWidth = 8;
    CharHeight = 16;
    Weight = 200;
    FaceName = UiTexts().Text(185);
    TextColor = LedRed;
    static_cast<EffectSettings&>(*this) = EffectSettings::MovingDefaults();
}

void CMovingCrol::SetDefaultText()
{
    Text = UiTexts().Text(DefaultTextSlot);
}

int CMovingCrol::MeasureTextWidth(const QString& text, const Font& font)
{
    const std::shared_ptr<const FontEngine> engine = FontEngine::For(font);
    std::int64_t width = 0;
    const QList<uint> cps = text.toUcs4();
    for (uint cp : cps)
        width += engine->Advance(char32_t(cp));
    return SaturateToInt32(width);
}

bool CMovingCrol::IsFixedAdvanceFace(const QString& faceName)
{
    // A name found in the list anywhere but at its very start.
    static const QString faces = QStringLiteral("--,宋体,黑体,楷体,仿宋体,圆体,幼体");
    return faces.indexOf(faceName) > 0;
}

// The positions of a layout made one at a time as a pass reads them, from the text's
// code-page bytes: a pass that only counts needs no list as long as the text.
class CMovingCrol::PositionStream {
public:
    PositionStream(const QByteArray& gbk, bool fixed, std::int32_t charWidth, const FontEngine& engine)
        : data_(gbk.constData()), size_(gbk.size()), fixed_(fixed), charWidth_(charWidth), engine_(engine)
    {
    }

    class Iterator {
    public:
        const Layout::Position& operator*() const { return current_; }
        Iterator& operator++()
        {
            Step();
            return *this;
        }
        // Only the end is ever compared with.
        bool operator!=(const Iterator& other) const { return done_ != other.done_; }

    private:
        friend class PositionStream;
        void Step()
        {
            if (atEnd_) {
                done_ = true;
                return;
            }
            const PositionStream& s = *stream_;
            current_ = Layout::Position{};
            if (pos_ >= s.size_) {
                current_.End = true;
                current_.Advance = s.fixed_ ? std::int64_t(s.charWidth_) + 1 : 0;
                atEnd_ = true;
                return;
            }
            const GbkChar ch = GbkCharAt(s.data_, s.size_, pos_);
            pos_ += ch.Length;
            current_.Code = ch.Code;
            current_.CarriageReturn = ch.Length == 1 && ch.Code == U'\r';
            if (ch.Wide)
                current_.Advance = 2 * std::int64_t(s.charWidth_);
            else if (s.fixed_)
                current_.Advance = std::int64_t(s.charWidth_) + 1;
            else
                current_.Advance = s.engine_.Advance(ch.Code);
            // The line feed after a carriage return is skipped; a double-byte character
            // there is kept whole.
            if (current_.CarriageReturn && pos_ < s.size_ && GbkCharLength(s.data_, s.size_, pos_) == 1)
                ++pos_;
        }

        const PositionStream* stream_ = nullptr;
        qsizetype pos_ = 0;
        Layout::Position current_;
        bool atEnd_ = false;
        bool done_ = true;
    };

    Iterator begin() const
    {
        Iterator it;
        it.stream_ = this;
        it.done_ = false;
        it.Step();
        return it;
    }
    Iterator end() const { return {}; }

private:
    const char* data_;
    qsizetype size_;
    bool fixed_;
    std::int32_t charWidth_;
    const FontEngine& engine_;
};

CMovingCrol::Layout CMovingCrol::LayOut() const
{
    Layout layout;
    layout.TextFont = TextFontOf(*this);
    const std::shared_ptr<const FontEngine> engine = FontEngine::For(layout.TextFont);
    // The characters are read where they stand, without a list of them beside the
    // positions: both would be as long as the text.
    const QByteArray gbk = ToGbk(Text);
    const char* data = gbk.constData();
    const qsizetype size = gbk.size();
    std::size_t count = 0;
    for (qsizetype pos = 0; pos < size; pos += GbkCharLength(data, size, pos))
        ++count;
    layout.Positions.reserve(count + 1);
    for (const Layout::Position& p : PositionStream(gbk, IsFixedAdvanceFace(FaceName), CharWidth, *engine))
        layout.Positions.push_back(p);
    return layout;
}

CMovingCrol::Measure CMovingCrol::MeasureText(int width, int height) const
{
    return MeasureLayout(LayOut(), width, height);
}

CMovingCrol::Measure CMovingCrol::MeasureLayout(const Layout& layout, int width, int height) const
{
    return MeasurePositions(layout.Positions, width, height);
}

template <typename Positions>
CMovingCrol::Measure CMovingCrol::MeasurePositions(const Positions& positions, int width, int height) const
{
    Measure m;
    const std::int64_t ch = CharHeight;
    const std::int64_t lineStep = ch + LineSpacing + 1;
    std::int64_t y = 0;
    std::int64_t l = 0;
    for (const Layout::Position& p : positions) {
        if (p.Advance + CharSpacing + l >= width) {
            m.LineWidths.push_back(l);
            if (y + 2 * ch - ch / 3 + 1 >= height) {
                ++m.ExtraPages;
                y = 0;
            } else {
                y += lineStep;
            }
            l = 0;
        }
        if (p.End)
            break;
        l += p.Advance + CharSpacing;
        if (p.CarriageReturn) {
            l -= p.Advance;
            m.LineWidths.push_back(l);
            y += lineStep;
            l = 0;
        }
    }
    m.LineWidths.push_back(l);
    m.LineWidths.push_back(0);
    m.TextHeight = y + ch + 1;
    return m;
}

void CMovingCrol::Cost(CostParts& parts) const
{
    // The pages the text lays out to, counted before any is drawn; laid out again
    // only when what the layout reads has changed.
    const InnerBox inner = InnerBoxOf(*this);
    if (inner.TooLargeToDraw())
        parts.push_back({0, TooLargeToDrawCost});
    if (!inner.Drawable())
        return;
    const CostLook look{Text,          TextFontOf(*this), CharWidth, CharHeight, CharSpacing, LineSpacing,
                        HorzAlign,     VertAlign,         inner.Width, inner.Height};
    if (!costMemo_ || !(costMemo_->first == look)) {
        // Counted from positions made as the passes read them: a list of them for a
        // long text would cost the window's thread more in fresh memory than the
        // passes themselves.
        const std::shared_ptr<const FontEngine> engine = FontEngine::For(look.TextFont);
        const QByteArray gbk = ToGbk(Text);
        const PositionStream positions(gbk, IsFixedAdvanceFace(FaceName), CharWidth, *engine);
        const Measure measure = MeasurePositions(positions, inner.Width, inner.Height);
        std::int64_t bytes = 0;
        for (const PageKey& key : LayPositions(positions, measure, inner.Width, inner.Height, false))
            bytes = CostSum(bytes, PictureBytes(key.BitmapWidth, inner.Height));
        costMemo_ = std::make_shared<const std::pair<CostLook, std::int64_t>>(look, bytes);
    }
    parts.push_back({0, costMemo_->second});
}

void CMovingCrol::ReleasePages()
{
    pageMemo_.Clear();
    preview_.PublishPages({});
}

int CMovingCrol::TopOffsetFor(const Measure& measure, int h) const
{
    // A text that does not fit starts at the top of its first page.
    if (measure.ExtraPages != 0 || measure.TextHeight >= h)
        return 0;
    if (VertAlign == 2)
        return SaturateToInt32((h - measure.TextHeight) / 2);
    if (VertAlign == 3)
        return SaturateToInt32(h - measure.TextHeight);
    return 0;
}

std::vector<CMovingCrol::PageKey> CMovingCrol::LayPages(const Layout& layout, const Measure& measure, int w, int h,
                                                        bool strokes) const
{
    return LayPositions(layout.Positions, measure, w, h, strokes);
}

template <typename Positions>
std::vector<CMovingCrol::PageKey> CMovingCrol::LayPositions(const Positions& positions, const Measure& measure, int w,
                                                            int h, bool strokes) const
{
    const int p = int(RoundUp32(w));
    auto offsetOf = [&](std::size_t line) -> std::int64_t {
        const std::int64_t lw = line < measure.LineWidths.size() ? measure.LineWidths[line] : 0;
        switch (HorzAlign) {
        case 1:
            return (w - lw) / 2;
        case 2:
            return w - lw;
        default:
            return 0;
        }
    };

    // The layout only notes where each character goes; the pages are drawn after it.
    const std::int64_t limit = std::max<std::int64_t>(1, MovingMaxPagePixels / (std::int64_t(p) * h));
    std::vector<PageKey> laid;
    std::vector<Stroke> page;
    auto store = [&](int bitmapWidth) {
        laid.push_back({bitmapWidth, std::move(page)});
        page.clear();
    };

    const std::int64_t ch = CharHeight;
    const std::int64_t lineStep = ch + LineSpacing + 1;
    std::size_t line = 0;
    std::int64_t x = offsetOf(0);
    std::int64_t y = TopOffsetFor(measure, h);
    bool storedAtEnd = false;
    bool full = false;
    auto nextLine = [&](bool atEnd) {
        y += lineStep;
        ++line;
        x = offsetOf(line);
        if (y + ch - lineStep / 3 + 1 >= h) {
            store(p);
            y = 0;
            storedAtEnd = atEnd;
            full = std::int64_t(laid.size()) >= limit;
        }
    };

    for (const Layout::Position& pos : positions) {
        if (pos.Advance + CharSpacing + (x - offsetOf(line)) >= w)
            nextLine(pos.End);
        if (full)
            break;
        if (strokes && !pos.End && !pos.CarriageReturn && x > INT_MIN / 2 && x < INT_MAX / 2 && y < INT_MAX / 2)
            page.push_back({int(x), int(y), pos.Code});
        x += pos.Advance + CharSpacing;
        if (pos.CarriageReturn) {
            nextLine(false);
            if (full)
                break;
        }
    }
    if (!storedAtEnd && !full)
        store(w);
    return laid;
}

void CMovingCrol::RebuildPages()
{
    PreviewState::PageList pages;
    const InnerBox inner = InnerBoxOf(*this);
    if (!inner.Drawable()) {
        pageMemo_.Clear();
        preview_.PublishPages(std::move(pages));
        return;
    }
    const int w = inner.Width;
    const int h = inner.Height;
    const Layout layout = LayOut();
    const Measure measure = MeasureLayout(layout, w, h);
    TopOffset = TopOffsetFor(measure, h);
    // Only the pages whose characters moved since the last rebuild are drawn again.
    std::vector<PageKey> laid = LayPages(layout, measure, w, h, true);

    // A page's bitmap is padded to a multiple of 32 (the last one only W wide); the
    // padding stays black.
    auto drawPage = [&](const PageKey& key) {
        auto bitmap = PagePictures::New(key.BitmapWidth, h);
        Painter dc(NeedPixels(*bitmap));
        dc.SelectFont(layout.TextFont);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(ColorRef(TextColor));
        // The spacing belongs to each character as drawn, so an underline runs across it.
        dc.SetTextCharacterExtra(CharSpacing);
        for (const Stroke& s : key.Strokes) {
            const char32_t one[] = {s.Code};
            dc.TextOut(s.X, s.Y, QString::fromUcs4(one, 1));
        }
        if (key.BitmapWidth > w)
            dc.FillRect({w, 0, key.BitmapWidth, h}, 0);
        return bitmap;
    };
    const EffectSettings effects = *this;
    pageMemo_.Start(PageLook{layout.TextFont, ColorRef(TextColor), CharSpacing, w, h});
    pages.reserve(laid.size());
    for (PageKey& key : laid) {
        PINGDATA page;
        page.Width = w;
        page.Height = h;
        effects.CopyTo(page);
        page.ViewWindow = ViewWindow;
        page.PageBitmap = pageMemo_.Page(std::move(key), drawPage);
        pages.push_back(std::move(page));
    }
    pageMemo_.Finish();
    preview_.PublishPages(std::move(pages));
}

std::function<void()> CMovingCrol::PrepareDrawing()
{
    // The pages drawn through a copy's memo: the rebuild that follows finds each of
    // them there, drawn the same, and draws none again.
    auto copy = std::make_shared<CMovingCrol>(*this);
    copy->RebuildPages();
    return [this, copy] { pageMemo_ = copy->pageMemo_; };
}

void CMovingCrol::Draw()
{
    const InnerBox inner = InnerBoxOf(*this);
    const std::shared_ptr<const PreviewState::PageList> pages = preview_.Pages();

    if (inner.Drawable() && HostOf(*this))
        ShowOnBlack(*this, pages->empty() ? nullptr : pages->front().PageBitmap.get(), inner);

    const ScreenMode mode = ScreenModeOf(*this);
    if (HostOf(*this) && EstimatedColorMode(mode.Color)) {
        const std::int64_t rows = std::max(inner.Height, 0);
        const std::int64_t perPage = PlaneCount(mode.Color) * EstimateRowBytes(inner.Width) * rows + 16;
        DataSize = SaturateToInt32(std::int64_t(pages->size()) * perPage + 16);
        ReportSizeChange(*this);
    }
    preview_.PublishPlay(*this, AnimatorArea{ScreenPos, Width, Height, BorderOn, BorderWidth});
}

bool CMovingCrol::DrawCoversBox() const
{
    // Its first page is shown on black over the whole box.
    return InnerBoxOf(*this).Drawable() && HostOf(*this);
}

void CMovingCrol::PlayPreview()
{
    preview_.PlayPages();
}

void CMovingCrol::Compile()
{
    const ScreenMode mode = ScreenModeOf(*this);
    Compile(mode.Color, mode.LedType);
}

void CMovingCrol::Compile(int colorMode, int ledType)
{
    CardData.clear();
    const InnerBox inner = InnerBoxOf(*this);
    const std::shared_ptr<const PreviewState::PageList> pages = preview_.Pages();
    if (inner.Drawable() && !pages->empty()) {
        const int w = inner.Width;
        const int h = inner.Height;
        const bool columns = ledType == 2;
        const std::int64_t pageBytes = PackedPlaneBytes(w, h, ledType) * PlaneCount(colorMode);
        const std::int64_t limit = MovingMaxCardBytes / std::max<std::int64_t>(pageBytes, 1);
        CardData.reserve(std::size_t(std::min<std::int64_t>(limit, std::int64_t(pages->size())) * pageBytes));
        for (std::size_t i = 0; i < pages->size() && std::int64_t(i) < limit; ++i) {
            const Bitmap empty;
            const Bitmap& page = (*pages)[i].PageBitmap ? *(*pages)[i].PageBitmap : empty;
            // Rows: the padding columns inside a page's bitmap are black, those past it
            // (the last page is only W wide) lit. Columns: rows past H are lit.
            const auto packed = columns ? PackBitPlanes(page, w, h, colorMode, ledType, LitThreshold)
                                        : PackBitPlanes(page, int(RoundUp32(w)), h, colorMode, ledType, LitThreshold);
            CardData.insert(CardData.end(), packed.begin(), packed.end());
        }
    }
    CardDataSize = SaturateToInt32(std::int64_t(CardData.size()));
}

void CMovingCrol::Serialize(Archive& ar)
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
    fields(CharSpacing);
    fields(LineSpacing);
    fields(HorzAlign);
    fields(TextColor);
    fields(EntryOn);
    fields(EntryEffect);
    fields(EntrySpeed);
    fields(StayTime);
    fields(ExitOn);
    fields(ExitEffect);
    fields(ExitSpeed);
    if (ar.IsStoring() && ar.SharedByIdentity()) {
        ar.BeginUnkept();
        ar << VertAlign;
    }
}

} // namespace korva
