/*
 * Finds, loads and recolours the bitmap pictures of borders, lists them in natural order for a
 * picker, and turns one picture into FrameSteps. A FrameSteps holds the picture's top rows and
 * three turned copies, one for each edge, shifted further at each step as the effect asks. Pixel
 * is the reference for what a step shows. Draw gives the same pixels a band at a time straight
 * onto a painter's target, Render builds a whole bitmap from Pixel, and Compile walks the
 * perimeter through Pixel to pack one or two bit planes per step.
 */
#include "shell/framepicture.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>

#include "platform/painter.h"
#include "platform/regularfile.h"
#include "shell/glyphstrip.h"

namespace korva {

namespace {

// Compile counts a pixel as lit when the byte it reads is above this value.
constexpr int kLitThreshold = 17;

// Natural order: runs of digits compare by value, so "2" comes before "10".
bool NaturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs compare by value: leading zeros are skipped, the longer remaining run is
        // larger, and equal lengths compare as text; "a2" precedes "a10" since its run is one
        // digit against two.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype i2 = i, j2 = j;
            while (i2 < a.size() && a[i2] == QLatin1Char('0'))
                ++i2;
            while (j2 < b.size() && b[j2] == QLatin1Char('0'))
                ++j2;
            qsizetype ie = i2, je = j2;
            while (ie < a.size() && a[ie].isDigit())
                ++ie;
            while (je < b.size() && b[je].isDigit())
                ++je;
            if (ie - i2 != je - j2)
                return ie - i2 < je - j2;
            const int c = QStringView(a).mid(i2, ie - i2).compare(QStringView(b).mid(j2, je - j2));
            if (c != 0)
                return c < 0;
            i = ie;
            j = je;
            continue;
        }
        const int c = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Names equal so far ("a07" and "a7", "Ab" and "ab") still get a fixed order from the plain
    // comparison, which std::sort needs.
    return a < b;
}

int Mod(int v, int m)
{
    // C++ % keeps the sign of v; this gives a result in [0, m) for m above zero, so Mod(-1, 5) is
    // 4 where -1 % 5 is -1.
    const int r = v % m;
    return r < 0 ? r + m : r;
}

// Callers keep x and y inside the bitmap, wrapping along the picture's length with Mod.
ColorRef At(const Bitmap& b, int x, int y) { return Bitmap::FromQRgb(b.ScanLine(y)[x]); }

} // namespace

QString FrameFolderOf(const QString& colourClass)
{
    return QStringLiteral("\\config\\frame\\") + colourClass + QLatin1Char('\\');
}

void RecolourRed(Bitmap& picture, ColorRef colour, int width, int height)
{
    // The sizes asked for are cut to the picture's, so a larger request stays on the bitmap.
    width = std::min(width, picture.Width());
    height = std::min(height, picture.Height());
    const std::uint32_t red = Bitmap::ToQRgb(LedRed);
    const std::uint32_t to = Bitmap::ToQRgb(colour);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* line = picture.ScanLine(y);
        // Only the low 24 bits are compared, so alpha plays no part in the match; a match takes
        // the whole value ToQRgb gives for the new colour.
        for (int x = 0; x < width; ++x)
            if ((line[x] & 0xFFFFFFu) == (red & 0xFFFFFFu))
                line[x] = to;
    }
}

Bitmap LoadFramePicture(const QString& path)
{
    Bitmap picture;
    if (path.isEmpty())
        return picture;
    // A pipe or a device in the picture's place is refused, never waited on.
    QFile file(path);
    if (!OpenRegularFileToRead(file))
        return picture;
    QImageReader reader(&file, "bmp");
    // No transform is applied, so the decoded image keeps the width and height the header gave.
    reader.setAutoTransform(false);
    // The header's size is checked against the limits before anything is decoded, so an oversized
    // picture is refused unread; a decoded image of another size is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 || size.width() > MaxFramePictureWidth
        || size.height() > MaxFramePictureHeight)
        return picture;
    QImage image = reader.read();
    if (image.isNull() || image.width() != size.width() || image.height() != size.height())
        return picture;
    // RGB32 makes every scan line an array of 32-bit pixels, as RecolourRed, At and the step code
    // read them.
    picture.Image() = image.convertToFormat(QImage::Format_RGB32);
    return picture;
}

// Only the last two parts of the stored path count: the folder must name a colour class in any
// case, and the file must end in .bmp. "D:\x\<class>\Star.BMP" becomes
// "<programFolder>/config/frame/<class>/Star.BMP", or a case-insensitive match there, or empty.
QString ResolveFramePicturePath(const QString& stored, const QString& programFolder)
{
    QString path = stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2 || programFolder.isEmpty())
        return QString();
    const QString file = parts.last();
    const QString folder = parts.at(parts.size() - 2);
    if (file == QLatin1String(".") || file == QLatin1String("..")
        || !file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        return QString();
    QString colourClass;
    for (const char* name : {OneColorClass, MultiColorClass, CustomColorClass})
        if (folder.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            colourClass = QLatin1String(name);
    if (colourClass.isEmpty())
        return QString();

    const QDir dir(QDir(programFolder).absoluteFilePath(QStringLiteral("config/frame/") + colourClass));
    const QString exact = dir.absoluteFilePath(file);
    if (QFileInfo(exact).isFile())
        return exact;
    // Paths from Windows may differ in case from the shipped names.
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString& name : names)
        if (name.compare(file, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(name);
    return QString();
}

QString FrameProgramFolder(const QString& viewFolder)
{
    if (!viewFolder.isEmpty())
        return viewFolder;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// --- picker data ---------------------------------------------------------------

void FramePicker::FillPictures(const QString& programFolder)
{
    // Items is not cleared: an item is added only when its data is not there yet, so a refill
    // keeps earlier items and adds only new numbers.
    Pictures.clear();
    QString relative = Folder;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading slashes go so the folder is taken below programFolder rather than as an absolute
    // path.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QDir dir(QDir(programFolder).absoluteFilePath(relative));
    QStringList files = dir.entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Readable);
    std::sort(files.begin(), files.end(), NaturalLess);

    std::uint32_t k = 0;
    for (const QString& file : files) {
        ++k;
        FRAME_PIC picture;
        picture.Path = dir.absoluteFilePath(file);
        picture.Name = file;
        picture.Name.remove(QStringLiteral(".bmp"));
        // k * 256 rather than (k mod 256) * 256: past 255 files the item data would
        // repeat and later pictures would never get an item.
        const std::uint32_t data = k * 256u;
        // The k-th picture in sorted order gets data k * 256: the third gets 768.
        if (IsItemDataUnused(data))
            Items.push_back({picture.Name, data});
        Pictures.push_back(std::move(picture));
    }
    CurrentIndex = Items.empty() ? -1 : 0;
}

bool FramePicker::IsItemDataUnused(std::uint32_t data) const
{
    return std::none_of(Items.begin(), Items.end(), [data](const Item& item) { return item.Data == data; });
}

const FRAME_PIC* FramePicker::Find(const QString& name) const
{
    for (const FRAME_PIC& picture : Pictures)
        if (picture.Name == name)
            return &picture;
    return nullptr;
}

Bitmap FramePicker::ItemPicture(const QString& name)
{
    const FRAME_PIC* entry = Find(name);
    if (!entry)
        return Bitmap();
    Bitmap picture = LoadFramePicture(entry->Path);
    if (picture.IsNull())
        return picture;
    // PictureHeight records the height of the last picture loaded and stays as it was when the
    // load fails.
    PictureHeight = picture.Height();
    if (ColourClass == QLatin1String(OneColorClass) && Colour != LedRed)
        RecolourRed(picture, Colour, picture.Width(), picture.Height());
    return picture;
}

void DrawPicturePreview(Painter& dc, const Bitmap& picture, const Rect& area)
{
    const int pw = picture.Width();
    const int ph = picture.Height();
    if (pw <= 0 || ph <= 0 || area.IsEmpty())
        return;
    const int h = area.Height();
    // A picture taller than the area is squeezed to the area's height; a shorter one is centred,
    // so a 10-row picture in 30 rows starts 10 rows down.
    const bool squeeze = ph > h;
    const int top = squeeze ? area.top : area.top + (h - ph) / 2;
    for (int x = area.left; x < area.right; x += pw) {
        const int w = std::min(pw, area.right - x);
        if (squeeze)
            dc.StretchBlt(x, top, w, h, picture, 0, 0, w, ph);
        else
            dc.BitBlt(x, top, w, ph, picture, 0, 0);
    }
}

// --- border steps ----------------------------------------------------------------

int FrameSteps::StepCount(int effect, int pw)
{
    // Effect 0 is one still step; 1 and 2 shift one column per step, pw steps to come round; 3 has
    // an on and an off step; 4 and 5 alternate on and off over 2 * pw steps.
    switch (effect) {
    case 0: return 1;
    case 1:
    case 2: return pw;
    case 3: return 2;
    case 4:
    case 5: return 2 * pw;
    default: return 1;
    }
}

std::shared_ptr<const FrameSteps> FrameSteps::Build(const Bitmap& picture, int frameWidth, int frameHeight,
                                                    int effect)
{
    const int pw = picture.Width();
    const int ph = picture.Height();
    if (pw <= 0 || ph <= 0 || pw > MaxFramePictureWidth || ph > MaxFramePictureHeight)
        return nullptr;
    if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > MaxFrameSide || frameHeight > MaxFrameSide)
        return nullptr;
    // A border may take at most half of each side; a thicker picture keeps its outer rows.
    const int bw = std::min({ph, frameWidth / 2, frameHeight / 2});
    if (bw <= 0)
        return nullptr;

    std::shared_ptr<FrameSteps> steps(new FrameSteps());
    steps->width_ = frameWidth;
    steps->height_ = frameHeight;
    steps->bw_ = bw;
    steps->pw_ = pw;
    steps->effect_ = effect;
    steps->count_ = StepCount(effect, pw);
    steps->top_ = std::make_shared<Bitmap>(pw, bw);
    // The top edge is pw long and bw thick; the turned copies serve the other edges, the side ones
    // bw wide and pw tall, so a side is read by row and wrapped along y.
    steps->top_->Image() = picture.Image().copy(0, 0, pw, bw).convertToFormat(QImage::Format_RGB32);
    steps->bottom_ = Rotated180(*steps->top_);
    steps->left_ = Rotated90(*steps->top_);
    steps->right_ = Rotated270(*steps->top_);
    return steps;
}

std::int64_t FrameSteps::HeldBytes() const
{
    const auto bytes = [](const Bitmap& b) { return std::int64_t(b.Width()) * std::max(b.Height(), 0) * 4; };
    return (top_ ? bytes(*top_) : 0) + bytes(bottom_) + bytes(left_) + bytes(right_);
}

bool FrameSteps::Lit(int step, int& shift) const
{
    shift = 0;
    if (step < 0 || step >= count_)
        return false;
    switch (effect_) {
    case 0: return true;
    case 1:
    case 2: shift = step; return true;
    case 3: return step == 0;
    case 4:
    // Even steps are lit with shift step / 2 and odd ones are dark: step 6 shows shift 3, step 7
    // nothing.
    case 5: shift = step / 2; return step % 2 == 0;
    default: return false;
    }
}

ColorRef FrameSteps::Pixel(int step, int x, int y) const
{
    int i = 0;
    // Outside the frame, on a dark step or an out-of-range step, the pixel is 0.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !Lit(step, i))
        return 0;
    // Anticlockwise borders show each edge's opposite picture running the other way.
    const bool anti = effect_ == 2 || effect_ == 5;
    // Side bands are tested first, so corners belong to the left and right edges. Clockwise, the
    // top reads column x - i and the right edge row y - i, so as i grows the top moves right and
    // the right edge down.
    if (x >= width_ - bw_) {
        const int bx = x - (width_ - bw_);
        return anti ? At(left_, bx, Mod(y + i, pw_)) : At(right_, bx, Mod(y - i, pw_));
    }
    if (x < bw_)
        return anti ? At(right_, x, Mod(y - i, pw_)) : At(left_, x, Mod(y + i, pw_));
    if (y >= height_ - bw_) {
        const int by = y - (height_ - bw_);
        return anti ? At(*top_, Mod(x - i, pw_), by) : At(bottom_, Mod(x + i, pw_), by);
    }
    if (y < bw_)
        return anti ? At(bottom_, Mod(x + i, pw_), y) : At(*top_, Mod(x - i, pw_), y);
    return 0;
}

Bitmap FrameSteps::Render(int step) const
{
    // A frame larger than MaxRenderPixels gives a null bitmap; inside the border the result stays
    // 0.
    if (1LL * width_ * height_ > MaxRenderPixels)
        return Bitmap();
    Bitmap out(width_, height_, 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (x < bw_ || x >= width_ - bw_ || y < bw_ || y >= height_ - bw_)
                out.SetPixel(x, y, Pixel(step, x, y));
    return out;
}

void FrameSteps::Draw(int step, Painter& dc, long long x, long long y) const
{
    if (step < 0 || step >= count_)
        return;
    Bitmap& target = dc.Target();
    // Only the part of the frame that lies on the target. Positions come from project
    // files and may lie anywhere in 64 bits.
    const long long x0 = std::max(0LL, -x), x1 = std::min<long long>(width_, target.Width() - x);
    const long long y0 = std::max(0LL, -y), y1 = std::min<long long>(height_, target.Height() - y);
    if (x0 >= x1 || y0 >= y1)
        return;
    // What Pixel gives, a band of a row at a time: a side band shows one row of a
    // turned picture, a top or bottom row one row of a picture run round its length.
    // A frame a screen wide is drawn at every repaint of the canvas.
    int shift = 0;
    const bool lit = Lit(step, shift);
    const bool anti = effect_ == 2 || effect_ == 5;
    // A dark step writes opaque black over every band it covers.
    constexpr std::uint32_t opaque = 0xFF000000u;
    const auto band = [&](std::uint32_t* line, long long from, long long to, const std::uint32_t* source) {
        const long long a = std::max(from, x0), b = std::min(to, x1);
        for (long long fx = a; fx < b; ++fx)
            line[x + fx] = lit ? source[fx - from] | opaque : opaque;
    };
    const auto run = [&](std::uint32_t* line, const std::uint32_t* source, int turn) {
        const long long a = std::max<long long>(bw_, x0), b = std::min<long long>(width_ - bw_, x1);
        if (a >= b)
            return;
        if (!lit) {
            std::fill(line + x + a, line + x + b, opaque);
            return;
        }
        // With turn -shift the start column equals Pixel's Mod(x - i, pw_) for the clockwise top,
        // and it wraps after each column.
        int column = Mod(int(a) + turn, pw_);
        for (long long fx = a; fx < b; ++fx) {
            line[x + fx] = source[column] | opaque;
            if (++column == pw_)
                column = 0;
        }
    };
    const Bitmap& top = *top_;
    // Each row gets its left band, then on border rows the run between the bands, then its right
    // band; rows between the top and bottom bands leave the inside untouched.
    for (int fy = int(y0); fy < y1; ++fy) {
        std::uint32_t* line = target.ScanLine(int(y + fy));
        const std::uint32_t* leftSource =
            anti ? right_.ScanLine(Mod(fy - shift, pw_)) : left_.ScanLine(Mod(fy + shift, pw_));
        const std::uint32_t* rightSource =
            anti ? left_.ScanLine(Mod(fy + shift, pw_)) : right_.ScanLine(Mod(fy - shift, pw_));
        band(line, 0, bw_, leftSource);
        if (fy >= height_ - bw_) {
            const int by = fy - (height_ - bw_);
            run(line, anti ? top.ScanLine(by) : bottom_.ScanLine(by), anti ? -shift : shift);
        } else if (fy < bw_) {
            run(line, anti ? bottom_.ScanLine(fy) : top.ScanLine(fy), anti ? shift : -shift);
        }
        band(line, width_ - bw_, width_, rightSource);
    }
}

long long FrameSteps::PlanePixels() const
{
    // The border's pixel count, W*H less the (W - 2bw) by (H - 2bw) inside: 64 by 32 with bw 2
    // gives 368.
    return 2LL * bw_ * (width_ + height_ - 2LL * bw_);
}

long long FrameSteps::PlaneBytes() const
{
    // Bits to bytes, rounded up, then up to a multiple of four: 368 pixels make 46 bytes, kept as
    // 48.
    return ((PlanePixels() + 7) / 8 + 3) & ~3LL;
}

std::vector<std::uint8_t> FrameSteps::Compile(int colorMode, int ledType) const
{
    // Mode 2 packs a second plane from the next byte up of each pixel.
    const int planes = colorMode == 2 ? 2 : 1;
    const long long planeBytes = PlaneBytes();
    const long long total = planeBytes * planes * count_;
    if (total <= 0 || total > MaxBorderDataBytes)
        return {};
    std::vector<std::uint8_t> out(std::size_t(total), 0);

    // The perimeter of one step in the card's order.
    std::vector<ColorRef> perimeter;
    perimeter.reserve(std::size_t(PlanePixels()));
    const int W = width_, H = height_, bw = bw_;
    std::size_t at = 0;
    for (int s = 0; s < count_; ++s) {
        perimeter.clear();
        auto take = [&](int x, int y) { perimeter.push_back(Pixel(s, x, y)); };
        // LED type 2 walks columns from the right edge leftwards, each bottom to top, taking only
        // the bottom and top bands between the sides; otherwise rows run top to bottom with only
        // the side bands between. Each border pixel is taken once.
        if (ledType == 2) {
            for (int x = W - 1; x >= W - bw; --x)
                for (int y = H - 1; y >= 0; --y)
                    take(x, y);
            for (int x = W - bw - 1; x >= bw; --x) {
                for (int y = H - 1; y >= H - bw; --y)
                    take(x, y);
                for (int y = bw - 1; y >= 0; --y)
                    take(x, y);
            }
            for (int x = bw - 1; x >= 0; --x)
                for (int y = H - 1; y >= 0; --y)
                    take(x, y);
        } else {
            for (int y = 0; y < bw; ++y)
                for (int x = 0; x < W; ++x)
                    take(x, y);
            for (int y = bw; y < H - bw; ++y) {
                for (int x = 0; x < bw; ++x)
                    take(x, y);
                for (int x = W - bw; x < W; ++x)
                    take(x, y);
            }
            for (int y = H - bw; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    take(x, y);
        }
        for (int plane = 0; plane < planes; ++plane) {
            const int shift = plane == 0 ? 0 : 8;
            std::uint8_t* bytes = out.data() + at;
            unsigned acc = 0;
            int bits = 0;
            std::size_t n = 0;
            for (ColorRef c : perimeter) {
                // The first pixel lands in the high bit of its byte; a last byte of lit, dark, lit
                // holds 0x05, and bytes past the last pixel stay zero.
                acc = (acc << 1) | (((c >> shift) & 0xFF) > kLitThreshold ? 1u : 0u);
                if (++bits == 8) {
                    bytes[n++] = std::uint8_t(acc);
                    acc = 0;
                    bits = 0;
                }
            }
            // A started byte keeps its bits in the low-order end.
            if (bits)
                bytes[n++] = std::uint8_t(acc);
            // Each group of four bytes becomes a little-endian word, first pixel on top.
            for (long long g = 0; g < planeBytes; g += 4)
                std::reverse(bytes + g, bytes + g + 4);
            // The planes of a step follow each other, then the next step: step 0 plane 0, step 0
            // plane 1, step 1 plane 0 and so on.
            at += std::size_t(planeBytes);
        }
    }
    return out;
}

} // namespace korva
