#pragma once

// GIF files written byte by byte for the animation tests, and a view with one program,
// scripted dialogs and a main frame that keeps every size label.
//
// The image data uses a minimum code size of 7, so every code is 8 bits: a clear code
// (0x80), the pixel indexes as they are, a clear code again before the table would
// need 9 bits, and the end code (0x81). The data bytes are then the pixels.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QRgb>
#include <QString>

namespace korva::flashkit {

struct GifFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // indexes, row by row
    int Transparent = -1;             // index, or -1
    int Disposal = 1;                 // 1: leave in place
    int Delay = 10;                   // hundredths
};

inline void PutLe16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// The 128 colours of the global table (black after the given ones).
inline QByteArray ColourTable(const std::vector<QRgb>& colours)
{
    QByteArray table;
    for (int i = 0; i < 128; ++i) {
        const QRgb c = i < int(colours.size()) ? colours[std::size_t(i)] : 0;
        table.append(char(qRed(c)));
        table.append(char(qGreen(c)));
        table.append(char(qBlue(c)));
    }
    return table;
}

// Raw table bytes (384 of them, padded with zeros), for tables with chosen bytes.
inline QByteArray RawTable(const QByteArray& bytes)
{
    QByteArray table = bytes.left(384);
    table.append(QByteArray(384 - table.size(), '\0'));
    return table;
}

inline QByteArray ImageData(const std::vector<std::uint8_t>& pixels)
{
    QByteArray codes;
    codes.append(char(0x80));
    int since = 0;
    for (std::uint8_t p : pixels) {
        if (since == 120) {
            codes.append(char(0x80));
            since = 0;
        }
        codes.append(char(p & 0x7F));
        ++since;
    }
    codes.append(char(0x81));
    QByteArray out;
    out.append(char(7));
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

inline QByteArray GifWithTable(int width, int height, const QByteArray& table384, const std::vector<GifFrame>& frames)
{
    QByteArray out("GIF89a");
    PutLe16(out, width);
    PutLe16(out, height);
    out.append(char(0xF6)); // global table of 128 entries, 7 bits of colour
    out.append(char(0));
    out.append(char(0));
    out.append(table384);
    for (const GifFrame& f : frames) {
        out.append(char(0x21));
        out.append(char(0xF9));
        out.append(char(4));
        out.append(char(((f.Disposal & 7) << 2) | (f.Transparent >= 0 ? 1 : 0)));
        PutLe16(out, f.Delay);
        out.append(char(f.Transparent >= 0 ? f.Transparent : 0));
        out.append(char(0));
        out.append(char(0x2C));
        PutLe16(out, f.Left);
        PutLe16(out, f.Top);
        PutLe16(out, f.Width);
        PutLe16(out, f.Height);
        out.append(char(0));
        out.append(ImageData(f.Pixels));
    }
    out.append(char(0x3B));
    return out;
}

inline QByteArray Gif(int width, int height, const std::vector<QRgb>& colours, const std::vector<GifFrame>& frames)
{
    return GifWithTable(width, height, ColourTable(colours), frames);
}

// A frame of one index all over.
inline GifFrame Solid(int left, int top, int width, int height, std::uint8_t index)
{
    GifFrame f;
    f.Left = left;
    f.Top = top;
    f.Width = width;
    f.Height = height;
    f.Pixels.assign(std::size_t(width) * std::size_t(height), index);
    return f;
}

inline void Set(GifFrame& f, int x, int y, std::uint8_t index)
{
    f.Pixels[std::size_t(y) * std::size_t(f.Width) + std::size_t(x)] = index;
}

// n full-screen frames, frame k lit (red) in column k % width only.
inline QByteArray Columns(int n, int width, int height)
{
    std::vector<GifFrame> frames;
    for (int k = 0; k < n; ++k) {
        GifFrame f = Solid(0, 0, width, height, 0);
        for (int y = 0; y < height; ++y)
            Set(f, k % width, y, 1);
        frames.push_back(std::move(f));
    }
    return Gif(width, height, std::vector<QRgb>{qRgb(0, 0, 0), qRgb(255, 0, 0)}, frames);
}

// The two-frame 40 x 8 GIF of the packing tests (palette: black, red, green, yellow;
// index 4 is frame 1's transparent colour).
inline QByteArray TwoFrames()
{
    GifFrame f0 = Solid(0, 0, 40, 8, 0);
    for (int i = 0; i < 8; ++i)
        Set(f0, i, i, 1);
    Set(f0, 39, 0, 2);
    Set(f0, 34, 4, 2);
    Set(f0, 33, 3, 3);
    Set(f0, 36, 6, 3);
    GifFrame f1 = Solid(32, 4, 8, 4, 4);
    f1.Transparent = 4;
    Set(f1, 0, 0, 1); // (32,4) red
    Set(f1, 7, 3, 3); // (39,7) yellow
    Set(f1, 4, 2, 0); // (36,6) black over the yellow
    return Gif(40, 8, {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(9, 9, 9)}, {f0, f1});
}

// The blocks of a file of a 1 x 1 screen (black, red), byte by byte.
struct TinyGif {
    QByteArray Head{"GIF89a\x01\x00\x01\x00\x80\x00\x00" "\x00\x00\x00\xFF\x00\x00", 19};
    // Descriptor at (0, 0), 1 x 1, no local table; code size 2: clear, the index, end.
    QByteArray Red{"\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00" "\x02\x02\x4C\x01\x00", 15};
    QByteArray Black{"\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00" "\x02\x02\x44\x01\x00", 15};
    QByteArray Comment{"\x21\xFE\x03" "abc" "\x00", 7};
    QByteArray Application{"\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19};
    QByteArray Control{"\x21\xF9\x04\x00\x0A\x00\x00\x00", 8};
    QByteArray PlainText{"\x21\x01\x0C\x00\x00\x00\x00\x01\x00\x01\x00\x01\x01\x01\x00" "\x01x\x00", 18};
    QByteArray End{";"};
};

// Files of one or two such images with extensions after them or a stray zero between,
// whole and cut, and the images each holds: red (1) and black (0), in file order.
struct TinyGifCase {
    const char* Label;
    QByteArray Bytes;
    std::vector<int> Images;
    bool Whole; // read without a warning
};
inline std::vector<TinyGifCase> ExtensionsAfterImages()
{
    const TinyGif t;
    return {
        {"image alone", t.Head + t.Red + t.End, {1}, true},
        {"comment after it", t.Head + t.Red + t.Comment + t.End, {1}, true},
        {"application after it", t.Head + t.Red + t.Application + t.End, {1}, true},
        {"graphic control after it", t.Head + t.Red + t.Control + t.End, {1}, true},
        {"plain text after it", t.Head + t.Red + t.PlainText + t.End, {1}, true},
        {"comment and no trailer", t.Head + t.Red + t.Comment, {1}, true},
        {"cut inside a graphic control", t.Head + t.Red + t.Control.left(4), {1}, false},
        {"cut inside a comment", t.Head + t.Red + t.Comment.left(4), {1}, false},
        {"cut inside an application", t.Head + t.Red + t.Application.left(5), {1}, false},
        {"cut after an introducer", t.Head + t.Red + t.Control.left(1), {1}, false},
        {"a zero before the next image", t.Head + t.Red + t.Control + QByteArray(1, '\0') + t.Black + t.End, {1, 0},
         false},
    };
}

// LZW data (minimum code size 7) of `pixels` pixels of one index in as few codes as
// the table allows: each code is the last string and one pixel more, so millions of
// pixels take a few kilobytes while a decoder still writes every one of them.
inline QByteArray RunData(std::int64_t pixels, std::uint8_t index)
{
    const int clear = 128, end = 129;
    QByteArray codes;
    std::uint32_t bits = 0;
    int count = 0;
    int width = 8, next = 130;
    auto put = [&](int code) {
        bits |= std::uint32_t(code) << count;
        count += width;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    // Every code after the first of a table adds an entry, as the decoder does.
    auto added = [&] {
        ++next;
        if (next == (1 << width) && width < 12)
            ++width;
    };
    std::int64_t left = pixels;
    std::int64_t last = 0; // length of the last string
    while (left > 0) {
        if (last == 0 || next >= 4000) {
            put(clear);
            width = 8;
            next = 130;
            put(index);
            left -= 1;
            last = 1;
        } else if (last + 1 <= left) {
            put(next);
            added();
            left -= last + 1;
            last += 1;
        } else {
            put(index);
            added();
            left -= 1;
            last = 1;
        }
    }
    put(end);
    if (count > 0)
        codes.append(char(bits & 0xFF));
    QByteArray out;
    out.append(char(7));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

// n full-screen frames of width x height, frame k all red or all green by turns:
// slow to decode, small to keep.
inline QByteArray LongGif(int width, int height, int n)
{
    QByteArray out("GIF89a");
    PutLe16(out, width);
    PutLe16(out, height);
    out.append(char(0xF6));
    out.append(char(0));
    out.append(char(0));
    out.append(ColourTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)}));
    for (int k = 0; k < n; ++k) {
        out.append(char(0x2C));
        PutLe16(out, 0);
        PutLe16(out, 0);
        PutLe16(out, width);
        PutLe16(out, height);
        out.append(char(0));
        out.append(RunData(std::int64_t(width) * height, std::uint8_t(1 + k % 2)));
    }
    out.append(char(0x3B));
    return out;
}

} // namespace korva::flashkit
