#include "content/picture/wordimport.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "content/picture/editordocument.h"

namespace korva {

namespace {

// A document that loads nothing a page refers to: pictures and style sheets of the
// converted file stay where they are.
class ClosedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

std::int32_t ImportColour(const QTextCharFormat& f)
{
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
        return LedRed;
    const QColor c = f.foreground().color();
    const auto colour = std::int32_t(RGBColor(c.red(), c.green(), c.blue()));
    // Only the sign's colours; anything else is red.
    return colour == 255 || colour == 65280 || colour == 65535 ? colour : std::int32_t(LedRed);
}

double PointsOf(const QTextCharFormat& f)
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        return f.intProperty(QTextFormat::FontPixelSize) * 0.75;
    return 12.0; // the word processor's default size
}

} // namespace

QString WordImport::FindConverter()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return found.isEmpty() ? QString() : QFileInfo(found).absoluteFilePath();
}

std::optional<RtfWriter::Document> WordImport::Import(const QString& path, const QString& defaultFace,
                                                      const QString& converter, int timeoutMs)
{
    const QFileInfo source(path);
    if (converter.isEmpty() || !QFileInfo(converter).isExecutable() || !source.isFile())
        return std::nullopt;
    // Profile and output in a folder of our own (0700), gone afterwards.
    QTemporaryDir work;
    if (!work.isValid())
        return std::nullopt;
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString out = work.filePath(QStringLiteral("out"));
    if (!QDir().mkpath(out))
        return std::nullopt;

    QProcess process;
    process.setProgram(converter);
    // The file by its absolute path: a name starting with "-" is not taken for an option.
    process.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                          QStringLiteral("--convert-to"), QStringLiteral("html"), QStringLiteral("--outdir"), out,
                          source.absoluteFilePath()});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(timeoutMs))
        return std::nullopt;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;

    QFile html(QDir(out).filePath(source.completeBaseName() + QStringLiteral(".html")));
    if (!html.open(QIODevice::ReadOnly) || html.size() > MaxHtmlBytes)
        return std::nullopt;
    const QByteArray bytes = html.read(MaxHtmlBytes + 1);
    if (bytes.size() > MaxHtmlBytes)
        return std::nullopt;
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    const QString text = decoder.isValid() ? QString(decoder(bytes)) : QString::fromUtf8(bytes);
    return FromHtml(text, defaultFace);
}

RtfWriter::Document WordImport::FromHtml(const QString& html, const QString& defaultFace)
{
    ClosedDocument doc;
    QFont font(defaultFace);
    font.setPointSizeF(12.0);
    doc.setDefaultFont(font);
    // The converter's style sheet gives its paragraph classes the default face and
    // size, and Qt lets those win over the characters' own: the characters' formats
    // are what the import takes, so the style sheet is left out.
    static const QRegularExpression styleSheet(QStringLiteral("<style\\b.*?</style\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
    QString body = html;
    body.remove(styleSheet);
    doc.setHtml(body);

    RtfWriter::Document out;
    out.defaultFace = defaultFace;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        RtfWriter::Paragraph para;
        const QTextBlockFormat bf = block.blockFormat();
        const Qt::Alignment h = bf.alignment() & Qt::AlignHorizontal_Mask;
        para.align = (h & Qt::AlignHCenter) ? 1 : (h & (Qt::AlignRight | Qt::AlignTrailing)) ? 2 : 0;
        // Twentieths of a line: (spacing - 12) / 12 × 20 + 20 for a spacing in points
        // over a 12-point line, that is the proportional height / 5.
        int twentieths = 20;
        if (bf.lineHeightType() == QTextBlockFormat::ProportionalHeight && bf.lineHeight() > 0)
            twentieths = int(std::min(bf.lineHeight(), 10000.0) / 5);
        para.lineSpacing = 12 * twentieths;
        out.paragraphs.push_back(para);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            RtfWriter::Format format;
            const QStringList families = f.fontFamilies().toStringList();
            format.face = !families.isEmpty() && !families.first().isEmpty() ? families.first() : defaultFace;
            format.height = int(std::clamp((PointsOf(f) + 3) * 16, 16.0, 32000.0));
            format.colour = ImportColour(f);
            format.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold;
            format.italic = f.fontItalic();
            format.underline = f.fontUnderline();
            AddFragmentText(out, fragment.text(), format);
        }
    }
    // The converter's line breaks inside its markup can leave a space at the start of
    // a paragraph, where a browser shows none.
    for (RtfWriter::Paragraph& p : out.paragraphs) {
        while (!p.runs.empty() && p.runs.front().text.startsWith(QLatin1Char(' '))) {
            QString& t = p.runs.front().text;
            qsizetype n = 0;
            while (n < t.size() && t.at(n) == QLatin1Char(' '))
                ++n;
            t.remove(0, n);
            if (t.isEmpty())
                p.runs.erase(p.runs.begin());
        }
    }
    return out;
}

} // namespace korva
