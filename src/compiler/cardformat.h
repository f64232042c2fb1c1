#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/cardstorage.h"
#include "platform/oledatetime.h"

namespace korva {

class CLEDView;
class CLedParameterSet;
class CProjectSet;

// KORVAD.BIN: a 256-byte header, a table of eight 32-byte program entries, then one
// block per program. Integers are 32-bit little-endian; offsets count from the start
// of the file.
namespace cardfile {

// The 13 characters every card data file starts with (three zero bytes follow).
inline constexpr std::string_view Signature = "KORVACARDDATA";
static_assert(Signature.size() == 13);

constexpr int HeaderSize = 256;
constexpr int ProgramEntrySize = 32;
constexpr int ProgramTableOffset = 256;
constexpr int FirstBlockOffset = 512;
constexpr int MaxPrograms = 8;
constexpr int AreaEntrySize = 32;
constexpr int AreaTableSize = 256;
constexpr int MaxAreas = 8;
constexpr int PageRecordSize = 16;
constexpr int PieceRecordSize = 32;
// A clock block with fewer pieces than this ends its records with an end record.
constexpr int MaxPieces = 32;
constexpr std::int64_t FileSizeLimit = CardStorageLimit;

// Header fields.
constexpr int ScanCodeOffset = 16;
constexpr int ScanFrequencyOffset = 20;
constexpr int ScreenSizeOffset = 128;
constexpr int ColorModeOffset = 136;
constexpr int ScheduleOffset = 144;
constexpr int ScheduleSlots = 48;
constexpr int ClockSetOffset = 192;
constexpr int ClockOffset = 196;

// Byte 0 of an area entry.
enum EntryKind : std::uint8_t {
    EntryNone = 0,   // a text area with nothing to show
    EntryPaged = 1,
    EntryClock = 2,
    EntryDial = 3,
    EntryBorder = 4,
};

// The level written for a half hour in which the display is off.
constexpr std::uint8_t DisplayOffLevel = 9;

// Appends little-endian fields to a byte vector.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void Byte(std::int64_t v) { out_.push_back(std::uint8_t(v & 0xFF)); }
    void Int32(std::int64_t v)
    {
        const auto u = std::uint32_t(v);
        out_.push_back(std::uint8_t(u));
        out_.push_back(std::uint8_t(u >> 8));
        out_.push_back(std::uint8_t(u >> 16));
        out_.push_back(std::uint8_t(u >> 24));
    }
    void Zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
    void Bytes(const std::uint8_t* data, std::size_t n) { out_.insert(out_.end(), data, data + n); }
    void Bytes(const std::vector<std::uint8_t>& data) { out_.insert(out_.end(), data.begin(), data.end()); }
    std::size_t Size() const { return out_.size(); }

private:
    std::vector<std::uint8_t>& out_;
};

// The 48 bytes of the half-hour schedule: per half hour a brightness level, or 9 when
// an enabled display period has the display off then.
std::array<std::uint8_t, ScheduleSlots> HalfHourSchedule(const CProjectSet& schedule);

// Day, month, year mod 100, year div 100 of the date; second, minute, hour of the
// time; weekday of the date (0 Sunday). Parts of an invalid value are -1 (FF).
std::array<std::uint8_t, 8> ClockBytes(const OleDateTime& date, const OleDateTime& time);

// The whole header. vertical swaps the two screen-size words (the card's lines run
// along the canvas columns).
std::array<std::uint8_t, HeaderSize> Header(const CLedParameterSet& screen, const std::array<std::uint8_t, 4>& scanCode,
                                            const CProjectSet& schedule, bool vertical);

// One program-table entry.
struct ProgramEntryValues {
    std::int32_t playMode = 0;
    std::int32_t mainWindowPosition = 0;
    std::int32_t fixedLength = 0;
    std::int64_t dataOffset = 0;
};
std::array<std::uint8_t, ProgramEntrySize> ProgramEntry(const CLEDView& program, const ProgramEntryValues& values);

} // namespace cardfile
} // namespace korva
