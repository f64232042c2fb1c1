#include <gtest/gtest.h>

#include "content/picture/wordimport.h"
#include "picturetestkit.h"

using namespace korva;
using picturekit::TextOf;

namespace {

const QString kFace = QStringLiteral("宋体");

// With the word processor installed: the foreign RTF and the Word document of the
// test data come in with their text, colours, sizes, styles and alignments.
TEST(WordImportWithConverter, ForeignRtfAndWordDocument)
{
    const QString converter = WordImport::FindConverter();
    if (converter.isEmpty())
        GTEST_SKIP() << "no soffice installed";
    for (const char* name : {"foreign.rtf", "foreign.doc"}) {
        const QString path = QStringLiteral(KORVA_TEST_DATA "/picture/") + QLatin1String(name);
        // A loaded machine can take long for the first start of a profile.
        const std::optional<RtfWriter::Document> doc = WordImport::Import(path, kFace, converter, 300000);
        ASSERT_TRUE(doc.has_value()) << name;
        ASSERT_EQ(doc->paragraphs.size(), 2u) << name;
        const RtfWriter::Paragraph& first = doc->paragraphs[0];
        const RtfWriter::Paragraph& second = doc->paragraphs[1];
        EXPECT_EQ(TextOf(first).simplified(), QStringLiteral("Green bold blue")) << name;
        EXPECT_EQ(first.align, 1) << name;
        EXPECT_EQ(first.runs.front().format.colour, 65280) << name;
        EXPECT_EQ(first.runs.front().format.height, (12 + 3) * 16) << name;
        EXPECT_EQ(first.runs.front().format.face, QStringLiteral("Times New Roman")) << name;
        EXPECT_EQ(first.runs.back().format.colour, 255) << name; // blue is no sign colour
        bool bold = false;
        for (const RtfWriter::Run& r : first.runs)
            bold = bold || (r.text == QStringLiteral("bold") && r.format.bold);
        EXPECT_TRUE(bold) << name;
        EXPECT_EQ(TextOf(second).simplified(), QStringLiteral("中文 under")) << name;
        EXPECT_EQ(second.align, 2) << name;
        EXPECT_EQ(second.lineSpacing, 360) << name;
        EXPECT_TRUE(second.runs.front().format.italic) << name;
        EXPECT_EQ(second.runs.front().format.height, (16 + 3) * 16) << name;
        EXPECT_TRUE(second.runs.back().format.underline) << name;
    }
}

} // namespace
