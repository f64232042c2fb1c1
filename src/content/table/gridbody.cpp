// The grid's body of a table file: Save appends it, Load rebuilds the grid from it.
#include <QFile>

#include "content/table/griddata.h"
#include "content/table/tablebody.h"
#include "platform/archive.h"
#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "platform/textcodec.h"
#include "texts/readfailure.h"

namespace korva {

namespace {

const QString kSaveFailed = QStringLiteral("Unable to save grid list");
const QString kLoadFailed = QStringLiteral("Unable to load grid data");

// The format every column of row 0 gets while a body is read.
constexpr unsigned kLoadColumnFormat = dt::Center | dt::VCenter | dt::SingleLine;

} // namespace

std::optional<QByteArray> GridData::SaveBytes() const
{
    TableBody body;
    body.gridColor = GridLineColor;
    const int cols = cols_;
    body.rows.resize(std::size_t(rows_));
    for (int r = 0; r < rows_; ++r) {
        TableRowLine& line = body.rows[std::size_t(r)];
        line.height = GetRowHeight(r);
        line.cells.resize(std::size_t(cols));
        for (int c = 0; c < cols; ++c) {
            GRIDITEM item;
            item.row = r;
            item.col = c;
            item.mask = GVIF_BKCLR | GVIF_FGCLR | GVIF_FORMAT | GVIF_FONT;
            GetItem(item);
            TableCellRecord& cell = line.cells[std::size_t(c)];
            cell.text = GetItemText(r, c);
            cell.face = item.font.lfFaceName;
            cell.height = item.font.lfHeight;
            cell.weight = item.font.lfWeight;
            cell.italic = item.font.lfItalic;
            cell.underline = item.font.lfUnderline;
            cell.textColor = item.textColor;
            cell.backColor = item.backColor;
            cell.format = item.format;
            cell.columnWidth = GetColumnWidth(c);
            cell.rowHeight = line.height;
            if (r == 0)
                cell.colTag = cell.columnWidth;
        }
    }
    body.merges = merges_;
    QByteArray bytes = WriteTableBody(body);
    if (bytes.size() > kMaxTableFileBytes)
        return std::nullopt;
    return bytes;
}

bool GridData::Save(QIODevice& device, const QString& fileName)
{
    (void)fileName;
    const std::optional<QByteArray> bytes = SaveBytes();
    if (!bytes || device.write(*bytes) != bytes->size()) {
        ShowMessage(kSaveFailed);
        return false;
    }
    return true;
}

bool GridData::Save(const QString& path)
{
    // The body goes after what the file holds (the title line). The old file is read
    // and written again whole beside it, so a failure leaves it as it was.
    QByteArray head;
    if (QFile::exists(path)) {
        QFile old(path);
        if (!OpenRegularFileToRead(old)) {
            ShowMessage(OpenFailedText(path));
            return false;
        }
        if (old.size() > kMaxTableFileBytes) {
            ShowMessage(kSaveFailed);
            return false;
        }
        head = old.readAll();
        if (old.error() != QFileDevice::NoError) {
            ShowMessage(kSaveFailed);
            return false;
        }
    }
    const std::optional<QByteArray> body = SaveBytes();
    if (!body || head.size() + body->size() > kMaxTableFileBytes) {
        ShowMessage(kSaveFailed);
        return false;
    }
    switch (SaveWholeFile(path, {head, *body})) {
    case SaveResult::Saved:
        return true;
    case SaveResult::OpenFailed:
        ShowMessage(OpenFailedText(path));
        return false;
    case SaveResult::WriteFailed:
        break;
    }
    ShowMessage(kSaveFailed);
    return false;
}

bool GridData::Load(const QString& path)
{
    // A pipe or a device in the file's place is refused at once, never waited on.
    QFile file(path);
    if (!OpenRegularFileToRead(file)) {
        ShowMessage(OpenFailedText(path));
        return false;
    }
    if (file.size() > kMaxTableFileBytes) {
        ShowMessage(kLoadFailed);
        return false;
    }
    const QByteArray bytes = file.read(kMaxTableFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        ShowMessage(kLoadFailed);
        return false;
    }
    return LoadBytes(bytes, path);
}

bool GridData::LoadBytes(const QByteArray& file, const QString& fileName)
{
    (void)fileName;
    if (file.size() > kMaxTableFileBytes) {
        ShowMessage(kLoadFailed);
        return false;
    }
    return LoadBody(ReadTableBody(file));
}

void GridData::ApplyLoadedCell(int row, int col, const TableCellRecord& record)
{
    if (!GetCell(row, col))
        return; // a later row with more records than row 0 has columns
    GRIDITEM item;
    item.row = row;
    item.col = col;
    item.mask = GVIF_TEXT | GVIF_BKCLR | GVIF_FGCLR | GVIF_FORMAT | GVIF_FONT;
    item.format = record.format;
    item.textColor = record.textColor;
    item.backColor = record.backColor;
    item.font.lfHeight = record.height;
    item.font.lfWeight = record.weight;
    item.font.lfItalic = std::uint8_t(record.italic);
    item.font.lfUnderline = std::uint8_t(record.underline);
    item.font.lfPitchAndFamily = 0x31;
    item.font.lfCharSet = 134;
    item.font.SetFaceName(record.face);
    // A face cut to the font's size may end in part of a mark ("|*", "|mc") that would
    // read back otherwise: cut back to what is written and read back whole.
    while (!IsWholeCellValue(ToGbk(item.font.lfFaceName)))
        item.font.lfFaceName.chop(1);
    SetItem(item);
    SetItemText(row, col, record.text);
}

bool GridData::LoadBody(const TableBody& body)
{
    // Refused before the grid is touched: it stays as it was.
    const long long rows = static_cast<long long>(body.rows.size());
    const long long cols = body.rows.empty() ? 0 : static_cast<long long>(body.rows.front().cells.size());
    bool fits = !body.overLimit && CellsFit(std::max(rows, 1LL), std::max(cols, 1LL));
    for (const TableRowLine& line : body.rows)
        fits = fits && line.height <= kMaxGridSize;
    if (!body.rows.empty()) {
        for (const TableCellRecord& cell : body.rows.front().cells)
            fits = fits && cell.colTag <= kMaxGridSize;
    }
    if (!fits) {
        ShowMessage(kLoadFailed);
        return false;
    }

    const bool allowDraw = allowDraw_;
    allowDraw_ = false; // one repaint at the end
    DeleteAllItems();
    for (std::size_t i = 0; i < body.rows.size(); ++i) {
        const TableRowLine& line = body.rows[i];
        const int row = InsertRow(-1);
        if (line.height >= 0)
            SetRowHeight(row, line.height);
        if (i == 0) {
            // The first row made column 0; each further record of row 0 adds one.
            for (std::size_t c = 1; c < line.cells.size(); ++c)
                InsertColumn(kLoadColumnFormat, -1);
            if (line.cells.empty())
                DeleteColumn(0);
            for (std::size_t c = 0; c < line.cells.size(); ++c) {
                if (line.cells[c].colTag >= 0)
                    SetColumnWidth(int(c), line.cells[c].colTag);
            }
        }
        for (std::size_t c = 0; c < line.cells.size() && c < std::size_t(cols_); ++c)
            ApplyLoadedCell(row, int(c), line.cells[c]);
    }
    // Blocks in file order; a block that does not fit the grid is left out.
    for (const MERGERANGE& m : body.merges) {
        const QString text = GetItemText(m.minRow, m.minCol);
        if (MergeCells(m.minRow, m.minCol, m.maxRow, m.maxCol))
            SetItemText(m.minRow, m.minCol, text);
    }
    GridLineColor = body.gridColor;
    SetFixedColumnCount(1);
    SetFixedRowCount(1);
    hPos_ = vPos_ = 0;
    allowDraw_ = allowDraw;
    ResetScrollBars();
    Refresh();
    return true;
}

} // namespace korva
