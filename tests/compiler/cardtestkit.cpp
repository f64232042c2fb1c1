/*
 * Card test helpers: BuildCard runs CardDataCompiler straight on a view, and ValidateCardFile
 * walks a finished file and returns a short description with the offset of the first rule it
 * breaks, or an empty string. The validator reads the file as a 256-byte header, a table of eight
 * 32-byte program entries, and one block per used program. Each block holds an eight-entry area
 * table, then the 16-byte page records of the paged areas and their data, and last the 32-byte
 * piece records of the clock areas with their data. It can also fill a CardFileSummary with counts
 * of programs, areas, page records and pieces.
 */
#include "cardtestkit.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "compiler/barledlayout.h"
#include "compiler/carddatacompiler.h"
#include "compiler/posterledlayout.h"

namespace cardtest {

// Picks BarLedLayout for a BarLed screen and PosterLedLayout otherwise; a failed build returns an
// empty vector, with the reason handed back through error.
std::vector<std::uint8_t> BuildCard(korva::CKORVAView& view, korva::CardSources& sources, QString* error)
{
    // The two layouts are built once and shared by every call.
    static const korva::PosterLedLayout poster;
    static const korva::BarLedLayout bar;
    const korva::CardLayout& layout = view.LedParameters.LedType == korva::BarLed
                                          ? static_cast<const korva::CardLayout&>(bar)
                                          : static_cast<const korva::CardLayout&>(poster);
    korva::CardDataCompiler compiler(view, layout, sources);
    std::vector<std::uint8_t> out;
    if (!compiler.Build(out, error))
        out.clear();
    return out;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// Taken as unsigned, so 0xFFFFFFFF end markers compare directly.
std::uint32_t Word(const Bytes& f, std::int64_t at)
{
    return std::uint32_t(Int32At(f, std::size_t(at)));
}

// True when the bytes in [from, to) are all zero, and for an empty range; both offsets must lie
// within the file.
bool AllZero(const Bytes& f, std::int64_t from, std::int64_t to)
{
    return std::all_of(f.begin() + from, f.begin() + to, [](std::uint8_t b) { return b == 0; });
}

std::string At(const char* what, std::int64_t offset)
{
    return std::string(what) + " at " + std::to_string(offset);
}

// The entry's kind byte and the block offset from its word at 16.
struct AreaEntry {
    int kind = 0;
    std::int64_t offset = 0;
};

} // namespace

std::string ValidateCardFile(const Bytes& f, bool vertical, CardFileSummary* summary)
{
    CardFileSummary local;
    // Counts go into the caller's summary when one is given, else into a local one, and are reset
    // first.
    CardFileSummary& s = summary ? *summary : local;
    s = {};
    const auto size = std::int64_t(f.size());
    if (size < 512)
        return "shorter than header and program table";
    if (std::memcmp(f.data(), "KORVACARDDATA\0\0\0", 16) != 0)
        return "signature";
    // The gaps between header fields must be zero: after the frequency byte, after the colour
    // byte, after the clock-set byte and after the clock.
    for (auto [from, to] : std::initializer_list<std::pair<int, int>>{{21, 128}, {137, 144}, {193, 196}, {204, 256}})
        if (!AllZero(f, from, to))
            return At("reserved header bytes not zero", from);
    if (f[192] > 1)
        return "clock-set byte is neither 0 nor 1";

    // Program table: the used entries first, every data offset at its block.
    std::vector<std::int64_t> blocks;
    // Used entries come first: a used entry behind an empty one leaves blocks.size() behind i.
    for (int i = 0; i < 8; ++i) {
        const std::int64_t e = 256 + 32 * i;
        if (AllZero(f, e, e + 32))
            continue;
        if (int(blocks.size()) != i)
            return At("program entry behind an empty one", e);
        // Reserved bytes of a program entry.
        for (int r : {2, 3, 8, 11, 24, 27, 29, 30, 31})
            if (f[std::size_t(e + r)] != 0)
                return At("reserved program-entry byte not zero", e + r);
        // The word at 16 is where this program's block starts.
        blocks.push_back(Word(f, e + 16));
    }
    s.programs = int(blocks.size());
    // A file with no programs must end right after the program table.
    if (blocks.empty())
        return size == 512 ? "" : "bytes behind an empty program table";
    if (blocks.front() != 512)
        return "first program block not at 512";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::int64_t start = blocks[i];
        // Each block runs to the next program's start, the last one to the end of the file, and
        // must hold at least the 256-byte area table.
        const std::int64_t end = i + 1 < blocks.size() ? blocks[i + 1] : size;
        if (end - start < 256 || end > size)
            return At("program block shorter than its area table or outside the file", start);

        // Area table: used entries first, paged ones before clock ones.
        std::vector<AreaEntry> entries;
        for (int j = 0; j < 8; ++j) {
            const std::int64_t e = start + 32 * j;
            if (AllZero(f, e, e + 32))
                continue;
            if (int(entries.size()) != j)
                return At("area entry behind an empty one", e);
            const int kind = f[std::size_t(e)];
            if (kind > 4)
                return At("unknown entry kind", e);
            if (!AllZero(f, e + 1, e + 4) || !AllZero(f, e + 12, e + 16) || !AllZero(f, e + 28, e + 32))
                return At("reserved area-entry bytes not zero", e);
            // Kinds 0, 1 and 4 carry page records; kinds 2 and 3 are clock areas and must all come
            // after the paged ones.
            const bool paged = kind <= 1 || kind == 4;
            if (paged && !entries.empty() && !(entries.back().kind <= 1 || entries.back().kind == 4))
                return At("paged area behind a clock area", e);
            entries.push_back({kind, Word(f, e + 16)});
        }
        s.areasPerProgram.push_back(int(entries.size()));

        // Page-record blocks, back to back from the end of the area table.
        std::int64_t cursor = start + 256;
        // Each paged area's records start exactly where the previous area's end record stopped,
        // the first at start + 256.
        std::vector<std::int64_t> dataOffsets;
        for (const AreaEntry& a : entries) {
            if (!(a.kind <= 1 || a.kind == 4))
                continue;
            if (a.offset != cursor)
                return At("page-record block not where its entry points", a.offset);
            for (;;) {
                if (cursor + 16 > end)
                    return At("page records run past the program block", cursor);
                // An end record is 0xFFFFFFFF followed by 12 zero bytes.
                if (Word(f, cursor) == 0xFFFFFFFFu) {
                    if (!AllZero(f, cursor + 4, cursor + 16))
                        return At("end record not followed by zeros", cursor);
                    cursor += 16;
                    break;
                }
                ++s.pageRecords;
                const std::uint32_t data = Word(f, cursor + 12);
                // Kind 4 records give their data offset without further checks.
                if (a.kind == 4) {
                    dataOffsets.push_back(data);
                } else if (data != 0) {
                    // For kinds 0 and 1, a record with data must keep its effect at +0 and its
                    // speed at +4 within one byte.
                    if (Word(f, cursor) > 0xFF || Word(f, cursor + 4) > 0xFF)
                        return At("effect or speed beyond one byte", cursor);
                    dataOffsets.push_back(data);
                } else if (Word(f, cursor + 8) != 0) {
                    // A record without data is an exit record, and its stay at +8 must be zero.
                    return At("exit record with a stay", cursor);
                }
                cursor += 16;
            }
        }
        // Page data runs from behind the last end record to the first clock block, or to the block
        // end when there is none.
        const std::int64_t dataStart = cursor;
        std::int64_t clockStart = end;
        for (const AreaEntry& a : entries)
            if (a.kind == 2 || a.kind == 3) {
                clockStart = a.offset;
                break;
            }
        if (clockStart < dataStart || clockStart > end)
            return At("clock section outside its program block", clockStart);
        std::int64_t previous = dataStart;
        // Data offsets from all areas, in record order, may not fall and must stay inside the data
        // section.
        for (std::int64_t d : dataOffsets) {
            if (d < previous || d > clockStart)
                return At("page data offset out of order or outside the data section", d);
            previous = d;
        }

        // Clock blocks, back to back up to the end of the program block.
        std::vector<AreaEntry> clocks;
        for (const AreaEntry& a : entries)
            if (a.kind == 2 || a.kind == 3)
                clocks.push_back(a);
        for (std::size_t k = 0; k < clocks.size(); ++k) {
            const std::int64_t blockStart = clocks[k].offset;
            const std::int64_t blockEnd = k + 1 < clocks.size() ? clocks[k + 1].offset : end;
            if (blockEnd < blockStart)
                return At("clock blocks out of order", blockStart);
            // A vertical kind-3 block has exactly four piece records and no end record; every
            // other clock block is read up to 32 records or to an 0xFFFFFFFF end record.
            const bool fixedFour = vertical && clocks[k].kind == 3;
            std::int64_t pos = blockStart;
            std::vector<std::int64_t> pieceData;
            for (int r = 0; r < 32; ++r) {
                if (fixedFour && r == 4)
                    break;
                if (pos + 32 > blockEnd)
                    return At("piece records run past their block", pos);
                if (!fixedFour && Word(f, pos) == 0xFFFFFFFFu) {
                    if (!AllZero(f, pos + 4, pos + 32))
                        return At("clock end record not followed by zeros", pos);
                    pos += 32;
                    break;
                }
                if (!AllZero(f, pos + 1, pos + 4))
                    return At("piece code beyond one byte", pos);
                ++s.pieces;
                // A code-2 record with bytes 11 onward all zero is a time record and carries no
                // data; every other piece has a data offset at +4.
                const bool timeRecord = f[std::size_t(pos)] == 2 && AllZero(f, pos + 11, pos + 32);
                if (!timeRecord)
                    pieceData.push_back(Word(f, pos + 4));
                pos += 32;
            }
            // Piece data must follow the records in non-falling order within the block, with the
            // first starting right where the records end.
            std::int64_t expected = pos;
            for (std::int64_t d : pieceData) {
                if (d < expected || d > blockEnd)
                    return At("piece data not behind the records or outside its block", d);
                expected = d;
            }
            if (!pieceData.empty() && pieceData.front() != pos)
                return At("first piece's data not right behind the records", pieceData.front());
            // A block without piece data must be zero after its records.
            if (pieceData.empty() && !AllZero(f, pos, blockEnd))
                return At("bytes in a clock block without pieces", pos);
        }
    }
    return "";
}

} // namespace cardtest
