#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "platform/bitmap.h"

namespace korva {

class Painter;
struct Rect;

// The three border-picture classes and their folders below the program folder.
inline constexpr const char* OneColorClass = "one_color";
inline constexpr const char* MultiColorClass = "muliti_color";
inline constexpr const char* CustomColorClass = "custom_color";
QString FrameFolderOf(const QString& colourClass); // "\config\frame\<class>\"

// Bounds on a border picture: one tile of at most this length, a thickness of at
// most this many rows. A rotating border has one step per pixel of tile length, so
// the length bounds the step count too.
constexpr int MaxFramePictureWidth = 1024;
constexpr int MaxFramePictureHeight = 256;
// Largest frame side a border is built for.
constexpr int MaxFrameSide = 16384;

// Every pure red pixel (GDI colour 255) of the top-left width x height of the
// picture becomes `colour`; every other pixel stays.
void RecolourRed(Bitmap& picture, ColorRef colour, int width, int height);

// Reads a border picture (a Windows bitmap file). A file that is missing, is not a
// bitmap, or is larger than the bounds above gives a null bitmap.
Bitmap LoadFramePicture(const QString& path);

// The file a stored border-picture path stands for: the file of the same name in the
// class folder the path names (one of the three), under the program folder. A path
// whose folder is not one of the class folders resolves to an empty string, so a
// project file can never point the loader at a file outside those folders.
QString ResolveFramePicturePath(const QString& stored, const QString& programFolder);

// The program folder of an owner whose view may not say (falls back to the folder of
// the running program).
QString FrameProgramFolder(const QString& viewFolder);

// One picture of a picker.
struct FRAME_PIC {
    QString Path; // full path of the file
    QString Name; // file name without ".bmp"
};

// The data behind a border picker: the pictures of one class folder, the items the
// list shows with their item data, and the colour one-colour pictures are drawn in.
// The picker widget of the panes draws from it.
class FramePicker {
public:
    struct Item {
        QString Text;
        std::uint32_t Data = 0;
    };

    std::vector<FRAME_PIC> Pictures;
    QString Folder = FrameFolderOf(QString::fromLatin1(OneColorClass));
    QString ColourClass = QString::fromLatin1(OneColorClass);
    ColorRef Colour = LedRed;
    std::int32_t PictureHeight = 0;
    std::vector<Item> Items;
    int CurrentIndex = -1;

    // Lists the folder's *.bmp files (names in natural order, "2" before "10") into
    // Pictures; adds an item for each file whose item data is not taken yet. The k-th
    // file (from 1) carries k * 256, so refilling adds nothing twice and item data
    // stays unique however many files the folder holds. Selects item 0.
    void FillPictures(const QString& programFolder);
    bool IsItemDataUnused(std::uint32_t data) const;
    // The picture named `name`, or null.
    const FRAME_PIC* Find(const QString& name) const;
    // The picture of an item as the list draws it: loaded, recoloured in the one-colour
    // class when Colour is not red; sets PictureHeight. Null when it cannot be read.
    Bitmap ItemPicture(const QString& name);
};

// The picker's picture area of an item: the picture tiled across `area` from its
// left, the last tile cut at the area's right edge; a picture taller than the area is
// squeezed to its height, a lower one centred vertically.
void DrawPicturePreview(Painter& dc, const Bitmap& picture, const Rect& area);

// The border of one owner, ready to give any step: the picture (cut to the border
// width) and its three turnings for the other edges. A step is computed from them
// when it is drawn or packed, so the steps cost four small pictures whatever the
// frame size and step count. Immutable once built: a drawing thread may keep one
// while the owner builds the next.
class FrameSteps {
public:
    // Null when the frame or the picture is empty or too large. A picture thicker
    // than half the frame's shorter side is cut to that (its outer rows kept).
    static std::shared_ptr<const FrameSteps> Build(const Bitmap& picture, int frameWidth, int frameHeight,
                                                   int effect);

    // Steps of an effect with a tile of length pw: 0 fixed 1, 1 and 2 rotating pw,
    // 3 blink 2, 4 and 5 blinking rotation 2 * pw, anything else one black step.
    static int StepCount(int effect, int pw);

    int Count() const { return count_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BorderWidth() const { return bw_; }
    int TileLength() const { return pw_; }
    int Effect() const { return effect_; }
    const std::shared_ptr<Bitmap>& Picture() const { return top_; }
    // Bytes the four pictures hold, at 4 bytes a pixel.
    std::int64_t HeldBytes() const;

    // Pixel (x, y) of step s's frame picture: the band pixel, or black inside the
    // frame, on a dark step and outside the frame.
    ColorRef Pixel(int step, int x, int y) const;
    // The step's whole frame picture (for checks and previews); null for a frame of
    // more than MaxRenderPixels.
    static constexpr long long MaxRenderPixels = 1LL << 24;
    Bitmap Render(int step) const;
    // Copies the step's four bands to the frame placed at (x, y) of the target; the
    // inside of the frame is left alone. A step outside 0..Count()-1 draws nothing.
    void Draw(int step, Painter& dc, long long x, long long y) const;

    // Pixels in one plane of one step: 2 * bw * (W + H - 2 * bw).
    long long PlanePixels() const;
    // Bytes of one plane: the pixels in whole bytes, raised to a multiple of 4.
    long long PlaneBytes() const;
    // The card's border data: every step's perimeter as bit planes (a second plane
    // from the green byte on two-colour screens), rows for ledType 1, columns from
    // the right for ledType 2, each group of 4 bytes a little-endian word.
    std::vector<std::uint8_t> Compile(int colorMode, int ledType) const;

private:
    FrameSteps() = default;
    // The band picture and its offset for step s, or false on a dark step.
    bool Lit(int step, int& shift) const;

    int width_ = 0;
    int height_ = 0;
    int bw_ = 0;
    int pw_ = 0;
    int effect_ = 0;
    int count_ = 0;
    std::shared_ptr<Bitmap> top_; // the picture as the top edge shows it
    Bitmap bottom_;                // half turn
    Bitmap left_;                  // turned anticlockwise, bw wide, pw tall
    Bitmap right_;                 // turned clockwise
};

// Largest border data one owner compiles to; anything larger is refused.
constexpr long long MaxBorderDataBytes = 64LL << 20;

// Holds an owner's current steps. Copies share them; a rebuild swaps them under a
// lock, so a drawing thread that took the steps keeps a whole set.
class FrameStepsSlot {
public:
    FrameStepsSlot() = default;
    FrameStepsSlot(const FrameStepsSlot& other) : steps_(other.Get()) {}
    FrameStepsSlot& operator=(const FrameStepsSlot& other)
    {
        if (this != &other)
            Set(other.Get());
        return *this;
    }

    std::shared_ptr<const FrameSteps> Get() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return steps_;
    }
    void Set(std::shared_ptr<const FrameSteps> steps)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            steps_.swap(steps);
        }
        // the old set is released here, outside the lock
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const FrameSteps> steps_;
};

} // namespace korva
