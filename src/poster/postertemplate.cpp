/*
 * Saves a poster as a Vessa XML template and reads one back. Write emits bytes declared as GB2312:
 * a root element holding the size and frame count, one backimage per frame with a row of digits
 * 0–3 per scanline, then one 文本框 element per box with its lines as textline children. Read picks a
 * text encoding through Decode, from a byte-order mark or the XML declaration. TemplateParser then
 * walks the QXmlStreamReader events by element depth. On any error, Read empties the frames and
 * boxes, so a caller never receives part of a refused template.
 */
#include "poster/postertemplate.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "platform/textcodec.h"

namespace korva {

// Writing -------------------------------------------------------------------------

namespace {

// These are the characters XML 1.0 permits in a document. Anything outside them cannot be written,
// not even as a character reference.
bool XmlAllowed(char32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD)
        || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Text for an attribute value or element content: markup characters escaped, and
// characters that code page 936 cannot hold (or that an attribute would normalise)
// as character references.
QString Escape(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    const QList<uint> cps = text.toUcs4();
    // The loop works on code points, so a surrogate pair is handled as one character.
    for (uint u : cps) {
        const char32_t cp = char32_t(u);
        switch (cp) {
        case U'&': out += QLatin1String("&amp;"); continue;
        case U'<': out += QLatin1String("&lt;"); continue;
        case U'>': out += QLatin1String("&gt;"); continue;
        // Attributes are written in double quotes, so a quote is escaped only there. In element
        // content it stays literal.
        case U'"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            continue;
        default: break;
        }
        // Characters that XML cannot carry are replaced by '?'.
        if (!XmlAllowed(cp)) {
            out += QLatin1Char('?');
            continue;
        }
        // A parser normalises line ends, and it turns tab and line feed in attribute values into
        // spaces. A character reference survives both. For example, a CR becomes "&#13;" and a tab
        // in a font name becomes "&#9;".
        if (cp == U'\r' || (attribute && (cp == U'\t' || cp == U'\n'))) {
            out += QStringLiteral("&#%1;").arg(uint(cp));
            continue;
        }
        // Not QString::fromUcs4: it takes U+FEFF for a byte-order mark and drops it.
        QString ch;
        if (QChar::requiresSurrogates(cp))
            ch = QString(QChar(QChar::highSurrogate(cp))) + QChar(QChar::lowSurrogate(cp));
        else
            ch = QString(QChar(char16_t(cp)));
        // ASCII is skipped here so that a real '?' is not mistaken for a failed conversion. A
        // non-ASCII character that ToGbk turns into "?" is written as its decimal reference
        // instead.
        if (cp >= 0x80 && ToGbk(ch) == "?") {
            out += QStringLiteral("&#%1;").arg(uint(cp));
            continue;
        }
        out += ch;
    }
    return out;
}

// Everything after the ASCII header passes through ToGbk, which matches the GB2312 declaration.
void Append(QByteArray& out, const QString& text)
{
    out += ToGbk(text);
}

} // namespace

char PosterTemplateWriter::Digit(QRgb pixel)
{
    // Red above 120 adds 1 and green above 120 adds 2. So (200, 130, 0) gives '3' and (50, 200, 0)
    // gives '2'. Scanline reads these digits back as black, red, green and yellow.
    return char('0' + (qRed(pixel) > 120 ? 1 : 0) + (qGreen(pixel) > 120 ? 2 : 0));
}

QByteArray PosterTemplateWriter::Write(const PosterTemplate& poster)
{
    const int w = poster.width;
    const int h = poster.height;
    QByteArray out;
    // This is only an estimate: each scanline takes w digits plus 23 bytes of tags and CRLF, and
    // the boxes are not counted.
    out.reserve(qsizetype(poster.frames.size()) * h * (w + 26) + 256);
    out += "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n";
    out += QByteArray("<Vessa ver=\"2.0\" width=\"") + QByteArray::number(w) + "\" height=\"" + QByteArray::number(h)
        + "\" frames=\"" + QByteArray::number(qsizetype(poster.frames.size())) + "\">\r\n";
    // One buffer serves every scanline. Each of its w positions is overwritten before the buffer
    // is appended.
    QByteArray row(w, '0');
    for (const Bitmap& frame : poster.frames) {
        out += "<backimage type=\"bmp\">\r\n";
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                row[x] = Digit(Bitmap::ToQRgb(frame.GetPixel(x, y)));
            out += "<scanline>";
            out += row;
            out += "</scanline>\r\n";
        }
        out += "</backimage>\r\n";
    }
    for (const TemplateBox& b : poster.boxes) {
        // The opening tag is built in two parts. Only the font name is escaped, because the other
        // values are integers.
        Append(out, QStringLiteral("<文本框 字体=\"%1\" left=\"%2\" top=\"%3\" width=\"%4\" height=\"%5\" color=\"%6\" "
                                   "font_w=\"%7\" font_h=\"%8\" font_bold=\"%9\" ")
                        .arg(Escape(b.fontName, true))
                        .arg(b.left)
                        .arg(b.top)
                        .arg(b.width)
                        .arg(b.height)
                        .arg(b.color)
                        .arg(b.fontW)
                        .arg(b.fontH)
                        .arg(b.fontBold));
        Append(out, QStringLiteral("font_Italic=\"%1\" font_Underline=\"%2\" font_StrikeOut=\"%3\">\r\n")
                        .arg(b.fontItalic)
                        .arg(b.fontUnderline)
                        .arg(b.fontStrikeOut));
        // An empty line still becomes an empty textline, and the reader keeps it as an empty line.
        for (const QString& line : b.lines)
            Append(out, QStringLiteral("<textline>%1</textline>\r\n").arg(Escape(line, false)));
        Append(out, QStringLiteral("</文本框>\r\n"));
    }
    out += "</Vessa>\r\n";
    return out;
}

// Reading -------------------------------------------------------------------------

std::optional<QString> PosterTemplateReader::Decode(const QByteArray& bytes, QString* encoding)
{
    // Records the name of the chosen encoding, only when the caller asked for it.
    auto named = [&](const char* name) {
        if (encoding)
            *encoding = QString::fromLatin1(name);
    };
    // A UTF-8 byte-order mark is stripped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        named("UTF-8");
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool le = bytes[0] == '\xFF';
        named(le ? "UTF-16LE" : "UTF-16BE");
        QString s;
        s.reserve((bytes.size() - 2) / 2);
        // Bytes are paired by hand in the marked order, and a trailing odd byte is dropped. For
        // example, FF FE 41 00 gives "A".
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            s += QChar(char16_t(le ? (a | b << 8) : (a << 8 | b)));
        }
        return s;
    }
    QString declared;
    // The declaration is searched only when the file starts with "<?xml" and its "?>" lies within
    // the first 1024 bytes. The name is compared in lower case.
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        if (end > 0 && end < 1024) {
            static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
            const auto m = re.match(QString::fromLatin1(bytes.left(end)));
            if (m.hasMatch())
                declared = m.captured(1).toLower();
        }
    }
    static const QStringList gbk{"gb2312", "gbk", "cp936", "ms936", "windows-936", "gb18030", "x-gbk", "euc-cn",
                                 "csgb2312", "gb_2312-80"};
    static const QStringList latin1{"iso-8859-1", "iso8859-1", "latin1", "l1", "us-ascii", "ascii"};
    // With no declaration, UTF-8 is the XML default.
    if (declared.isEmpty() || declared == QLatin1String("utf-8") || declared == QLatin1String("utf8")) {
        named("UTF-8");
        return QString::fromUtf8(bytes);
    }
    if (gbk.contains(declared)) {
        named("GB2312");
        return FromGbk(bytes);
    }
    if (latin1.contains(declared)) {
        named("ISO-8859-1");
        return QString::fromLatin1(bytes);
    }
    // An unknown name is passed back so the message can quote it.
    if (encoding)
        *encoding = declared;
    return std::nullopt;
}

namespace {

std::optional<int> ParseInt(QStringView s)
{
    // Accepts one optional sign followed by digits only. Spaces, an empty string or a lone sign
    // are refused.
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    long long v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c - u'0');
        // Stopping at 2^31 keeps the long long from overflowing on long digit runs, while still
        // letting "-2147483648" through. The check below then refuses "2147483648" as a positive
        // value.
        if (v > 2147483648LL)
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > 2147483647LL)
        return std::nullopt;
    return int(v);
}

QString Missing(const QString& where, const QString& attribute)
{
    return QStringLiteral("%1的\"%2\"缺失或不是整数。").arg(where, attribute);
}

// The walk over the document: what has been read so far and the first refusal.
class TemplateParser {
public:
    PosterTemplateReader::Result result;

    // Errors are reported in a fixed order: XML that is not well-formed first, then a root that is
    // not Vessa, then the first value failure.
    void Run(const QString& text)
    {
        QXmlStreamReader r(text);
        while (!r.atEnd()) {
            switch (r.readNext()) {
            // The first DTD stops the walk at once, whatever follows it.
            case QXmlStreamReader::DTD:
                // Declarations could expand entities or name outside files: not taken.
                result.error = PosterTemplateReader::Error::BadValue;
                result.message = QStringLiteral("模板含有文档类型定义（DTD），未载入。");
                return;
            case QXmlStreamReader::StartElement: Start(r); break;
            case QXmlStreamReader::EndElement: End(); break;
            case QXmlStreamReader::Characters:
                // Text is kept only inside a depth-3 child of a frame or box. Text from elements
                // nested deeper also joins it.
                if (collecting_)
                    text_ += r.text();
                break;
            default: break;
            }
        }
        if (r.hasError()) {
            result.error = PosterTemplateReader::Error::NotWellFormed;
            result.message = QStringLiteral("模板文件不是正确的XML文件（第%1行第%2列）：%3")
                                 .arg(r.lineNumber())
                                 .arg(r.columnNumber())
                                 .arg(r.errorString());
            return;
        }
        if (!vessa_) {
            result.error = PosterTemplateReader::Error::NotVessa;
            result.message = QStringLiteral("不是Vessa模板!");
            return;
        }
        if (!failure_.isEmpty()) {
            result.error = PosterTemplateReader::Error::BadValue;
            result.message = QStringLiteral("模板数据有误，未载入：") + failure_;
        }
    }

private:
    enum class Part { None, Frame, Box, Skipped };

    // Keeps only the first reason. It also drops everything gathered so far, and Working then
    // stops all further reading.
    void Fail(const QString& why)
    {
        if (failure_.isEmpty())
            failure_ = why;
        result.poster.frames.clear();
        result.poster.boxes.clear();
    }
    bool Working() const { return vessa_ && failure_.isEmpty(); }

    void Start(QXmlStreamReader& r)
    {
        ++depth_;
        if (depth_ == 1) {
            // Only a root whose qualified name is Vessa qualifies, so a prefixed name fails.
            vessa_ = r.qualifiedName() == QLatin1String("Vessa");
            if (vessa_)
                Root(r.attributes());
            return;
        }
        if (!Working())
            return;
        if (depth_ == 2) {
            // Frames are taken only in the leading run of depth-2 children. After the first child
            // that is not a backimage, every later child, whatever its name, is read as a box.
            if (inRun_ && r.name() == QLatin1String("backimage")) {
                part_ = Part::Frame;
                row_ = 0;
                const std::int64_t framePixels = std::int64_t(result.poster.width) * result.poster.height;
                // Example: for a 96×128 poster (12288 pixels per frame), frames 1–5461 fit in 2^26
                // pixels and frame 5462 fails.
                if (std::int64_t(result.poster.frames.size() + 1) * framePixels > MaxStorePixels)
                    Fail(QStringLiteral("背景帧太多，超出%1个像素。").arg(MaxStorePixels));
                return;
            }
            inRun_ = false;
            // Boxes past MaxBoxes are skipped and counted instead of failing the template.
            if (result.poster.boxes.size() >= std::size_t(PosterTemplateReader::MaxBoxes)) {
                part_ = Part::Skipped;
                ++result.boxesLeftOut;
                return;
            }
            part_ = Part::Box;
            Box(r.attributes());
            return;
        }
        // The child's name is not checked, so any depth-3 element counts as a scanline or a text
        // line.
        if (depth_ == 3 && (part_ == Part::Frame || part_ == Part::Box)) {
            collecting_ = true;
            text_.clear();
        }
    }

    void End()
    {
        if (depth_ == 3 && collecting_) {
            collecting_ = false;
            if (Working() && part_ == Part::Frame)
                Scanline();
            else if (Working() && part_ == Part::Box)
                box_.lines.append(text_);
            text_.clear();
        } else if (depth_ == 2 && Working()) {
            // The frame is pushed as work_ stands. work_ is not cleared between frames, so rows or
            // pixels that a frame does not set keep the values of the frame before.
            if (part_ == Part::Frame)
                result.poster.frames.push_back(work_);
            else if (part_ == Part::Box)
                result.poster.boxes.push_back(box_);
            part_ = Part::None;
        }
        --depth_;
    }

    void Root(const QXmlStreamAttributes& a)
    {
        // The attributes are checked in a fixed order, and the first missing or non-integer one is
        // named. The frames attribute is only stored and is not compared with the number of
        // backimage elements.
        const auto width = ParseInt(a.value(QLatin1String("width")));
        const auto height = ParseInt(a.value(QLatin1String("height")));
        const auto frames = ParseInt(a.value(QLatin1String("frames")));
        const QString root = QStringLiteral("Vessa");
        if (!width)
            return Fail(Missing(root, QStringLiteral("width")));
        if (!height)
            return Fail(Missing(root, QStringLiteral("height")));
        if (!frames)
            return Fail(Missing(root, QStringLiteral("frames")));
        if (*width < 1 || *width > MaxPosterSide || *height < 1 || *height > MaxPosterSide)
            return Fail(QStringLiteral("海报尺寸%1×%2超出范围（1-%3）。").arg(*width).arg(*height).arg(MaxPosterSide));
        result.poster.width = *width;
        result.poster.height = *height;
        result.framesAttribute = *frames;
        work_ = Bitmap(*width, *height, 0);
    }

    void Box(const QXmlStreamAttributes& a)
    {
        // Boxes are numbered from 1 by how many have been accepted so far.
        const QString where = QStringLiteral("第%1个文本框").arg(result.poster.boxes.size() + 1);
        box_ = TemplateBox();
        const QString face = QStringLiteral("字体");
        if (!a.hasAttribute(face))
            return Fail(QStringLiteral("%1缺少\"字体\"。").arg(where));
        box_.fontName = a.value(face).toString();
        struct Field {
            const char* name;
            int* target;
        };
        const Field fields[] = {
            {"left", &box_.left},
            {"top", &box_.top},
            {"width", &box_.width},
            {"height", &box_.height},
            {"color", &box_.color},
            {"font_w", &box_.fontW},
            {"font_h", &box_.fontH},
            {"font_bold", &box_.fontBold},
            {"font_Italic", &box_.fontItalic},
            {"font_Underline", &box_.fontUnderline},
            {"font_StrikeOut", &box_.fontStrikeOut},
        };
        // Fields are checked in table order, and the first bad one fails the box.
        for (const Field& f : fields) {
            const auto v = ParseInt(a.value(QLatin1String(f.name)));
            if (!v)
                return Fail(Missing(where, QLatin1String(f.name)));
            *f.target = *v;
        }
        if (box_.width < 1 || box_.width > MaxPosterSide || box_.height < 1 || box_.height > MaxPosterSide)
            return Fail(QStringLiteral("%1的尺寸%2×%3超出范围（1-%4）。")
                            .arg(where)
                            .arg(box_.width)
                            .arg(box_.height)
                            .arg(MaxPosterSide));
        const int lim = PosterTemplateReader::MaxBoxPosition;
        // Positions may lie off the poster, within ±MaxBoxPosition.
        if (box_.left < -lim || box_.left > lim || box_.top < -lim || box_.top > lim)
            return Fail(QStringLiteral("%1的位置超出范围。").arg(where));
    }

    void Scanline()
    {
        const int w = work_.Width();
        // The row index advances for every scanline. Rows past the poster height are still checked
        // for digits but are not drawn.
        const int y = row_++;
        std::uint32_t* line = y < work_.Height() ? work_.ScanLine(y) : nullptr;
        for (qsizetype k = 0; k < text_.size(); ++k) {
            const char16_t c = text_[k].unicode();
            // Any non-digit, including whitespace, fails the whole template. Characters past the
            // width are checked but ignored. For example, "0312" gives black, red, yellow, green.
            if (c < u'0' || c > u'9')
                return Fail(QStringLiteral("第%1帧第%2行扫描线含有非数字字符。")
                                .arg(result.poster.frames.size() + 1)
                                .arg(y + 1));
            if (!line || k >= w)
                continue;
            switch (c) {
            case u'0': line[k] = qRgb(0, 0, 0); break;
            case u'1': line[k] = qRgb(255, 0, 0); break;
            case u'2': line[k] = qRgb(0, 255, 0); break;
            case u'3': line[k] = qRgb(255, 255, 0); break;
            default: break; // other digits leave the pixel as it was
            }
        }
    }

    int depth_ = 0;
    bool vessa_ = false;
    // True until the first depth-2 child that is not a backimage.
    bool inRun_ = true;
    Part part_ = Part::None;
    bool collecting_ = false;
    QString text_;
    QString failure_;
    // The frame being filled, with the poster size set in Root.
    Bitmap work_;
    int row_ = 0;
    TemplateBox box_;
};

} // namespace

PosterTemplateReader::Result PosterTemplateReader::Read(const QByteArray& bytes)
{
    QString encoding;
    const std::optional<QString> text = Decode(bytes, &encoding);
    // For an unsupported declaration, the message quotes the declared name.
    if (!text) {
        Result r;
        r.error = Error::BadValue;
        r.message = QStringLiteral("模板文件的编码\"%1\"不受支持，未载入。").arg(encoding);
        return r;
    }
    TemplateParser parser;
    parser.Run(*text);
    // The not-well-formed and not-Vessa paths do not call Fail, so everything is cleared here. The
    // skipped-box count is reset as well.
    if (!parser.result.ok()) {
        parser.result.poster.frames.clear();
        parser.result.poster.boxes.clear();
        parser.result.boxesLeftOut = 0;
    }
    return std::move(parser.result);
}

} // namespace korva
