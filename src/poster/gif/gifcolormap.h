#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QRgb>
#include <QString>
#include <QVector>

#include "poster/gif/gifexception.h"

namespace korva {

class TGIFMemoryStream;
class TGIFHeader;
class TGifFrame;

struct TGIFColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend bool operator==(const TGIFColor&, const TGIFColor&) = default;
    QRgb ToQRgb() const { return qRgb(Red, Green, Blue); }
    static TGIFColor FromQRgb(QRgb c) { return {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))}; }
};

// A GIF colour table of up to 256 RGB entries. The header and every frame own one;
// the subclasses know whose pixels use the table.
class TGIFColorMap {
public:
    static constexpr int MaxColors = 256;

    virtual ~TGIFColorMap() = default;
    TGIFColorMap(const TGIFColorMap&) = delete;
    TGIFColorMap& operator=(const TGIFColorMap&) = delete;

    int Count() const { return count_; }
    bool Optimized() const { return optimized_; }
    void SetOptimized(bool on) { optimized_ = on; }
    // Entry i, unchecked (0 <= i < Count()).
    const TGIFColor& operator[](int i) const { return colors_[size_t(i)]; }
    // RGB triples, Count() of them.
    const std::uint8_t* RawData() const { return &colors_[0].Red; }

    void Clear();
    // Optimized map: first match from 0; otherwise the last match.
    int IndexOf(TGIFColor c) const;
    int Add(TGIFColor c);
    int AddUnique(TGIFColor c);
    void Delete(int index);
    void SetColor(int index, TGIFColor c);
    // Outside the table: warning "Invalid color index" and entry 0.
    TGIFColor ColorAt(int index);
    // From a palette or a DIB colour table (QRgb entries), at most 256.
    void ImportColorTable(const QVector<QRgb>& table);
    // The entries as a colour table, Count() long.
    QVector<QRgb> ExportColorTable() const;
    // The entries padded with black to 256, so any byte index is safe.
    QVector<QRgb> PaddedColorTable() const;
    // 0 for no entry, else the least b >= 1 with 2^b >= Count().
    int BitsPerPixel() const;
    void Assign(const TGIFColorMap& source);

    // count*3 bytes, then zero triples up to 2^bits entries (bits >= own bits).
    void SaveToStream(TGIFMemoryStream& stream, int bits) const;
    void LoadFromStream(TGIFMemoryStream& stream, int count);

    // Sort by use (largest first), remap the pixels, drop unused entries at the end.
    void Optimize();

    virtual void ReportWarning(TGIFSeverity severity, const QString& message) = 0;
    // Uses of each of the 256 indexes by the pixels that read this table.
    virtual std::array<std::int64_t, MaxColors> CountUses() const = 0;
    // Rewrites pixels and transparent indexes: old index i becomes map[i].
    virtual void RemapPixels(const std::array<std::uint8_t, MaxColors>& map) = 0;
    virtual void NotifyChanged() = 0;

protected:
    TGIFColorMap() = default;

private:
    std::array<TGIFColor, MaxColors> colors_{};
    int count_ = 0;
    bool optimized_ = false;
};

// The header's table, used by frames without a local table.
class TGIFGlobalColorMap final : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader* header) : header_(header) {}
    void ReportWarning(TGIFSeverity severity, const QString& message) override;
    std::array<std::int64_t, MaxColors> CountUses() const override;
    void RemapPixels(const std::array<std::uint8_t, MaxColors>& map) override;
    void NotifyChanged() override;

private:
    TGIFHeader* header_;
};

// A frame's own table.
class TGIFLocalColorMap final : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGifFrame* frame) : frame_(frame) {}
    void ReportWarning(TGIFSeverity severity, const QString& message) override;
    std::array<std::int64_t, MaxColors> CountUses() const override;
    void RemapPixels(const std::array<std::uint8_t, MaxColors>& map) override;
    void NotifyChanged() override;

private:
    TGifFrame* frame_;
};

} // namespace korva
