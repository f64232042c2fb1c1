/*
 * Turns the project into the bytes of a card file in two passes. First, Build plans every program
 * with PlanProgram, which plans each of its areas with PlanArea in area-table order. By the end of
 * this pass every size and offset is known, and the size limit has been checked before any byte is
 * written. Build then writes the header, a fixed table of MaxPrograms program entries pointing at
 * the blocks, and each program block through WriteBlock: an area table, the page-record blocks,
 * the paged data, then the clock blocks. The plan structs hold the compiled content between the
 * passes, and Pace reports progress to an optional callback.
 */
#include "compiler/carddatacompiler.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <new>
#include <span>

#include "content/areakind.h"
#include "content/cardcontent.h"
#include "compiler/cardformat.h"
#include "compiler/cardlayout.h"
#include "compiler/cardsources.h"
#include "content/areakind.h"
#include "content/sensor/sensorcrol.h"
#include "platform/intmath.h"
#include "platform/seterror.h"
#include "shell/projectmodel.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The kinds in the order of the area table, which every section of a program block
// follows; the main-window position counts the content areas in the same order.
const std::vector<const AreaKind*>& TableOrder()
{
    // Built once on first use. The stable sort keeps kinds of equal cardOrder in the order
    // AreaKinds gives them.
    static const std::vector<const AreaKind*> order = [] {
        std::vector<const AreaKind*> kinds(AreaKinds().begin(), AreaKinds().end());
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](const AreaKind* a, const AreaKind* b) { return a->cardOrder < b->cardOrder; });
        return kinds;
    }();
    return order;
}

// The pace steps of a program block, section by section (with the one of its plan,
// 16 a program).
constexpr int TablePaceSteps = 8;
constexpr int RecordPaceSteps = 2;
constexpr int DataPaceSteps = 3;
constexpr int ClockPaceSteps = 2;

constexpr std::int32_t FixedLengthForSequential = 10;
constexpr std::int32_t StaticTextStay = 5000;
// The card counts stay times in steps of 14 ms.
constexpr std::int32_t StayUnitMs = 14;

// Page records and paged data, or a block of the clock section.
bool IsPaged(const AreaKind& kind)
{
    // Border items count as paged: their steps are page records over their border data. Every
    // other section goes to the clock section.
    return kind.cardSection == CardSection::Paged || kind.cardSection == CardSection::Border;
}

std::int32_t PlaceholderNumber(const CControlWindow& area)
{
    // A sensor area gives its Number; any other area counts as 0.
    if (auto* sensor = dynamic_cast<const CSensorCrol*>(&area))
        return sensor->Number;
    return 0;
}

} // namespace

// One 16-byte page record. The data offset is relative to the area's data block
// until the block's place is known.
struct PageRecord {
    // The three words are written as they are. When hasData is set, WriteBlock turns the data
    // offset into a file offset; a record without data gets 0.
    std::uint32_t word0 = 0;
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;
    bool hasData = false;
    std::int64_t dataOffset = 0;
};

struct CardDataCompiler::AreaPlan {
    const AreaKind* kind = nullptr;
    CControlWindow* area = nullptr;
    // Stays EntryNone when PlanArea sets no kind, as for an area paged as None.
    std::uint8_t entryKind = cardfile::EntryNone;
    CardRect rect;
    CardContent content;
    CardBorder border;
    // Paged areas.
    std::vector<PageRecord> records;
    std::int64_t dataSize = 0;
    // Clock areas and placeholders.
    bool endRecord = false;
    std::int64_t clockBlockSize = 0;

    std::int64_t PageBlockSize() const
    {
        // One record more than the list holds, because each block ends with a terminator of -1 and
        // zeros. Three records therefore take 64 bytes.
        return cardfile::PageRecordSize * std::int64_t(records.size()) + cardfile::PageRecordSize;
    }

    // The buffers of the data block, in order.
    std::vector<std::span<const std::uint8_t>> DataParts() const
    {
        // The order here must match the data offsets PlanArea gave the records: the border's data,
        // or each item's buffer in item order, or the single content buffer.
        std::vector<std::span<const std::uint8_t>> parts;
        if (kind->cardSection == CardSection::Border)
            parts.emplace_back(border.Data);
        else if (kind->cardPaging == CardPaging::Items)
            for (const auto& item : content.Items)
                parts.emplace_back(item.Data);
        else
            parts.emplace_back(content.Data);
        return parts;
    }
};

struct CardDataCompiler::ProgramPlan {
    CLEDView* program = nullptr;
    std::vector<AreaPlan> areas; // table order
    std::int64_t pageSection = 0;
    std::int64_t dataSection = 0;
    std::int64_t clockSection = 0;
    cardfile::ProgramEntryValues entry;

    // The area table, then the page, data and clock sections, in the order WriteBlock writes them.
    std::int64_t BlockSize() const { return cardfile::AreaTableSize + pageSection + dataSection + clockSection; }
};

namespace {

// Effect and speed keep their low byte. The stay is counted in 14 ms steps, rounded down, so 1000
// ms gives 71.
void AddPageRecords(std::vector<PageRecord>& records, const EffectSettings& e, std::int64_t dataOffset)
{
    // Neither switch set still gives the page its entry record: only an entry record
    // carries the page's data.
    if (e.EntryOn || !e.ExitOn)
        records.push_back({std::uint32_t(e.EntryEffect & 0xFF), std::uint32_t(e.EntrySpeed & 0xFF),
                           std::uint32_t(e.StayTime / StayUnitMs), true, dataOffset});
    // An exit record carries no data and no stay.
    if (e.ExitOn)
        records.push_back({std::uint32_t(e.ExitEffect & 0xFF), std::uint32_t(e.ExitSpeed & 0xFF), 0, false, 0});
}

// The area's rectangle on the screen: its program's origin plus its place in the program.
CardRect OwnRect(const ProjectModel& view, const CControlWindow& area)
{
    // An area whose program is not found is placed from 0,0.
    const CLEDView* program = view.FindProgram(area.ProgramKey);
    const QPoint origin = program ? program->Origin : QPoint();
    return {std::int64_t(origin.x()) + area.ProgramPos.x(), std::int64_t(origin.y()) + area.ProgramPos.y(),
            area.Width, area.Height};
}

CardRect InnerRect(const ProjectModel& view, const CControlWindow& area)
{
    CardRect r = OwnRect(view, area);
    // The border band of width b is taken from every side.
    if (area.BorderOn) {
        const std::int64_t b = area.BorderWidth;
        r = {r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b};
    }
    return r;
}

// Bytes of one border step: the band of width b around W x H, one bit a pixel,
// padded to 32 bits.
std::int64_t BorderStepBytes(std::int64_t width, std::int64_t height, std::int64_t b)
{
    // For 64 x 32 with b = 2, the top and bottom rows give 256 bits and the sides give 112, 368 in
    // all. That is padded to 384 bits, or 48 bytes. The bit count is never taken below 0.
    const std::int64_t bits = std::max<std::int64_t>(0, 2 * b * width + 2 * b * (height - 2 * b));
    return RoundUp32(bits) / 8;
}

// The compile stops where the data first passes the limit: the overshoot it names is
// the least the whole file would have.
// With an area, the message names it and its program.
QString TooLargeMessage(std::int64_t size, const QString& area = QString(), const QString& program = QString())
{
    // A size equal to the limit is already too large, so the largest allowed size is one byte
    // less. The overshoot is the size minus that, also shown in MB of 1024 x 1024 bytes.
    const std::int64_t most = cardfile::FileSizeLimit - 1;
    const double overMb = double(size - most) / (1024.0 * 1024.0);
    if (area.isEmpty())
        return UiTexts().Format(msg::CardDataTooLarge, {qint64(size), qint64(size - most), overMb, qint64(most)});
    return UiTexts().Format(msg::CardDataTooLargeAt,
                            {area, program, qint64(size), qint64(size - most), overMb, qint64(most)});
}

} // namespace

CardDataCompiler::CardDataCompiler(ProjectModel& view, const CardLayout& layout, CardSources& sources)
    : view_(view), layout_(layout), sources_(sources)
{
}

void CardDataCompiler::Pace()
{
    // Without a callback the progress steps do nothing.
    if (pace_)
        pace_();
}

bool CardDataCompiler::PlanArea(const AreaKind& kind, CControlWindow& area, AreaPlan& plan, QString* error)
{
    const CLedParameterSet& screen = view_.LedParameters;
    // Two-colour screens pack two planes per page.
    const std::int64_t planes = screen.Color == TwoColor ? 2 : 1;
    plan.kind = &kind;
    plan.area = &area;
    const CardRect inner = InnerRect(view_, area);
    // The content rectangle is the inner rectangle turned by the layout; border items replace it
    // below.
    plan.rect = layout_.ContentRect(inner, screen.LedWidth);

    if (kind.cardSection == CardSection::Border) {
        plan.entryKind = cardfile::EntryBorder;
        std::int64_t frameWidth = screen.LedWidth;
        std::int64_t frameHeight = screen.LedHeight;
        std::int64_t bandWidth = 0;
        std::int64_t speed = 0;
        bool packed = true;
        const QString& owner = area.OwnerKey;
        // An owner key of the program kind means the program's border runs round the whole screen.
        // Otherwise the owner is an area, and the border takes that area's whole rectangle, border
        // included. When no owner is found, the rectangle is empty, nothing is compiled and packed
        // stays true.
        if (owner.startsWith(QLatin1String(KindWord(KindProgram)))) {
            plan.rect = layout_.ScreenRect(screen.LedWidth, screen.LedHeight);
            if (CLEDView* program = view_.FindProgram(owner)) {
                packed = sources_.CompileBorder(*program, plan.border);
                bandWidth = program->BorderWidth;
                speed = program->BorderSpeed;
            }
        } else if (CControlWindow* ownerArea = view_.FindArea(owner)) {
            plan.rect = layout_.BorderRect(OwnRect(view_, *ownerArea), screen.LedWidth);
            packed = sources_.CompileBorder(*ownerArea, plan.border);
            frameWidth = ownerArea->Width;
            frameHeight = ownerArea->Height;
            bandWidth = ownerArea->BorderWidth;
            speed = ownerArea->BorderSpeed;
        } else {
            // An item whose owner is gone shows nothing.
            plan.rect = {};
        }
        if (!packed) {
            SetError(error, UiTexts().Format(msg::BorderNotPacked, {owner}));
            return false;
        }
        const std::int64_t steps = std::max(plan.border.Steps, 0);
        const std::int64_t size = std::int64_t(plan.border.Data.size());
        // The border data is split evenly into its steps, one record each: 480 bytes in 4 steps
        // give records at 0, 120, 240 and 360. Each record holds the band width, the speed and the
        // bytes of one step.
        const std::int64_t step = steps > 0 ? size / steps : 0;
        const auto stepBytes = std::uint32_t(BorderStepBytes(frameWidth, frameHeight, bandWidth));
        for (std::int64_t k = 0; k < steps; ++k)
            plan.records.push_back({std::uint32_t(bandWidth), std::uint32_t(speed), stepBytes, true, k * step});
        plan.dataSize = size;
        return true;
    }

    if (kind.cardSection == CardSection::Placeholder) {
        // Humidity and noise have no content: a clock block without pieces.
        plan.entryKind = cardfile::EntryClock;
        plan.endRecord = true;
        // WriteBlock writes this block as a -1 word followed by zeros; a negative number adds
        // nothing.
        plan.clockBlockSize = CSensorCrol::BlockBytes + std::max(PlaceholderNumber(area), 0);
        return true;
    }

    // An area that cannot be compiled fails the whole file: a card with part of it
    // would show something else than the canvas.
    QString reason;
    bool compiled = false;
    // Running out of memory while packing becomes a compile error for this area, and the partly
    // built content is dropped.
    try {
        compiled = sources_.CompileArea(kind.slot, area, plan.content, &reason);
    } catch (const std::bad_alloc&) {
        // Never a card with the area's pages missing or lit: the file is refused.
        plan.content = CardContent();
        reason = UiTexts().Format(msg::CompileNoMemory, {area.Name});
    }
    if (!compiled) {
        SetError(error, reason.isEmpty() ? UiTexts().Format(msg::AreaNotCompiled, {area.Name}) : reason);
        return false;
    }
    const CardContent& c = plan.content;
    // The bytes of one page: the inner width and height as the layout pads them, times the number
    // of planes.
    const std::int64_t pageBytes = layout_.PlaneBytes(inner.width, inner.height) * planes;

    if (kind.cardSection == CardSection::Clock || kind.cardSection == CardSection::Dial) {
        const bool dial = kind.cardSection == CardSection::Dial;
        plan.entryKind = dial ? cardfile::EntryDial : cardfile::EntryClock;
        const auto pieces = std::int64_t(c.Pieces.size());
        // The layout decides whether a clock block ends with an end record. The size counts one
        // record per piece, plus the end record, plus the data of every piece except the countdown
        // target. The target's record holds the target time and has no data.
        plan.endRecord = layout_.ClockEndRecord(dial, pieces);
        std::int64_t size = cardfile::PieceRecordSize * pieces + (plan.endRecord ? cardfile::PieceRecordSize : 0);
        for (const CardPiece& piece : c.Pieces)
            if (!(kind.cardTargetPiece != 0 && piece.Code == kind.cardTargetPiece))
                size += std::int64_t(piece.Data.size());
        plan.clockBlockSize = size;
        return true;
    }

    switch (kind.cardPaging) {
    case CardPaging::Still:
        // A still area always gets one record with a fixed 5000 stay over all its data at offset
        // 0. Only the entry kind marks an empty text, as EntryNone.
        plan.entryKind = c.TextEmpty ? cardfile::EntryNone : cardfile::EntryPaged;
        plan.records.push_back({1, 0, std::uint32_t(StaticTextStay), true, 0});
        plan.dataSize = std::int64_t(c.Data.size());
        break;
    case CardPaging::Effects:
    case CardPaging::Frames: {
        const bool frames = kind.cardPaging == CardPaging::Frames;
        plan.entryKind = frames || !c.TextEmpty ? cardfile::EntryPaged : cardfile::EntryNone;
        const std::int64_t size = std::int64_t(c.Data.size());
        // Both orientations count the pages the buffer holds, so each record points at
        // one whole page (or frame) of what was packed.
        const std::int64_t pages = pageBytes > 0 ? size / pageBytes : 0;
        const std::int64_t step = pages > 0 ? size / pages : 0;
        EffectSettings effects = c.Effects;
        if (frames)
            effects = {1, 1, 0, c.FrameTime, 0, 0, 0};
        for (std::int64_t k = 0; k < pages; ++k)
            AddPageRecords(plan.records, effects, k * step);
        plan.dataSize = size;
        break;
    }
    case CardPaging::Items: {
        plan.entryKind = cardfile::EntryPaged;
        // Each item's pages share its buffer evenly, and the next item's offsets start after it,
        // in the same order DataParts lists the buffers. The data size is the sum over all items.
        std::int64_t itemStart = 0;
        for (const CardItemPages& item : c.Items) {
            const std::int64_t size = std::int64_t(item.Data.size());
            const std::int64_t pages = std::int64_t(item.Pages.size());
            const std::int64_t step = pages > 0 ? size / pages : 0;
            for (std::int64_t k = 0; k < pages; ++k)
                AddPageRecords(plan.records, item.Pages[std::size_t(k)], itemStart + k * step);
            itemStart += size;
        }
        plan.dataSize = itemStart;
        break;
    }
    // No records and no data; the entry kind stays EntryNone.
    case CardPaging::None:
        break;
    }
    return true;
}

bool CardDataCompiler::PlanProgram(int index, std::int64_t blockStart, ProgramPlan& plan, QString* error)
{
    CLEDView& program = *view_.ProgramArray.At(index);
    plan.program = &program;
    // Messages name the program by its key when it has no name.
    const QString programName = program.Name.isEmpty() ? program.Key : program.Name;
    std::int64_t end = blockStart + cardfile::AreaTableSize;

    // Areas are gathered kind by kind in table order, then in their slot's order. A program with
    // more than MaxAreas areas fails.
    for (const AreaKind* kind : TableOrder()) {
        for (const auto& area : view_.AreaSlot(kind->slot).Array) {
            if (area->ProgramKey != program.Key)
                continue;
            if (int(plan.areas.size()) >= cardfile::MaxAreas) {
                SetError(error, UiTexts().Format(msg::TooManyWindows,
                                                 {programName, cardfile::MaxAreas, cardfile::MaxAreas}));
                return false;
            }
            plan.areas.emplace_back();
            AreaPlan& a = plan.areas.back();
            if (!PlanArea(*kind, *area, a, error))
                return false;
            // Told at once: the rest would be compiled for minutes into a file no link
            // can send.
            end += IsPaged(*kind) ? a.PageBlockSize() + a.dataSize : a.clockBlockSize;
            // end runs from the block start through the table and every area so far, so the area
            // named is the first one that reaches the limit.
            if (end >= cardfile::FileSizeLimit) {
                SetError(error, TooLargeMessage(end, area->Name, programName));
                return false;
            }
        }
    }
    // These section sizes place the sections in WriteBlock.
    for (const AreaPlan& a : plan.areas) {
        if (IsPaged(*a.kind)) {
            plan.pageSection += a.PageBlockSize();
            plan.dataSection += a.dataSize;
        } else {
            plan.clockSection += a.clockBlockSize;
        }
    }

    // Main-window position, and the play mode the card gets: a sequential program
    // whose main window cannot end it plays a fixed 10 seconds. The program record
    // keeps its own settings.
    int position = 0;
    // position counts the program's areas before the main window, leaving out border items even
    // though they have table entries. If no main window is found, position counts them all and
    // mainKind stays null, so the play mode is left unchanged.
    const AreaKind* mainKind = nullptr;
    for (const AreaKind* kind : TableOrder()) {
        if (kind->cardSection == CardSection::Border)
            continue;
        for (const auto& area : view_.AreaSlot(kind->slot).Array) {
            if (area->ProgramKey != program.Key)
                continue;
            if (area->Key == program.MainWindowKey) {
                mainKind = kind;
                break;
            }
            ++position;
        }
        if (mainKind)
            break;
    }
    plan.entry.mainWindowPosition = position;
    plan.entry.playMode = program.PlayMode;
    plan.entry.fixedLength = program.FixedLength;
    if (mainKind && mainKind->stopsSequentialPlay && program.PlayMode == PlaySequential) {
        plan.entry.playMode = PlayFixedLength;
        plan.entry.fixedLength = FixedLengthForSequential;
    }
    return true;
}

bool CardDataCompiler::Build(std::vector<std::uint8_t>& out, QString* error)
{
    // Every failure returns before anything is written, so out is then empty.
    out.clear();
    const int programCount = view_.ProgramArray.Size();
    if (programCount > cardfile::MaxPrograms) {
        SetError(error, UiTexts().Format(msg::TooManyPrograms, {programCount, cardfile::MaxPrograms}));
        return false;
    }

    // Brings ScanCode up to date from the scan-type name before the header reads it.
    view_.EncodeScanType(view_.ScanTypeName);
    const auto header =
        cardfile::Header(view_.LedParameters, view_.ScanCode, view_.ProjectSchedule, layout_.Vertical());
    Pace();

    std::vector<ProgramPlan> plans(static_cast<std::size_t>(programCount));
    // offsets[i] is program i's block start and offsets[i + 1] is its end. With blocks of 1000 and
    // 2000 bytes they are F, F + 1000 and F + 3000 for FirstBlockOffset F; the last one is the
    // file size.
    std::vector<std::int64_t> offsets(static_cast<std::size_t>(programCount) + 1, cardfile::FirstBlockOffset);
    for (int i = 0; i < programCount; ++i) {
        if (!PlanProgram(i, offsets[std::size_t(i)], plans[std::size_t(i)], error))
            return false;
        offsets[std::size_t(i) + 1] = offsets[std::size_t(i)] + plans[std::size_t(i)].BlockSize();
        Pace();
    }
    const std::int64_t fileSize = offsets.back();
    // The whole file is checked once more, which also covers programs with no areas.
    if (fileSize >= cardfile::FileSizeLimit) {
        SetError(error, TooLargeMessage(fileSize));
        return false;
    }
    Pace();

    out.reserve(std::size_t(fileSize));
    cardfile::Writer w(out);
    w.Bytes(header.data(), header.size());
    // The program table always has MaxPrograms entries. Unused ones are zeros, and each used one
    // points at its block.
    for (int i = 0; i < cardfile::MaxPrograms; ++i) {
        if (i < programCount) {
            cardfile::ProgramEntryValues values = plans[std::size_t(i)].entry;
            values.dataOffset = offsets[std::size_t(i)];
            const auto entry = cardfile::ProgramEntry(*plans[std::size_t(i)].program, values);
            w.Bytes(entry.data(), entry.size());
        } else {
            w.Zeros(cardfile::ProgramEntrySize);
        }
    }
    for (int i = 0; i < programCount; ++i)
        WriteBlock(plans[std::size_t(i)], offsets[std::size_t(i)], out);
    Pace();
    return true;
}

void CardDataCompiler::WriteBlock(const ProgramPlan& plan, std::int64_t blockStart, std::vector<std::uint8_t>& out)
{
    cardfile::Writer w(out);
    const CLedParameterSet& screen = view_.LedParameters;
    // Section starts: the page blocks follow the area table, the data follows all page blocks, and
    // the clock blocks follow all data.
    const std::int64_t pageStart = blockStart + cardfile::AreaTableSize;
    const std::int64_t dataStart = pageStart + plan.pageSection;
    const std::int64_t clockStart = dataStart + plan.dataSection;

    auto pace = [this](int steps) {
        for (int k = 0; k < steps; ++k)
            Pace();
    };

    // Area table.
    std::int64_t pageCursor = pageStart;
    std::int64_t clockCursor = clockStart;
    // Each entry points at its area's page block or clock block. The two cursors advance through
    // the areas in the same order the blocks are written below.
    auto entry = [&](const AreaPlan& a) {
        std::int64_t offset = 0;
        if (IsPaged(*a.kind)) {
            offset = pageCursor;
            pageCursor += a.PageBlockSize();
        } else {
            offset = clockCursor;
            clockCursor += a.clockBlockSize;
        }
        w.Byte(a.entryKind);
        w.Zeros(3);
        w.Int32(a.rect.x);
        w.Int32(a.rect.y);
        w.Zeros(4);
        w.Int32(offset);
        w.Int32(a.rect.width);
        w.Int32(a.rect.height);
        w.Zeros(4);
    };
    for (const AreaPlan& a : plan.areas)
        entry(a);
    // The table is padded with zero entries up to MaxAreas.
    w.Zeros(std::size_t(cardfile::AreaEntrySize) * std::size_t(cardfile::MaxAreas - int(plan.areas.size())));
    pace(TablePaceSteps);

    // Page-record blocks; every data offset is placed by the running data cursor.
    std::int64_t dataCursor = dataStart;
    auto records = [&](const AreaPlan& a) {
        for (const PageRecord& r : a.records) {
            w.Int32(r.word0);
            w.Int32(r.word1);
            w.Int32(r.word2);
            // The relative offset plus the running cursor gives the file offset. The cursor moves
            // by each area's data size, in the order the data is written next.
            w.Int32(r.hasData ? dataCursor + r.dataOffset : 0);
        }
        w.Int32(-1);
        w.Zeros(12);
        dataCursor += a.dataSize;
    };
    for (const AreaPlan& a : plan.areas)
        if (IsPaged(*a.kind))
            records(a);
    pace(RecordPaceSteps);

    // Paged data.
    auto data = [&](const AreaPlan& a) {
        for (const auto& part : a.DataParts())
            w.Bytes(part.data(), part.size());
    };
    for (const AreaPlan& a : plan.areas)
        if (IsPaged(*a.kind))
            data(a);
    pace(DataPaceSteps);

    // Clock blocks: piece records, the end record, then the pieces' data.
    std::int64_t blockCursor = clockStart;
    auto clock = [&](const AreaPlan& a) {
        const std::int64_t start = blockCursor;
        blockCursor += a.clockBlockSize;
        // A placeholder block is a -1 word and zeros filling its planned size.
        if (a.kind->cardSection == CardSection::Placeholder) {
            w.Int32(-1);
            w.Zeros(std::size_t(a.clockBlockSize - 4));
            return;
        }
        const auto& pieces = a.content.Pieces;
        // Piece data starts after every piece record and the end record, as planned in PlanArea.
        std::int64_t pieceData = start + cardfile::PieceRecordSize * std::int64_t(pieces.size())
                                 + (a.endRecord ? cardfile::PieceRecordSize : 0);
        for (const CardPiece& p : pieces) {
            // The target piece keeps a 32-byte record (a word of 2, the first 7 bytes of
            // ClockBytes, then zeros) and adds no data.
            if (a.kind->cardTargetPiece != 0 && p.Code == a.kind->cardTargetPiece) {
                // The countdown's target time; the card counts toward it.
                const auto target = cardfile::ClockBytes(a.content.CountdownTarget, a.content.CountdownTarget);
                w.Int32(2);
                w.Bytes(target.data(), 7);
                w.Zeros(21);
                continue;
            }
            // Piece rectangles are turned by the layout like the area's own.
            const CardRect r = layout_.PieceRect({p.X, p.Y, p.Width, p.Height}, screen.LedWidth);
            w.Byte(p.Code);
            w.Zeros(3);
            w.Int32(pieceData);
            w.Int32(p.BytesPerRow);
            w.Int32(p.FourthWord);
            w.Int32(r.x);
            w.Int32(r.y);
            w.Int32(r.width);
            w.Int32(r.height);
            pieceData += std::int64_t(p.Data.size());
        }
        if (a.endRecord) {
            w.Int32(-1);
            w.Zeros(28);
        }
        // The data goes in piece order without the target piece, matching the pointers written in
        // the records.
        for (const CardPiece& p : pieces)
            if (!(a.kind->cardTargetPiece != 0 && p.Code == a.kind->cardTargetPiece))
                w.Bytes(p.Data);
    };
    for (const AreaPlan& a : plan.areas)
        if (!IsPaged(*a.kind))
            clock(a);
    pace(ClockPaceSteps);
}

} // namespace korva
