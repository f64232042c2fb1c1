// Not a test: renders the pages of a caption (paged and scrolled), a text item and a
// picture item from sample rich text and a sample picture, and saves them as PNG
// files for looking at, each page enlarged and all of one item on one sheet.
// Usage: picture_shots <output folder>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "content/picture/photocaptioncrol.h"
#include "content/picture/photopiccrol.h"
#include "content/picture/photowordcrol.h"
#include "content/picture/rtfreader.h"
#include "platform/textcodec.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

// Rich text as the editor writes it: code-page-936 escapes for the Chinese.
QByteArray Escaped(const QString& text)
{
    QByteArray out;
    for (char c : ToGbk(text)) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80)
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

QByteArray SampleRtf()
{
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 " + Escaped(QStringLiteral("宋体")) +
           ";}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;}\r\n"
           "\\viewkind4\\uc1\\pard\\qc\\cf1\\lang2052\\f0\\fs24 " +
           Escaped(QStringLiteral("欢迎光临")) + "\\cf3\\b  KORVA\\b0\\par\r\n"
           "\\pard\\cf2\\fs18 " + Escaped(QStringLiteral("今日特价：")) + "\\cf3\\i\\f1  Sale 50%\\i0\\f0\\cf1 " +
           Escaped(QStringLiteral("，请到收银台咨询。营业时间每天九点至二十一点。")) + "\\par\r\n"
           "\\pard\\qr\\sl360\\slmult1\\cf3\\ul\\fs20 " + Escaped(QStringLiteral("右对齐下划线")) + "\\ulnone\\par\r\n}\r\n";
}

QImage Enlarged(const Bitmap& page, int factor)
{
    return page.Image().scaled(page.Width() * factor, page.Height() * factor, Qt::IgnoreAspectRatio,
                               Qt::FastTransformation);
}

// All pages of a list side by side with a grey gap, enlarged.
void SaveSheet(const ItemPageList& pages, const QString& path, int factor)
{
    if (pages.empty())
        return;
    const int w = pages[0].Width * factor;
    const int h = pages[0].Height * factor;
    const int gap = 6;
    QImage sheet(int(pages.size()) * (w + gap) - gap, h, QImage::Format_RGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter p(&sheet);
    for (std::size_t i = 0; i < pages.size(); ++i)
        p.drawImage(int(i) * (w + gap), 0, Enlarged(*pages[i].PageBitmap, factor));
    p.end();
    sheet.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    UiTexts().SetBuiltinTexts();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    CRtfReader reader;
    reader.ParseBytes(SampleRtf());

    CPhotocaptionCrol caption;
    caption.Width = 96;
    caption.Height = 24;
    caption.CharSpacing = 1;
    caption.Reader.Doc = reader.Doc;
    caption.RebuildPages();
    caption.BuildScrollPages();
    SaveSheet(*caption.Pages.Get(), out + QStringLiteral("/caption_pages.png"), 4);
    SaveSheet(*caption.ScrollPages.Get(), out + QStringLiteral("/caption_scroll.png"), 4);

    CPhotowordCrol text;
    text.Width = 96;
    text.Height = 48;
    text.VAlign = 2;
    text.BackColor = 0;
    text.Reader.Doc = reader.Doc;
    text.RebuildPages();
    SaveSheet(*text.Pages.Get(), out + QStringLiteral("/text_pages.png"), 4);

    // A picture of 300 x 100 as a JPEG file, squeezed onto a page of 64 x 32.
    QImage drawing(300, 100, QImage::Format_RGB32);
    drawing.fill(Qt::black);
    {
        QPainter p(&drawing);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::red);
        p.drawEllipse(QRect(10, 10, 80, 80));
        p.setBrush(Qt::green);
        p.drawRect(QRect(110, 20, 80, 60));
        p.setBrush(Qt::yellow);
        p.drawPolygon(QPolygon({QPoint(210, 90), QPoint(250, 10), QPoint(290, 90)}));
    }
    const QString jpeg = out + QStringLiteral("/picture_source.jpg");
    drawing.save(jpeg, "JPEG", 90);
    CPhotopicCrol picture;
    picture.Width = 64;
    picture.Height = 32;
    picture.FilePath = jpeg;
    picture.LoadPictureFile();
    picture.RebuildPages();
    SaveSheet(*picture.Page.Get(), out + QStringLiteral("/picture_page.png"), 4);
    QFile::remove(jpeg);
    return 0;
}
