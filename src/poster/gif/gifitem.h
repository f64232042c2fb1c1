#pragma once

#include <QString>

#include "poster/gif/gifexception.h"

namespace korva {

class TGifPicture;
class TGIFMemoryStream;

// Base of the parts of a GIF file: knows its image, the GIF version it needs, and
// reads and writes itself.
class TGIFItem {
public:
    explicit TGIFItem(TGifPicture* image) : image_(image) {}
    virtual ~TGIFItem() = default;
    TGIFItem(const TGIFItem&) = delete;
    TGIFItem& operator=(const TGIFItem&) = delete;

    TGifPicture* Image() const { return image_; }

    // 1 for "87a", 2 for "89a".
    virtual int FormatVersion() const { return 1; }
    virtual void ReportWarning(TGIFSeverity severity, const QString& message);
    virtual void SaveToStream(TGIFMemoryStream& stream) = 0;
    virtual void LoadFromStream(TGIFMemoryStream& stream) = 0;
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);

protected:
    TGifPicture* image_;
};

// The one-byte end of a GIF file.
class TGIFTrailer final : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    void SaveToStream(TGIFMemoryStream& stream) override;
    // A byte other than 0x3B warns "Invalid Image trailer"; the end of the stream is fine.
    void LoadFromStream(TGIFMemoryStream& stream) override;
};

} // namespace korva
