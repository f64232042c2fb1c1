#include "platform/font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace korva {

namespace {

// Largest em size we render; beyond it a glyph picture alone would run to megabytes.
constexpr int kMaxEm = 1024;
// Engines kept for reuse; painters hold their own reference besides.
constexpr std::size_t kMaxCachedEngines = 48;

enum class FaceKind {
    FixedCjk, // Chinese system faces: fixed cells, half-width below U+0080
    Cjk,      // Chinese faces with proportional Latin
    Sans,
    Serif,
    Mono,
    Pixel,     // bitmap system faces
    Installed, // a family installed here under the very name given
};

struct FaceAlias {
    const char* name;
    FaceKind kind;
};

// The one place where face names meet installed fonts.
constexpr FaceAlias kFaceAliases[] = {
    {"宋体", FaceKind::FixedCjk},
    {"新宋体", FaceKind::FixedCjk},
    {"SimSun", FaceKind::FixedCjk},
    {"NSimSun", FaceKind::FixedCjk},
    {"黑体", FaceKind::FixedCjk},
    {"SimHei", FaceKind::FixedCjk},
    {"楷体", FaceKind::FixedCjk},
    {"楷体_GB2312", FaceKind::FixedCjk},
    {"KaiTi", FaceKind::FixedCjk},
    {"KaiTi_GB2312", FaceKind::FixedCjk},
    {"仿宋", FaceKind::FixedCjk},
    {"仿宋体", FaceKind::FixedCjk},
    {"仿宋_GB2312", FaceKind::FixedCjk},
    {"FangSong", FaceKind::FixedCjk},
    {"FangSong_GB2312", FaceKind::FixedCjk},
    {"隶书", FaceKind::FixedCjk},
    {"LiSu", FaceKind::FixedCjk},
    {"幼圆", FaceKind::FixedCjk},
    {"YouYuan", FaceKind::FixedCjk},
    {"圆体", FaceKind::FixedCjk},
    {"幼体", FaceKind::FixedCjk},
    {"细明体", FaceKind::FixedCjk},
    {"細明體", FaceKind::FixedCjk},
    {"MingLiU", FaceKind::FixedCjk},
    {"标楷体", FaceKind::FixedCjk},
    {"標楷體", FaceKind::FixedCjk},
    {"DFKai-SB", FaceKind::FixedCjk},
    {"新细明体", FaceKind::Cjk},
    {"新細明體", FaceKind::Cjk},
    {"PMingLiU", FaceKind::Cjk},
    {"微软雅黑", FaceKind::Cjk},
    {"Microsoft YaHei", FaceKind::Cjk},
    {"Arial", FaceKind::Sans},
    {"Arial Black", FaceKind::Sans},
    {"Helvetica", FaceKind::Sans},
    {"Tahoma", FaceKind::Sans},
    {"Verdana", FaceKind::Sans},
    {"MS Sans Serif", FaceKind::Sans},
    {"Microsoft Sans Serif", FaceKind::Sans},
    {"Segoe UI", FaceKind::Sans},
    {"Calibri", FaceKind::Sans},
    {"Times New Roman", FaceKind::Serif},
    {"Times", FaceKind::Serif},
    {"Georgia", FaceKind::Serif},
    {"MS Serif", FaceKind::Serif},
    {"Cambria", FaceKind::Serif},
    {"Courier New", FaceKind::Mono},
    {"Courier", FaceKind::Mono},
    {"Consolas", FaceKind::Mono},
    {"Lucida Console", FaceKind::Mono},
    {"System", FaceKind::Pixel},
    {"Fixedsys", FaceKind::Pixel},
    {"Terminal", FaceKind::Pixel},
};

const char* const kBitmapSong = "WenQuanYi Bitmap Song";
const char* const kZenHeiSharp = "WenQuanYi Zen Hei Sharp";
const char* const kZenHei = "WenQuanYi Zen Hei";
const char* const kLatinMono = "DejaVu Sans Mono";
const char* const kUnifont = "Unifont";

// All our work with Qt's font machinery (faces, metrics, glyph drawing) goes through
// this lock. It is taken only when an engine or a glyph is made, so drawing from the
// cache never waits on it, and the libraries below Qt never see two of our threads.
std::mutex& QtFontMutex()
{
    static std::mutex m;
    return m;
}

bool HaveGuiApp()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

const QHash<QString, FaceKind>& AliasTable()
{
    static const QHash<QString, FaceKind> table = [] {
        QHash<QString, FaceKind> t;
        for (const FaceAlias& a : kFaceAliases)
            t.insert(QString::fromUtf8(a.name).toCaseFolded(), a.kind);
        return t;
    }();
    return table;
}

bool IsInstalled(const QString& family)
{
    if (family.isEmpty() || !HaveGuiApp())
        return false;
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

FaceKind KindOf(const QString& face)
{
    const QString key = face.trimmed().toCaseFolded();
    auto it = AliasTable().constFind(key);
    if (it != AliasTable().constEnd())
        return it.value();
    if (IsInstalled(face.trimmed()))
        return FaceKind::Installed;
    return FaceKind::FixedCjk;
}

// Chinese families to try at a pixel size, best first.
QStringList CjkCandidates(int px)
{
    // The bitmap song face has hand-made strikes at exactly 12 to 16 pixels; below that
    // only the pixel-grid face stays legible, above it the outline face is clean.
    if (px >= 12 && px <= 16)
        return {kBitmapSong, kZenHeiSharp, kZenHei, kUnifont};
    if (px < 12)
        return {kUnifont, kZenHeiSharp, kZenHei};
    return {kZenHeiSharp, kZenHei, kUnifont};
}

// Families to try for a kind at an em size, best first.
QStringList Candidates(FaceKind kind, const QString& face, int em)
{
    const QStringList cjk = CjkCandidates(em);
    switch (kind) {
    case FaceKind::FixedCjk:
    case FaceKind::Cjk:
        return cjk;
    case FaceKind::Sans:
        return QStringList{"DejaVu Sans"} + cjk;
    case FaceKind::Serif:
        return QStringList{"DejaVu Serif", "DejaVu Sans"} + cjk;
    case FaceKind::Mono:
        return QStringList{"DejaVu Sans Mono", "DejaVu Sans"} + cjk;
    case FaceKind::Pixel:
        return QStringList{kUnifont, "DejaVu Sans Mono"} + cjk;
    case FaceKind::Installed:
        return QStringList{face.trimmed()} + cjk;
    }
    return cjk;
}

QString FirstInstalled(const QStringList& candidates)
{
    if (!HaveGuiApp())
        return candidates.value(0);
    const QStringList installed = QFontDatabase::families();
    for (const QString& c : candidates) {
        if (installed.contains(c, Qt::CaseInsensitive))
            return c;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// An outline face that carries hand-made bitmaps at these sizes: Qt leaves the bitmaps
// for the outlines as soon as it has to embolden, slant or stretch, so we do that on
// the bitmap instead.
bool HasBitmapStrikes(const QString& family, int px)
{
    return family == QLatin1String(kZenHeiSharp) && px >= 12 && px <= 16;
}

QFont MakeQFont(const QString& family, int em, bool bold, bool italic, int stretch)
{
    QFont f;
    f.setFamilies({family});
    f.setPixelSize(em);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setStretch(stretch);
    f.setKerning(false);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// The average width a width request is measured against. A face that covers many
// double-width characters (Unifont) reports the mean over all of them, about a whole em,
// though its Latin letters are half that; scaling to that figure would squeeze the
// letters onto each other. Such a face is measured by its printable ASCII characters.
int AverageWidthOf(const QFont& font)
{
    const QFontMetrics fm(font);
    const int average = fm.averageCharWidth();
    int widest = 0;
    qreal sum = 0;
    int count = 0;
    for (char32_t cp = 0x20; cp < 0x7F; ++cp) {
        if (!fm.inFontUcs4(uint(cp)))
            continue;
        const qreal advance = fm.horizontalAdvance(QChar(char16_t(cp)));
        widest = std::max(widest, int(std::ceil(advance)));
        sum += advance;
        ++count;
    }
    if (count == 0 || average <= widest)
        return average;
    return std::max(1, int(std::lround(sum / count)));
}

// Qt makes bold from a face without a bold style only when the face is proportional;
// a fixed-pitch one (Unifont, which stands in for the pixel faces) comes back regular
// however heavy the weight asked. Tells the two apart by drawing a probe both ways, at
// a size where Qt's emboldening always shows (at a few pixels it can round away).
// Called under QtFontMutex.
bool QtDrawsBold(const QString& family)
{
    static QHash<QString, bool> known;
    if (auto it = known.constFind(family); it != known.constEnd())
        return it.value();
    constexpr int px = 48;
    const QFont regular = MakeQFont(family, px, false, false, 100);
    const QFont bold = MakeQFont(family, px, true, false, 100);
    const QFontMetrics fm(regular);
    QString probe;
    for (char32_t cp : {U'H', U'M', U'国', U'\u2588'}) {
        if (fm.inFontUcs4(uint(cp))) {
            probe = QString::fromUcs4(&cp, 1);
            break;
        }
    }
    bool differs = true; // nothing to judge by: leave the face to Qt
    if (!probe.isEmpty()) {
        auto draw = [&](const QFont& f) {
            QImage img(3 * px, 2 * px, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QPoint(px / 2, 3 * px / 2), probe);
            p.end();
            return img;
        };
        differs = draw(regular) != draw(bold);
    }
    known.insert(family, differs);
    return differs;
}

int CellOf(FaceKind kind, const QString& face, int em, bool bold)
{
    const QString family = FirstInstalled(Candidates(kind, face, em));
    QFontMetrics fm(MakeQFont(family, em, bold, false, 100));
    return fm.ascent() + fm.descent();
}

// A picture of one glyph: lit bytes with the pen origin at (ox, oy), oy the cell top.
struct Picture {
    int w = 0;
    int h = 0;
    int ox = 0;
    int oy = 0;
    std::vector<std::uint8_t> px;
    std::uint8_t at(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

Picture ScaleX(const Picture& in, double sx)
{
    Picture out;
    out.h = in.h;
    out.oy = in.oy;
    out.ox = int(std::lround(in.ox * sx));
    out.w = std::max(1, int(std::ceil(in.w * sx)));
    out.px.assign(std::size_t(out.w) * out.h, 0);
    for (int x = 0; x < out.w; ++x) {
        const int src = in.ox + int(std::floor((x - out.ox + 0.5) / sx));
        if (src < 0 || src >= in.w)
            continue;
        for (int y = 0; y < out.h; ++y)
            out.px[std::size_t(y) * out.w + x] = in.at(src, y);
    }
    return out;
}

// Overstrike one pixel to the right, as the platform makes bold from a regular face.
Picture Embolden(const Picture& in)
{
    Picture out = in;
    out.w = in.w + 1;
    out.px.assign(std::size_t(out.w) * out.h, 0);
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            const bool lit = (x < in.w && in.at(x, y)) || (x > 0 && in.at(x - 1, y));
            out.px[std::size_t(y) * out.w + x] = lit ? 1 : 0;
        }
    }
    return out;
}

// Slant about the baseline, about 12 degrees.
Picture Slant(const Picture& in, int baselineRow)
{
    auto shiftOf = [&](int y) {
        const int d = baselineRow - y; // rows above the baseline move right
        return d >= 0 ? (d * 21 + 50) / 100 : -((-d * 21 + 50) / 100);
    };
    const int lo = std::min(0, shiftOf(in.h - 1));
    const int hi = std::max(0, shiftOf(0));
    Picture out = in;
    out.w = in.w + hi - lo;
    out.ox = in.ox - lo;
    out.px.assign(std::size_t(out.w) * out.h, 0);
    for (int y = 0; y < in.h; ++y) {
        const int s = shiftOf(y) - lo;
        for (int x = 0; x < in.w; ++x)
            out.px[std::size_t(y) * out.w + x + s] = in.at(x, y);
    }
    return out;
}

} // namespace

struct FontEngine::Face {
    Face(const QFont& f, bool synth, double sx, bool b, bool i)
        : font(f), metrics(f), synthesize(synth), scaleX(sx), bold(b), italic(i)
    {
    }
    QFont font;
    QFontMetrics metrics;
    // A face without outlines: width, bold and italic are made on the picture.
    bool synthesize;
    double scaleX;
    bool bold; // overstruck on the picture: the face has no bold Qt would draw
    bool italic;
};

std::size_t FontHash::operator()(const Font& f) const noexcept
{
    std::size_t h = qHash(f.face);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::size_t(f.height));
    mix(std::size_t(f.width));
    mix(std::size_t(f.weight));
    mix(std::size_t(f.italic) | (std::size_t(f.underline) << 1) | (std::size_t(f.strikeOut) << 2));
    return h;
}

QString ResolveFace(const QString& face, int pixelSize)
{
    const int em = std::clamp(pixelSize, 1, kMaxEm);
    return FirstInstalled(Candidates(KindOf(face), face, em));
}

bool FontEngine::IsNarrow(char32_t cp)
{
    return cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFFDC) || (cp >= 0xFFE8 && cp <= 0xFFEE);
}

FontEngine::FontEngine(const Font& font)
    : font_(font)
{
    usable_ = HaveGuiApp();
    const FaceKind kind = KindOf(font.face);
    // Sizes come from project files; a damaged one must not reach the glyph renderer.
    const int requested = font.height == 0 ? 16 : int(std::clamp<long long>(std::llabs(font.height), 1, kMaxEm));
    const int width = int(std::min<long long>(std::llabs(font.width), kMaxEm));
    const bool cellHeight = font.height >= 0;
    const bool bold = font.weight >= 600;
    fixed_ = kind == FaceKind::FixedCjk || !usable_;

    // The Chinese faces have no internal leading: cell and em are the same.
    em_ = requested;
    if (usable_ && !fixed_ && cellHeight) {
        int c = CellOf(kind, font.face, em_, bold);
        if (c > requested)
            em_ = std::max(1, requested * requested / c);
        while (em_ > 1 && CellOf(kind, font.face, em_, bold) > requested)
            --em_;
        while (em_ < requested && CellOf(kind, font.face, em_ + 1, bold) <= requested)
            ++em_;
    }

    cellWidth_ = width > 0 ? width : (em_ + 1) / 2;

    if (!usable_) {
        metrics_.height = em_;
        metrics_.descent = (em_ + 4) / 8;
        metrics_.ascent = em_ - metrics_.descent;
        metrics_.aveCharWidth = cellWidth_;
        metrics_.maxCharWidth = 2 * cellWidth_;
        underlineTop_ = std::min(metrics_.ascent + 1, std::max(0, metrics_.height - 1));
        strikeOutTop_ = std::max(0, metrics_.ascent - em_ * 3 / 10);
        return;
    }

    const QString primary = FirstInstalled(Candidates(kind, font.face, em_));

    // Horizontal scale that brings the average width to the one asked for.
    double sx = 1.0;
    if (width > 0) {
        if (fixed_) {
            sx = width / (em_ / 2.0);
        } else {
            const int avg0 = AverageWidthOf(MakeQFont(primary, em_, bold, font.italic, 100));
            if (avg0 > 0)
                sx = double(width) / avg0;
        }
    }
    auto addFace = [&](const QString& family, int px) -> const Face* {
        for (const auto& f : faces_) {
            if (f->font.families().value(0) == family && f->font.pixelSize() == px)
                return f.get();
        }
        const bool synth = !QFontDatabase::isSmoothlyScalable(family) || HasBitmapStrikes(family, px);
        const int stretch = (!synth && sx != 1.0) ? std::clamp(int(std::lround(sx * 100)), 1, 4000) : 100;
        // Where Qt would hand back the regular face, bold is made on the picture as for
        // the bitmap faces; width and slant stay with Qt.
        const bool ownBold = bold && (synth || !QtDrawsBold(family));
        const QFont qf = MakeQFont(family, px, !ownBold && bold, !synth && font.italic, stretch);
        faces_.push_back(
            std::make_unique<Face>(qf, synth, synth ? sx : 1.0, ownBold, synth && font.italic));
        return faces_.back().get();
    };
    addFace(primary, em_);
    // The Chinese faces' own Latin letters are proportional and overrun a half cell.
    // A hinted monospaced face, sized so that its advance is the half cell, stays crisp
    // at every size.
    if (fixed_ && IsInstalled(kLatinMono)) {
        const int half = (em_ + 1) / 2;
        int px = em_;
        while (px > 1
               && QFontMetrics(MakeQFont(kLatinMono, px, false, false, 100)).horizontalAdvance(QLatin1Char('M')) > half)
            --px;
        narrowFace_ = addFace(kLatinMono, px);
    }

    const QFontMetrics& fm = faces_.front()->metrics;
    if (fixed_) {
        metrics_.height = em_;
        metrics_.descent = (em_ + 4) / 8;
        metrics_.ascent = em_ - metrics_.descent;
        metrics_.aveCharWidth = cellWidth_;
        metrics_.maxCharWidth = 2 * cellWidth_;
        underlineThickness_ = std::max(1, em_ / 16);
        underlineTop_ = metrics_.ascent + 1;
        strikeOutTop_ = metrics_.ascent - em_ * 3 / 10;
    } else {
        metrics_.ascent = fm.ascent();
        metrics_.descent = fm.descent();
        const int natural = metrics_.ascent + metrics_.descent;
        // A cell height asked for is the cell height given; the rest is internal leading.
        if (cellHeight && natural < requested)
            metrics_.ascent += requested - natural;
        metrics_.height = metrics_.ascent + metrics_.descent;
        metrics_.internalLeading = std::max(0, metrics_.height - em_);
        metrics_.externalLeading = std::max(0, fm.leading());
        metrics_.aveCharWidth = width > 0 ? cellWidth_ : fm.averageCharWidth();
        metrics_.maxCharWidth = fm.maxWidth();
        underlineThickness_ = std::max(1, int(fm.lineWidth()));
        underlineTop_ = metrics_.ascent + std::max(1, int(fm.underlinePos()));
        strikeOutTop_ = metrics_.ascent - std::max(1, int(fm.strikeOutPos()));
    }
    // Chinese characters missing from a Latin face come from a Chinese face that fills
    // the cell, as the platform links one in; the last resort covers the whole plane.
    const int cjkPx = fixed_ ? em_ : std::clamp(metrics_.height, 1, kMaxEm);
    addFace(FirstInstalled(CjkCandidates(cjkPx)), cjkPx);
    if (IsInstalled(kUnifont))
        addFace(kUnifont, cjkPx);

    underlineThickness_ = std::min(underlineThickness_, std::max(1, metrics_.height));
    underlineTop_ = std::clamp(underlineTop_, 0, std::max(0, metrics_.height - underlineThickness_));
    strikeOutTop_ = std::clamp(strikeOutTop_, 0, std::max(0, metrics_.height - underlineThickness_));
}

FontEngine::~FontEngine() = default;

const Glyph& FontEngine::GlyphFor(char32_t cp) const
{
    if (cp < 128) {
        if (const Glyph* g = ascii_[cp].load(std::memory_order_acquire))
            return *g;
    }
    std::lock_guard lock(mutex_);
    auto it = glyphs_.find(cp);
    if (it == glyphs_.end()) {
        std::lock_guard qt(QtFontMutex());
        // Map nodes never move, so the reference outlives later insertions.
        it = glyphs_.emplace(cp, Render(cp)).first;
        if (cp < 128)
            ascii_[cp].store(&it->second, std::memory_order_release);
    }
    return it->second;
}

Glyph FontEngine::Render(char32_t cp) const
{
    Glyph g;
    const int cellAdvance = IsNarrow(cp) ? cellWidth_ : 2 * cellWidth_;
    if (!usable_ || faces_.empty()) {
        g.advance = cellAdvance;
        return g;
    }

    const Face* face = nullptr;
    if (narrowFace_ && IsNarrow(cp) && narrowFace_->metrics.inFontUcs4(uint(cp)))
        face = narrowFace_;
    for (auto it = faces_.begin(); !face && it != faces_.end(); ++it) {
        if ((*it)->metrics.inFontUcs4(uint(cp)))
            face = it->get();
    }
    if (!face)
        face = faces_.front().get();
    const QString s = QString::fromUcs4(&cp, 1);
    const int natural0 = face->metrics.horizontalAdvance(s);
    int natural = face->scaleX != 1.0 ? int(std::lround(natural0 * face->scaleX)) : natural0;
    if (face->bold)
        natural += 1;
    g.advance = fixed_ ? cellAdvance : natural;

    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    if (control || cp == U' ')
        return g;

    // Draw the glyph with room all round, then keep its lit pixels.
    const int pad = em_ / 2 + 4;
    Picture pic;
    pic.w = std::max(0, natural0) + 2 * pad;
    pic.h = metrics_.height + 2 * pad;
    pic.ox = pad;
    pic.oy = pad;
    QImage img(pic.w, pic.h, QImage::Format_RGB32);
    if (img.isNull())
        return g;
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(face->font);
        p.setPen(Qt::white);
        p.drawText(QPoint(pic.ox, pic.oy + metrics_.ascent), s);
    }
    pic.px.resize(std::size_t(pic.w) * pic.h);
    for (int y = 0; y < pic.h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < pic.w; ++x)
            pic.px[std::size_t(y) * pic.w + x] = qGreen(row[x]) > 127 ? 1 : 0;
    }

    if (face->scaleX != 1.0)
        pic = ScaleX(pic, face->scaleX);
    if (face->bold)
        pic = Embolden(pic);
    if (face->italic)
        pic = Slant(pic, pic.oy + metrics_.ascent);

    // In a fixed cell the glyph sits centred on its own advance.
    const int dx = fixed_ ? (cellAdvance - natural) / 2 : 0;
    for (int y = 0; y < pic.h; ++y) {
        int x = 0;
        while (x < pic.w) {
            if (!pic.at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < pic.w && pic.at(x, y))
                ++x;
            g.spans.push_back({y - pic.oy, start - pic.ox + dx, x - pic.ox + dx});
        }
    }
    return g;
}

std::shared_ptr<const FontEngine> FontEngine::For(const Font& font)
{
    struct Entry {
        std::shared_ptr<const FontEngine> engine;
        std::uint64_t lastUse;
    };
    static std::mutex mutex;
    static std::unordered_map<Font, Entry, FontHash> cache;
    static std::uint64_t tick = 0;

    auto lookup = [&]() -> std::shared_ptr<const FontEngine> {
        std::lock_guard lock(mutex);
        auto it = cache.find(font);
        if (it == cache.end())
            return nullptr;
        it->second.lastUse = ++tick;
        return it->second.engine;
    };
    if (auto engine = lookup())
        return engine;
    // Made outside the cache lock, so that lookups of existing engines never wait for
    // a face to load.
    std::lock_guard build(QtFontMutex());
    if (auto engine = lookup())
        return engine;
    auto engine = std::make_shared<const FontEngine>(font);
    std::lock_guard lock(mutex);
    cache.emplace(font, Entry{engine, ++tick});
    if (cache.size() > kMaxCachedEngines) {
        auto oldest = cache.begin();
        for (auto i = cache.begin(); i != cache.end(); ++i) {
            if (i->second.lastUse < oldest->second.lastUse)
                oldest = i;
        }
        cache.erase(oldest);
    }
    return engine;
}

QFont Font::ToQFont() const
{
    auto engine = FontEngine::For(*this);
    const int em = engine->EmSize();
    const bool bold = weight >= 600;
    QFont f = MakeQFont(ResolveFace(face, em), em, bold, italic, 100);
    if (width > 0 && HaveGuiApp()) {
        const int avg = AverageWidthOf(f);
        if (avg > 0)
            f.setStretch(std::clamp(int(std::lround(100.0 * width / avg)), 1, 4000));
    }
    f.setUnderline(underline);
    return f;
}

} // namespace korva
