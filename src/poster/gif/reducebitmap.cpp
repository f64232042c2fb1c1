/*
 * Reduces a picture to an 8-bit indexed image. ReduceBitmap first picks a colour lookup for the
 * method: a fixed palette, a palette computed from the picture, or a per-channel rule. It then
 * picks a dither engine for the kind and passes each source row through MapRows into a TDIBWriter,
 * which builds the result. The engine is given a raw pointer to the lookup, so the lookup is
 * declared first and outlives it. The writer is finished inside its own block before the result is
 * returned.
 */
#include "poster/gif/reducebitmap.h"

#include <memory>

#include "poster/gif/colorlookup.h"
#include "poster/gif/colorquantizer.h"
#include "poster/gif/dib.h"
#include "poster/gif/ditherengine.h"

namespace korva {

QVector<QRgb> WebPalette()
{
    QVector<QRgb> p;
    // Six levels a channel give 6*6*6 = 216 entries, with red changing slowest; the entry for
    // levels (2,3,4) is index 2*36+3*6+4 = 94, colour (102,153,204).
    p.reserve(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.append(qRgb(51 * r, 51 * g, 51 * b));
    return p;
}

QVector<QRgb> GrayScalePalette()
{
    QVector<QRgb> p(256);
    // Index i holds grey level i, so a grey value is its own index.
    for (int i = 0; i < 256; ++i)
        p[i] = qRgb(i, i, i);
    return p;
}

QVector<QRgb> MonochromePalette()
{
    return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
}

QVector<QRgb> FourGrayPalette()
{
    return {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(255, 255, 255)};
}

QVector<QRgb> SystemDefaultPalette()
{
    return {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
        qRgb(192, 220, 192), qRgb(166, 202, 240), qRgb(255, 251, 240), qRgb(160, 160, 164),
        qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255),
    };
}

QVector<QRgb> HalftonePalette()
{
    // The first and last ten system colours around the web cube and 20 greys.
    const QVector<QRgb> sys = SystemDefaultPalette();
    // Layout is 10 system colours (0–9), 216 web colours (10–225), 20 greys (226–245), then the
    // last 10 system colours (246–255), 256 in all.
    QVector<QRgb> p = sys.mid(0, 10);
    p += WebPalette();
    for (int i = 1; i <= 20; ++i) {
        // Integer division keeps the greys strictly between 0 and 255, which the cube already has:
        // i=1 gives 12 and i=20 gives 5100/21 = 242.
        const int v = i * 255 / 21;
        p.append(qRgb(v, v, v));
    }
    p += sys.mid(10, 10);
    return p;
}

namespace {

// Nearest colour in the web palette needs no state, so rows go in plain order
// through one table per channel.
void MapRowsWebNearest(TDIBReader& reader, TDIBWriter& writer)
{
    // Each table holds its channel's share of the web index r*36 + g*6 + b, so a pixel's index is
    // the sum of three lookups.
    std::uint8_t red[256], green[256], blue[256];
    for (int c = 0; c < 256; ++c) {
        const int level = TWebColorLookup::Level(c);
        red[c] = std::uint8_t(level * 36);
        green[c] = std::uint8_t(level * 6);
        blue[c] = std::uint8_t(level);
    }
    const int width = reader.Width();
    for (int y = 0; y < reader.Height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(reader.ScanLine(y));
        std::uint8_t* dst = writer.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = src[x];
            // QRgb keeps red in bits 16–23, green in 8–15 and blue in 0–7; the alpha byte is
            // ignored.
            dst[x] = std::uint8_t(red[(c >> 16) & 0xFF] + green[(c >> 8) & 0xFF] + blue[c & 0xFF]);
        }
    }
}

// The lookup is passed as its concrete type L, chosen by the static_casts in ReduceBitmap.
template <class L>
void MapRows(TDIBReader& reader, TDIBWriter& writer, TDitherEngine& engine, L& lookup)
{
    const int width = reader.Width();
    for (int y = 0; y < reader.Height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(reader.ScanLine(y));
        std::uint8_t* dst = writer.ScanLine(y);
        // The engine gives each row's start column and step, so a row may be walked either way; x
        // covers width pixels from Column() by Direction().
        int x = engine.Column();
        const int dir = engine.Direction();
        for (int n = 0; n < width; ++n, x += dir) {
            const QRgb c = src[x];
            dst[x] = std::uint8_t(engine.Step(lookup, qRed(c), qGreen(c), qBlue(c)));
        }
        // NextLine is called once per row, after all its pixels and before the next row's Column
        // and Direction are read.
        engine.NextLine();
    }
}

std::unique_ptr<TDitherEngine> MakeEngine(int kind, TColorLookup* lookup, int width)
{
    switch (kind) {
    case dmNearest: return std::make_unique<TDitherEngine>(lookup, width);
    case dmFloydSteinberg: return std::make_unique<TFloydSteinbergDitherer>(lookup, width);
    case dmStucki: return std::make_unique<TStuckiDitherer>(lookup, width);
    case dmSierra: return std::make_unique<TSierraDitherer>(lookup, width);
    case dmJaJuNI: return std::make_unique<TJarvisJudiceNinkeDitherer>(lookup, width);
    case dmSteveArche: return std::make_unique<TStevensonArceDitherer>(lookup, width);
    case dmBurkes: return std::make_unique<TBurkesDitherer>(lookup, width);
    // An unknown kind gives null, which ReduceBitmap turns into a null image.
    default: return nullptr;
    }
}

QVector<QRgb> QuantizedPalette(const QImage& source, int colors)
{
    // ProcessImage, Reduce and Palette must run in this order: the palette is read only after
    // reduction.
    TColorQuantizer quantizer(colors, 8);
    quantizer.ProcessImage(source);
    quantizer.Reduce();
    return quantizer.Palette();
}

} // namespace

QImage ReduceBitmap(const QImage& bitmap, int method, int ditherKind, const QVector<QRgb>& palette, int bits)
{
    // A null source gives a null image, and rmNone skips reduction and gives a 24-bit copy.
    if (bitmap.isNull())
        return QImage();
    if (method == rmNone)
        return bitmap.convertToFormat(QImage::Format_RGB888);

    QImage source = bitmap;
    // The reader is asked for 32-bit pixels, which MapRows reads as QRgb.
    TDIBReader reader(source, TPixelFormat::pf32bit);

    std::unique_ptr<TColorLookup> lookup;
    switch (method) {
    case rmWindows20: lookup = std::make_unique<TFastColorLookup>(SystemDefaultPalette()); break;
    case rmWindows256: lookup = std::make_unique<TFastColorLookup>(HalftonePalette()); break;
    case rmWindowsGray: lookup = std::make_unique<TFastColorLookup>(FourGrayPalette()); break;
    case rmMonochrome: lookup = std::make_unique<TMonochromeLookup>(); break;
    case rmGrayScale: lookup = std::make_unique<TGrayScaleLookup>(); break;
    case rmNetscape: lookup = std::make_unique<TWebColorLookup>(); break;
    case rmQuantize:
        // bits is clamped to 1..8, so 2 to 256 colours are asked for: bits 5 asks for 32, bits 12
        // for 256.
        lookup = std::make_unique<TFastColorLookup>(QuantizedPalette(source, 1 << std::clamp(bits, 1, 8)));
        break;
    // Same layout as the halftone palette, with the 236 quantized colours in place of the cube.
    // Resize pads with black to 246 entries or cuts to 246: if 200 colours come back, indices
    // 210–245 are black.
    case rmQuantizeWindows: {
        const QVector<QRgb> sys = SystemDefaultPalette();
        QVector<QRgb> p = sys.mid(0, 10);
        p += QuantizedPalette(source, 236);
        p.resize(246, qRgb(0, 0, 0));
        p += sys.mid(10, 10);
        lookup = std::make_unique<TFastColorLookup>(p);
        break;
    }
    case rmPalette: lookup = std::make_unique<TFastColorLookup>(palette); break;
    default: return QImage();
    }
    // An empty palette, such as rmPalette with no colours, gives a null image before any engine is
    // made.
    if (lookup->Colors() == 0)
        return QImage();
    std::unique_ptr<TDitherEngine> engine = MakeEngine(ditherKind, lookup.get(), source.width());
    if (!engine)
        return QImage();

    QImage result;
    {
        // The writer lives in its own block, so it is finished and gone before result is returned.
        TDIBWriter writer(result, lookup->Palette(), source.height(), source.width(), TPixelFormat::pf8bit);
        switch (method) {
        // Each static_cast matches the lookup type made for that method in the first switch; the
        // default branch covers every method that built a TFastColorLookup.
        case rmMonochrome: MapRows(reader, writer, *engine, static_cast<TMonochromeLookup&>(*lookup)); break;
        case rmGrayScale: MapRows(reader, writer, *engine, static_cast<TGrayScaleLookup&>(*lookup)); break;
        case rmNetscape:
            // Undithered web mapping bypasses the engine and uses the per-channel tables.
            if (ditherKind == dmNearest)
                MapRowsWebNearest(reader, writer);
            else
                MapRows(reader, writer, *engine, static_cast<TWebColorLookup&>(*lookup));
            break;
        default: MapRows(reader, writer, *engine, static_cast<TFastColorLookup&>(*lookup)); break;
        }
        writer.Finish();
    }
    return result;
}

} // namespace korva
