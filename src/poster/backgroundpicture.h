#pragma once

#include <optional>

#include <QString>

#include "poster/posterframes.h"

namespace korva {

// Background frames from a picture file, made at the poster size and reduced to the
// LED colours. The extension (in lower case) decides the reader: ".bmp" through Qt,
// ".jpg" and ".jpeg" through libjpeg, both stretched over the poster as one frame;
// ".gif" through the GIF codec, every frame drawn tiled and transparently over the
// frames before it.
class BackgroundPicture {
public:
    enum class Kind { None, Bitmap, Jpeg, Gif };
    static Kind KindOf(const QString& path);

    // Pictures past this are refused before their pixels are allocated.
    static constexpr std::int64_t MaxSourcePixels = std::int64_t(1) << 26;

    // The frames, or nothing with the reason in error (the caller's frames stay). Frames
    // with error set: some of the file could not be read, said in error.
    static std::optional<FrameStore> Load(const QString& path, int posterWidth, int posterHeight, QString* error);
    static std::optional<FrameStore> LoadBitmap(const QString& path, int posterWidth, int posterHeight, QString* error);
    static std::optional<FrameStore> LoadJpeg(const QString& path, int posterWidth, int posterHeight, QString* error);
    static std::optional<FrameStore> LoadGif(const QString& path, int posterWidth, int posterHeight, QString* error);

    // One frame: the picture stretched over the whole poster, then reduced.
    static Bitmap StretchedFrame(const QImage& picture, int posterWidth, int posterHeight);
};

} // namespace korva
