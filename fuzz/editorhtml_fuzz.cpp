// Any HTML through the Word import's rules into the editor's document, then the
// RTF writer and the item reader: the reader gives back the text that was written
// (one run a character, tabs as the reader's four ideographic spaces, characters
// without a code-page-936 form as "?"), and the editor, opened on what was read,
// writes a file that reads the same again.
#include <cstddef>
#include <cstdint>

#include <QTextDocument>

#include "content/picture/editordocument.h"
#include "content/picture/rtfreader.h"
#include "content/picture/rtfwriter.h"
#include "content/picture/wordimport.h"
#include "fuzzsupport.h"
#include "platform/textcodec.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

// The run texts the reader must give for a written paragraph.
std::vector<QByteArray> ExpectedRuns(const RtfWriter::Paragraph& p)
{
    std::vector<QByteArray> out;
    for (const RtfWriter::Run& r : p.runs) {
        const QString& t = r.text;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t u = t.at(i).unicode();
            if (u == '\t') {
                out.push_back(ToGbk(QString(4, QChar(0x3000))));
                continue;
            }
            if (u < 0x20 || u == 0x7F)
                continue;
            const bool pair = t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate();
            QByteArray gbk = ToGbk(t.mid(i, pair ? 2 : 1));
            if (pair)
                ++i;
            if (u >= 0x80 && gbk.size() != 2)
                gbk = "?";
            out.push_back(gbk);
        }
    }
    return out;
}

CRtfDoc Read(const QByteArray& rtf)
{
    CRtfReader reader;
    reader.UnitLimit = 1 << 20;
    if (!reader.ParseBytes(rtf))
        __builtin_trap();
    return reader.Doc;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::fuzz::StartApplication(argc, argv);
    korva::UiTexts().SetBuiltinTexts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const RtfWriter::Document imported = WordImport::FromHtml(html, QStringLiteral("宋体"));

    QTextDocument editor;
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(12.8);
    editor.setDefaultFont(font);
    LoadEditorDocument(editor, imported);
    const RtfWriter::Document written = EditorDocumentToRtf(editor);
    const CRtfDoc read = Read(RtfWriter::Write(written));

    const std::size_t paragraphs = std::max<std::size_t>(written.paragraphs.size(), 1);
    if (read.Paragraphs.size() != paragraphs)
        __builtin_trap();
    for (std::size_t k = 0; k < written.paragraphs.size(); ++k) {
        const std::vector<QByteArray> expected = ExpectedRuns(written.paragraphs[k]);
        const CRtfParagraph& p = read.Paragraphs[k];
        if (p.Runs.size() != expected.size() || p.Align != std::clamp(written.paragraphs[k].align, 0, 2))
            __builtin_trap();
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (p.Runs[i].Text != expected[i])
                __builtin_trap();
    }

    // Opened again on what was read, the editor writes what reads the same.
    QTextDocument again;
    again.setDefaultFont(font);
    LoadEditorDocument(again, read);
    if (!(Read(RtfWriter::Write(EditorDocumentToRtf(again))) == read))
        __builtin_trap();
    return 0;
}
