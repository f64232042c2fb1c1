// Poster templates: the bytes written, what is read and what is refused.

#include <gtest/gtest.h>

#include "platform/textcodec.h"
#include "poster/postertemplate.h"

namespace korva {
namespace {

// The test sources are UTF-8; this turns a literal into the code page 936 bytes the templates
// hold.
QByteArray Gbk(const char* utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

// One scanline element per row, each ended with CRLF as the writer ends every line.
QByteArray Scanlines(int count, const QByteArray& digits)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "<scanline>" + digits + "</scanline>\r\n";
    return out;
}

TEST(PosterTemplateWriter, DefaultPosterAsWorkedOutByHand)
{
    // By the expected output, a default template writes as 96 x 128 with one frame. Black writes
    // as digit 0, so there are 128 rows of 96 zeros.
    PosterTemplate t;
    t.frames.push_back(Bitmap(96, 128, 0));
    const QByteArray expected = QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
                                           "<Vessa ver=\"2.0\" width=\"96\" height=\"128\" frames=\"1\">\r\n"
                                           "<backimage type=\"bmp\">\r\n")
        + Scanlines(128, QByteArray(96, '0')) + "</backimage>\r\n</Vessa>\r\n";
    EXPECT_EQ(PosterTemplateWriter::Write(t), expected);
}

TEST(PosterTemplateWriter, DigitsAndBoxesInCodePage936)
{
    PosterTemplate t;
    t.width = 5;
    t.height = 1;
    Bitmap frame(5, 1, 0);
    const QRgb pixels[] = {qRgb(0, 0, 0), qRgb(121, 0, 0), qRgb(0, 200, 255), qRgb(255, 255, 0), qRgb(120, 120, 120)};
    for (int x = 0; x < 5; ++x)
        frame.Image().setPixel(x, 0, pixels[x]);
    t.frames.push_back(frame);
    TemplateBox b;
    b.fontName = QStringLiteral("宋体");
    b.left = 12;
    // The negative top and font sizes must come out as signed decimals, unchanged.
    b.top = -3;
    b.width = 48;
    b.height = 32;
    b.color = 65535;
    b.fontW = -20;
    b.fontH = -60;
    b.fontBold = 700;
    b.fontItalic = 1;
    // One line encodable in code page 936, one with markup characters and an emoji outside that
    // code page, and an empty line that still writes an empty textline.
    b.lines = {QStringLiteral("文字框"), QString::fromUtf8("a<b>&\"c\" \U0001F600"), QString()};
    t.boxes.push_back(b);
    const QByteArray expected = QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
                                           "<Vessa ver=\"2.0\" width=\"5\" height=\"1\" frames=\"1\">\r\n"
                                           "<backimage type=\"bmp\">\r\n<scanline>01230</scanline>\r\n</backimage>\r\n")
        + Gbk("<文本框 字体=\"宋体\" left=\"12\" top=\"-3\" width=\"48\" height=\"32\" color=\"65535\" font_w=\"-20\" "
              "font_h=\"-60\" font_bold=\"700\" font_Italic=\"1\" font_Underline=\"0\" font_StrikeOut=\"0\">\r\n")
        + Gbk("<textline>文字框</textline>\r\n")
        + "<textline>a&lt;b&gt;&amp;\"c\" &#128512;</textline>\r\n<textline></textline>\r\n" + Gbk("</文本框>\r\n")
        + "</Vessa>\r\n";
    const QByteArray written = PosterTemplateWriter::Write(t);
    EXPECT_EQ(written, expected);
    // "宋体" and "文本框" are stored as code page 936 bytes.
    EXPECT_TRUE(written.contains("\xCB\xCE\xCC\xE5"));
    EXPECT_TRUE(written.contains("<\xCE\xC4\xB1\xBE\xBF\xF2 "));

    const auto back = PosterTemplateReader::Read(written);
    ASSERT_TRUE(back.ok()) << back.message.toStdString();
    ASSERT_EQ(back.poster.boxes.size(), 1u);
    // The box compares equal after the round trip, so every field, the emoji and the empty line
    // included, is read back.
    EXPECT_EQ(back.poster.boxes[0], b);
    EXPECT_EQ(back.poster.frames[0].Image().pixel(2, 0), qRgb(0, 255, 0));
}

TEST(PosterTemplateWriter, ZeroWidthNoBreakSpaceIsKeptAsAReference)
{
    // U+FEFF inside a text is a character, not a byte-order mark: it must survive the trip.
    PosterTemplate t;
    t.width = 1;
    t.height = 1;
    t.frames.push_back(Bitmap(1, 1, 0));
    TemplateBox b;
    // U+FEFF sits at the end of the font name and at the start of a line. A reader taking it as a
    // byte-order mark would drop it.
    b.fontName = QString(QChar(0x5B8B)) + QChar(0xFEFF);
    b.width = 8;
    b.height = 8;
    b.lines = {QString(QChar(0xFEFF)) + QLatin1Char('x')};
    t.boxes.push_back(b);
    const QByteArray written = PosterTemplateWriter::Write(t);
    // 0xFEFF is 65279, so both the attribute and the text carry &#65279;.
    EXPECT_TRUE(written.contains(Gbk("字体=\"宋") + "&#65279;\""));
    EXPECT_TRUE(written.contains("<textline>&#65279;x</textline>"));
    const auto back = PosterTemplateReader::Read(written);
    ASSERT_TRUE(back.ok()) << back.message.toStdString();
    ASSERT_EQ(back.poster.boxes.size(), 1u);
    EXPECT_EQ(back.poster.boxes[0], b);
}

// A declaration with the given encoding, then a Vessa root of version 2.0. Attributes and body go
// in as raw bytes, and the body follows the start tag with no line break.
QByteArray Root(const QByteArray& attributes, const QByteArray& body, const char* encoding = "GB2312")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\r\n<Vessa ver=\"2.0\" " + attributes
        + ">" + body + "</Vessa>";
}

// Only the element name and its 字体 attribute are converted to code page 936. The other attributes
// and the lines are inserted byte for byte, so they should be ASCII.
QByteArray BoxElement(const QByteArray& attributes, const QByteArray& lines = "<textline>x</textline>")
{
    return Gbk("<文本框 字体=\"宋体\" ") + attributes + ">" + lines + Gbk("</文本框>");
}

// Every attribute a box carries except the font name, which BoxElement adds.
const QByteArray kBoxAttributes = "left=\"2\" top=\"2\" width=\"48\" height=\"32\" color=\"255\" font_w=\"0\" "
                                  "font_h=\"16\" font_bold=\"100\" font_Italic=\"0\" font_Underline=\"0\" "
                                  "font_StrikeOut=\"0\"";

TEST(PosterTemplateReader, RefusesWholeFilesItCannotTake)
{
    using E = PosterTemplateReader::Error;
    // A valid 4 x 2 one-frame root, for the cases that test the body.
    const QByteArray size = "width=\"4\" height=\"2\" frames=\"1\"";
    struct Case {
        const char* what;
        QByteArray file;
        E error;
    };
    // Worked numbers: 99999999999 exceeds 2^31 - 1. 4096 * 4096 * 5 = 83886080 pixels, above 2^26
    // = 67108864, though each size is within 4096. Four such frames would be exactly 2^26. Both
    // DOCTYPE cases, one with an internal entity and one with an external one, are refused as
    // BadValue. So is an encoding the reader does not take.
    const Case cases[] = {
        {"not well-formed", Root(size, "<backimage type=\"bmp\"><scanline>0</scanline>"), E::NotWellFormed},
        {"empty", QByteArray(), E::NotWellFormed},
        {"another root", "<?xml version=\"1.0\"?><Poster width=\"4\" height=\"2\" frames=\"1\"/>", E::NotVessa},
        {"missing width", Root("height=\"2\" frames=\"1\"", ""), E::BadValue},
        {"height not a number", Root("width=\"4\" height=\"2px\" frames=\"1\"", ""), E::BadValue},
        {"frames not a number", Root("width=\"4\" height=\"2\" frames=\"$1\"", ""), E::BadValue},
        {"width 0", Root("width=\"0\" height=\"2\" frames=\"1\"", ""), E::BadValue},
        {"height past 4096", Root("width=\"4\" height=\"4097\" frames=\"1\"", ""), E::BadValue},
        {"width past an int", Root("width=\"99999999999\" height=\"2\" frames=\"1\"", ""), E::BadValue},
        {"store past 2^26 pixels",
         Root("width=\"4096\" height=\"4096\" frames=\"5\"",
              "<backimage/><backimage/><backimage/><backimage/><backimage/>"),
         E::BadValue},
        {"letter in a scanline", Root(size, "<backimage><scanline>01a0</scanline></backimage>"), E::BadValue},
        {"blank in a scanline", Root(size, "<backimage><scanline>01 0</scanline></backimage>"), E::BadValue},
        {"box without a font", Root(size, "<box " + kBoxAttributes + "/>"), E::BadValue},
        {"box colour missing", Root(size, BoxElement("left=\"2\" top=\"2\" width=\"48\" height=\"32\"")),
         E::BadValue},
        {"box width 0", Root(size, BoxElement(QByteArray(kBoxAttributes).replace("width=\"48\"", "width=\"0\""))),
         E::BadValue},
        {"box height past 4096",
         Root(size, BoxElement(QByteArray(kBoxAttributes).replace("height=\"32\"", "height=\"5000\""))), E::BadValue},
        {"second box bad",
         Root(size, BoxElement(kBoxAttributes) + BoxElement(QByteArray(kBoxAttributes).replace("font_h=\"16\"", "font_h=\"x\""))),
         E::BadValue},
        {"DTD", "<?xml version=\"1.0\"?><!DOCTYPE Vessa [<!ENTITY a \"aaaa\">]><Vessa width=\"4\" height=\"2\" "
                "frames=\"1\">&a;</Vessa>",
         E::BadValue},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE Vessa SYSTEM \"file:///etc/passwd\"><Vessa/>",
         E::BadValue},
        {"unknown encoding", Root(size, "", "KOI8-R"), E::BadValue},
    };
    // Each refusal must carry a message and leave both frames and boxes empty, so no partly read
    // poster comes back.
    for (const Case& c : cases) {
        const auto r = PosterTemplateReader::Read(c.file);
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.message.toStdString();
        EXPECT_FALSE(r.message.isEmpty()) << c.what;
        EXPECT_TRUE(r.poster.frames.empty()) << c.what;
        EXPECT_TRUE(r.poster.boxes.empty()) << c.what;
    }
    // cases[2] is the other-root file; its message is checked word for word.
    EXPECT_EQ(PosterTemplateReader::Read(cases[2].file).message, QStringLiteral("不是Vessa模板!"));
}

QRgb Px(const PosterTemplate& t, int frame, int x, int y)
{
    return t.frames[std::size_t(frame)].Image().pixel(x, y);
}

TEST(PosterTemplateReader, ScanlinesFillTheWorkingBitmap)
{
    // The colours digits 0 to 3 are read as.
    const QRgb K = qRgb(0, 0, 0), R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), Y = qRgb(255, 255, 0);
    // Frame 1 has a short first row and digits 4-9: those pixels keep frame 0's colour.
    // Digits past the width and rows past the height are ignored.
    const auto r = PosterTemplateReader::Read(
        Root("width=\"4\" height=\"2\" frames=\"9\"",
             "<backimage type=\"bmp\"><scanline>0123</scanline><row>3210999</row><scanline>1111</scanline></backimage>"
             "<backimage><scanline>2</scanline><scanline>9450</scanline></backimage>"));
    // Frame 0: 0123 gives K R G Y. The <row> element is read as the second row despite its name;
    // its digits past the width of 4 are dropped. The third scanline lies past height 2. Frame 1
    // starts as a copy of frame 0: '2' changes only (0,0) to G. In 9450 only the 0 sets a pixel,
    // to K, which frame 0 already had there.
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The frames attribute is reported as written (9), while only the two backimage elements
    // become frames.
    EXPECT_EQ(r.framesAttribute, 9);
    ASSERT_EQ(r.poster.frames.size(), 2u);
    const QRgb expected[2][2][4] = {{{K, R, G, Y}, {Y, G, R, K}}, {{G, R, G, Y}, {Y, G, R, K}}};
    for (int f = 0; f < 2; ++f)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Px(r.poster, f, x, y), expected[f][y][x]) << f << ":" << x << "," << y;
}

TEST(PosterTemplateReader, FirstFrameStartsBlack)
{
    // The single digit covers only (0,0). With no earlier frame to copy, the other five pixels of
    // the 3 x 2 frame stay black.
    const auto r = PosterTemplateReader::Read(Root("width=\"3\" height=\"2\" frames=\"1\"",
                                                   "<backimage><scanline>1</scanline></backimage>"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(Px(r.poster, 0, 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(Px(r.poster, 0, 2, 1), qRgb(0, 0, 0));
}

TEST(PosterTemplateReader, EverythingAfterTheFramesIsABox)
{
    // A "backimage" after the first box is read as a box too; its lines are the texts
    // of all its children, whatever their names.
    const auto r = PosterTemplateReader::Read(
        Root("width=\"2\" height=\"1\" frames=\"1\"",
             "<backimage><scanline>11</scanline></backimage>" + BoxElement(kBoxAttributes)
                 + Gbk("<backimage 字体=\"Vessa\" ") + kBoxAttributes + "><a>one</a><b>t<i>w</i>o</b></backimage>"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.poster.frames.size(), 1u);
    ASSERT_EQ(r.poster.boxes.size(), 2u);
    EXPECT_EQ(r.poster.boxes[1].fontName, QStringLiteral("Vessa"));
    EXPECT_EQ(r.poster.boxes[1].lines, (QStringList{"one", "two"}));
}

TEST(PosterTemplateReader, TakesTheFirstTenBoxes)
{
    QByteArray boxes;
    // Twelve boxes, each numbered in its single line, so the kept ones can be told apart.
    for (int i = 1; i <= 12; ++i)
        boxes += BoxElement(kBoxAttributes, "<textline>" + QByteArray::number(i) + "</textline>");
    // frames="0" with no backimage is accepted and gives an empty frame list.
    const auto r = PosterTemplateReader::Read(Root("width=\"2\" height=\"1\" frames=\"0\"", boxes));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.poster.boxes.size(), 10u);
    EXPECT_EQ(r.poster.boxes[9].lines, QStringList{"10"});
    // The dropped boxes are counted: 12 - 10 = 2.
    EXPECT_EQ(r.boxesLeftOut, 2);
    EXPECT_TRUE(r.poster.frames.empty());
}

TEST(PosterTemplateReader, ReadsUtf8AndGb2312Files)
{
    // The box is raw UTF-8 from the source. The GB2312 case converts it; the others use it as it
    // is.
    const QByteArray box = "<文本框 字体=\"黑体\" " + kBoxAttributes + "><textline>欢迎光临 盃</textline></文本框>";
    struct Case {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"GB2312", Root("width=\"2\" height=\"1\" frames=\"0\"", ToGbk(QString::fromUtf8(box)))},
        {"UTF-8", Root("width=\"2\" height=\"1\" frames=\"0\"", box, "UTF-8")},
        {"UTF-8 without declaration", "<Vessa width=\"2\" height=\"1\" frames=\"0\">" + box + "</Vessa>"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<Vessa width=\"2\" height=\"1\" frames=\"0\">" + box + "</Vessa>"},
    };
    for (const Case& c : cases) {
        const auto r = PosterTemplateReader::Read(c.file);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.message.toStdString();
        ASSERT_EQ(r.poster.boxes.size(), 1u) << c.what;
        EXPECT_EQ(r.poster.boxes[0].fontName, QStringLiteral("黑体")) << c.what;
        EXPECT_EQ(r.poster.boxes[0].lines, QStringList{QStringLiteral("欢迎光临 盃")}) << c.what;
    }
}

} // namespace
} // namespace korva
