/*
 * Matches a scan type's display name against the fixed table of scan and wiring text slots and
 * turns the matching row into the header's four scan-code bytes. The name is rebuilt from the
 * current text table on each lookup, and four rows also accept the wiring text without its
 * trailing card-model mark. The fourth byte comes from ScanFlagByte, which ORs the project's
 * switches; ProjectModel::EncodeScanType ties both together into ScanCode.
 */
#include "compiler/scantype.h"

#include <algorithm>

#include "shell/projectmodel.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Text slots of the three scan texts that the rows group under.
constexpr int Scan16 = 1039;
constexpr int Scan8 = 1038;
constexpr int Scan4 = 1037;

// The wiring text without a trailing card-model mark "(...)" or "（...）".
QString WithoutCardModelMark(const QString& wiring)
{
    // Both the ASCII and the full-width closing bracket count as the end of a mark.
    if (!wiring.endsWith(QLatin1Char(')')) && !wiring.endsWith(QChar(0xFF09)))
        return wiring;
    // lastIndexOf gives -1 for a bracket that is missing, so max picks whichever kind of open
    // bracket is present, or the later one if both are.
    const qsizetype open = std::max(wiring.lastIndexOf(QLatin1Char('(')), wiring.lastIndexOf(QChar(0xFF08)));
    // A bracket at index 0, or none at all, leaves the text whole, so the stripped form is never
    // empty.
    return open > 0 ? wiring.left(open) : wiring;
}

} // namespace

const std::array<ScanTypeRow, 26>& ScanTypeRows()
{
    // Built once on first use; the columns are scan slot, wiring slot, card-model mark, then the
    // first three scan-code bytes in header order.
    static const std::array<ScanTypeRow, 26> rows = {{
        {Scan16, 1040, false, 2, 15, 0x21},
        {Scan16, 1041, false, 2, 15, 0x41},
        {Scan16, 1042, false, 1, 15, 0x11},
        {Scan16, 1043, false, 1, 15, 0x21},
        {Scan8, 1046, false, 1, 7, 0x12},
        {Scan8, 1047, false, 1, 7, 0x92},
        {Scan8, 1048, false, 1, 7, 0x21},
        {Scan8, 1049, false, 7, 7, 0x29},
        {Scan8, 1050, false, 1, 7, 0x13},
        {Scan8, 1051, false, 1, 7, 0x31},
        {Scan8, 1052, true, 1, 7, 0x1A},
        {Scan4, 1054, false, 1, 3, 0x12},
        {Scan4, 1055, false, 2, 3, 0x22},
        {Scan4, 1056, false, 2, 3, 0x24},
        {Scan4, 1057, true, 2, 3, 0x42},
        {Scan4, 1058, false, 2, 3, 0x2C},
        {Scan4, 1059, true, 2, 3, 0x94},
        {Scan4, 1060, false, 1, 3, 0x14},
        {Scan4, 1061, false, 1, 3, 0x22},
        {Scan4, 1062, false, 1, 3, 0x2A},
        {Scan4, 1063, false, 1, 3, 0x32},
        {Scan4, 1064, false, 1, 3, 0x24},
        {Scan4, 1065, false, 1, 3, 0x42},
        {Scan4, 1066, false, 1, 3, 0x1C},
        {Scan4, 1067, true, 1, 3, 0x9C},
        {Scan4, 1068, false, 2, 3, 0x4A},
    }};
    return rows;
}

// Each set switch ORs in its own bit, so row reverse with red-green swap gives 0x80 | 0x08 = 0x88,
// and no switches give 0.
std::uint8_t ScanFlagByte(bool rowReverse, bool dataReverse, bool latchReverse, bool blankDouble, bool redGreenSwap)
{
    return std::uint8_t((rowReverse ? RowReverseFlag : 0) | (dataReverse ? DataReverseFlag : 0)
                        | (latchReverse ? LatchReverseFlag : 0) | (blankDouble ? BlankDoubleFlag : 0)
                        | (redGreenSwap ? RedGreenSwapFlag : 0));
}

const ScanTypeRow* FindScanType(const QString& name)
{
    // Texts are read on every call, so a name only matches the texts as the table holds them at
    // that moment.
    const UiTextTable& texts = UiTexts();
    for (const ScanTypeRow& row : ScanTypeRows()) {
        const QString scan = texts.Text(row.scanSlot);
        const QString wiring = texts.Text(row.wiringSlot);
        // A row with an empty text is skipped, so an empty or partial name cannot match it.
        if (scan.isEmpty() || wiring.isEmpty())
            continue;
        // The full text is tried first; the stripped form applies only to rows flagged with a
        // mark.
        if (name == scan + wiring)
            return &row;
        if (row.cardModelMark && name == scan + WithoutCardModelMark(wiring))
            return &row;
    }
    return nullptr;
}

bool EncodeScanType(const QString& name, std::uint8_t flagByte, std::array<std::uint8_t, 4>& code)
{
    const ScanTypeRow* row = FindScanType(name);
    if (!row)
        return false;
    // Byte order is mode, line count less one, wiring code, then the flag byte.
    code = {row->mode, row->linesLessOne, row->wiringCode, flagByte};
    return true;
}

// On a name that matches nothing, ScanCode keeps its earlier bytes and no failure is reported.
void ProjectModel::EncodeScanType(const QString& scanTypeName)
{
    korva::EncodeScanType(scanTypeName, ScanFlagByte(RowReverse, DataReverse, LatchReverse, BlankDouble, RedGreenSwap),
                          ScanCode);
}

} // namespace korva
