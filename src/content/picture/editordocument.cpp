/*
 * Converts between the rich-text editor's QTextDocument and the RtfWriter document, and from the
 * stored CRtfDoc model into RtfWriter form. EditorDocumentToRtf walks blocks and fragments,
 * reading each block's alignment and proportional line height and each fragment's character
 * format. RtfFromModel decodes stored GBK text and turns pixel sizes into twentieths of a point.
 * LoadEditorDocument fills an editor document while it estimates the height. It stops before the
 * first paragraph that would pass EditorHeightLimit and then returns false. LayoutPause holds the
 * page size at zero during the load and restores it afterwards.
 */
#include "content/picture/editordocument.h"

#include <algorithm>
#include <cmath>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/font.h"
#include "platform/textcodec.h"

namespace korva {

namespace {

// RtfFromModel turns a run whose whole text equals this into a single tab character.
const QString kTabRun = QString(4, QChar(0x3000)); // the reader's \tab

// Returns 0 for left, 1 for centre and 2 for right. Centre wins when it is set together with
// right, and any other alignment gives 0.
int AlignOf(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        return 1;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return 2;
    return 0;
}

QString FaceOf(const QTextCharFormat& f, const QTextDocument& doc)
{
    // Returns the first non-empty family of the character format, otherwise the first family of
    // the document's default font.
    const QVariant families = f.property(QTextFormat::FontFamilies);
    if (families.isValid()) {
        const QStringList list = families.toStringList();
        if (!list.isEmpty() && !list.first().isEmpty())
            return list.first();
    }
    const QStringList docFamilies = doc.defaultFont().families();
    return docFamilies.isEmpty() ? doc.defaultFont().family() : docFamilies.first();
}

} // namespace

// The old page size is kept so the destructor can restore it.
LayoutPause::LayoutPause(QTextDocument& doc) : doc_(doc), page_(doc.pageSize())
{
    doc_.setPageSize(QSizeF(0, 0));
}

LayoutPause::~LayoutPause()
{
    doc_.setPageSize(page_);
}

QTextCharFormat EditorCharFormat(const RtfWriter::Format& format)
{
    QTextCharFormat f;
    const double points = format.height / 20.0;
    QStringList families{format.face};
    const QString standIn = ResolveFace(format.face, int(std::lround(points * 4 / 3)));
    if (!standIn.isEmpty() && standIn != format.face)
        families << standIn;
    f.setFontFamilies(families);
    f.setFontPointSize(points);
    // The colour's low byte is red, the next green, then blue, so 255 is pure red.
    f.setForeground(QColor(format.colour & 0xFF, (format.colour >> 8) & 0xFF, (format.colour >> 16) & 0xFF));
    f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.italic);
    f.setFontUnderline(format.underline);
    return f;
}

RtfWriter::Format FormatOfChar(const QTextCharFormat& f, const QTextDocument& doc)
{
    RtfWriter::Format out;
    out.face = FaceOf(f, doc);
    double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : doc.defaultFont().pointSizeF();
    // A missing or non-positive size falls back to 12.8 pt. The height is then clamped to 10 to
    // 327670 twentieths, so 12 pt gives 240.
    if (!(points > 0))
        points = 12.8;
    out.height = int(std::clamp(std::lround(points * 20), 10L, 327670L));
    // Without an explicit brush, out.colour keeps its default.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        out.colour = std::int32_t(RGBColor(c.red(), c.green(), c.blue()));
    }
    out.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : doc.defaultFont().bold();
    out.italic = f.fontItalic();
    out.underline = f.fontUnderline();
    return out;
}

// This expects out to already hold a paragraph, because it writes to back(). Each line after the
// first starts a paragraph with the previous paragraph's alignment and spacing. A piece that is
// empty after object replacement characters are removed still makes its paragraph.
void AddFragmentText(RtfWriter::Document& out, const QString& text, const RtfWriter::Format& format)
{
    // A line break inside a paragraph (Shift+Enter, <br>) starts a paragraph.
    const QStringList lines = text.split(QChar::LineSeparator);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (k > 0) {
            RtfWriter::Paragraph next;
            next.align = out.paragraphs.back().align;
            next.lineSpacing = out.paragraphs.back().lineSpacing;
            out.paragraphs.push_back(next);
        }
        QString line = lines[k];
        line.remove(QChar::ObjectReplacementCharacter);
        if (!line.isEmpty())
            out.paragraphs.back().runs.push_back({line, format});
    }
}

RtfWriter::Document EditorDocumentToRtf(const QTextDocument& doc)
{
    RtfWriter::Document out;
    const QStringList families = doc.defaultFont().families();
    out.defaultFace = families.isEmpty() ? doc.defaultFont().family() : families.first();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        RtfWriter::Paragraph para;
        const QTextBlockFormat bf = block.blockFormat();
        para.align = AlignOf(bf.alignment());
        if (bf.lineHeightType() == QTextBlockFormat::ProportionalHeight && bf.lineHeight() > 0)
            para.lineSpacing = int(std::lround(std::min(bf.lineHeight(), 1.0e6) * 2.4));
        // The paragraph is pushed before its fragments, so AddFragmentText has a paragraph to
        // append to.
        out.paragraphs.push_back(para);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const RtfWriter::Format format = FormatOfChar(fragment.charFormat(), doc);
            AddFragmentText(out, fragment.text(), format);
        }
    }
    return out;
}

RtfWriter::Document RtfFromModel(const CRtfDoc& model)
{
    RtfWriter::Document out;
    out.paragraphs.reserve(model.Paragraphs.size());
    for (const CRtfParagraph& p : model.Paragraphs) {
        RtfWriter::Paragraph para;
        // Any alignment other than 1 or 2 becomes left.
        para.align = p.Align == 1 || p.Align == 2 ? p.Align : 0;
        bool ok = false;
        const double v = p.LineSpacing.toDouble(&ok);
        // Spacing is 240 + 240 × v, clamped to 0 to 240000, so 0.5 gives 360. Text that does not
        // parse, or is not finite, gives 240.
        para.lineSpacing = ok && std::isfinite(v) ? int(std::clamp(std::lround(240 + 240 * v), 0L, 240000L)) : 240;
        for (const CRtfText& run : p.Runs) {
            RtfWriter::Format f;
            f.face = FromGbkKeepingBytes(run.Face);
            // The smallest \fs that the reader turns into this pixel size again.
            const std::int64_t size = std::clamp<std::int64_t>(run.Size, 0, 20000);
            // For a 16-pixel run, (48 + 1) / 2 = 24 gives 240, and the loader's 240 / 15 gives 16
            // pixels back. The result is at least 10.
            f.height = std::max(int((size * 3 + 1) / 2) * 10, 10);
            f.colour = run.TextColor;
            f.bold = run.Bold != 0;
            f.italic = run.Italic != 0;
            f.underline = run.Underline != 0;
            const QString text = FromGbkKeepingBytes(run.Text);
            para.runs.push_back({text == kTabRun ? QStringLiteral("\t") : text, f});
        }
        out.paragraphs.push_back(std::move(para));
    }
    return out;
}

bool LoadEditorDocument(QTextDocument& doc, const CRtfDoc& model)
{
    return LoadEditorDocument(doc, RtfFromModel(model));
}

namespace {

// Lines a paragraph takes, reckoned high: its characters at full width, but a line
// holds at least one character.
double LinesOf(double width, double characters, double wrap)
{
    // With no wrap width, the count is one line. For example, width 320 with wrap 100 gives 4
    // lines, but never more than the character count.
    return wrap > 0 ? std::clamp(std::ceil(width / wrap), 1.0, std::max(characters, 1.0)) : 1.0;
}

double LineHeight(double pixels, int lineSpacing)
{
    // A line is 1.5 times the pixel size, scaled by spacing / 240 but never below single spacing.
    return pixels * 1.5 * std::max(1.0, lineSpacing / 240.0);
}

} // namespace

// Returns how much of the text fits within EditorHeightLimit. Each '\n' segment is measured as if
// every character were pixels wide. When a segment passes the limit, the result is the position
// just before the newline that ends the previous segment, and never below 0. A trailing newline
// counts as one more empty line.
qsizetype TextWithinEditorHeight(const QString& text, double pixels, double wrap)
{
    double height = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const double n = double(end - start);
        height += LinesOf(n * pixels, n, wrap) * LineHeight(pixels, 240);
        if (height > EditorHeightLimit)
            return std::max<qsizetype>(start - 1, 0);
        start = end + 1;
    }
    return text.size();
}

bool LoadEditorDocument(QTextDocument& doc, const RtfWriter::Document& text)
{
    // The height the document will take, reckoned high: lines of the largest size in
    // each paragraph, as many as its characters fill at full width.
    const double wrap = doc.pageSize().width();
    double height = 0;
    // An empty paragraph is measured with the last run's pixel size, or with this one before any
    // run has been seen.
    double lastPixels = 16 * 4 / 3.0;
    bool whole = true;
    // The pause ends when the function returns, after endEditBlock.
    const LayoutPause pause(doc);
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // The reader gives a run a character: runs of one look go in as one text.
    QString pending;
    RtfWriter::Format pendingFormat;
    auto flush = [&] {
        if (!pending.isEmpty())
            cursor.insertText(pending, EditorCharFormat(pendingFormat));
        pending.clear();
    };
    const std::vector<RtfWriter::Paragraph>& paragraphs = text.paragraphs;
    for (std::size_t i = 0; i < paragraphs.size();) {
        const RtfWriter::Paragraph& p = paragraphs[i];
        double pixels = p.runs.empty() ? lastPixels : 0;
        double width = 0;
        double characters = 0;
        for (const RtfWriter::Run& run : p.runs) {
            // For example, 240 twentieths / 15 gives 16 pixels.
            const double px = run.format.height / 15.0; // twentieths of a point at 96 dpi
            pixels = std::max(pixels, px);
            width += px * double(run.text.size());
            characters += double(run.text.size());
            lastPixels = px;
        }
        const double paragraphHeight = LinesOf(width, characters, wrap) * LineHeight(pixels, p.lineSpacing);
        // The break drops this paragraph and every later one.
        if (height + paragraphHeight > EditorHeightLimit) {
            whole = false;
            break;
        }
        height += paragraphHeight;
        QTextBlockFormat bf;
        bf.setAlignment(p.align == 1 ? Qt::AlignHCenter : p.align == 2 ? Qt::AlignRight : Qt::AlignLeft);
        bf.setLineHeight(p.lineSpacing / 2.4, QTextBlockFormat::ProportionalHeight);
        // The flush comes before any block change, so pending text lands in the block it belongs
        // to.
        flush();
        if (i == 0) {
            // The first paragraph reuses the block left after clear instead of inserting a new
            // one.
            cursor.setBlockFormat(bf);
        } else if (p.runs.empty() && bf == cursor.blockFormat()) {
            // Empty paragraphs laid out like the one before go in as one text.
            std::size_t j = i + 1;
            while (j < paragraphs.size() && paragraphs[j].runs.empty() && paragraphs[j].align == p.align &&
                   paragraphs[j].lineSpacing == p.lineSpacing) {
                if (height + paragraphHeight > EditorHeightLimit) {
                    whole = false;
                    break;
                }
                height += paragraphHeight;
                ++j;
            }
            // Each separator opens a block with the current format, which was checked to equal bf.
            // So j - i separators give exactly these j - i empty paragraphs. A stop at the limit
            // ends the whole load.
            cursor.insertText(QString(qsizetype(j - i), QChar::ParagraphSeparator));
            i = whole ? j : paragraphs.size();
            continue;
        } else {
            cursor.insertBlock(bf);
        }
        for (const RtfWriter::Run& run : p.runs) {
            QString t = run.text;
            // Line ends inside a run would start paragraphs of their own.
            t.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QString());
            t.replace(QChar::ParagraphSeparator, QString()).replace(QChar::LineSeparator, QString());
            if (t.isEmpty())
                continue;
            // Runs whose format matches the pending one are joined into one insertText call.
            if (!(run.format == pendingFormat))
                flush();
            pendingFormat = run.format;
            pending += t;
        }
        ++i;
    }
    flush();
    cursor.endEditBlock();
    return whole;
}

} // namespace korva
