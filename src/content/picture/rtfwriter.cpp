/*
 * Turns a RtfWriter::Document into RTF bytes in two passes. The first pass gathers each run's face
 * and colour into lists: the document's default face is always entry 0, and the rest follow in
 * first-seen order. The header writes those lists as the font table and, when any colour was seen,
 * the colour table. The second pass feeds each paragraph and its runs through Body. Body remembers
 * the paragraph and character state it last wrote and emits only the control words that differ.
 * The outer group is then closed.
 */
#include "content/picture/rtfwriter.h"

#include <algorithm>

#include "platform/textcodec.h"

namespace korva {

namespace {

void AppendHexByte(QByteArray& out, unsigned char byte)
{
    static const char digits[] = "0123456789abcdef"; // the reader takes lowercase only
    out.append("\\'");
    // High nibble first, then the low one: byte 0xB0 becomes \'b0.
    out.append(digits[byte >> 4]);
    out.append(digits[byte & 15]);
}

// Font names: every byte that is not plain ASCII, and the characters that would end or
// break the entry, as \'hh.
QByteArray FontName(const QString& face)
{
    QByteArray out;
    // The face is converted to code-page-936 bytes first, so a non-ASCII name is written as its
    // escaped byte pairs. The semicolon is escaped because it ends a font-table entry.
    for (const char c : ToGbk(face)) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || b < 0x20 || c == '\\' || c == '{' || c == '}' || c == ';')
            AppendHexByte(out, b);
        else
            out.append(c);
    }
    return out;
}

// Returns the index of value, appending it when absent. The list only grows, so an index handed
// out earlier stays valid. The search is linear.
int IndexOf(std::vector<QString>& list, const QString& value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) {
        list.push_back(value);
        return int(list.size() - 1);
    }
    return int(it - list.begin());
}

// The same for colour values: a repeated colour keeps the index it got the first time.
int IndexOf(std::vector<std::int32_t>& list, std::int32_t value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) {
        list.push_back(value);
        return int(list.size() - 1);
    }
    return int(it - list.begin());
}

// The body with its reader state: a control word is written only where the state
// changes, and text after a control word is set off by one space (the reader takes a
// word's text from its first space on; after \'hh pairs, \\ \{ \} and \par CR LF the
// text follows at once).
class Body {
public:
    // The body opens with \pard, so the state fields below start at the paragraph defaults: left
    // alignment and spacing 240.
    QByteArray out = "\\viewkind4\\uc1\\pard";

    // Clamps alignment to 0..2 and spacing to at least 0, and writes only when either differs from
    // the current state. \pard resets to left and 240, so it is needed only when the state is not
    // already that default. Example: after a centred paragraph, a left one with 240 gets \pard
    // alone, and a right one gets \pard\qr.
    void Paragraph(const RtfWriter::Paragraph& p, bool first)
    {
        const int align = std::clamp(p.align, 0, 2);
        const int spacing = std::max(p.lineSpacing, 0);
        if (align != align_ || spacing != spacing_) {
            // The first paragraph relies on the opening \pard instead of writing another.
            if (!first && (align_ != 0 || spacing_ != 240))
                Word("\\pard");
            align_ = 0;
            spacing_ = 240;
            if (align != 0)
                Word(align == 1 ? "\\qc" : "\\qr");
            if (spacing != 240)
                Word("\\sl" + QByteArray::number(spacing) + "\\slmult1");
            align_ = align;
            spacing_ = spacing;
        }
    }

    // face and colour are list indexes from Write. The colour is written as index + 1 because
    // colour-table entry 0 is the empty one before the first ';'. The state starts at zero, so the
    // first run always writes \cf and \fs. Example: height 256 gives \fs25.
    void Format(int face, int colour, const RtfWriter::Format& f)
    {
        const int fs = std::clamp(f.height / 10, 1, 32767);
        if (colour + 1 != colour_)
            Word("\\cf" + QByteArray::number(colour + 1));
        colour_ = colour + 1;
        if (face != face_)
            Word("\\f" + QByteArray::number(face));
        face_ = face;
        if (fs != fs_)
            Word("\\fs" + QByteArray::number(fs));
        fs_ = fs;
        if (f.bold != bold_)
            Word(f.bold ? "\\b" : "\\b0");
        bold_ = f.bold;
        if (f.italic != italic_)
            Word(f.italic ? "\\i" : "\\i0");
        italic_ = f.italic;
        if (f.underline != underline_)
            Word(f.underline ? "\\ul" : "\\ulnone");
        underline_ = f.underline;
    }

    // Converts text by kind. A tab becomes \tab, and a backslash or brace is escaped. Printable
    // ASCII is written as itself, control characters are dropped, and anything else is written as
    // two \'hh pairs of its double-byte form. Example: after a control word, "x{y" is written as "
    // x\{y".
    void Text(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            if (u == '\t') {
                Word("\\tab");
            } else if (u == '\\' || u == '{' || u == '}') {
                out.append('\\');
                out.append(char(u));
                word_ = false;
            } else if (u >= 0x20 && u < 0x7F) {
                Plain(char(u));
            } else if (u < 0x20 || u == 0x7F) {
                // Line ends and other control characters have no place inside a paragraph.
            } else {
                // A surrogate pair is converted as one character, and the index then steps past
                // its low half. A lone surrogate is converted alone.
                const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
                const QByteArray gbk = ToGbk(text.mid(i, pair ? 2 : 1));
                if (pair)
                    ++i;
                // Only a two-byte result is written as hex pairs; a result of any other length
                // falls to the question mark below.
                if (gbk.size() == 2) {
                    AppendHexByte(out, static_cast<unsigned char>(gbk[0]));
                    AppendHexByte(out, static_cast<unsigned char>(gbk[1]));
                    word_ = false;
                } else {
                    // No double-byte form (the reader pairs every \'hh): a question mark.
                    Plain('?');
                }
            }
        }
    }

    void EndParagraph()
    {
        // The line end follows \par, so the next text needs no separating space.
        out.append("\\par\r\n");
        word_ = false;
    }

private:
    // Marks that a control word was written last, so the next plain character is preceded by a
    // space.
    void Word(const QByteArray& word)
    {
        out.append(word);
        word_ = true;
    }
    void Plain(char c)
    {
        // A space is written only right after a control word; the reader would otherwise take the
        // character as part of the word.
        if (word_)
            out.append(' ');
        word_ = false;
        out.append(c);
    }

    // Starts true because the body opens with \pard.
    bool word_ = true;
    int align_ = 0;
    int spacing_ = 240;
    int face_ = 0;
    int colour_ = 0; // \cf number; 0 is the reader's "none"
    int fs_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
};

} // namespace

QByteArray RtfWriter::Write(const Document& doc)
{
    // The default face is seeded first, so it is always font 0, the one \deff0 names.
    std::vector<QString> faces{doc.defaultFace};
    std::vector<std::int32_t> colours;
    for (const Paragraph& p : doc.paragraphs) {
        for (const Run& r : p.runs) {
            IndexOf(faces, r.format.face);
            IndexOf(colours, r.format.colour);
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    for (std::size_t k = 0; k < faces.size(); ++k)
        out += "{\\f" + QByteArray::number(qulonglong(k)) + "\\fnil\\fcharset134 " + FontName(faces[k]) + ";}";
    out += "}\r\n";
    // The colour table is left out when the document has no runs at all; every run carries a
    // colour, including a run with empty text.
    if (!colours.empty()) {
        out += "{\\colortbl ;";
        for (const std::int32_t c : colours) {
            // A GDI colour holds red in the low byte, then green, then blue: 0x0000FF gives
            // \red255\green0\blue0.
            out += "\\red" + QByteArray::number(c & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF) +
                   "\\blue" + QByteArray::number((c >> 16) & 0xFF) + ";";
        }
        out += "}\r\n";
    }

    Body body;
    static const Paragraph empty;
    // An empty document is written as one default paragraph, so the body always holds at least one
    // \par.
    const std::size_t count = std::max<std::size_t>(doc.paragraphs.size(), 1);
    for (std::size_t k = 0; k < count; ++k) {
        const Paragraph& p = doc.paragraphs.empty() ? empty : doc.paragraphs[k];
        body.Paragraph(p, k == 0);
        for (const Run& r : p.runs) {
            // Empty runs are skipped, so they write no format words.
            if (r.text.isEmpty())
                continue;
            // Both values were added in the first pass, so IndexOf only finds them here and the
            // tables do not grow.
            body.Format(IndexOf(faces, r.format.face), IndexOf(colours, r.format.colour), r.format);
            body.Text(r.text);
        }
        body.EndParagraph();
    }
    out += body.out;
    // Closes the group opened by {\rtf1.
    out += "}\r\n";
    return out;
}

} // namespace korva
