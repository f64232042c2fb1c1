/*
 * Writes and reads a table file's title line, checks title texts, and saves or loads whole files.
 * WriteTitleLine and ReadTitleLine use the same tags: each value sits between two copies of its
 * tag, except that the title and the show flag share a run of three "|t|". TableFileBytes joins
 * the title line to the grid's body and enforces kMaxTableFileBytes. SaveTableFile and
 * ReadTableFileBytes report failures as a warning box, but only when a Dialogs object is given.
 */
#include "content/table/tablefile.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "content/picture/itemfiles.h"
#include "content/table/griddata.h"
#include "content/table/gridtypes.h"
#include "content/table/tablebody.h"
#include "content/table/tablescan.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "platform/quitsignals.h"
#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "platform/textcodec.h"
#include "texts/messageslots.h"
#include "texts/readfailure.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

constexpr char kT[] = "|t|";
constexpr char kFont[] = "|tfont|";
constexpr char kSize[] = "|tsize|";
constexpr char kColor[] = "|tcolor|";
constexpr char kTAlign[] = "|talign|";
constexpr char kBold[] = "|tbold|";
constexpr char kItalic[] = "|titalic|";
constexpr char kUnderline[] = "|tunderline|";
constexpr char kAlign[] = "|align|";

void Tagged(QByteArray& out, const char* tag, const QByteArray& value)
{
    out += tag;
    out += value;
    out += tag;
}

QByteArray Flag(bool on)
{
    return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

void TableFileTell(Dialogs* dialogs, const QString& text)
{
    if (dialogs)
        dialogs->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
}

} // namespace

QString TableSaveFailedText()
{
    return QStringLiteral("Unable to save grid list");
}

QString TableLoadFailedText()
{
    return QStringLiteral("Unable to load grid data");
}

QByteArray WriteTitleLine(const TableTitle& t)
{
    QByteArray out;
    // Layout "|t|title|t|flag|t|": the middle "|t|" closes the title and opens the flag.
    out += kT;
    out += ToGbk(t.title);
    out += kT;
    out += Flag(t.showTitle);
    out += kT;
    Tagged(out, kFont, ToGbk(t.face));
    Tagged(out, kSize, ToGbk(t.size));
    Tagged(out, kColor, ToGbk(t.colour));
    Tagged(out, kTAlign, ToGbk(t.titleAlign));
    Tagged(out, kBold, Flag(t.bold));
    Tagged(out, kItalic, Flag(t.italic));
    Tagged(out, kUnderline, Flag(t.underline));
    // The table alignment is written as a decimal number, not as text.
    Tagged(out, kAlign, QByteArray::number(t.tableAlign));
    out += "\r\n";
    return out;
}

TableTitle ReadTitleLine(const QByteArray& file)
{
    const GbkText text(file);
    const TableSpan line = FirstLine(file);
    qsizetype at = line.begin;
    // Each value is searched from where the one before ended; a missing one leaves
    // that place as it was.
    auto value = [&](const char* tag) {
        qsizetype probe = at;
        const TableSpan v = text.Value(probe, line.end, tag);
        // Value leaves probe at line.end only when a tag was missing, so the search place is kept
        // for the next tag.
        if (probe != line.end)
            at = probe;
        return v;
    };
    TableTitle t;
    // This leaves at on the second "|t|", so the next call opens on that same tag and reads the
    // flag up to the third one.
    t.title = text.Text(value(kT));
    // The flag stands between the title's closing tag and the next one.
    t.showTitle = text.Number(value(kT)) != 0;
    t.face = text.Text(value(kFont));
    t.size = text.Text(value(kSize));
    t.colour = text.Text(value(kColor));
    t.titleAlign = text.Text(value(kTAlign));
    t.bold = text.Number(value(kBold)) != 0;
    t.italic = text.Number(value(kItalic)) != 0;
    t.underline = text.Number(value(kUnderline)) != 0;
    t.tableAlign = text.Number(value(kAlign));
    return t;
}

QString TitleTextProblem(const QString& title)
{
    const QString textProblem = TableTextProblem(title);
    if (!textProblem.isEmpty())
        return textProblem;
    // Tags are looked for in the title as plain Latin-1 text.
    for (const char* tag : {kT, kFont, kSize, kColor, kTAlign, kBold, kItalic, kUnderline, kAlign}) {
        if (title.contains(QLatin1String(tag)))
            return UiTexts().Format(msg::TitleMark, {QLatin1String(tag)});
    }
    // Judged as written: a title ending in "|t" would close at its own last letters.
    const QByteArray line = kT + ToGbk(title) + kT;
    const GbkText text(line);
    qsizetype at = 0;
    // Example: title "a|t" gives "|t|a|t|t|", so the value closes at byte 4 rather than byte 6 and
    // the title is refused.
    if (text.Value(at, line.size(), kT).end != line.size() - qsizetype(std::strlen(kT)))
        return UiTexts().Format(msg::TitleMark, {QLatin1String(kT)});
    return QString();
}

std::optional<QByteArray> TableFileBytes(const TableTitle& title, const GridData& grid)
{
    const std::optional<QByteArray> body = grid.SaveBytes();
    const QByteArray head = WriteTitleLine(title);
    // None when the grid's body cannot be produced or the joined bytes pass the file limit.
    if (!body || head.size() + body->size() > kMaxTableFileBytes)
        return std::nullopt;
    return head + *body;
}

bool SaveTableFile(const QString& path, const TableTitle& title, const GridData& grid, Dialogs* dialogs)
{
    // A quit signal meanwhile ends the program once the file is whole, or its failure
    // has been told.
    const QuitWaits quitWaits;
    const std::optional<QByteArray> bytes = TableFileBytes(title, grid);
    if (!bytes) {
        TableFileTell(dialogs, TableSaveFailedText());
        return false;
    }
    switch (SaveDocumentFile(path, {*bytes})) {
    case SaveResult::Saved:
        return true;
    case SaveResult::OpenFailed:
        // The item's own files get the general save message; any other path gets the open-failure
        // message naming it.
        TableFileTell(dialogs, IsItemFile(path) ? TableSaveFailedText() : OpenFailedText(path));
        return false;
    case SaveResult::WriteFailed:
        break;
    }
    TableFileTell(dialogs, TableSaveFailedText());
    return false;
}

bool ReadTableFileBytes(const QString& path, QByteArray& bytes, Dialogs* dialogs)
{
    bytes.clear();
    // A pipe or a device in the file's place is refused at once, never waited on.
    QFile file(path);
    if (!OpenRegularFileToRead(file)) {
        TableFileTell(dialogs, OpenFailedText(path));
        return false;
    }
    // Read in pieces up to the limit: the size a file states is not trusted.
    QByteArray read;
    // Reading stops once the limit is passed, so at most one 64 KiB piece beyond the limit is
    // held. An empty piece ends the loop both at end of file and on an error, so the check below
    // tells them apart.
    while (read.size() <= kMaxTableFileBytes) {
        const QByteArray piece = file.read(64 * 1024);
        if (piece.isEmpty())
            break;
        read += piece;
    }
    if (read.size() > kMaxTableFileBytes || file.error() != QFileDevice::NoError) {
        TableFileTell(dialogs, TableLoadFailedText());
        return false;
    }
    // On every failure bytes stays empty, because it was cleared on entry.
    bytes = std::move(read);
    return true;
}

QString TableFolder(const QString& documents)
{
    return documents + QStringLiteral("/table");
}

QString NextTableFileName(const QString& folder)
{
    const QDir dir(folder);
    // There is no upper bound: the first free number is returned. With table1.tbe and table2.tbe
    // present, the result is table3.tbe.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("table%1.tbe").arg(n);
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
}

} // namespace korva
