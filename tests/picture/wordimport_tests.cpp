/*
 * Checks how WordImport turns converter HTML into RtfWriter documents and how it runs an outside
 * converter program. FromHtml is fed small pages directly, one case per formatting rule, plus a
 * page that links a style sheet and a picture. Import is driven through shell scripts written into
 * the fixture's temporary folder; they log their arguments, write an HTML file or fail. Each
 * Import call must give either a whole document or an empty optional, and the process tests are
 * skipped where KORVA_NO_PROCESSES is defined.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "content/picture/rtfreader.h"
#include "content/picture/wordimport.h"
#include "picturetestkit.h"
#include "texts/uitexttable.h"
#include "support/waituntil.h"

using namespace korva;
using picturekit::TextOf;

// ThreadSanitizer's runtime cannot follow the clone() that starts a process.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVA_NO_PROCESSES 1
#endif
#endif

namespace {

// Every case that names no face of its own expects this face back, so it serves as the import's
// default face.
const QString kFace = QStringLiteral("宋体");

// The per-character rules of the import: only the sign's colours (else red), height
// (points + 3) × 16, face, styles, alignment and spacing in twentieths of a line.
TEST(WordImport, HtmlRules)
{
    // Format is brace-initialised as face, height, colour, then the style flags, so {kFace, 240,
    // 255} is the untouched default: 12 pt gives (12 + 3) × 16 = 240, and 255 is the red given to
    // any colour outside the sign's set.
    struct Case {
        const char* name;
        const char* html;
        RtfWriter::Format format;
        int align;
        // In twentieths of a line, single spacing is 240; 150% gives 240 × 1.5 = 360 and 115%
        // gives 276.
        int lineSpacing;
    } cases[] = {
        {"plain", "<p>x</p>", {kFace, 240, 255}, 0, 240},
        {"green", "<p><font color=\"#00ff00\">x</font></p>", {kFace, 240, 65280}, 0, 240},
        {"yellow", "<p><font color=\"#ffff00\">x</font></p>", {kFace, 240, 65535}, 0, 240},
        {"blue is red", "<p><font color=\"#0000ff\">x</font></p>", {kFace, 240, 255}, 0, 240},
        {"black is red", "<p><font color=\"#000000\">x</font></p>", {kFace, 240, 255}, 0, 240},
        {"16pt", "<p><span style=\"font-size:16pt\">x</span></p>", {kFace, 304, 255}, 0, 240},
        {"9.5pt", "<p><span style=\"font-size:9.5pt\">x</span></p>", {kFace, 200, 255}, 0, 240},
        {"face", "<p><font face=\"Times New Roman, serif\">x</font></p>", {QStringLiteral("Times New Roman"), 240, 255}, 0, 240},
        {"styles", "<p><b><i><u>x</u></i></b></p>", {kFace, 240, 255, true, true, true}, 0, 240},
        {"centre", "<p align=\"center\">x</p>", {kFace, 240, 255}, 1, 240},
        {"right", "<p align=\"right\">x</p>", {kFace, 240, 255}, 2, 240},
        {"1.5 lines", "<p style=\"line-height: 150%\">x</p>", {kFace, 240, 255}, 0, 360},
        {"115%", "<p style=\"line-height: 115%\">x</p>", {kFace, 240, 255}, 0, 276},
        {"leading space", "<p>\n<span style=\"font-size:20pt\"> </span>x</p>", {kFace, 240, 255}, 0, 240},
    };
    // The 9.5pt case shows half points survive: (9.5 + 3) × 16 = 200. The leading-space case shows
    // a whitespace-only span before the text leaves no run, so its 20 pt height never reaches the
    // x.
    for (const Case& c : cases) {
        const RtfWriter::Document doc = WordImport::FromHtml(QString::fromUtf8(c.html), kFace);
        ASSERT_EQ(doc.paragraphs.size(), 1u) << c.name;
        const RtfWriter::Paragraph& p = doc.paragraphs[0];
        // Exactly one run per case means the wrapping tags add no empty runs and no format splits
        // the text.
        ASSERT_EQ(p.runs.size(), 1u) << c.name;
        EXPECT_EQ(p.runs[0].text, QStringLiteral("x")) << c.name;
        EXPECT_EQ(p.runs[0].format, c.format) << c.name;
        EXPECT_EQ(p.align, c.align) << c.name;
        EXPECT_EQ(p.lineSpacing, c.lineSpacing) << c.name;
    }
}

// Nothing the page refers to is loaded: a style sheet beside it that would make the
// text bold is not applied, a picture leaves no character.
TEST(WordImport, HtmlLoadsNoResource)
{
    // The sheet is a real file reached by a file URL, so a loader that followed links would find
    // it and turn the text bold and green.
    QTemporaryDir dir;
    const QString css = dir.filePath(QStringLiteral("s.css"));
    QFile f(css);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("p { font-weight: bold; color: #00ff00 }");
    f.close();
    const QString url = QUrl::fromLocalFile(css).toString();
    const QString html = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                                        "<body><p>a<img src=\"%2\">b</p></body></html>")
                             .arg(url, QUrl::fromLocalFile(dir.filePath(QStringLiteral("p.png"))).toString());
    const RtfWriter::Document doc = WordImport::FromHtml(html, kFace);
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    // The img between a and b must add no placeholder character, so the text is exactly "ab".
    EXPECT_EQ(TextOf(doc.paragraphs[0]), QStringLiteral("ab"));
    for (const RtfWriter::Run& r : doc.paragraphs[0].runs) {
        EXPECT_FALSE(r.format.bold);
        // 255 is the default red, not the sheet's green.
        EXPECT_EQ(r.format.colour, 255);
    }
}

// A stand-in converter (a script) shows how the converter is run: an argument list
// with a private profile and output folder and the file's absolute path; failures
// and time-outs give nothing.
class FakeConverter : public ::testing::Test {
protected:
    // Skipping in SetUp also skips the test body, so no script is ever started under
    // ThreadSanitizer.
    void SetUp() override
    {
#ifdef KORVA_NO_PROCESSES
        GTEST_SKIP() << "no processes under ThreadSanitizer";
#endif
        ASSERT_TRUE(dir.isValid());
    }

    // Each call bumps count, giving soffice-1, soffice-2 and so on, so several scripts in one test
    // never overwrite each other. The shebang comes first and only the owner may read, write and
    // run the file, so it can be executed as the converter.
    QString Script(const QByteArray& body)
    {
        const QString path = dir.filePath(QStringLiteral("soffice-%1").arg(++count));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The one-byte file is closed when the QFile goes out of scope on return, so its content is on
    // disk before Import reads it.
    QString Input(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }

    // Scripts, inputs and the argument log all live here and are removed with the fixture.
    QTemporaryDir dir;
    int count = 0;
};

TEST_F(FakeConverter, ArgumentsAndHtml)
{
    // The script appends one argument per line, so the log can be split back into the argument
    // list.
    const QString log = dir.filePath(QStringLiteral("args.txt"));
    // Writes each argument on a line, then <outdir>/<base>.html.
    const QString converter = Script(QStringLiteral("for a in \"$@\"; do echo \"$a\" >> '%1'; done\n"
                                                    "while [ \"$1\" != --outdir ]; do shift; done\n"
                                                    "printf '<p align=\"center\"><b>ok;$x</b></p>' > \"$2/-it.html\"\n")
                                         .arg(log)
                                         .toUtf8());
    // The input's name starts with "-"; the script writes "$2/-it.html", the input's base name
    // inside the folder that follows --outdir, which is where Import looks for the result.
    const QString input = Input(QStringLiteral("-it.doc"));
    const std::optional<RtfWriter::Document> doc = WordImport::Import(input, kFace, converter, 20000);
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->paragraphs.size(), 1u);
    // The text comes back literally: printf's format is single-quoted, so the shell leaves $x
    // alone, and the semicolon stays plain text.
    EXPECT_EQ(TextOf(doc->paragraphs[0]), QStringLiteral("ok;$x"));
    EXPECT_EQ(doc->paragraphs[0].align, 1);
    EXPECT_TRUE(doc->paragraphs[0].runs[0].format.bold);

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Nine arguments: the profile setting, five options, --outdir, its folder and the input.
    ASSERT_EQ(args.size(), 9);
    EXPECT_TRUE(args[0].startsWith(QStringLiteral("-env:UserInstallation=file:///")));
    EXPECT_EQ(args.mid(1, 5), (QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                          QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"),
                                          QStringLiteral("html")}));
    EXPECT_EQ(args[6], QStringLiteral("--outdir"));
    // The private output folder is created under the system temporary path.
    EXPECT_NE(args[7].indexOf(QDir::tempPath()), -1);
    EXPECT_EQ(args[8], input); // absolute: a leading "-" is no option
    // The private folder is gone afterwards.
    EXPECT_FALSE(QFileInfo::exists(args[7]));
}

TEST_F(FakeConverter, FailuresGiveNothing)
{
    // The input exists, so each failure below comes from the converter side.
    const QString input = Input(QStringLiteral("a.doc"));
    // An empty converter path and a path to no program both give nothing without running anything.
    EXPECT_FALSE(WordImport::Import(input, kFace, QString(), 20000));
    EXPECT_FALSE(WordImport::Import(input, kFace, dir.filePath(QStringLiteral("missing")), 20000));
    // A converter exiting with a non-zero status gives nothing even before any HTML is looked for.
    EXPECT_FALSE(WordImport::Import(input, kFace, Script("exit 1\n"), 20000));
    EXPECT_FALSE(WordImport::Import(input, kFace, Script("exit 0\n"), 20000)); // no HTML
    // A converter that succeeds still gives nothing when the input file does not exist.
    EXPECT_FALSE(WordImport::Import(dir.filePath(QStringLiteral("none.doc")), kFace, Script("exit 0\n"), 20000));
    // Too large an answer.
    EXPECT_FALSE(WordImport::Import(
        input, kFace,
        Script("while [ \"$1\" != --outdir ]; do shift; done\n"
               "head -c 17000000 /dev/zero > \"$2/a.html\"\n"),
        20000));
    // A converter that never ends is given up at the time-out, not waited out.
    QElapsedTimer timer;
    timer.start();
    // exec replaces the shell with sleep, so the process Import started is the sleeping one and
    // stopping it ends the wait; the 300 ms limit is far below the 600 s sleep.
    EXPECT_FALSE(WordImport::Import(input, kFace, Script("exec sleep 600\n"), 300));
    // Finishing within test::kPatience shows Import stopped at its own time-out rather than
    // waiting for the script.
    EXPECT_LT(timer.elapsed(), std::chrono::milliseconds(test::kPatience).count());
}

} // namespace
