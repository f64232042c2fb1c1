#pragma once

// A view with one program for picture-text items to live in, scripted dialogs that
// record every message, and helpers for rich text and records.

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include "canvas/korvaview.h"
#include "content/picture/rtfdoc.h"
#include "content/picture/rtfwriter.h"
#include "shell/ledparameterset.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "platform/textcodec.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

namespace korva::picturekit {

struct ItemView {
    ScriptedDialogs dialogs;
    CKORVAView view{&dialogs, nullptr};
    CLEDView* program = nullptr;

    explicit ItemView(int ledType = PosterLed, int color = OneColor)
    {
        UiTexts().SetBuiltinTexts();
        auto p = std::make_unique<CLEDView>(&view);
        p->Key = QStringLiteral("LED,0");
        p->ViewWindow = &view;
        program = p.get();
        view.ProgramArray.Array.push_back(std::move(p));
        view.ProgramArray.HighestIndex = 0;
        view.LedParameters.LedType = ledType;
        view.LedParameters.Color = color;
    }

    // An item of w x h in the program, as the container sets it up.
    template <typename T>
    T& Attach(T& item, int w, int h)
    {
        item.Width = w;
        item.Height = h;
        item.ViewWindow = &view;
        item.SetProgram(program);
        return item;
    }
};

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray Le32(std::int32_t v)
{
    return Bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF});
}

// A string in the archive's short form: one length byte, then the bytes.
inline QByteArray Str(const QByteArray& gbk)
{
    return char(gbk.size()) + gbk;
}
inline QByteArray Str(const char* text)
{
    return Str(QByteArray(text));
}

// A run of rich text.
inline CRtfText TextRun(const QString& text, int size, const QString& face = QStringLiteral("Unifont"))
{
    CRtfText run(ToGbk(face));
    run.Text = ToGbk(text);
    run.Size = size;
    return run;
}

inline CRtfParagraph Paragraph(std::vector<CRtfText> runs, int align = 0, const char* spacing = "0.00")
{
    CRtfParagraph p;
    p.Runs.assign(std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
    p.Align = align;
    p.LineSpacing = spacing;
    return p;
}

template <typename Write>
QByteArray Store(Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    write(ar);
    ar.Close();
    return bytes;
}

template <typename Read>
void Load(const QByteArray& bytes, Read read)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Mode::Load);
    read(ar);
}

// The text of a paragraph in the writer's terms, its runs joined.
inline QString TextOf(const RtfWriter::Paragraph& p)
{
    QString out;
    for (const RtfWriter::Run& r : p.runs)
        out += r.text;
    return out;
}

// The lit cells of a bitmap as a picture: '#' where the pixel has the colour, '.'
// elsewhere; rows joined by '/'.
inline QString Picture(const Bitmap& b, ColorRef lit)
{
    QString out;
    for (int y = 0; y < b.Height(); ++y) {
        if (y)
            out += QLatin1Char('/');
        for (int x = 0; x < b.Width(); ++x)
            out += b.GetPixel(x, y) == lit ? QLatin1Char('#') : QLatin1Char('.');
    }
    return out;
}

// The same picture drawn by hand: blocks of lit cells on a w x h field.
struct Block {
    int x, y, w, h;
};
inline QString Blocks(int w, int h, std::initializer_list<Block> blocks)
{
    QString out;
    for (int y = 0; y < h; ++y) {
        if (y)
            out += QLatin1Char('/');
        for (int x = 0; x < w; ++x) {
            bool lit = false;
            for (const Block& b : blocks)
                lit = lit || (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h);
            out += lit ? QLatin1Char('#') : QLatin1Char('.');
        }
    }
    return out;
}

} // namespace korva::picturekit
