// The poster editor's commands, without widgets: captions, the frame store and timer,
// text boxes, templates and the export, with scripted dialogs.

#include <gtest/gtest.h>

#include "support/nonregularfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/font.h"
#include "platform/textcodec.h"
#include "poster/postereditor.h"
#include "poster_test_util.h"

namespace korva {
namespace {

using postertest::EditorFixture;
using postertest::LitPixels;

// Every caption starts with this title.
const QString kTitle = QStringLiteral("QuendelVessa电子海报编辑");

TEST(PosterEditor, CaptionsStartWithTheTitleAndCountNewPosters)
{
    EditorFixture f;
    // The fixture records each caption the editor hands on; creating the editor gives at least
    // two, the bare title and then the first new poster.
    ASSERT_GE(f.captions.size(), 2);
    EXPECT_EQ(f.captions[0], kTitle);
    EXPECT_EQ(f.captions[1], kTitle + QStringLiteral("  - 新建1"));
    // The fixture's dialogs return scripted answers in order. IDNO declines the new-poster prompt,
    // so the counter stays at 1, while IDYES creates poster 2.
    f.dialogs.answers = {IDNO};
    f.E().Button4Click();
    EXPECT_EQ(f.E().Caption, kTitle + QStringLiteral("  - 新建1"));
    f.dialogs.answers = {IDYES};
    f.E().Button4Click();
    EXPECT_EQ(f.E().Caption, kTitle + QStringLiteral("  - 新建2"));
    EXPECT_EQ(f.dialogs.shown.back().text, QStringLiteral("确定放弃当前编辑，建立新海报吗?"));
    // The caption is handed on every time, also unchanged, after a save.
    const int before = f.captions.size();
    // Two saves to the same path must each add a caption, even though the second is identical.
    ASSERT_TRUE(f.E().SaveTemplate(f.Path("a.xml")));
    ASSERT_TRUE(f.E().SaveTemplate(f.Path("a.xml")));
    EXPECT_EQ(f.captions.size(), before + 2);
    EXPECT_EQ(f.captions.back(), kTitle + QStringLiteral("  - ") + f.Path("a.xml"));
}

TEST(PosterEditor, StartsWithOneBlackFrameAndNoBox)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    // The panel is 4 pixels wider and higher than the 96 by 128 frame, whose bottom-right pixel is
    // (95,127).
    EXPECT_EQ(e.PanelSize(), QSize(100, 132));
    ASSERT_EQ(e.ImgLst.size(), 1u);
    EXPECT_EQ(e.ImgLst[0].GetPixel(95, 127), 0u);
    EXPECT_EQ(e.FrameCount, 1);
    EXPECT_TRUE(e.Timer1Enabled);
    EXPECT_EQ(e.BoxCount, 0);
    EXPECT_EQ(e.SelectedBox, -1);
    EXPECT_FALSE(e.CheckBox2.enabled);
    EXPECT_FALSE(e.GlyphButtonsEnabled);
    EXPECT_EQ(e.m1.font.color, LedRed);
}

TEST(PosterEditor, FrameTimerShowsFramesInTurn)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    // One frame: shown once, then the timer stops.
    e.SetBackgroundColour(LedGreen);
    e.Timer1Timer();
    EXPECT_EQ(e.backimg.GetPixel(0, 0), LedGreen);
    EXPECT_FALSE(e.Timer1Enabled);

    // The template holds three 1 by 1 frames. The frame count comes from the backimage elements
    // read, so it is 3 rather than the 7 in the frames attribute.
    ASSERT_TRUE(e.LoadTemplate([&] {
        const QString path = f.Path("three.xml");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("<Vessa width=\"1\" height=\"1\" frames=\"7\"><backimage><scanline>1</scanline></backimage>"
                   "<backimage><scanline>2</scanline></backimage><backimage><scanline>3</scanline></backimage></Vessa>");
        return path;
    }()));
    EXPECT_EQ(e.FrameCount, 3);
    // Ticks cycle red, green, yellow and then wrap to red, and the timer stays enabled with more
    // than one frame.
    const ColorRef expected[] = {LedRed, LedGreen, LedYellow, LedRed, LedGreen};
    for (ColorRef c : expected) {
        ASSERT_TRUE(e.Timer1Enabled);
        e.Timer1Timer();
        EXPECT_EQ(e.backimg.GetPixel(0, 0), c);
    }
}

TEST(PosterEditor, AtMostTenBoxesAndDeletedSlotsAreReused)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    for (int i = 1; i <= 10; ++i) {
        e.newwordsClick();
        EXPECT_EQ(e.SelectedBox, i);
    }
    // An eleventh click adds nothing and leaves box 10 selected.
    e.newwordsClick();
    EXPECT_EQ(e.SelectedBox, 10);
    EXPECT_EQ(e.LiveBoxes().size(), 10u);

    e.BoxClick(4);
    e.Button1Click();
    EXPECT_EQ(e.SelectedBox, -1);
    EXPECT_FALSE(e.s1.visible);
    // BoxCount counts slots used, not live boxes, so deleting box 4 leaves it at 10.
    EXPECT_EQ(e.BoxCount, 10);
    EXPECT_EQ(e.LiveBox(4), nullptr);

    // A new box takes the lowest free slot, and its default text names that slot number.
    e.newwordsClick();
    EXPECT_EQ(e.SelectedBox, 4);
    ASSERT_NE(e.LiveBox(4), nullptr);
    EXPECT_EQ(e.LiveBox(4)->Lines, (QStringList{QStringLiteral("文字框"), QStringLiteral("之4")}));
}

TEST(PosterEditor, NewBoxIsSelectedAndSizedToItsText)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.newwordsClick();
    const Ttextbar* b = e.Selected();
    ASSERT_NE(b, nullptr);
    // A new box starts at (2,2), sized 48 by 32 to its default text.
    EXPECT_EQ(b->ImageBounds, QRect(2, 2, 48, 32));
    EXPECT_TRUE(e.s1.visible);
    EXPECT_EQ(e.s1.bounds, b->ImageBounds);
    // The selection shape is stacked above the box image, so it receives the mouse.
    EXPECT_GT(e.s1.order, b->ImageOrder);
    EXPECT_EQ(b->TextColor, LedRed);
    EXPECT_EQ(b->LogFont.weight, 100);
    EXPECT_GT(LitPixels(b->Image, QRect(0, 0, 48, 32)), 40);

    // Normal mode: the box follows its text after every update.
    e.m1.text = QStringLiteral("长一些的文字\n二");
    e.Button3Click();
    EXPECT_EQ(e.Selected()->ImageBounds, QRect(2, 2, 96, 32));
    e.m1.text = QStringLiteral("短");
    e.Button3Click();
    EXPECT_EQ(e.Selected()->ImageBounds, QRect(2, 2, 16, 16));
    // No memo line: nothing to update.
    e.m1.text.clear();
    e.Button3Click();
    EXPECT_EQ(e.Selected()->Lines, QStringList{QStringLiteral("短")});
}

TEST(PosterEditor, FontDialogSetsBoldAs700AndClearsItAs100)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.newwordsClick();
    MemoFont chosen;
    // The chooser stub starts from the memo font and copies only bold and underline from the
    // chosen one.
    e.ChooseFont = [&](const MemoFont& start) {
        MemoFont out = start;
        out.bold = chosen.bold;
        out.underline = chosen.underline;
        return std::optional<MemoFont>(out);
    };
    chosen.bold = true;
    e.Button2Click();
    EXPECT_EQ(e.Selected()->LogFont.weight, 700);
    chosen.bold = false;
    chosen.underline = true;
    e.Button2Click();
    EXPECT_EQ(e.Selected()->LogFont.weight, 100);
    EXPECT_EQ(e.Selected()->LogFont.underline, 1);
    // Cancel keeps the memo font and still updates the box.
    e.ChooseFont = [](const MemoFont&) { return std::optional<MemoFont>(); };
    e.SpeedButton8Click();
    e.Button2Click();
    EXPECT_EQ(e.Selected()->TextColor, LedGreen);
}

TEST(PosterEditor, StretchModeScalesTheTextToTheBox)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.newwordsClick();
    // syn() copies the shape's new bounds to the box before stretch mode is switched on, so the
    // text is stretched to 90 by 60.
    e.s1.bounds = QRect(2, 2, 90, 60);
    e.syn();
    e.CheckBox1MouseUp(true);
    const Ttextbar* b = e.Selected();
    EXPECT_TRUE(b->StretchMode());
    EXPECT_EQ(b->ImageBounds.width(), 90);
    EXPECT_NEAR(b->ImageBounds.height(), 60, 2);
    EXPECT_GT(postertest::InkBounds(b->Image).width(), 70);
    // Turning stretch off again sizes the box back to its text, 48 by 32.
    e.CheckBox1MouseUp(false);
    EXPECT_EQ(e.Selected()->ImageBounds.size(), QSize(48, 32));
}

TEST(PosterEditor, GlyphModeShowsOnePatternOfTheCurrentPage)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.newwordsClick();
    e.CheckBox2MouseUp(true);
    const Ttextbar* b = e.Selected();
    EXPECT_EQ(b->FontName, QStringLiteral("Vessa"));
    EXPECT_TRUE(b->StretchMode());
    EXPECT_EQ(b->Lines, QStringList{PosterEditor::GlyphCaption(0, 0)});
    EXPECT_TRUE(e.GlyphButtonsEnabled);
    EXPECT_TRUE(e.UpDown1Enabled);
    EXPECT_TRUE(e.m1.readOnly);
    // The memo is read-only in glyph mode, shows a 32-pixel font and has the font and update
    // buttons disabled, while stretch mode is forced on and locked.
    EXPECT_EQ(e.m1.font.height, 32);
    EXPECT_FALSE(e.Button2Enabled);
    EXPECT_FALSE(e.Button3Enabled);
    EXPECT_TRUE(e.CheckBox1.checked);
    EXPECT_FALSE(e.CheckBox1.enabled);
    // Pattern 0 of page 0 is a full block: the box is lit all over.
    EXPECT_GT(LitPixels(b->Image, QRect(4, 4, 40, 24)), 40 * 24 * 9 / 10);

    // UpDown1Click picks page 2 and GlyphButtonClick picks pattern 5 on it, and that button is
    // then shown as down.
    e.UpDown1Click(2);
    e.GlyphButtonClick(5);
    EXPECT_EQ(e.Selected()->Lines, QStringList{PosterEditor::GlyphCaption(2, 5)});
    EXPECT_EQ(e.GlyphButtonDown, 5);

    // Selecting it again shows the glyph state; selecting a text box the normal one.
    e.newwordsClick();
    e.BoxClick(1);
    EXPECT_TRUE(e.CheckBox2.checked);
    EXPECT_TRUE(e.GlyphButtonsEnabled);
    EXPECT_EQ(e.m1.text, PosterEditor::GlyphCaption(2, 5));
    e.BoxClick(2);
    EXPECT_FALSE(e.CheckBox2.checked);
    EXPECT_FALSE(e.GlyphButtonsEnabled);
    EXPECT_EQ(e.m1.font.height, 16);

    e.BoxClick(1);
    // Leaving glyph mode restores the 宋体 face, a default line, and the stretch checkbox and update
    // button enabled.
    e.CheckBox2MouseUp(false);
    EXPECT_EQ(e.Selected()->FontName, QStringLiteral("宋体"));
    EXPECT_EQ(e.Selected()->Lines, QStringList{QStringLiteral("文字")});
    EXPECT_TRUE(e.CheckBox1.checked);
    EXPECT_TRUE(e.CheckBox1.enabled);
    EXPECT_TRUE(e.Button3Enabled);
}

TEST(PosterEditor, DraggingTheShapeMovesTheBoxAndRendersOnRelease)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.newwordsClick();
    // Grab the middle, move 20 right and 30 down.
    e.s1mousedown(20, 15, true);
    EXPECT_EQ(e.DragMode(), 1);
    e.s1mousemove(40, 45);
    // Moving from (20,15) to (40,45) adds (20,30) to (2,2), giving (22,32) with the size
    // unchanged.
    EXPECT_EQ(e.Selected()->ImageBounds, QRect(22, 32, 48, 32));
    e.s1mouseup();
    EXPECT_EQ(e.DragMode(), 0);
    EXPECT_EQ(e.Selected()->ImageBounds.topLeft(), QPoint(22, 32));
    // The left edge: the image follows the shape on every move.
    e.s1mousedown(0, 10, true);
    // A press on the left band gives mode 2.
    EXPECT_EQ(e.DragMode(), 2);
    e.s1mousemove(10, 10);
    // Moving the left edge 10 to the right gives x 32 and a width of 48-10 = 38.
    EXPECT_EQ(e.Selected()->ImageBounds, QRect(32, 32, 38, 32));
    e.s1mouseup();
    // Without the left button nothing is dragged.
    e.s1mousedown(20, 15, false);
    EXPECT_EQ(e.DragMode(), 0);
}

TEST(PosterEditor, BackgroundDialogAndBadFiles)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.SetBackgroundColour(LedGreen);
    // Cancelled: nothing changes.
    e.openpicClick();
    ASSERT_EQ(f.dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(f.dialogs.fileRequests[0].folder, f.Path(QStringLiteral("背景")));
    EXPECT_EQ(e.ImgLst[0].GetPixel(0, 0), LedGreen);
    // A file that cannot be read: a message, the frames stay.
    QFile bad(f.Path("bad.jpg"));
    bad.open(QIODevice::WriteOnly);
    bad.write("no picture");
    bad.close();
    f.dialogs.fileAnswers = {f.Path("bad.jpg")};
    e.openpicClick();
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    // The message is the prefix, the file path and the reason, and the frame stays green.
    EXPECT_EQ(f.dialogs.shown[0].text, QString::fromUtf16(u"无法载入") + f.Path("bad.jpg") +
                                           QString::fromUtf16(u"：图片数据无效或已损坏"));
    EXPECT_EQ(e.ImgLst.size(), 1u);
    EXPECT_EQ(e.ImgLst[0].GetPixel(0, 0), LedGreen);
    // A bitmap that is none, and one whose header claims 10,000 × 10,000: told in the
    // editor's words, naming the file (they were the decoder's English, naming nothing).
    QByteArray huge("BM", 2);
    // Appends v as four bytes, least significant first.
    const auto le32 = [&huge](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            huge.append(char((v >> (8 * i)) & 0xFF));
    };
    le32(54 + 4);
    le32(0);
    le32(54);
    for (std::uint32_t v : {40u, 10000u, 10000u})
        le32(v);
    huge.append("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; ++i)
        le32(0);
    huge.append(4, '\0');
    const std::pair<const char*, QByteArray> bitmaps[] = {{"bad.bmp", QByteArray("BMno picture")}, {"huge.bmp", huge}};
    const QString reasons[] = {QString::fromUtf16(u"图片数据无效或已损坏"), QString::fromUtf16(u"图像太大")};
    for (int i = 0; i < 2; ++i) {
        QFile file(f.Path(bitmaps[i].first));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bitmaps[i].second);
        file.close();
        f.dialogs.shown.clear();
        f.dialogs.fileAnswers = {f.Path(bitmaps[i].first)};
        e.openpicClick();
        // Each unreadable bitmap gives exactly one message and keeps the single frame.
        ASSERT_EQ(f.dialogs.shown.size(), 1u) << bitmaps[i].first;
        EXPECT_EQ(f.dialogs.shown[0].text,
                  QString::fromUtf16(u"无法载入") + f.Path(bitmaps[i].first) + QString::fromUtf16(u"：") + reasons[i])
            << f.dialogs.shown[0].text.toStdString();
        EXPECT_EQ(e.ImgLst.size(), 1u);
    }
    f.dialogs.shown.clear();
    // A GIF whose blocks the reader loses step with after its second image (a stray
    // byte): the two frames read are the background, and the user is told, naming it.
    const QByteArray head("GIF89a\x01\x00\x01\x00\x80\x00\x00" "\x00\x00\x00\xFF\x00\x00", 19);
    const QByteArray red("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00" "\x02\x02\x4C\x01\x00", 15);
    QFile gif(f.Path("lost.gif"));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    // The stray byte follows the second image, so only the first two frames are read.
    gif.write(head + red + red + "\x77" + red + red + ";");
    gif.close();
    f.dialogs.fileAnswers = {f.Path("lost.gif")};
    e.openpicClick();
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    EXPECT_EQ(f.dialogs.shown[0].text,
              f.Path("lost.gif") + QString::fromUtf16(u"：文件有损坏（未知的数据块类型），只保留了读出的2帧。"));
    // The frames read replace the frame list even though the file is damaged.
    EXPECT_EQ(e.ImgLst.size(), 2u);
}

// Compares size, frames pixel for pixel, and each live box's text, face, colour, bounds, font
// height, width and weight and its rendered image; other font fields are left out.
void ExpectSamePoster(const PosterEditor& a, const PosterEditor& b)
{
    EXPECT_EQ(a.PosterWidth, b.PosterWidth);
    EXPECT_EQ(a.PosterHeight, b.PosterHeight);
    ASSERT_EQ(a.ImgLst.size(), b.ImgLst.size());
    for (std::size_t i = 0; i < a.ImgLst.size(); ++i)
        EXPECT_EQ(a.ImgLst[i].Image(), b.ImgLst[i].Image()) << "frame " << i;
    const auto boxesA = a.LiveBoxes();
    const auto boxesB = b.LiveBoxes();
    ASSERT_EQ(boxesA.size(), boxesB.size());
    for (std::size_t i = 0; i < boxesA.size(); ++i) {
        EXPECT_EQ(boxesA[i]->Lines, boxesB[i]->Lines) << i;
        EXPECT_EQ(boxesA[i]->FontName, boxesB[i]->FontName) << i;
        EXPECT_EQ(boxesA[i]->TextColor, boxesB[i]->TextColor) << i;
        EXPECT_EQ(boxesA[i]->ImageBounds, boxesB[i]->ImageBounds) << i;
        EXPECT_EQ(boxesA[i]->LogFont.height, boxesB[i]->LogFont.height) << i;
        EXPECT_EQ(boxesA[i]->LogFont.width, boxesB[i]->LogFont.width) << i;
        EXPECT_EQ(boxesA[i]->LogFont.weight, boxesB[i]->LogFont.weight) << i;
        EXPECT_EQ(boxesA[i]->Image.Image(), boxesB[i]->Image.Image()) << i;
    }
}

TEST(PosterEditor, TemplatesRoundTripPixelAndBoxEqual)
{
    EditorFixture a;
    PosterEditor& e = a.E();
    // Two frames of all four colours, a bold box, a stretched box, a glyph box.
    FrameStore frames(2, Bitmap(96, 128, 0));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 96; ++x) {
            // Frame 0 mixes black, red and green, and frame 1 is a checkerboard of yellow and red
            // 8-pixel squares, so all four colours are saved.
            frames[0].SetPixel(x, y, (x + y) % 4 == 1 ? LedRed : (x * y) % 3 == 1 ? LedGreen : 0);
            frames[1].SetPixel(x, y, (x / 8 + y / 8) % 2 ? LedYellow : LedRed);
        }
    e.ImgLst = frames;
    e.FrameCount = 2;
    e.newwordsClick();
    e.m1.font.bold = true;
    // The text includes & and < > so that these characters are carried through the file.
    e.m1.text = QStringLiteral("粗体 & <b>");
    e.Button3Click();
    e.newwordsClick();
    e.s1.bounds = QRect(20, 40, 70, 50);
    e.syn();
    // The second box is stretched to 70 by 50 after its new bounds are synced.
    e.CheckBox1MouseUp(true);
    e.newwordsClick();
    e.CheckBox2MouseUp(true);
    e.UpDown1Click(3);
    // The glyph box uses page 3, pattern 31.
    e.GlyphButtonClick(31);
    ASSERT_TRUE(e.SaveTemplate(a.Path("poster.xml")));

    EditorFixture b;
    ASSERT_TRUE(b.E().LoadTemplate(a.Path("poster.xml")));
    ExpectSamePoster(e, b.E());
    // A loaded template has no selection.
    EXPECT_EQ(b.E().SelectedBox, -1);
    EXPECT_FALSE(b.E().s1.visible);
    EXPECT_EQ(b.E().DocumentName, a.Path("poster.xml"));
    EXPECT_EQ(b.E().Caption, kTitle + QStringLiteral("  - ") + a.Path("poster.xml"));
    // The proposed GIF name is the template's base name with .gif.
    EXPECT_EQ(b.E().ProposedGifName(), QStringLiteral("poster.gif"));

    // Normal-mode boxes are measured again: stored sizes do not count.
    QFile file(a.Path("poster.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    // Box 1 is in normal mode; its stored width and height are found in the file and replaced with
    // 300 by 99.
    const QRect first = e.LiveBox(1)->ImageBounds;
    const QByteArray stored = QStringLiteral("width=\"%1\" height=\"%2\"").arg(first.width()).arg(first.height()).toLatin1();
    ASSERT_TRUE(xml.contains(stored));
    xml.replace(stored, "width=\"300\" height=\"99\"");
    QFile edited(a.Path("edited.xml"));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(xml);
    edited.close();
    EditorFixture c;
    ASSERT_TRUE(c.E().LoadTemplate(a.Path("edited.xml")));
    // Confirms that the edited text really is what was loaded.
    ASSERT_TRUE(xml.contains("width=\"300\" height=\"99\""));
    // The result still equals the original, so the stored size of a normal-mode box was measured
    // again and ignored.
    ExpectSamePoster(e, c.E());
}

TEST(PosterEditor, RefusedTemplatesLeaveThePosterAsItWas)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.SetBackgroundColour(LedRed);
    e.newwordsClick();
    // Writes bytes to a file under the fixture path and returns that path.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(f.Path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return f.Path(name);
    };
    // A pipe, a socket, a folder or a device chosen as a template is refused at once
    // (a pipe held the window in its open for good).
    const test::SpecialFiles special(QStringLiteral("t.xml"));
    // These are cut-off XML, a different root element, and a box with a 字体 attribute but nothing
    // else.
    std::vector<QString> files = {
        write("broken.xml", "<Vessa width=\"4\""),
        write("other.xml", "<Poster/>"),
        write("badbox.xml", "<Vessa width=\"4\" height=\"4\" frames=\"1\"><backimage/><box 字体=\"x\"/></Vessa>"),
    };
    for (const auto& entry : special.Entries())
        files.push_back(entry.path);
    for (const QString& path : files) {
        f.dialogs.shown.clear();
        // Each refused file gives one message and leaves the size, frames, box and document name
        // as they were.
        EXPECT_FALSE(e.LoadTemplate(path)) << path.toStdString();
        EXPECT_EQ(f.dialogs.shown.size(), 1u);
        EXPECT_EQ(e.PosterWidth, 96);
        ASSERT_EQ(e.ImgLst.size(), 1u);
        EXPECT_EQ(e.ImgLst[0].GetPixel(0, 0), LedRed);
        EXPECT_EQ(e.LiveBoxes().size(), 1u);
        EXPECT_EQ(e.DocumentName, QStringLiteral("新建1"));
    }
    EXPECT_EQ(special.Released(), 0);
    // Only the message from the last refused file remains, since the list is cleared in each pass.
    EXPECT_EQ(f.dialogs.shown.size(), 1u);
    // Cancelled or declined: nothing is read.
    f.dialogs.answers = {IDYES};
    e.Button5Click();
    f.dialogs.answers = {IDNO};
    e.Button5Click();
    EXPECT_EQ(f.dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(f.dialogs.fileRequests[0].title, QStringLiteral("打开模板文件"));
    EXPECT_EQ(e.LiveBoxes().size(), 1u);
}

TEST(PosterEditor, TemplateWithMoreThanTenBoxesTakesTenAndSaysSo)
{
    EditorFixture f;
    QByteArray xml = "<Vessa width=\"96\" height=\"128\" frames=\"0\">";
    // Eleven boxes differ in their left position and text; the XML is encoded as GBK with a GB2312
    // declaration prepended.
    for (int i = 0; i < 11; ++i)
        xml += ToGbk(QStringLiteral("<文本框 字体=\"宋体\" left=\"%1\" top=\"2\" width=\"10\" height=\"10\" color=\"255\" "
                                    "font_w=\"0\" font_h=\"16\" font_bold=\"100\" font_Italic=\"0\" "
                                    "font_Underline=\"0\" font_StrikeOut=\"0\"><textline>%2</textline></文本框>")
                         .arg(2 + i)
                         .arg(i));
    xml.prepend("<?xml version=\"1.0\" encoding=\"GB2312\"?>");
    xml += "</Vessa>";
    QFile file(f.Path("eleven.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(xml);
    file.close();
    ASSERT_TRUE(f.E().LoadTemplate(f.Path("eleven.xml")));
    EXPECT_EQ(f.E().LiveBoxes().size(), 10u);
    EXPECT_EQ(f.E().BoxCount, 10);
    ASSERT_EQ(f.dialogs.shown.size(), 1u);
    // The message must mention the limit of 10.
    EXPECT_TRUE(f.dialogs.shown[0].text.contains(QStringLiteral("10"))) << f.dialogs.shown[0].text.toStdString();
    // No frame: nothing to export, and nothing is written.
    EXPECT_EQ(f.E().FrameCount, 0);
    f.dialogs.fileAnswers = {f.Path("out.gif")};
    // With no frames the export shows a message and never asks for a file, so the message count
    // rises to 2.
    f.E().Button7Click();
    EXPECT_EQ(f.dialogs.shown.size(), 2u);
    EXPECT_TRUE(f.dialogs.fileRequests.empty());
    EXPECT_FALSE(QFile::exists(f.Path("out.gif")));
}

TEST(PosterEditor, ExportDialogProposesTheDocumentName)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    // The first request has no answer and is cancelled; the proposed name is the document name
    // with .gif.
    e.Button7Click();
    ASSERT_EQ(f.dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(f.dialogs.fileRequests[0].fileName, QStringLiteral("新建1.gif"));
    EXPECT_EQ(f.dialogs.fileRequests[0].folder, f.Path(QStringLiteral("海报")));
    EXPECT_EQ(f.dialogs.fileRequests[0].title, QStringLiteral("保存为海报文件(.gif)"));
    // The timer keeps running after a cancelled export.
    EXPECT_TRUE(e.Timer1Enabled);
    f.dialogs.fileAnswers = {f.Path("poster.gif")};
    e.Button7Click();
    EXPECT_TRUE(QFile::exists(f.Path("poster.gif")));
    // The animation exported matches the editor's own tm1 data.
    EXPECT_EQ(e.tm1.SaveToData(), e.ExportGif.SaveToData());
}

TEST(PosterEditor, ExtensionFontsComeFromTheirFolder)
{
    QTemporaryDir dir;
    // A folder named like a font is created; it must not be counted.
    QDir(dir.path()).mkpath(QStringLiteral("扩展字库/sub.ttf"));
    const QString folder = PosterFonts::ExtensionFolder(dir.path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_VSX_FONT), folder + QStringLiteral("/a.ttf")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_VSX_FONT), folder + QStringLiteral("/B.TTF")));
    QFile notes(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // Both .ttf and .TTF are installed, notes.txt is skipped, and the count is 2.
    EXPECT_EQ(PosterFonts::InstallExtensionFonts(dir.path()), 2);
    EXPECT_EQ(ResolveFace(QStringLiteral("Vessa")), QStringLiteral("Vessa"));
    // No folder, no glyph font: nothing to say.
    QTemporaryDir empty;
    EXPECT_EQ(PosterFonts::InstallExtensionFonts(empty.path()), 0);
    // With no extension folder the count is 0, and with no glyph font InstallGlyphFont returns -1.
    EXPECT_EQ(PosterFonts::InstallGlyphFont(empty.path()), -1);
}

TEST(PosterEditor, FormClickAndCloseQuery)
{
    EditorFixture f;
    PosterEditor& e = f.E();
    e.newwordsClick();
    // A click on the form deselects the box, hides the shape and clears the memo.
    e.FormClick();
    EXPECT_FALSE(e.s1.visible);
    EXPECT_EQ(e.SelectedBox, -1);
    EXPECT_TRUE(e.m1.text.isEmpty());
    // IDNO keeps the window open and IDYES lets it close.
    f.dialogs.answers = {IDNO, IDYES};
    EXPECT_FALSE(e.FormCloseQuery());
    EXPECT_TRUE(e.FormCloseQuery());
    EXPECT_EQ(f.dialogs.shown.back().text, QStringLiteral("确定现在要退出吗?"));
}

} // namespace
} // namespace korva
