#include "content/table/phototablecrol.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "content/picture/itemfiles.h"
#include "content/picture/itemhost.h"
#include "content/table/gridtypes.h"
#include "content/table/tablecolours.h"
#include "content/table/tablefile.h"
#include "platform/archive.h"
#include "platform/painter.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Formats the editor gives for left, centred and right cells; they are drawn with
// word breaks whatever else their flags say.
constexpr std::int32_t kCellLeft = 32796;
constexpr std::int32_t kCellCentre = 32797;
constexpr std::int32_t kCellRight = 32798;

// The smallest records a stored model can hold: a cell (empty strings) and a range.
constexpr qint64 kMinCellRecordBytes = 4 * 2 + 1 + 1 + 4 * 3 + 1 + 4 * 3;
constexpr qint64 kMinRangeRecordBytes = 16;

unsigned AlignFlag(int align)
{
    return align == 1 ? dt::Left : align == 3 ? dt::Right : dt::Center;
}

Rect Box(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    return {Rect::Saturate(left), Rect::Saturate(top), Rect::Saturate(right), Rect::Saturate(bottom)};
}

// A font height within twice the page's larger side: a glyph that size already
// overfills the page, and a larger one (from a damaged record) would only cost time.
int FontHeight(std::int64_t height, QSize page)
{
    const std::int64_t limit = 2 * std::int64_t(std::max({page.width(), page.height(), 1}));
    return int(std::clamp(height, -limit, limit));
}

Font CellFont(const CTableCell& cell, QSize page)
{
    Font f;
    f.face = cell.Face;
    f.height = FontHeight(cell.Size, page);
    f.weight = cell.Weight;
    f.italic = cell.Italic;
    f.underline = cell.Underline != 0;
    return f;
}

// Draws the pages of one model in order: each page continues the rows, the row
// offset and the merged ranges where the one before stopped.
class PagePainter {
public:
    PagePainter(const CTableDoc& table, QSize page) : t_(table), page_(page)
    {
        x0_ = CPhototableCrol::TableLeft(table, page.width());
        top_ = CPhototableCrol::GridTop(table);
        titleOffset_ = table.ShowTitle ? std::int64_t(table.TitleSize) + 2 : 0;
        rowSum_.assign(table.RowHeights.size() + 1, 0);
        for (std::size_t r = 1; r < table.RowHeights.size(); ++r)
            rowSum_[r] = rowSum_[r - 1] + table.RowHeights[r];
        colSum_.assign(table.ColumnWidths.size() + 1, 0);
        for (std::size_t c = 1; c < table.ColumnWidths.size(); ++c)
            colSum_[c] = colSum_[c - 1] + table.ColumnWidths[c];
        // A range is drawn on the page its first row is on, so by where that row starts.
        ranges_ = table.DrawnRanges();
        std::stable_sort(ranges_.begin(), ranges_.end(), [this](const TABLE_RANG& a, const TABLE_RANG& b) {
            return RowsAbove(a.minRow) < RowsAbove(b.minRow);
        });
        if (const auto colour = ColourOfName(table.TitleColor, {341, 342, 343, 0}))
            titleColour_ = ColorRef(ColourValue(*colour));
    }

    std::shared_ptr<Bitmap> Draw(const TABLE_HEIGHT& layout)
    {
        auto bitmap = std::make_shared<Bitmap>(page_.width(), page_.height(), 0);
        Painter dc(NeedPixels(*bitmap));
        dc.SetBkColor(0);
        dc.SetBkMode(BkMode::Opaque);
        const std::int64_t tableWidth = t_.TableWidth;
        if (t_.ShowTitle) {
            Font f;
            f.face = t_.TitleFace;
            f.height = FontHeight(t_.TitleSize, page_);
            f.width = FontHeight(t_.TitleSize / 2, page_);
            f.weight = t_.TitleBold ? 800 : 200;
            f.italic = t_.TitleItalic;
            f.underline = t_.TitleUnderline;
            dc.SelectFont(f);
            dc.SetTextColor(titleColour_);
            Rect r = Box(x0_, 1, x0_ + tableWidth, t_.TitleSize);
            dc.DrawText(t_.Title, r, dt::SingleLine | dt::VCenter | dt::ExternalLeading | AlignFlag(t_.TitleAlign));
        }

        const int firstRow = firstRow_;
        const int endRow = int(std::min<std::int64_t>(std::int64_t(firstRow) + layout.rows, t_.RowHeights.size()));
        const ColorRef grid = ColorRef(t_.GridColor);
        // Horizontal lines over the table's width, both ends included.
        std::int64_t y = top_;
        HLine(dc, x0_, x0_ + tableWidth, y, grid);
        for (int r = firstRow; r < endRow; ++r) {
            y += t_.RowHeights[std::size_t(r)];
            HLine(dc, x0_, x0_ + tableWidth, y, grid);
        }
        // Vertical lines from the grid's top to the page's last row.
        const std::int64_t bottom = layout.height + 2 + titleOffset_ - 1;
        VLine(dc, x0_, top_, bottom, grid);
        for (std::size_t c = 1; c < t_.ColumnWidths.size(); ++c)
            VLine(dc, x0_ + colSum_[c], top_, bottom, grid);

        y = top_;
        for (int r = firstRow; r < endRow; ++r) {
            std::int64_t x = x0_;
            for (int c = 1; c < t_.ColumnCount; ++c) {
                const CTableCell* cell = t_.Cell(r, c);
                if (!cell)
                    break;
                DrawCell(dc, *cell, x, y);
                x += cell->ColumnWidth;
            }
            // A stored count may be anything; one below 1 has no last column.
            const CTableCell* last = t_.ColumnCount >= 1 ? t_.Cell(r, t_.ColumnCount - 1) : nullptr;
            if (last)
                y += last->RowHeight;
        }

        const std::int64_t before = before_;
        const std::int64_t through = before + layout.height;
        for (; nextRange_ < ranges_.size() && RowsAbove(ranges_[nextRange_].minRow) < through; ++nextRange_)
            DrawRange(dc, ranges_[nextRange_], before);

        firstRow_ = endRow;
        before_ = through;
        return bitmap;
    }

private:
    // Heights of the rows from 1 to row - 1.
    std::int64_t RowsAbove(int row) const { return rowSum_[std::size_t(std::max(row, 1) - 1)]; }

    void HLine(Painter& dc, std::int64_t x1, std::int64_t x2, std::int64_t y, ColorRef colour) const
    {
        if (x2 >= x1)
            dc.FillRect(Box(std::max<std::int64_t>(x1, -1), y, std::min<std::int64_t>(x2, page_.width()) + 1, y + 1), colour);
    }
    void VLine(Painter& dc, std::int64_t x, std::int64_t y1, std::int64_t y2, ColorRef colour) const
    {
        if (y2 >= y1)
            dc.FillRect(Box(x, std::max<std::int64_t>(y1, -1), x + 1, std::min<std::int64_t>(y2, page_.height()) + 1), colour);
    }

    void DrawCell(Painter& dc, const CTableCell& cell, std::int64_t x, std::int64_t y) const
    {
        const std::int64_t w = cell.ColumnWidth;
        const std::int64_t h = cell.RowHeight;
        unsigned flags = unsigned(cell.Format);
        if (cell.Format == kCellLeft || cell.Format == kCellCentre || cell.Format == kCellRight)
            flags = dt::WordBreak | dt::ExternalLeading
                    | (cell.Format == kCellLeft ? dt::Left : cell.Format == kCellCentre ? dt::Center : dt::Right);
        // A cell wholly off the page draws nothing there (unless its text may leave it).
        const bool off = x + w <= 0 || x + 1 >= page_.width() || y + h <= 0 || y + 1 >= page_.height();
        if (off && !(flags & dt::NoClip))
            return;
        dc.FillRect(Box(x + 1, y + 1, x + w, y + h), ColorRef(cell.BackColor));
        Rect r = Box(x + 1, y + 2, x + w, y + h);
        // Text that could show nothing is not laid out: a measuring format draws
        // nothing, an empty rectangle clips everything.
        if (cell.Text.isEmpty() || (flags & dt::CalcRect) || (r.IsEmpty() && !(flags & dt::NoClip)))
            return;
        dc.SelectFont(CellFont(cell, page_));
        dc.SetTextColor(ColorRef(cell.TextColor));
        dc.SetBkColor(ColorRef(cell.BackColor));
        dc.SetBkMode(BkMode::Opaque);
        dc.DrawText(cell.Text, r, flags);
    }

    void DrawRange(Painter& dc, const TABLE_RANG& m, std::int64_t before) const
    {
        const CTableCell* cell = t_.Cell(m.minRow, m.minCol);
        if (!cell)
            return;
        const std::int64_t top = 1 + RowsAbove(m.minRow) + titleOffset_;
        const std::int64_t bottom = 1 + rowSum_[std::size_t(m.maxRow)] + titleOffset_;
        const std::int64_t left = x0_ + colSum_[std::size_t(m.minCol - 1)];
        const std::int64_t right = x0_ - 1 + colSum_[std::size_t(m.maxCol)];
        Rect r = Box(left + 1, top - before + 1, right + 1, bottom - before);
        dc.FillRect(r, ColorRef(cell->BackColor));
        if (cell->Text.isEmpty() || r.IsEmpty())
            return;
        dc.SelectFont(CellFont(*cell, page_));
        dc.SetTextColor(ColorRef(cell->TextColor));
        dc.SetBkMode(BkMode::Transparent);
        dc.DrawText(cell->Text, r, dt::WordBreak | dt::ExternalLeading | AlignFlag(t_.TitleAlign));
    }

    const CTableDoc& t_;
    QSize page_;
    std::int64_t x0_ = 0;
    std::int64_t top_ = 1;
    std::int64_t titleOffset_ = 0;
    std::vector<std::int64_t> rowSum_; // [r]: heights of rows 1 to r
    std::vector<std::int64_t> colSum_; // [c]: widths of columns 1 to c
    std::vector<TABLE_RANG> ranges_;
    ColorRef titleColour_ = 0; // a name of no colour: black, as the surface's default
    int firstRow_ = 1;
    std::int64_t before_ = 0;
    std::size_t nextRange_ = 0;
};

void TableReadCount(Archive& ar, std::int32_t& count, qint64 recordBytes, std::int64_t limit)
{
    ar >> count;
    const qint64 left = ar.BytesLeft();
    if (count < 0 || count > limit || (left >= 0 && qint64(count) * recordBytes > left))
        ar.ThrowBadFormat();
}

void TableWriteCount(Archive& ar, std::size_t count)
{
    if (count > std::size_t(INT32_MAX))
        ar.ThrowBadFormat();
    ar << std::int32_t(count);
}

} // namespace

CPhototableCrol::CPhototableCrol() = default;

std::int64_t CPhototableCrol::TableLeft(const CTableDoc& table, int pageWidth)
{
    switch (table.TableAlign) {
    case 1: return 1;
    case 2: return (std::int64_t(pageWidth) - table.TableWidth) / 2;
    case 3: return std::int64_t(pageWidth) - table.TableWidth - 1;
    default: return 0;
    }
}

std::int64_t CPhototableCrol::PagesWithinCardFile(QSize page, int ledType, int colorMode)
{
    const std::int64_t plane = PlaneBytes(page, ledType) * (colorMode == 2 ? 2 : 1);
    return plane > 0 ? (MaxCardFileBytes - 20) / plane : 0;
}

std::int64_t CPhototableCrol::GridTop(const CTableDoc& table)
{
    return table.ShowTitle ? std::int64_t(table.TitleSize) + 3 : 1;
}

bool CPhototableCrol::LoadTableFile()
{
    Table.Empty();
    QByteArray bytes;
    if (!ReadTableFileBytes(FilePath, bytes, ScreenOf(*this).dialogs))
        return false;
    if (!ReadTableModel(bytes, Table)) {
        TellUser(*this, TableLoadFailedText());
        return false;
    }
    FileBytes = std::move(bytes);
    FileSize = std::int32_t(FileBytes.size());
    return true;
}

void CPhototableCrol::RebuildPages()
{
    PagesCut = false;
    const QSize size = ItemPageSize(*this);
    ItemPageList pages;
    std::int64_t limit = 0;
    if (PageSizeDrawable(size)) {
        const ItemScreen screen = ScreenOf(*this);
        const std::vector<TABLE_HEIGHT> layout = Table.Paginate(size.height());
        limit = std::min(PagesWithinBudget(size), PagesWithinCardFile(size, screen.LedType, screen.Color));
        const std::size_t count = std::size_t(std::min<std::int64_t>(std::int64_t(layout.size()), limit));
        PagesCut = layout.size() > count;
        PagePainter painter(Table, size);
        pages.reserve(count);
        for (std::size_t p = 0; p < count; ++p)
            pages.push_back(MakePage(size, 1, 0, 0, 2000, 0, 0, 0, *this, painter.Draw(layout[p])));
    }
    Pages.Publish(std::move(pages));
    if (PagesCut)
        TellUser(*this, UiTexts().Format(msg::TablePagesCut, {ItemName, qint64(limit)}));
}

bool CPhototableCrol::Compile()
{
    const ItemScreen screen = ScreenOf(*this);
    return Compile(screen.Color, screen.LedType);
}

bool CPhototableCrol::Compile(int colorMode, int ledType)
{
    const bool packed = PackPages(*Pages.Get(), ItemPageSize(*this), colorMode, ledType, Data);
    DataSize = std::int32_t(Data.size());
    Data.resize(Data.size() + 20, 0);
    return packed;
}

void CPhototableCrol::SerializeTableModel(Archive& ar)
{
    CTableDoc& t = Table;
    if (ar.IsStoring()) {
        ar << t.Title << t.ShowTitle << t.GridColor << t.BackColor << t.ColumnCount << t.RowCount << t.TableWidth
           << t.TableHeight;
        TableWriteCount(ar, t.RowHeights.size());
        for (std::int32_t h : t.RowHeights)
            ar << h;
        TableWriteCount(ar, t.ColumnWidths.size());
        for (std::int32_t w : t.ColumnWidths)
            ar << w;
        TableWriteCount(ar, t.Cells.size());
        // Compared, not kept: cells shared are the same cells.
        if (ar.SharedByIdentity())
            ar.WriteIdentity(t.Cells.Identity(), qint64(t.Cells.size()));
        else
            for (const CTableCell& c : std::as_const(t.Cells))
                ar << c.RowHeight << c.ColumnWidth << c.Text << c.Face << c.Size << c.TextColor << c.BackColor
                   << c.Italic << c.Weight << c.Underline << c.Format;
        TableWriteCount(ar, t.MergedRanges.size());
        for (const TABLE_RANG& m : t.MergedRanges)
            ar << m.minRow << m.minCol << m.maxRow << m.maxCol;
        return;
    }
    // Counts are checked against the grid's limits and the bytes left before anything
    // is made; the title settings outside the record keep their values.
    t.Empty();
    ar >> t.Title >> t.ShowTitle >> t.GridColor >> t.BackColor >> t.ColumnCount >> t.RowCount >> t.TableWidth
        >> t.TableHeight;
    std::int32_t count = 0;
    TableReadCount(ar, count, 4, kMaxGridRows);
    t.RowHeights.resize(std::size_t(count));
    for (std::int32_t& h : t.RowHeights)
        ar >> h;
    TableReadCount(ar, count, 4, kMaxGridColumns);
    t.ColumnWidths.resize(std::size_t(count));
    for (std::int32_t& w : t.ColumnWidths)
        ar >> w;
    if (std::int64_t(t.RowHeights.size()) * std::int64_t(t.ColumnWidths.size()) > kMaxGridCells)
        ar.ThrowBadFormat();
    TableReadCount(ar, count, kMinCellRecordBytes, kMaxGridCells);
    // Each cell made as it is read: the memory of a large table is then written a
    // little at a time between the open's looks at the window, not all at once before.
    std::vector<CTableCell> cells;
    cells.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        CTableCell& c = cells.emplace_back();
        ar >> c.RowHeight >> c.ColumnWidth >> c.Text >> c.Face >> c.Size >> c.TextColor >> c.BackColor >> c.Italic
            >> c.Weight >> c.Underline >> c.Format;
    }
    t.Cells = SharedVector<CTableCell>(std::move(cells));
    TableReadCount(ar, count, kMinRangeRecordBytes, kMaxGridCells / 2);
    t.MergedRanges.resize(std::size_t(count));
    for (TABLE_RANG& m : t.MergedRanges)
        ar >> m.minRow >> m.minCol >> m.maxRow >> m.maxCol;
}

void CPhototableCrol::Serialize(Archive& ar)
{
    CControlWindow::Serialize(ar);
    SerializeTableModel(ar);
    if (ar.IsStoring()) {
        const auto pages = Pages.Get();
        ar << FilePath << ItemName;
        WritePageCount(ar, pages->size());
        ar << PageSelection;
        StorePages(ar, *pages);
        ar << std::int32_t(FileBytes.size());
        ar.WriteShared(FileBytes);
        return;
    }
    ar >> FilePath >> ItemName;
    const std::int32_t pageCount = ReadPageCount(ar);
    ar >> PageSelection;
    ItemPageList pages = LoadPages(ar, pageCount, ViewWindow);
    std::int32_t fileSize = 0;
    ar >> fileSize;
    if (fileSize > kMaxTableFileBytes)
        ar.ThrowBadFormat();
    FileBytes = fileSize > 0 ? ReadBytes(ar, fileSize) : QByteArray();
    FileSize = std::int32_t(FileBytes.size());
    Pages.Publish(std::move(pages));
    RestoreFile();
}

bool CPhototableCrol::RestoreFile()
{
    if (IsNoFile(FilePath))
        return false;
    // Whatever path the item was given, its file is its name in the private folder.
    FilePath = ItemFilePath(ItemName, QStringLiteral(".tbe"));
    if (FileSize <= 0 || FileBytes.isEmpty())
        return false;
    return WriteItemFile(FilePath, FileBytes);
}

} // namespace korva
