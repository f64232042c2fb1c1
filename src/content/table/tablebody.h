#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "content/table/gridtypes.h"

namespace korva {

// One cell record of a row line: eleven values between "|*|" marks. Row 0's records
// also carry their column's width ("|col|").
struct TableCellRecord {
    QString text;
    QString face;
    int height = 0;
    int weight = 0;
    int italic = 0;
    int underline = 0;
    ColorRef textColor = 0;
    ColorRef backColor = 0;
    unsigned format = 0;
    int columnWidth = 0; // value 10
    int rowHeight = 0;   // value 11
    int colTag = 0;      // row 0 only: the width between the "|col|" tags
    bool operator==(const TableCellRecord&) const = default;
};

struct TableRowLine {
    int height = 0; // between the "|row|" tags
    std::vector<TableCellRecord> cells;
    bool operator==(const TableRowLine&) const = default;
};

// The body of a table file: everything after the title line. Line 2 holds the grid
// colour, then one row line per row, then (when there are blocks) the merge count and
// the merge line, which has no line end.
struct TableBody {
    ColorRef gridColor = 0;
    std::vector<TableRowLine> rows;
    bool hasMergeSection = false;
    int mergeCount = 0;                // as the file states it
    std::vector<MERGERANGE> merges;    // as many as the merge line holds, at most mergeCount
    // The file holds more rows, records or blocks than any table may have; reading
    // stopped there, so a hostile file costs no more memory than the largest table.
    bool overLimit = false;
    bool operator==(const TableBody&) const = default;
};

// Writes the body in code page 936 with CR LF line ends. The merge section is written
// when merges is not empty (its count is merges' size).
QByteArray WriteTableBody(const TableBody& body);

// Reads a whole table file (title line first) by the tag rule: a value lies between
// its tag and the next copy of that tag, searched on character boundaries; a missing
// tag gives an empty value (0 for numbers). Lines end in LF or CR LF and are read whole.
// A line holding "|mc|" starts the merge section; the next line holds the ranges.
// Reading stops (overLimit) past kMaxGridRows rows, kMaxGridColumns records in a row,
// kMaxGridCells records in all or kMaxGridCells / 2 blocks.
TableBody ReadTableBody(const QByteArray& file);

// Whether the bytes of a value written into a cell record (its text or its face) read
// back as that one value: no line end, separator or mark of the reader's rules forms
// inside them or where they meet the record's own "|*|" marks ("a|*" would end early,
// "mc" would read as "|mc|" and start the merge section).
bool IsWholeCellValue(const QByteArray& value);

// Why a text cannot stand in a line of a table file at all (its length, a line break,
// the separator, "|*|" or "|mc|", a character code page 936 lacks); empty when it can.
QString TableTextProblem(const QString& text);
// The message for a text that holds, or would form, a line end, separator or mark.
QString TableMarkProblemText();

// The C library's decimal conversion of a value's bytes (sign, digits, saturated).
int TableNumber(const QByteArray& value);

} // namespace korva
