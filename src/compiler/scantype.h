#pragma once

#include <array>
#include <cstdint>

#include <QString>

namespace korva {

// One scan type: a scan text and one of its wiring texts (text slots), and the first
// three bytes of the header's scan code.
struct ScanTypeRow {
    int scanSlot;
    int wiringSlot;
    // The wiring text names the card model it was made for in a trailing "(...)".
    bool cardModelMark;
    std::uint8_t mode;
    std::uint8_t linesLessOne;
    std::uint8_t wiringCode;
};

// The 26 scan types in table order; the screen-parameter dialog lists the same
// wiring texts in the same groups and order.
const std::array<ScanTypeRow, 26>& ScanTypeRows();

// Bits of the scan code's flag byte.
enum ScanFlag : std::uint8_t {
    RowReverseFlag = 0x80,
    DataReverseFlag = 0x40,
    LatchReverseFlag = 0x20,
    BlankDoubleFlag = 0x10,
    RedGreenSwapFlag = 0x08,
};
std::uint8_t ScanFlagByte(bool rowReverse, bool dataReverse, bool latchReverse, bool blankDouble, bool redGreenSwap);

// The row whose scan text followed by its wiring text, as the text table holds them
// now, equals the name exactly; for the four rows with a card-model mark the wiring
// text without its mark matches as well. Null when none does.
const ScanTypeRow* FindScanType(const QString& name);

// Writes the four scan-code bytes for a matching name; leaves code as it was and
// returns false for a name that matches nothing.
bool EncodeScanType(const QString& name, std::uint8_t flagByte, std::array<std::uint8_t, 4>& code);

} // namespace korva
