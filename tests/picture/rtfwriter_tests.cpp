#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "content/picture/editordocument.h"
#include "content/picture/rtfreader.h"
#include "content/picture/rtfwriter.h"
#include "platform/textcodec.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

using Format = RtfWriter::Format;

Format F(const QString& face, int size, std::int32_t colour, bool b = false, bool i = false, bool u = false)
{
    return Format{face, RtfWriter::HeightOfSize(size), colour, b, i, u};
}

CRtfDoc Read(const QByteArray& rtf)
{
    UiTexts().SetBuiltinTexts();
    CRtfReader reader;
    EXPECT_TRUE(reader.ParseBytes(rtf));
    return reader.Doc;
}

// The bytes of a small document, worked out by hand: the font table with 宋体 as
// escapes, the colour table, the paragraph words, a style switched off, the escaped
// characters and a tab.
TEST(RtfWriter, SmallDocumentBytes)
{
    RtfWriter::Document doc;
    doc.defaultFace = QStringLiteral("宋体");
    RtfWriter::Paragraph first;
    first.align = 1;
    first.lineSpacing = 480;
    first.runs = {{QStringLiteral("A"), F(QStringLiteral("宋体"), 16, 255, true)},
                  {QStringLiteral("中"), F(QStringLiteral("宋体"), 16, 65280)}};
    RtfWriter::Paragraph second;
    second.runs = {{QStringLiteral("x\t{}\\ y"), F(QStringLiteral("Arial"), 5, 255, false, true, true)}};
    doc.paragraphs = {first, second, RtfWriter::Paragraph{}};

    const QByteArray expected =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fnil\\fcharset134 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\sl480\\slmult1\\cf1\\fs25\\b A\\cf2\\b0\\'d6\\'d0\\par\r\n"
        "\\pard\\cf1\\f1\\fs8\\i\\ul x\\tab\\{\\}\\\\ y\\par\r\n"
        "\\par\r\n"
        "}\r\n";
    const QByteArray written = RtfWriter::Write(doc);
    EXPECT_EQ(written, expected);

    const CRtfDoc read = Read(written);
    ASSERT_EQ(read.Paragraphs.size(), 3u);
    EXPECT_EQ(read.Paragraphs[0].Align, 1);
    EXPECT_EQ(read.Paragraphs[0].LineSpacing, "1.00");
    EXPECT_EQ(read.Paragraphs[1].Runs.size(), 7u);
    EXPECT_TRUE(read.Paragraphs[2].Runs.empty());
}

TEST(RtfWriter, EmptyDocumentIsOneEmptyParagraph)
{
    RtfWriter::Document doc;
    doc.defaultFace = QStringLiteral("宋体");
    const QByteArray written = RtfWriter::Write(doc);
    EXPECT_EQ(written, QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
                                  "\\'cb\\'ce\\'cc\\'e5;}}\r\n\\viewkind4\\uc1\\pard\\par\r\n}\r\n"));
    const CRtfDoc read = Read(written);
    ASSERT_EQ(read.Paragraphs.size(), 1u);
    EXPECT_TRUE(read.Paragraphs[0].Runs.empty());
}

// What the reader must give for a written run: one run per character (a tab as four
// ideographic spaces), the size N as ⌊⌊1.6 N⌋ / 1.5⌋ pixels, 936 bytes for text and face.
void Expect(CRtfRuns& runs, const QString& text, const Format& f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        CRtfText run(ToGbk(f.face));
        const int fs = f.height / 10;
        run.Size = fs * 2 / 3;
        run.TextColor = f.colour;
        run.Bold = f.bold;
        run.Italic = f.italic;
        run.Underline = f.underline;
        QString c = text.mid(i, 1);
        if (text.at(i).isHighSurrogate()) {
            c = text.mid(i, 2);
            ++i;
        }
        run.Text = c == QStringLiteral("\t") ? ToGbk(QString(4, QChar(0x3000))) : ToGbk(c);
        runs.push_back(run);
    }
}

struct Expected {
    RtfWriter::Document doc;
    CRtfDoc model;

    void Paragraph(int align, int spacingIndex)
    {
        RtfWriter::Paragraph p;
        p.align = align;
        p.lineSpacing = 240 + 60 * spacingIndex; // 0.25 lines a step
        doc.paragraphs.push_back(p);
        CRtfParagraph m;
        m.Align = align;
        m.LineSpacing = QByteArray::number(0.25 * spacingIndex, 'f', 2);
        model.Paragraphs.push_back(m);
    }
    void Run(const QString& text, const Format& f)
    {
        doc.paragraphs.back().runs.push_back({text, f});
        Expect(model.Paragraphs.back().Runs, text, f);
    }
};

// Writer to reader over faces, every size of the list, colours, styles, alignments,
// spacings, tabs and escapes: the reader gives back what was written.
TEST(RtfWriter, RoundTripThroughReader)
{
    const QString faces[] = {QStringLiteral("宋体"), QStringLiteral("Arial"), QStringLiteral("黑体"),
                             QStringLiteral("DejaVu Sans Mono"), QStringLiteral("a;b{c}\\d")};
    const std::int32_t colours[] = {255, 65280, 65535, 0, 0x123456};
    const QString texts[] = {QStringLiteral("abc"), QStringLiteral("中文字"),  QStringLiteral(" lead and trail "),
                             QStringLiteral("\t"),  QStringLiteral("{x}\\y"), QStringLiteral("1\t2"),
                             QStringLiteral("混ab合"), QStringLiteral("“引”—"), QStringLiteral("\\\\{{}}")};
    Expected e;
    e.doc.defaultFace = faces[0];
    int k = 0;
    for (int size = 5; size <= 123; ++size, ++k) {
        if (k % 4 == 0)
            e.Paragraph(k % 3, k % 30);
        const Format f{faces[k % 5], RtfWriter::HeightOfSize(size), colours[k % 5], (k & 1) != 0, (k & 2) != 0,
                       (k & 4) != 0};
        e.Run(texts[k % 9], f);
    }
    // Every spacing of the list and every alignment, also paragraphs in a row that
    // share their format, and empty ones.
    for (int s = 0; s < 30; ++s) {
        e.Paragraph(s % 3, s);
        e.Paragraph(s % 3, s);
        e.Run(QStringLiteral("s"), F(faces[1], 12, 255));
        e.Paragraph(0, 0);
    }
    EXPECT_EQ(Read(RtfWriter::Write(e.doc)), e.model);
}

// Characters without a code-page-936 form come back as "?", control characters are
// left out, and nothing else moves.
TEST(RtfWriter, CharactersWithoutA936Form)
{
    struct Case {
        QString text;
        QString read;
    } cases[] = {
        {QStringLiteral("กa"), QStringLiteral("?a")},
        {QString::fromUtf8("\xF0\x9F\x98\x80" "b"), QStringLiteral("?b")},
        {QStringLiteral("€c"), QStringLiteral("?c")},
        {QStringLiteral("d\re\x01"), QStringLiteral("de")},
        {QStringLiteral("é中"), QStringLiteral("é中")},
    };
    for (const Case& c : cases) {
        RtfWriter::Document doc;
        doc.defaultFace = QStringLiteral("Arial");
        doc.paragraphs.push_back({});
        doc.paragraphs[0].runs.push_back({c.text, F(QStringLiteral("Arial"), 16, 255)});
        const CRtfDoc read = Read(RtfWriter::Write(doc));
        ASSERT_EQ(read.Paragraphs.size(), 1u);
        QString text;
        for (const CRtfText& r : read.Paragraphs[0].Runs)
            text += FromGbk(r.Text);
        EXPECT_EQ(text, c.read) << c.text.toStdString();
    }
}

// The editor's document to the file and back: formats, alignments and spacings stay,
// the tab comes back as a tab, and a second write gives the same bytes.
TEST(EditorDocument, FileAndBackKeepsTheText)
{
    UiTexts().SetBuiltinTexts();
    QTextDocument doc;
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(12.8);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(centred);
    cursor.insertText(QStringLiteral("红\tA"), EditorCharFormat(F(QStringLiteral("宋体"), 16, 255, true)));
    cursor.insertText(QStringLiteral("b"), EditorCharFormat(F(QStringLiteral("Arial"), 15, 65535, false, true)));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    cursor.insertBlock(right);
    cursor.insertText(QStringLiteral("x") + QChar(QChar::LineSeparator) + QStringLiteral("y"),
                      EditorCharFormat(F(QStringLiteral("Arial"), 40, 0, false, false, true)));

    const RtfWriter::Document written = EditorDocumentToRtf(doc);
    ASSERT_EQ(written.paragraphs.size(), 3u);
    EXPECT_EQ(written.paragraphs[0].align, 1);
    EXPECT_EQ(written.paragraphs[0].lineSpacing, 360);
    EXPECT_EQ(written.paragraphs[1].align, 2);
    EXPECT_EQ(written.paragraphs[2].align, 2);
    ASSERT_EQ(written.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(written.paragraphs[0].runs[0].format, F(QStringLiteral("宋体"), 16, 255, true));
    EXPECT_EQ(written.paragraphs[0].runs[1].format, F(QStringLiteral("Arial"), 15, 65535, false, true));

    const QByteArray bytes = RtfWriter::Write(written);
    QTextDocument again;
    again.setDefaultFont(font);
    LoadEditorDocument(again, Read(bytes));
    EXPECT_EQ(again.toPlainText(), QStringLiteral("红\tAb\nx\ny"));
    EXPECT_EQ(again.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Reopened, the text reads as before; sizes settle on the smallest \fs of their
    // pixel size (16 is \fs25 first, \fs24 after), so a second reopen writes the same.
    const QByteArray reopened = RtfWriter::Write(EditorDocumentToRtf(again));
    EXPECT_EQ(Read(reopened), Read(bytes));
    QTextDocument third;
    third.setDefaultFont(font);
    LoadEditorDocument(third, Read(reopened));
    EXPECT_EQ(RtfWriter::Write(EditorDocumentToRtf(third)).toStdString(), reopened.toStdString());
}

} // namespace
