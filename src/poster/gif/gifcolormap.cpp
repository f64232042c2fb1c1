/*
 * Implements the GIF colour table as a fixed array of 256 entries, of which the first count_ are
 * in use, plus an optimized_ flag. Each edit calls NotifyChanged, which the global subclass
 * forwards to the image and the local subclass to its frame. Optimize reorders entries by how
 * often pixels use them, then rewrites those pixels and any transparent index through a 256-entry
 * map. The subclasses decide which pixels count: the global table counts frames with no local
 * table, and a local table counts its own frame.
 */
#include "poster/gif/gifcolormap.h"

#include <algorithm>
#include <numeric>

#include "poster/gif/gifframe.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifheader.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"

namespace korva {

void TGIFColorMap::Clear()
{
    // Only the count is reset; old entries stay in the array past the count.
    count_ = 0;
    optimized_ = false;
    NotifyChanged();
}

int TGIFColorMap::IndexOf(TGIFColor c) const
{
    // With duplicates, an optimized table returns the first match and any other table the last:
    // entries {red, blue, red} give 0 when optimized and 2 when not.
    if (optimized_) {
        for (int i = 0; i < count_; ++i)
            if (colors_[size_t(i)] == c)
                return i;
        return -1;
    }
    for (int i = count_ - 1; i >= 0; --i)
        if (colors_[size_t(i)] == c)
            return i;
    return -1;
}

int TGIFColorMap::Add(TGIFColor c)
{
    // The table holds at most 256 entries; the 257th Add throws, and nothing changes.
    if (count_ >= MaxColors)
        throw GIFException(gifmsg::ColorTableOverflow);
    colors_[size_t(count_)] = c;
    // A new entry's rank by use is unknown, so the table no longer counts as optimized.
    optimized_ = false;
    NotifyChanged();
    return count_++;
}

int TGIFColorMap::AddUnique(TGIFColor c)
{
    const int i = IndexOf(c);
    // The table grows only for a colour not already present; a new colour still throws when the
    // table is full.
    return i >= 0 ? i : Add(c);
}

void TGIFColorMap::Delete(int index)
{
    if (index < 0 || index >= count_)
        throw GIFException(gifmsg::InvalidColorIndex);
    // Later entries shift down by one. Pixels that pointed at them are not remapped here.
    std::copy(colors_.begin() + index + 1, colors_.begin() + count_, colors_.begin() + index);
    --count_;
    NotifyChanged();
}

void TGIFColorMap::SetColor(int index, TGIFColor c)
{
    if (index < 0 || index >= count_)
        throw GIFException(gifmsg::InvalidColorIndex);
    colors_[size_t(index)] = c;
    NotifyChanged();
}

TGIFColor TGIFColorMap::ColorAt(int index)
{
    if (count_ == 0)
        throw GIFException(gifmsg::ColorTableEmpty);
    // An index outside the table only warns and falls back to entry 0; an empty table has no entry
    // to fall back to, so it throws.
    if (index < 0 || index >= count_) {
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::InvalidColorIndex));
        return colors_[0];
    }
    return colors_[size_t(index)];
}

void TGIFColorMap::ImportColorTable(const QVector<QRgb>& table)
{
    // A longer table is cut: 300 entries keep the first 256.
    count_ = int(std::min<qsizetype>(table.size(), MaxColors));
    for (int i = 0; i < count_; ++i)
        colors_[size_t(i)] = TGIFColor::FromQRgb(table[i]);
    optimized_ = false;
    NotifyChanged();
}

QVector<QRgb> TGIFColorMap::ExportColorTable() const
{
    QVector<QRgb> table(count_);
    for (int i = 0; i < count_; ++i)
        table[i] = colors_[size_t(i)].ToQRgb();
    return table;
}

QVector<QRgb> TGIFColorMap::PaddedColorTable() const
{
    // Unused slots are black, so a lookup with any byte value finds an entry.
    QVector<QRgb> table(MaxColors, qRgb(0, 0, 0));
    for (int i = 0; i < count_; ++i)
        table[i] = colors_[size_t(i)].ToQRgb();
    return table;
}

int TGIFColorMap::BitsPerPixel() const
{
    if (count_ == 0)
        return 0;
    int bits = 1;
    // Examples: counts 1 and 2 give 1 bit, 3 gives 2, 5 gives 3, and 256 gives 8.
    while ((1 << bits) < count_)
        ++bits;
    return bits;
}

void TGIFColorMap::Assign(const TGIFColorMap& source)
{
    colors_ = source.colors_;
    count_ = source.count_;
    optimized_ = source.optimized_;
    NotifyChanged();
}

void TGIFColorMap::SaveToStream(TGIFMemoryStream& stream, int bits) const
{
    if (count_ == 0)
        return;
    // Example: 5 colours with bits 1 become 3 bits, so 15 bytes are written, then 3 zero triples,
    // 24 bytes in all.
    bits = std::max(bits, BitsPerPixel());
    stream.Write(RawData(), std::int64_t(count_) * 3);
    const int padding = (1 << bits) - count_;
    static const std::uint8_t zeros[MaxColors * 3] = {};
    if (padding > 0)
        stream.Write(zeros, std::int64_t(padding) * 3);
}

void TGIFColorMap::LoadFromStream(TGIFMemoryStream& stream, int count)
{
    // count_ is set only after ReadBuffer returns, so a failed read leaves the old count.
    count = std::clamp(count, 0, MaxColors);
    stream.ReadBuffer(&colors_[0].Red, std::int64_t(count) * 3);
    count_ = count;
    optimized_ = false;
    NotifyChanged();
}

void TGIFColorMap::Optimize()
{
    if (count_ == 0)
        return;
    const auto uses = CountUses();
    std::array<int, MaxColors> order;
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps equally used entries in their old order. Example: uses {0:2, 1:9, 2:0}
    // give order {1, 0, 2}.
    std::stable_sort(order.begin(), order.begin() + count_,
                     [&](int a, int b) { return uses[size_t(a)] > uses[size_t(b)]; });
    bool changed = false;
    // With the identity order, no pixel is rewritten.
    for (int i = 0; i < count_; ++i)
        changed |= order[size_t(i)] != i;
    if (changed) {
        // Indexes past the table (never used by valid pixels) keep their value.
        std::array<std::uint8_t, MaxColors> map;
        for (int i = 0; i < MaxColors; ++i)
            map[size_t(i)] = std::uint8_t(i);
        std::array<TGIFColor, MaxColors> sorted = colors_;
        for (int i = 0; i < count_; ++i) {
            sorted[size_t(i)] = colors_[size_t(order[size_t(i)])];
            // map takes each old index to its new slot: with order {1, 0, 2}, map[1]=0, map[0]=1,
            // map[2]=2.
            map[size_t(order[size_t(i)])] = std::uint8_t(i);
        }
        colors_ = sorted;
        RemapPixels(map);
    }
    // Sorted by use, so the unused entries are the tail.
    int used = 0;
    // Counting stops at the first unused entry in sorted order. In the example, used is 2 and the
    // entry that was index 2 is dropped.
    while (used < count_ && uses[size_t(order[size_t(used)])] > 0)
        ++used;
    count_ = used;
    // The flag is set even when no entry moved.
    optimized_ = true;
    NotifyChanged();
}

// Global table -----------------------------------------------------------------

void TGIFGlobalColorMap::ReportWarning(TGIFSeverity severity, const QString& message)
{
    // A header with no image reports with a null image, and this map is the sender.
    ReportImageWarning(header_ ? header_->Image() : nullptr, this, severity, message);
}

std::array<std::int64_t, TGIFColorMap::MaxColors> TGIFGlobalColorMap::CountUses() const
{
    std::array<std::int64_t, MaxColors> uses{};
    TGifPicture* image = header_ ? header_->Image() : nullptr;
    if (!image)
        return uses;
    for (const auto& frame : image->Images()) {
        // Frames with their own table are skipped, because their pixels read that table.
        if (frame->ColorMap().Count() > 0)
            continue;
        const std::uint8_t* p = frame->Data();
        for (std::int64_t i = 0, n = frame->DataSize(); i < n; ++i)
            ++uses[p[i]];
    }
    return uses;
}

void TGIFGlobalColorMap::RemapPixels(const std::array<std::uint8_t, MaxColors>& map)
{
    TGifPicture* image = header_ ? header_->Image() : nullptr;
    if (!image)
        return;
    for (const auto& frame : image->Images()) {
        if (frame->ColorMap().Count() > 0)
            continue;
        std::uint8_t* p = frame->Data();
        for (std::int64_t i = 0, n = frame->DataSize(); i < n; ++i)
            p[i] = map[p[i]];
        for (const auto& ext : frame->Extensions())
            if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(ext.get()); gce && gce->Transparent())
                gce->SetTransparentColorIndexRaw(map[size_t(gce->TransparentColorIndex())]);
        frame->Changed();
    }
}

void TGIFGlobalColorMap::NotifyChanged()
{
    // Without a header or an image, a change notifies no one.
    if (header_ && header_->Image())
        header_->Image()->GlobalColorMapChanged();
}

// Local table ------------------------------------------------------------------

void TGIFLocalColorMap::ReportWarning(TGIFSeverity severity, const QString& message)
{
    // A map with no frame drops its warnings.
    if (frame_)
        frame_->ReportWarning(severity, message);
}

std::array<std::int64_t, TGIFColorMap::MaxColors> TGIFLocalColorMap::CountUses() const
{
    std::array<std::int64_t, MaxColors> uses{};
    // Without a frame, every count is zero.
    if (!frame_)
        return uses;
    const std::uint8_t* p = frame_->Data();
    for (std::int64_t i = 0, n = frame_->DataSize(); i < n; ++i)
        ++uses[p[i]];
    return uses;
}

void TGIFLocalColorMap::RemapPixels(const std::array<std::uint8_t, MaxColors>& map)
{
    // Without a frame there are no pixels to rewrite.
    if (!frame_)
        return;
    std::uint8_t* p = frame_->Data();
    for (std::int64_t i = 0, n = frame_->DataSize(); i < n; ++i)
        p[i] = map[p[i]];
    for (const auto& ext : frame_->Extensions())
        if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(ext.get()); gce && gce->Transparent())
            gce->SetTransparentColorIndexRaw(map[size_t(gce->TransparentColorIndex())]);
    frame_->Changed();
}

void TGIFLocalColorMap::NotifyChanged()
{
    if (frame_)
        frame_->Changed();
}

} // namespace korva
