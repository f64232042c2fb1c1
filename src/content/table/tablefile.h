#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace korva {

class Dialogs;
class GridData;

// The first line of a table file: the title with its font, colour and alignment, and
// the table's alignment on a page. Choices are kept as the texts the lists show; the
// title alignment is "1", "2" or "3" once the settings were confirmed, until then the
// name of the default.
struct TableTitle {
    QString title;
    bool showTitle = false;
    QString face;
    QString size;
    QString colour;
    QString titleAlign;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int tableAlign = 2; // 1 left, 2 centre, 3 right
    bool operator==(const TableTitle&) const = default;
};

// The title line in code page 936 with its CR LF.
QByteArray WriteTitleLine(const TableTitle& title);
// Reads the first line of a file by the tag rule (a value lies between its tag and
// the next copy of it; the flag after the title between the title's closing tag and
// the next one). Flags are set by any non-zero number; missing tags give empty texts.
TableTitle ReadTitleLine(const QByteArray& file);

// Why a text cannot be a table title; empty when it can. A title holds nothing a
// table file's line cannot carry, none of the title line's tags, and reads back whole
// where it stands between its two "|t|".
QString TitleTextProblem(const QString& title);

// The whole file the title line and the grid's body make; none when it would be larger
// than a table file may be.
std::optional<QByteArray> TableFileBytes(const TableTitle& title, const GridData& grid);
// Writes the title line and the grid's body as one file: the old file stays whole
// until the new one is complete. False, after the message, when it cannot be written.
bool SaveTableFile(const QString& path, const TableTitle& title, const GridData& grid, Dialogs* dialogs);
// The file's bytes for the editor's readers: false, after the message, when the file
// cannot be opened or read, or is larger than a table file may be.
bool ReadTableFileBytes(const QString& path, QByteArray& bytes, Dialogs* dialogs);

// The messages of table file failures.
QString TableSaveFailedText();
QString TableLoadFailedText();

// Where table files live: "<documents>/table".
QString TableFolder(const QString& documents);
// The first of "table1.tbe", "table2.tbe", ... that does not exist in the folder.
QString NextTableFileName(const QString& folder);

} // namespace korva
