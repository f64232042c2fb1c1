// Tools menu and test patterns: programs found on the search path and started
// without a shell, the hatch and solid patterns, their bitmap files, and the test
// project built from them.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "platform/settingsstore.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"
#include "support/waituntil.h"

using namespace korva;
using namespace canvastest;

namespace {

// --- patterns ---

TEST(CanvasPatterns, OneColourScreenGetsRedHatchAndSolidRed)
{
    const auto patterns = CKORVAView::MakeTestPatterns(24, 8, OneColor);
    ASSERT_EQ(patterns.size(), 2u);
    // Diagonals from (8i, 0) down to the left: lit where x + y is a multiple of 8.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(patterns[0].GetPixel(x, y), (x + y) % 8 == 0 ? LedRed : ColorRef(0)) << x << "," << y;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(patterns[1].GetPixel(x, y), LedRed);
}

TEST(CanvasPatterns, TwoColourScreenGetsSixInOrder)
{
    const auto patterns = CKORVAView::MakeTestPatterns(16, 16, TwoColor);
    ASSERT_EQ(patterns.size(), 6u);
    // Each hatch is drawn over the one before: the same lines, the newest colour.
    EXPECT_EQ(patterns[0].GetPixel(8, 0), LedRed);
    EXPECT_EQ(patterns[1].GetPixel(8, 0), LedGreen);
    EXPECT_EQ(patterns[2].GetPixel(8, 0), LedYellow);
    EXPECT_EQ(patterns[2].GetPixel(9, 0), ColorRef(0));
    EXPECT_EQ(patterns[3].GetPixel(9, 0), LedRed);
    EXPECT_EQ(patterns[4].GetPixel(9, 5), LedGreen);
    EXPECT_EQ(patterns[5].GetPixel(15, 15), LedYellow);
}

class CanvasHatchCover : public ::testing::TestWithParam<QSize> {};

TEST_P(CanvasHatchCover, EveryDiagonalOfTheBitmapIsDrawn)
{
    const QSize s = GetParam();
    const Bitmap hatch = CKORVAView::MakeTestPatterns(s.width(), s.height(), OneColor)[0];
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            ASSERT_EQ(hatch.GetPixel(x, y) == LedRed, (x + y) % 8 == 0) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasHatchCover,
                         ::testing::Values(QSize(64, 32), QSize(13, 10), QSize(7, 15), QSize(1, 1), QSize(30, 3)));

TEST(CanvasPatterns, BitmapFileBytesAreA24BitBottomUpBitmap)
{
    QTemporaryDir dir;
    Bitmap b(2, 2);
    b.SetPixel(0, 0, RGBColor(1, 2, 3));
    b.SetPixel(1, 0, RGBColor(4, 5, 6));
    b.SetPixel(0, 1, RGBColor(7, 8, 9));
    b.SetPixel(1, 1, RGBColor(10, 11, 12));
    const QString path = dir.filePath(QStringLiteral("t.bmp"));
    ASSERT_TRUE(CKORVAView::SaveBitmapFile(path, b));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Rows of 2 x 3 bytes padded to 8; 16 bytes of pixels and 54 of headers.
    const unsigned char expected[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,           // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,         // size, width, height, planes, bits
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        9, 8, 7, 12, 11, 10, 0, 0,                                // bottom row first, blue green red
        3, 2, 1, 6, 5, 4, 0, 0,
    };
    ASSERT_EQ(bytes.size(), int(sizeof(expected)));
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(expected), sizeof(expected)));
}

TEST(CanvasPatterns, QtReadsThePatternFilesBack)
{
    QTemporaryDir dir;
    const auto patterns = CKORVAView::MakeTestPatterns(37, 11, TwoColor);
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        const QString path = dir.filePath(QStringLiteral("p%1.bmp").arg(k));
        ASSERT_TRUE(CKORVAView::SaveBitmapFile(path, patterns[k]));
        QImage read(path);
        ASSERT_FALSE(read.isNull()) << k;
        ASSERT_EQ(read.size(), QSize(37, 11));
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(Bitmap::FromQRgb(read.pixel(x, y)), patterns[k].GetPixel(x, y)) << k << ": " << x << "," << y;
    }
    EXPECT_FALSE(CKORVAView::SaveBitmapFile(dir.filePath(QStringLiteral("no/such/folder.bmp")), patterns[0]));
    EXPECT_FALSE(CKORVAView::SaveBitmapFile(dir.filePath(QStringLiteral("null.bmp")), Bitmap()));
}

// --- the test command ---

TEST(CanvasPatterns, CancelledSaveKeepsTheProject)
{
    ViewRig rig(64, 32);
    TestArea* a = rig.Add();
    rig.frame.Clear();
    rig.dialogs.answers = {IDYES}; // save; the save dialog is then cancelled
    EXPECT_FALSE(rig.view->TestPatternsWith(TestKind()));
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Text(542));
    EXPECT_EQ(rig.dialogs.shown[0].caption, UiTexts().Text(578));
    EXPECT_EQ(rig.dialogs.shown[0].buttons, int(MB_YESNO));
    EXPECT_EQ(rig.view->AreaSlot(KindStaticText).At(0), a);
    EXPECT_EQ(rig.frame.Count(UM_CLEARTREE), 0);
    EXPECT_EQ(rig.frame.Count(UM_ADDPICTURES), 0);
}

TEST(CanvasPatterns, TestProjectIsOneFullScreenAreaWithThePictures)
{
    ViewRig rig(64, 32);
    rig.view->LedParameters.Color = TwoColor;
    rig.view->OnAddProgram(); // two programs: the question for several programs
    rig.Add();
    rig.dialogs.answers = {IDNO};
    // The settings files are read again by the start-up; they keep this screen.
    rig.view->ReadWriteLedConfig("w");
    ASSERT_TRUE(rig.view->TestPatternsWith(TestKind()));
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Text(541));
    EXPECT_EQ(rig.dialogs.shown[0].caption, UiTexts().Text(577));

    ASSERT_EQ(rig.view->ProgramArray.Size(), 1);
    EXPECT_EQ(rig.view->ProgramArray.RunningNumber, 0);
    EXPECT_EQ(rig.view->AreaSlot(KindStaticText).Size(), 0);
    ASSERT_EQ(rig.view->AreaSlot(KindPhoto).Size(), 1);
    const CControlWindow* area = rig.view->AreaSlot(KindPhoto).At(0);
    EXPECT_EQ(area->Key, QStringLiteral("Photo,0"));
    EXPECT_EQ(area->Name, UiTexts().Format(480, {0}));
    EXPECT_EQ(QSize(area->Width, area->Height), QSize(64, 32));
    EXPECT_EQ(area->ScreenPos, QPoint(0, 0));
    EXPECT_EQ(rig.Program().WindowKeys, QStringList{area->Key});
    EXPECT_EQ(rig.Program().WindowCount, 1);

    ASSERT_EQ(rig.frame.Count(UM_ADDPICTURES), 1);
    const auto* paths = fromLParam<QStringList>(rig.frame.Of(UM_ADDPICTURES)[0].lParam);
    ASSERT_NE(paths, nullptr); // the list lives on the view's stack only during the send
    const QString folder = rig.view->TestPatternFolder();
    ASSERT_FALSE(folder.isEmpty());
    for (int k = 1; k <= 6; ++k) {
        const QString file = folder + QStringLiteral("/test%1.bmp").arg(k);
        EXPECT_TRUE(QFileInfo::exists(file)) << k;
        EXPECT_FALSE(QImage(file).isNull());
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/test7.bmp")));
    // A private folder: only this user may look into it.
    const QFile::Permissions perms = QFileInfo(folder).permissions();
    EXPECT_FALSE(perms & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup));
    EXPECT_EQ(ViewItems(*rig.view), TreeItems(rig.frame));
}

TEST(CanvasPatterns, OneProgramWithoutWindowsIsNotAsked)
{
    ViewRig rig(64, 32);
    rig.view->ReadWriteLedConfig("w");
    ASSERT_TRUE(rig.view->TestPatternsWith(TestKind()));
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.view->AreaSlot(KindPhoto).Size(), 1);
    // A picture-text area added afterwards gets the next key number.
    TestArea* next = rig.Add(KindPhoto);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Key, QStringLiteral("Photo,1"));
}

// --- tools ---

// A folder on the search path holding stand-in programs that note their start.
struct FakePath {
    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    QByteArray savedPath = qgetenv("PATH");

    // The tool settings of the tests are their own, never the user's.
    FakePath()
    {
        qputenv("PATH", dir.path().toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    }
    ~FakePath() { qputenv("PATH", savedPath); }

    QString Marker(const QString& name) const { return dir.filePath(name + QStringLiteral(".started")); }
    void AddProgram(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Records its arguments; quotes would show if a shell had split a line.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '%1'\n").arg(Marker(name)).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString WaitFor(const QString& name) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < std::chrono::milliseconds(test::kPatience).count()) {
            QFile f(Marker(name));
            if (f.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(f.readAll());
                if (!text.isEmpty())
                    return text;
            }
            QThread::msleep(20);
        }
        return QString();
    }
};

TEST(CanvasTools, FirstProgramFoundOnThePathIsStartedWithoutArguments)
{
    FakePath path;
    path.AddProgram(QStringLiteral("xcalc"));
    path.AddProgram(QStringLiteral("galculator"));
    ViewRig rig;
    ASSERT_TRUE(rig.view->OnEditCommand(32841));
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // galculator comes before xcalc in the list; xcalc is not started.
    EXPECT_EQ(path.WaitFor(QStringLiteral("galculator")), path.dir.filePath(QStringLiteral("galculator")) + QLatin1Char('|'));
    EXPECT_FALSE(QFileInfo::exists(path.Marker(QStringLiteral("xcalc"))));
}

TEST(CanvasTools, MissingToolIsReported)
{
    FakePath path;
    ViewRig rig;
    std::vector<QString> started;
    rig.view->StartProgram = [&](const QString& program, const QStringList&) {
        started.push_back(program);
        return true;
    };
    for (int id : {32838, 32839, 32841})
        rig.view->OnEditCommand(id);
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(rig.dialogs.shown.size(), 3u);
    EXPECT_TRUE(rig.dialogs.shown[0].text.contains(QStringLiteral("kolourpaint")));
    EXPECT_TRUE(rig.dialogs.shown[1].text.contains(QStringLiteral("gedit")));
    EXPECT_TRUE(rig.dialogs.shown[2].text.contains(QStringLiteral("xcalc")));
    EXPECT_EQ(rig.dialogs.shown[2].caption, QStringLiteral("计算器"));
}

TEST(CanvasTools, NamesComeFromTheSettingsWhenSet)
{
    FakePath path;
    path.AddProgram(QStringLiteral("my editor"));
    {
        SettingsStore settings;
        settings.setValue(QStringLiteral("Tools/TextEditor"), QStringList{QStringLiteral("nothing-here"),
                                                                           QStringLiteral("my editor")});
    }
    ViewRig rig;
    std::vector<std::pair<QString, QStringList>> started;
    rig.view->StartProgram = [&](const QString& program, const QStringList& arguments) {
        started.emplace_back(program, arguments);
        return true;
    };
    rig.view->OnToolNotepad();
    ASSERT_EQ(started.size(), 1u);
    // A name with a space is one program, not a command line.
    EXPECT_EQ(started[0].first, path.dir.filePath(QStringLiteral("my editor")));
    EXPECT_TRUE(started[0].second.isEmpty());
}

TEST(CanvasTools, AProgramThatDoesNotStartIsReported)
{
    FakePath path;
    path.AddProgram(QStringLiteral("pinta"));
    ViewRig rig;
    rig.view->StartProgram = [](const QString&, const QStringList&) { return false; };
    rig.view->OnToolPaint();
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_TRUE(rig.dialogs.shown[0].text.contains(QStringLiteral("pinta")));
}

} // namespace
