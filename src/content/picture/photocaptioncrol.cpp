/*
 * Lays out and draws the single-line caption item's runs as two page lists: Pages, one page per
 * screenful, and ScrollPages, slices of one long strip. Runs measures each run once for a given
 * character extra and keeps the result in measured_ until the document's paragraph storage, the
 * spacing or the extra changes. LayOutPages and PageCount wrap runs onto pages, while LayOutStrip
 * and StripSliceCount place them end to end on a strip. RebuildPages and BuildScrollPages draw
 * those layouts into bitmaps, stop at PagesWithinBudget, and publish the result. ChoosePageMode,
 * Compile and PageCount act on whichever list PageMode names, and Serialize writes and reads both
 * lists along with the text and the cached file bytes.
 */
#include "content/picture/photocaptioncrol.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

#include "content/contentdrawings.h"
#include "content/picture/itemfiles.h"
#include "content/picture/itemhost.h"
#include "platform/archive.h"
#include "platform/archivefields.h"
#include "platform/ownedbuffer.h"
#include "platform/painter.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

constexpr std::int32_t kScrollEffect = 17;    // continuous left scroll, horizontal table
constexpr std::int32_t kVerticalScroll = 11;  // the same in the vertical table

int CaptionToInt(std::int64_t v)
{
    // Coordinates outside the int range are pinned to half of it, so a far-off run is handed to
    // TextOut as a far-off int instead of a truncated value.
    return int(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2));
}

void TellCut(const CControlWindow& item, const QString& name, std::int64_t kept)
{
    TellUser(item, UiTexts().Format(msg::PagesCutMemory, {name, qint64(kept)}));
}

// A run that reaches the page's right edge starts the next page.
bool StartsNewPage(std::int64_t x, std::int64_t advance, int width)
{
    // A run that exactly reaches the edge also moves on: with width 64, x 50 and advance 14, the
    // sum is 64 >= 64, so the run starts the next page at x 0.
    return x + advance >= width;
}

// The strip of a text `advance` wide: the next multiple of the page width above the
// text, so a text exactly two pages wide gets three slices.
std::int64_t StripWidthOf(std::int64_t advance, std::int64_t width)
{
    // Callers pass a width above zero. With advance 100 and width 64, the strip is (1 + 1) * 64 =
    // 128 columns wide, which is two slices; with advance 64 it is 64, one slice.
    return advance <= width ? width : (advance / width + 1) * width;
}

} // namespace

// A run of the line with what its layout needs.
struct CPhotocaptionCrol::Run {
    // Points into the paragraphs that MeasuredRuns holds, so it stays valid only as long as that
    // object lives.
    const CRtfText* Text = nullptr;
    int Glyph = 0;              // Size + 1
    // Includes the character spacing as well as the text's own width.
    std::int64_t Advance = 0;
};

CPhotocaptionCrol::CPhotocaptionCrol() = default;

struct CPhotocaptionCrol::MeasuredRuns {
    // Held: the runs point into them, and while held a change of the text makes them
    // anew (the storage is shared), so the same storage is the same text.
    SharedVector<CRtfParagraph> paragraphs;
    int spacing = 0;
    int extra = 0;
    // A long caption's runs are a large block held while the text stays: memory of
    // the owned rule, asked for where the count or the layout first needs it.
    std::vector<Run, OwnedAllocator<Run>> runs;
};

std::shared_ptr<const CPhotocaptionCrol::MeasuredRuns> CPhotocaptionCrol::Runs(int extra) const
{
    const int spacing = ClampSpacing(CharSpacing);
    // Slot 0 holds the runs without an extra and slot 1 holds them with any nonzero extra, so a
    // different nonzero extra replaces what slot 1 kept.
    std::shared_ptr<const MeasuredRuns>& kept = measured_[extra != 0];
    // A hit needs the same shared paragraph storage, not merely equal text, plus the same spacing
    // and extra.
    if (kept && kept->paragraphs.Identity() == Reader.Doc.Paragraphs.Identity() && kept->spacing == spacing &&
        kept->extra == extra)
        return kept;
    ++CaptionRunsMeasuredOnThisThread();
    auto made = std::make_shared<MeasuredRuns>();
    // Sharing the storage keeps the Text pointers below valid for as long as this object is held.
    made->paragraphs = Reader.Doc.Paragraphs;
    made->spacing = spacing;
    made->extra = extra;
    auto& runs = made->runs;
    runs.reserve(Reader.Doc.RunCount());
    for (const CRtfParagraph& paragraph : std::as_const(made->paragraphs)) {
        for (const CRtfText& text : paragraph.Runs) {
            Run run;
            run.Text = &text;
            run.Glyph = ClampGlyphHeight(std::int64_t(text.Size) + 1);
            // A first byte at or above 0x80 marks the run as double-byte and gives it a square
            // cell. For example, spacing 2 and Size 15 give glyph 16 (if clamping leaves it) and
            // an advance of 18.
            const bool doubleByte = !text.Text.isEmpty() && static_cast<unsigned char>(text.Text[0]) >= 0x80;
            if (doubleByte) {
                run.Advance = std::int64_t(spacing) + run.Glyph; // a square cell
            } else {
                const FontEngine& engine = fonts_.EngineOf(text, run.Glyph);
                run.Advance = spacing + RunFonts::TextWidth(engine, text.Text, extra);
            }
            runs.push_back(run);
        }
    }
    // The cache slot is replaced only after every run has been measured.
    kept = made;
    return made;
}

CPhotocaptionCrol::Layout CPhotocaptionCrol::LayOutPages(QSize page) const
{
    Layout layout;
    // Pages are laid out without the character extra; the strip below uses it.
    const std::shared_ptr<const MeasuredRuns> measured = Runs(0);
    const auto& runs = measured->runs;
    std::int64_t lineHeight = 0;
    for (const Run& r : runs)
        lineHeight = std::max<std::int64_t>(lineHeight, r.Glyph);
    // Centres the tallest glyph on the page; the result goes negative when the line is taller than
    // the page.
    const std::int64_t top = (std::int64_t(page.height()) - lineHeight) / 2;
    std::int64_t x = 0;
    std::int64_t current = 0;
    layout.Runs.reserve(runs.size());
    for (const Run& r : runs) {
        if (StartsNewPage(x, r.Advance, page.width())) {
            ++current;
            x = 0;
        }
        // Lowers shorter runs toward a shared baseline. With lineHeight 20 and glyph 12 the drop
        // is 7; glyphs of 19 or 20 get no drop.
        const std::int64_t drop = r.Glyph + 1 < lineHeight ? lineHeight - r.Glyph - 1 : 0;
        layout.Runs.push_back({current, x, top + drop});
        x += r.Advance;
    }
    // Page indices start at 0, so the count is the last index plus one.
    layout.Pages = current + 1;
    return layout;
}

CPhotocaptionCrol::Layout CPhotocaptionCrol::LayOutStrip(QSize page) const
{
    Layout layout;
    // Measured widths of single-byte runs include the character extra.
    const std::shared_ptr<const MeasuredRuns> measured = Runs(ClampSpacing(CharSpacing));
    const auto& runs = measured->runs;
    std::int64_t lineHeight = 0;
    for (const Run& r : runs)
        lineHeight = std::max<std::int64_t>(lineHeight, r.Glyph);
    const std::int64_t top = (std::int64_t(page.height()) - lineHeight) / 2;
    std::int64_t x = 0;
    layout.Runs.reserve(runs.size());
    for (const Run& r : runs) {
        // Here the drop is one larger than on pages: with lineHeight 20 and glyph 12 it is 8.
        const std::int64_t drop = r.Glyph + 1 < lineHeight ? lineHeight - r.Glyph : 0;
        layout.Runs.push_back({0, x, top + drop});
        x += r.Advance;
    }
    layout.Advance = x;
    const std::int64_t w = page.width();
    // With zero width, StripWidth and Pages stay 0 and nothing is sliced.
    if (w > 0) {
        layout.StripWidth = StripWidthOf(x, w);
        layout.Pages = layout.StripWidth / w;
    }
    return layout;
}

std::int64_t CPhotocaptionCrol::PageCount(QSize page) const
{
    // Repeats the loop of LayOutPages without storing placements; the two must wrap alike, or the
    // budget's count would disagree with what is drawn.
    const std::shared_ptr<const MeasuredRuns> measured = Runs(0);
    std::int64_t x = 0;
    std::int64_t current = 0;
    for (const Run& r : measured->runs) {
        if (StartsNewPage(x, r.Advance, page.width())) {
            ++current;
            x = 0;
        }
        x += r.Advance;
    }
    return current + 1;
}

std::int64_t CPhotocaptionCrol::StripSliceCount(QSize page) const
{
    // Sums the same advances as LayOutStrip and divides the strip width the same way; a width of
    // zero or less gives 0 slices.
    const std::shared_ptr<const MeasuredRuns> measured = Runs(ClampSpacing(CharSpacing));
    std::int64_t x = 0;
    for (const Run& r : measured->runs)
        x += r.Advance;
    const std::int64_t w = page.width();
    if (w <= 0)
        return 0;
    return StripWidthOf(x, w) / w;
}

void CPhotocaptionCrol::RebuildPages()
{
    // Cleared first, so an undrawable size never leaves an earlier cut reported.
    PagesCut = false;
    const QSize size = ItemPageSize(*this);
    ItemPageList pages;
    if (PageSizeDrawable(size)) {
        const Layout layout = LayOutPages(size);
        const std::int64_t limit = PagesWithinBudget(size);
        const std::int64_t count = std::min(layout.Pages, limit);
        // True only when the layout has more pages than the budget; count then stops at the limit.
        PagesCut = layout.Pages > limit;
        std::size_t next = 0;
        std::vector<const CRtfText*> texts;
        texts.reserve(layout.Runs.size());
        // Collected in the same document order as layout.Runs, so index next names the same run in
        // both.
        for (const CRtfParagraph& paragraph : std::as_const(Reader.Doc.Paragraphs))
            for (const CRtfText& text : paragraph.Runs)
                texts.push_back(&text);
        for (std::int64_t p = 0; p < count; ++p) {
            auto canvas = std::make_shared<Bitmap>(size.width(), size.height(), ColorRef(BackColor));
            Painter dc(NeedPixels(*canvas));
            dc.SetBkMode(BkMode::Transparent);
            // Page numbers never decrease along layout.Runs, so next only walks forward; runs on
            // pages past count are never reached.
            for (; next < layout.Runs.size() && layout.Runs[next].Page == p; ++next) {
                const CRtfText& text = *texts[next];
                const int glyph = ClampGlyphHeight(std::int64_t(text.Size) + 1);
                dc.SelectFont(fonts_.FontOf(text, glyph));
                dc.SetTextColor(ColorRef(text.TextColor));
                dc.TextOut(CaptionToInt(layout.Runs[next].X), CaptionToInt(layout.Runs[next].Y),
                           RunFonts::TextOf(text.Text));
            }
            pages.push_back(MakePage(size, 1, 0, 0, 2000, 0, 0, 0, *this, std::move(canvas)));
        }
    }
    Pages.Publish(std::move(pages));
    // The user is told after the cut list is published, and the message carries the budget's page
    // count.
    if (PagesCut)
        TellCut(*this, ItemName, PagesWithinBudget(size));
}

void CPhotocaptionCrol::BuildScrollPages()
{
    PagesCut = false;
    const QSize size = ItemPageSize(*this);
    ItemPageList pages;
    if (PageSizeDrawable(size)) {
        const int spacing = ClampSpacing(CharSpacing);
        const Layout layout = LayOutStrip(size);
        const std::int64_t limit = PagesWithinBudget(size);
        const std::int64_t slices = std::min(layout.Pages, limit);
        PagesCut = layout.Pages > limit;

        // Each run with the columns of the strip it can touch, in order of its left edge.
        struct Placed {
            std::size_t Order;
            const CRtfText* Text;
            std::int64_t Left;
            std::int64_t Right;
            std::int64_t X;
            std::int64_t Y;
        };
        std::vector<Placed> placed;
        placed.reserve(layout.Runs.size());
        std::size_t i = 0;
        for (const CRtfParagraph& paragraph : std::as_const(Reader.Doc.Paragraphs)) {
            for (const CRtfText& text : paragraph.Runs) {
                const Placement& at = layout.Runs[i];
                const int glyph = ClampGlyphHeight(std::int64_t(text.Size) + 1);
                const RunFonts::Ink ink =
                    RunFonts::InkOf(fonts_.EngineOf(text, glyph), RunFonts::CodePoints(text.Text), spacing);
                placed.push_back({i++, &text, at.X + ink.Left, at.X + ink.Right, at.X, at.Y});
            }
        }
        // Sorting by left edge lets the slice sweep add runs in a single pass; stable sorting
        // keeps document order among equal edges.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.Left < b.Left; });

        const std::int64_t w = size.width();
        std::vector<const Placed*> active;
        std::size_t next = 0;
        // Slice k covers columns [k*w, k*w + w). With w 64, ink spanning 100..150 joins at slice 1
        // (100 < 128), stays for slice 2 (150 > 128), and leaves at slice 3 (150 <= 192).
        for (std::int64_t k = 0; k < slices; ++k) {
            const std::int64_t left = k * w;
            const std::int64_t right = left + w;
            while (next < placed.size() && placed[next].Left < right)
                active.push_back(&placed[next++]);
            // A run whose ink ends at or before the slice's left column cannot touch this slice or
            // any later one.
            std::erase_if(active, [left](const Placed* p) { return p->Right <= left; });
            // Drawn in document order, as the whole strip would be.
            std::sort(active.begin(), active.end(), [](const Placed* a, const Placed* b) { return a->Order < b->Order; });

            auto slice = std::make_shared<Bitmap>(size.width(), size.height(), ColorRef(BackColor));
            Painter dc(NeedPixels(*slice));
            dc.SetBkMode(BkMode::Transparent);
            dc.SetTextCharacterExtra(spacing);
            for (const Placed* p : active) {
                if (p->Left >= right)
                    continue;
                const CRtfText& text = *p->Text;
                dc.SelectFont(fonts_.FontOf(text, ClampGlyphHeight(std::int64_t(text.Size) + 1)));
                dc.SetTextColor(ColorRef(text.TextColor));
                // Shifts strip columns into the slice, so a run that starts in an earlier slice is
                // drawn at a negative x and shows only its tail.
                dc.TextOut(CaptionToInt(p->X - left), CaptionToInt(p->Y), RunFonts::TextOf(text.Text));
            }
            // Every slice gets kScrollEffect with stay 0, which ChoosePageMode reads back as mode
            // 1.
            pages.push_back(MakePage(size, 1, kScrollEffect, 0, 0, 0, 0, 0, *this, std::move(slice)));
        }
    }
    ScrollPages.Publish(std::move(pages));
    if (PagesCut)
        TellCut(*this, ItemName, PagesWithinBudget(size));
}

int CPhotocaptionCrol::ChoosePageMode() const
{
    return ChoosePageMode(ScreenOf(*this).LedType);
}

int CPhotocaptionCrol::ChoosePageMode(int ledType) const
{
    // ledType 2 compares against the vertical scroll code; any other type compares against the
    // horizontal one.
    const std::int32_t scroll = ledType == 2 ? kVerticalScroll : kScrollEffect;
    std::shared_ptr<const ItemPageList> examined;
    // A PageMode other than 1 or 2 examines no list and yields 1.
    if (PageMode == 2)
        examined = Pages.Get();
    else if (PageMode == 1)
        examined = ScrollPages.Get();
    if (examined) {
        // An empty list also yields 1; a single record with another entry effect or a nonzero stay
        // makes it 2.
        for (const PINGDATA& page : *examined) {
            if (page.EntryEffect != scroll || page.StayTime != 0)
                return 2;
        }
    }
    return 1;
}

bool CPhotocaptionCrol::Compile()
{
    const ItemScreen screen = ScreenOf(*this);
    return Compile(screen.Color, screen.LedType);
}

bool CPhotocaptionCrol::Compile(int colorMode, int ledType)
{
    // Any other mode returns true without touching Data or DataSize.
    if (PageMode == 1)
        return CompileScrollPages(colorMode, ledType);
    if (PageMode == 2)
        return CompilePages(colorMode, ledType);
    return true;
}

bool CPhotocaptionCrol::CompileScrollPages(int colorMode, int ledType)
{
    return Pack(ScrollPages, colorMode, ledType);
}

bool CPhotocaptionCrol::CompilePages(int colorMode, int ledType)
{
    return Pack(Pages, colorMode, ledType);
}

bool CPhotocaptionCrol::Pack(const PublishedPages& list, int colorMode, int ledType)
{
    // DataSize follows Data whether or not packing succeeded.
    const bool packed = PackPages(*list.Get(), ItemPageSize(*this), colorMode, ledType, Data);
    DataSize = std::int32_t(Data.size());
    return packed;
}

int CPhotocaptionCrol::PageCount() const
{
    if (PageMode == 1)
        return int(ScrollPages.Count());
    if (PageMode == 2)
        return int(Pages.Count());
    return 0;
}

bool CPhotocaptionCrol::CacheFile()
{
    return CacheItemFile(*this, FilePath, FileBytes, FileSize);
}

bool CPhotocaptionCrol::RestoreFile()
{
    return RestoreItemFile(FilePath, FileBytes, FileSize);
}

void CPhotocaptionCrol::Serialize(Archive& ar)
{
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    // The load branch below reads fields in exactly this order; both page counts come before the
    // document, while the page images come after it.
    if (ar.IsStoring()) {
        const auto pages = Pages.Get();
        const auto scroll = ScrollPages.Get();
        ar << FilePath << ItemName << PageMode;
        WritePageCount(ar, pages->size());
        WritePageCount(ar, scroll->size());
        ar << BackColor << PageSelection << CharSpacing;
        Reader.Doc.Serialize(ar);
        StorePages(ar, *pages);
        StorePages(ar, *scroll);
        ar << std::int32_t(FileBytes.size());
        ar.WriteShared(FileBytes);
        return;
    }
    ar >> FilePath >> ItemName >> PageMode;
    const std::int32_t pageCount = ReadPageCount(ar);
    const std::int32_t scrollCount = ReadPageCount(ar);
    ar >> BackColor >> PageSelection >> CharSpacing;
    Reader.Doc.Serialize(ar);
    // Loaded pages are appended to whatever each list already held.
    ItemPageList pages = *Pages.Get();
    for (PINGDATA& page : LoadPages(ar, pageCount, ViewWindow))
        pages.push_back(std::move(page));
    ItemPageList scroll = *ScrollPages.Get();
    for (PINGDATA& page : LoadPages(ar, scrollCount, ViewWindow))
        scroll.push_back(std::move(page));
    std::int32_t fileSize = 0;
    ar >> fileSize;
    // A stored size of zero or less reads nothing and leaves the bytes empty.
    FileBytes = fileSize > 0 ? ReadBytes(ar, fileSize) : QByteArray();
    FileSize = std::int32_t(FileBytes.size());
    Pages.Publish(std::move(pages));
    ScrollPages.Publish(std::move(scroll));
    // The stored path is never written: the file goes to the private item folder.
    if (!IsNoFile(FilePath))
        FilePath = ItemFilePath(ItemName, QStringLiteral(".rtf"));
    // Writes the just-read bytes to the path chosen above, so the item's file exists once loading
    // ends.
    RestoreFile();
}

} // namespace korva
