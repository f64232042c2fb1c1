/*
 * Writes and reads rich-text documents through the archive: a count of paragraphs, then each
 * paragraph's spacing text, alignment, run count and runs, then each run's fields in one fixed
 * order that Store and the loading branch must share. Counts are checked against the bytes left
 * before any record is made. The run store hands out 16-byte-aligned room from blocks of
 * BlockBytes each.
 */
#include "content/picture/rtfdoc.h"

#include <utility>

#include "platform/archive.h"
#include "platform/textcodec.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Smallest records in a file: a count larger than the bytes left can hold is damage,
// found before anything is allocated.
constexpr qint64 kMinRunBytes = 1 + 4 + 4 + 3 + 4 + 1 + 4;
constexpr qint64 kMinParagraphBytes = 1 + 4 + 4;

// With 100 bytes left, a count of 5 runs needs 5 × 21 = 105 bytes and is rejected; a negative
// BytesLeft skips the check.
std::int32_t ReadCount(Archive& ar, qint64 minRecordBytes)
{
    std::int32_t count = 0;
    ar >> count;
    const qint64 left = ar.BytesLeft();
    if (count < 0 || (left >= 0 && qint64(count) * minRecordBytes > left))
        ar.ThrowBadFormat();
    return count;
}

void WriteCount(Archive& ar, std::size_t count)
{
    // A count above INT32_MAX cannot be written as the file's 32-bit count.
    if (count > std::size_t(INT32_MAX))
        ar.ThrowBadFormat();
    ar << std::int32_t(count);
}

} // namespace

CRtfText::CRtfText()
    : Face(ToGbk(UiTexts().Text(427)))
{
}

void CRtfText::Store(Archive& ar) const
{
    ar.WriteString(Face);
    // This order must match the loading branch field for field.
    ar << NominalHeight << Reserved << Bold << Italic << Underline << TextColor;
    ar.WriteString(Text);
    ar << Size;
}

void CRtfText::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
    } else {
        Face = ar.ReadString();
        ar >> NominalHeight >> Reserved >> Bold >> Italic >> Underline >> TextColor;
        Text = ar.ReadString();
        ar >> Size;
    }
}

void CRtfParagraph::Store(Archive& ar) const
{
    ar.WriteString(LineSpacing);
    ar << Align;
    WriteCount(ar, Runs.size());
    for (const CRtfText& run : Runs)
        run.Store(ar);
}

void CRtfParagraph::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        Store(ar);
    } else {
        LineSpacing = ar.ReadString();
        ar >> Align;
        const std::int32_t count = ReadCount(ar, kMinRunBytes);
        for (std::int32_t i = 0; i < count; ++i) {
            // Each run is made with an empty face, skipping the lookup of the default face,
            // because Serialize overwrites Face.
            Runs.emplace_back(QByteArray());
            Runs.back().Serialize(ar);
        }
    }
}

void CRtfDoc::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        WriteCount(ar, Paragraphs.size());
        // Compared, not kept: paragraphs shared are the same paragraphs.
        if (ar.SharedByIdentity()) {
            // The identity and size stand in for the paragraphs.
            ar.WriteIdentity(Paragraphs.Identity(), qint64(Paragraphs.size()));
            return;
        }
        for (const CRtfParagraph& paragraph : std::as_const(Paragraphs))
            paragraph.Store(ar);
    } else {
        const std::int32_t count = ReadCount(ar, kMinParagraphBytes);
        for (std::int32_t i = 0; i < count; ++i) {
            Paragraphs.emplace_back();
            Paragraphs.back().Serialize(ar);
        }
    }
}

void* CRtfRunStore::Take(std::size_t bytes)
{
    // A paragraph that fills a good part of a block is better in memory of its own
    // than leaving the rest of a block unused.
    if (closed_ || bytes > BlockBytes / 4)
        return nullptr;
    // Rounds up to 16: a request of 20 bytes takes 32.
    bytes = (bytes + 15) & ~std::size_t(15);
    // Requests are at most BlockBytes / 4, so a fresh block always has room; the old block's
    // remainder stays unused.
    if (blocks_.empty() || used_ + bytes > BlockBytes) {
        blocks_.emplace_back(BlockBytes, false);
        used_ = 0;
    }
    void* at = blocks_.back().Data() + used_;
    used_ += bytes;
    return at;
}

bool CRtfRunStore::Holds(const void* at) const
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    for (const OwnedBuffer& block : blocks_) {
        const auto start = reinterpret_cast<std::uintptr_t>(block.Data());
        // Subtracting start, not adding Size to it, keeps the comparison from overflowing.
        if (address >= start && address - start < block.Size())
            return true;
    }
    return false;
}

std::size_t CRtfDoc::RunCount() const
{
    std::size_t n = 0;
    for (const CRtfParagraph& p : Paragraphs)
        n += p.Runs.size();
    return n;
}

} // namespace korva
