/*
 * Lays a rich-text document's runs out into fixed-size pages and paints them. LayOut makes two
 * passes over Reader.Doc: the first measures line widths, line heights and page heights; the
 * second places each run on a page, using those lists for alignment and baseline drops.
 * RebuildPages paints each laid-out page up to the memory budget and publishes the list in Pages.
 * Compile packs the published pages into Data, and Serialize writes the record or reads it back,
 * reloading FileBytes from the item folder.
 */
#include "content/picture/photowordcrol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "content/picture/itemfiles.h"
#include "content/picture/itemhost.h"
#include "platform/archive.h"
#include "platform/painter.h"
#include "platform/textcodec.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

int WordToInt(std::int64_t v)
{
    // Pins coordinates to half the int range before they reach the painter, e.g. 5,000,000,000
    // becomes INT_MAX / 2.
    return int(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2));
}

const QByteArray& FaceList()
{
    // Faces whose single-byte characters take a half cell.
    static const QByteArray list = ToGbk(QStringLiteral("--,宋体,黑体,楷体,仿宋体,圆体,幼体"));
    return list;
}

bool IsSingleSpace(const CRtfText& run)
{
    // A run that is exactly one space never starts a new line, so a line may run past the page
    // width by that space.
    return run.Text.size() == 1 && run.Text[0] == ' ';
}

// An index into one of the measured lists. The drawing pass may ask for an entry past
// those the measuring pass recorded (the two passes end pages by different tests):
// it gets the last one, and drawing goes on.
template <typename T>
T WordAt(const std::vector<T>& list, std::size_t i)
{
    // An empty list gives a default value (0 for the widths and heights).
    return list.empty() ? T() : list[std::min(i, list.size() - 1)];
}

std::size_t Next(std::size_t i, std::size_t count)
{
    // Stays on the last index instead of moving past it: with count 3, Next(2, 3) is 2.
    return i + 1 < count ? i + 1 : i;
}

} // namespace

CPhotowordCrol::CPhotowordCrol() = default;

std::int64_t CPhotowordCrol::TextWidth(const FontEngine& engine, const QByteArray& text)
{
    // Adds 2 pixels when GbkIndexOf reports a position above zero for that marker, otherwise 1.
    const std::int64_t measured = RunFonts::TextWidth(engine, text, 0);
    return measured + (GbkIndexOf(QByteArrayLiteral("--fj"), text) > 0 ? 2 : 1);
}

std::int64_t CPhotowordCrol::ExtraLinePixels(const QByteArray& lineSpacing)
{
    // The leading number of the text, as the C library reads one.
    qsizetype i = 0;
    const qsizetype n = lineSpacing.size();
    while (i < n && (lineSpacing[i] == ' ' || (lineSpacing[i] >= '\t' && lineSpacing[i] <= '\r')))
        ++i;
    const qsizetype start = i;
    if (i < n && (lineSpacing[i] == '+' || lineSpacing[i] == '-'))
        ++i;
    qsizetype digits = 0;
    for (; i < n && lineSpacing[i] >= '0' && lineSpacing[i] <= '9'; ++i)
        ++digits;
    if (i < n && lineSpacing[i] == '.') {
        ++i;
        for (; i < n && lineSpacing[i] >= '0' && lineSpacing[i] <= '9'; ++i)
            ++digits;
    }
    // No digits before or after the point means no number: "abc", "." and "e5" all give 0.
    if (digits == 0)
        return 0;
    // An exponent counts only with at least one digit, so "3e" reads as 3.
    if (i < n && (lineSpacing[i] == 'e' || lineSpacing[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (lineSpacing[j] == '+' || lineSpacing[j] == '-'))
            ++j;
        if (j < n && lineSpacing[j] >= '0' && lineSpacing[j] <= '9') {
            while (j < n && lineSpacing[j] >= '0' && lineSpacing[j] <= '9')
                ++j;
            i = j;
        }
    }
    bool ok = false;
    // Each unit of the number is 12 pixels: "1.5pt" gives 18, " -2" gives -24. Values beyond
    // MaxRunSpacing are clamped to it.
    const double value = lineSpacing.mid(start, i - start).toDouble(&ok) * 12.0;
    if (!ok || !std::isfinite(value))
        return 0;
    return std::int64_t(std::clamp(value, -double(MaxRunSpacing), double(MaxRunSpacing)));
}

std::int64_t CPhotowordCrol::Advance(const CRtfText& run, int size, int spacing, int italic) const
{
    // A run whose first byte is 0x80 or above is one double-byte character taking a full cell. For
    // size 16, spacing 2 and italic 1 that is 19; a half-width cell is 8 + 2 + 1 + 1 = 12.
    if (!run.Text.isEmpty() && static_cast<unsigned char>(run.Text[0]) >= 0x80)
        return std::int64_t(spacing) + size + italic; // a double-byte character
    if (GbkIndexOf(FaceList(), run.Face) > 0)
        return size / 2 + std::int64_t(spacing) + italic + 1; // a half-width cell
    return TextWidth(fonts_.EngineOf(run, size), run.Text) + spacing + italic;
}

CPhotowordCrol::Layout CPhotowordCrol::LayOut(QSize pageSize) const
{
    Layout out;
    const std::int64_t w = pageSize.width();
    const std::int64_t h = pageSize.height();
    const int c = ClampSpacing(CharSpacing);
    std::int64_t lastSize = 0; // the size of the run read most recently

    // Measuring pass.
    {
        std::int64_t x = 0, y = 0, m = 0;
        // Once any run is italic, italic stays 1 for every later run of the pass.
        int italic = 0;
        for (const CRtfParagraph& paragraph : std::as_const(Reader.Doc.Paragraphs)) {
            const std::int64_t e = ExtraLinePixels(paragraph.LineSpacing);
            for (const CRtfText& run : paragraph.Runs) {
                const int s = ClampGlyphHeight(run.Size);
                lastSize = s;
                if (run.Italic)
                    italic = 1;
                const std::int64_t a = Advance(run, s, c, italic);
                m = std::max<std::int64_t>(m, s);
                // The run that would reach or pass the width starts the next line. The line is
                // recorded at its width before that run.
                if (x + a >= w && !IsSingleSpace(run)) {
                    out.LineWidths.push_back(x);
                    out.LineHeights.push_back(m);
                    y += m + e + 1;
                    // The page ends when the next line, less a third of its height, would reach
                    // the bottom.
                    if (y + m - m / 3 - e >= h) {
                        out.PageHeights.push_back(y);
                        y = 0;
                    }
                    x = 0;
                    m = 0;
                }
                x += a;
            }
            // Every paragraph closes its last line, even an empty one. The paragraph's height is
            // taken from lastSize, which may come from an earlier paragraph if this one has no
            // runs.
            out.LineWidths.push_back(x);
            out.LineHeights.push_back(m);
            y += lastSize + e;
            if (y + lastSize - lastSize / 3 - e >= h) {
                out.PageHeights.push_back(y);
                y = 0;
                m = 0;
            }
            x = 0;
        }
        // Closing zero entries and the height of the page still open, so the drawing pass always
        // finds a last page height.
        out.LineWidths.push_back(0);
        out.LineHeights.push_back(0);
        out.PageHeights.push_back(y);
    }

    // Drawing pass.
    const std::size_t widths = out.LineWidths.size();
    const std::size_t heights = out.LineHeights.size();
    const std::size_t pageHeights = out.PageHeights.size();
    std::size_t L = 0, H = 0, P = 0;
    auto top = [&](std::size_t p) -> std::int64_t {
        const std::int64_t ph = WordAt(out.PageHeights, p);
        // VAlign 2 centres the page's text and 3 puts it at the bottom: with h 64 and page height
        // 40, centring starts at 12.
        return VAlign == 2 ? (h - ph) / 2 : VAlign == 3 ? h - ph : 0;
    };
    std::int64_t y0 = top(P);
    std::int64_t y = y0;
    std::int64_t page = 0;
    bool endedWithPage = false;
    int italic = 0;
    auto endPage = [&] {
        ++page;
        P = Next(P, pageHeights);
        y0 = top(P);
        y = y0;
    };
    out.Runs.reserve(Reader.Doc.RunCount());
    const std::size_t paragraphs = Reader.Doc.Paragraphs.size();
    for (std::size_t pi = 0; pi < paragraphs; ++pi) {
        const CRtfParagraph& paragraph = std::as_const(Reader.Doc.Paragraphs)[pi];
        const std::int64_t e = ExtraLinePixels(paragraph.LineSpacing);
        auto offset = [&](std::size_t line) -> std::int64_t {
            const std::int64_t lw = WordAt(out.LineWidths, line);
            // Align 1 centres the line and 2 right-aligns it; any other value starts it at the
            // left.
            return paragraph.Align == 1 ? (w - lw) / 2 : paragraph.Align == 2 ? w - lw : 0;
        };
        std::int64_t lineStart = offset(L);
        std::int64_t x = lineStart;
        endedWithPage = false;
        for (const CRtfText& run : paragraph.Runs) {
            const int s = ClampGlyphHeight(run.Size);
            lastSize = s;
            if (run.Italic)
                italic = 1;
            const std::int64_t a = Advance(run, s, c, italic);
            auto drop = [&] {
                const std::int64_t lh = WordAt(out.LineHeights, H);
                // A run lower than its line is moved down to share the line's baseline: line
                // height 20 and size 16 give 3.
                return s + 1 < lh ? lh - s - 1 : 0;
            };
            std::int64_t d = drop();
            // The wrap test measures from lineStart, so the alignment offset does not count
            // against the width.
            if ((x - lineStart) + a >= w && !IsSingleSpace(run)) {
                y += WordAt(out.LineHeights, H) + e + 1;
                L = Next(L, widths);
                H = Next(H, heights);
                d = drop();
                lineStart = offset(L);
                x = lineStart;
                const std::int64_t n = WordAt(out.LineHeights, H);
                // This page test differs from the measuring pass. The line and page indexes can
                // therefore run past the recorded entries, which WordAt and Next hold at the last
                // one.
                if (y + n - (n + e + 1) / 3 + 1 >= y0 + h)
                    endPage();
            }
            out.Runs.push_back({page, x, y + d});
            x += a;
        }
        y += lastSize + e;
        L = Next(L, widths);
        H = Next(H, heights);
        if (y + lastSize - (lastSize + e) / 3 >= y0 + h) {
            endPage();
            endedWithPage = pi + 1 == paragraphs;
        }
    }
    // The page in progress, unless the last paragraph ended one; a document without
    // paragraphs gives one blank page.
    out.Pages = endedWithPage ? page : page + 1;
    return out;
}

void CPhotowordCrol::RebuildPages()
{
    // PagesCut is cleared first; a size that cannot be drawn publishes an empty page list.
    PagesCut = false;
    const QSize size = ItemPageSize(*this);
    ItemPageList pages;
    if (PageSizeDrawable(size)) {
        const Layout layout = LayOut(size);
        const std::int64_t limit = PagesWithinBudget(size);
        const std::int64_t count = std::min(layout.Pages, limit);
        PagesCut = layout.Pages > limit;
        // Flattened in the same paragraph and run order that LayOut pushed its Runs, so
        // layout.Runs[i] and texts[i] describe the same run.
        std::vector<const CRtfText*> texts;
        texts.reserve(layout.Runs.size());
        for (const CRtfParagraph& paragraph : std::as_const(Reader.Doc.Paragraphs))
            for (const CRtfText& text : paragraph.Runs)
                texts.push_back(&text);
        std::size_t next = 0;
        for (std::int64_t p = 0; p < count; ++p) {
            auto canvas = std::make_shared<Bitmap>(size.width(), size.height(), ColorRef(BackColor));
            Painter dc(NeedPixels(*canvas));
            // Every character cell is painted in the background colour behind its glyph.
            dc.SetBkMode(BkMode::Opaque);
            dc.SetBkColor(ColorRef(BackColor));
            // Runs come in non-decreasing page order, so one forward scan serves all pages. Runs
            // on pages beyond count are never painted.
            for (; next < layout.Runs.size() && layout.Runs[next].Page == p; ++next) {
                const CRtfText& text = *texts[next];
                dc.SelectFont(fonts_.FontOf(text, ClampGlyphHeight(text.Size)));
                dc.SetTextColor(ColorRef(text.TextColor));
                dc.TextOut(WordToInt(layout.Runs[next].X), WordToInt(layout.Runs[next].Y), RunFonts::TextOf(text.Text));
            }
            pages.push_back(MakePage(size, 1, 0, 0, 2000, 0, 0, 0, *this, std::move(canvas)));
        }
    }
    Pages.Publish(std::move(pages));
    // The message is sent after the cut list is published.
    if (PagesCut)
        TellUser(*this, UiTexts().Format(msg::PagesCutMemory, {ItemName, qint64(PagesWithinBudget(size))}));
}

bool CPhotowordCrol::Compile()
{
    const ItemScreen screen = ScreenOf(*this);
    return Compile(screen.Color, screen.LedType);
}

bool CPhotowordCrol::Compile(int colorMode, int ledType)
{
    const bool packed = PackPages(*Pages.Get(), ItemPageSize(*this), colorMode, ledType, Data);
    // DataSize follows Data even when packing fails.
    DataSize = std::int32_t(Data.size());
    return packed;
}

int CPhotowordCrol::PageCount() const
{
    return int(Pages.Count());
}

bool CPhotowordCrol::CacheFile()
{
    return CacheItemFile(*this, FilePath, FileBytes, FileSize);
}

bool CPhotowordCrol::RestoreFile()
{
    return RestoreItemFile(FilePath, FileBytes, FileSize);
}

void CPhotowordCrol::Serialize(Archive& ar, int fileVersion)
{
    CControlWindow::Serialize(ar);
    if (ar.IsStoring()) {
        const auto pages = Pages.Get();
        // Stored order: path, name, page count, colour, selection, VAlign, document, pages, then
        // the file's byte count and its bytes.
        ar << FilePath << ItemName;
        WritePageCount(ar, pages->size());
        ar << BackColor << PageSelection << VAlign;
        Reader.Doc.Serialize(ar);
        StorePages(ar, *pages);
        ar << std::int32_t(FileBytes.size());
        ar.WriteShared(FileBytes);
        return;
    }
    ar >> FilePath >> ItemName;
    const std::int32_t pageCount = ReadPageCount(ar);
    std::int32_t vAlign = 1;
    ar >> BackColor >> PageSelection >> vAlign;
    // Files before version 260 carry a value here that means nothing.
    if (fileVersion >= 260)
        VAlign = vAlign;
    Reader.Doc.Serialize(ar);
    // Loaded pages are appended to those already published, not put in their place.
    ItemPageList pages = *Pages.Get();
    for (PINGDATA& page : LoadPages(ar, pageCount, ViewWindow))
        pages.push_back(std::move(page));
    std::int32_t fileSize = 0;
    ar >> fileSize;
    // A count of zero or less reads no bytes.
    FileBytes = fileSize > 0 ? ReadBytes(ar, fileSize) : QByteArray();
    FileSize = std::int32_t(FileBytes.size());
    Pages.Publish(std::move(pages));
    // The stored path is never written: the file goes to the private item folder.
    if (!IsNoFile(FilePath))
        FilePath = ItemFilePath(ItemName, QStringLiteral(".rtf"));
    // RestoreFile's result is ignored: a load with no restorable file keeps whatever bytes it
    // read.
    RestoreFile();
}

} // namespace korva
