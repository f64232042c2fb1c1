// A save under a real address-space limit, each in a process of its own: three
// pictures of 1024 x 1024, the area made narrower, the two the resize left at their
// old size drawn by the save. With the room a drawing needs held by mappings kept for
// reuse, the save lets them go and draws again: the file is whole, as it is for a
// picture chosen and not drawn yet. With no room for a drawing at all, the two are
// stored at the area's size as the area holds them, the user is told, and the file
// opens to the same pictures.
#include <cstdio>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/processstatus.h"
#include "platform/freedmemory.h"
#include "platform/ownedbuffer.h"
#include "support/sanitized.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

constexpr int kLimitSide = 1024;

QString LimitPictureName(int i)
{
    return UiTexts().Text(CPhotoCrol::PictureWordSlot) + QString::number(i + 1);
}

// Whether the picture item holds the same page image in both.
bool SameHeldImage(const CPhotoCrol& a, const CPhotoCrol& b, int i)
{
    return a.PictureItems.at(i)->FileBytes == b.PictureItems.at(i)->FileBytes;
}

// Run only by the test below: the case KORVA_SAVELIMIT_CASE names ("kept": the room
// a drawing needs held by kept mappings; "none": no room for a drawing; "undrawn": as
// "kept", the picture chosen and not drawn yet, in an area left out, whose save
// stores each item as it stands). Prints what it found.
TEST(SaveUnderLimitChild, Run)
{
    const QByteArray which = qgetenv("KORVA_SAVELIMIT_CASE");
    if (which.isEmpty())
        GTEST_SKIP() << "started by SaveUnderLimit only";
    Rig rig(kLimitSide, kLimitSide);
    rig.view->LedParameters.LedWidth = kLimitSide;
    rig.view->LedParameters.LedHeight = kLimitSide;
    const int pictures = which == "undrawn" ? 1 : 3;
    for (int i = 0; i < pictures; ++i) {
        // Every pixel its own colour, each picture its own.
        Bitmap picture(kLimitSide, kLimitSide, 0);
        for (int y = 0; y < kLimitSide; ++y)
            for (int x = 0; x < kLimitSide; ++x)
                picture.SetPixel(x, y, RGBColor((x * 7 + y + i * 85) & 0xFF, (y * 13 + x * 3) & 0xFF, (x ^ y) & 0xFF));
        const QString path = QDir(rig.folder.path()).filePath(QStringLiteral("p%1.bmp").arg(i));
        ASSERT_TRUE(WriteBitmapFile(path, picture));
        if (which == "undrawn") {
            // The record an add makes, before its drawing.
            rig.area->FilePath = path;
            rig.area->CurrentItemName = LimitPictureName(i);
            rig.area->AddPictureRecord();
            rig.area->CostLeftOut = true;
            ASSERT_TRUE(rig.area->PictureItems.back()->FileUndrawn);
            continue;
        }
        rig.Send(2755, [&](CPhotoCrol& c) {
            c.CurrentItemName = LimitPictureName(i);
            c.FilePath = path;
        });
    }
    if (which != "undrawn") {
        rig.Send(2728, [&](CPhotoCrol& c) { c.Width = kLimitSide - 32; });
        ASSERT_EQ(rig.area->Width, kLimitSide - 32);
    }
    // The whole save, made without a limit.
    const QString target = QDir(rig.folder.path()).filePath(QStringLiteral("limited.ZQ"));
    ASSERT_TRUE(rig.view->SaveProjectTo(target));
    const QByteArray whole = ReadAll(target);
    ReturnFreedMemory();
    std::int64_t room = std::int64_t(2) << 20;
    if (which == "kept" || which == "undrawn") {
        // Blocks of a size no drawing asks for, let go together: kept for reuse.
        std::vector<OwnedBuffer> blocks;
        for (int i = 0; i < 8; ++i)
            blocks.emplace_back(std::size_t(4) << 20 | 4096, false);
        blocks.clear();
        ASSERT_GE(KeptMappingBytes(), std::size_t(24) << 20);
        room = std::int64_t(6) << 20;
    }
    // The soft limit alone: raised again for the open below.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    const rlimit cap{rlim_t(test::ProcessStatusBytes("VmSize:") + room), before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
    rig.view->Modified = true;
    rig.dialogs.shown.clear();
    const bool saved = rig.view->SaveProjectTo(target);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    const QStringList said = Said(rig);
    std::printf("SAVELIMIT area=%s\n", rig.area->Name.toUtf8().constData());
    std::printf("SAVELIMIT saved=%d whole=%d\n", int(saved), int(ReadAll(target) == whole));
    for (const QString& text : said)
        std::printf("SAVELIMIT said=%s\n", text.toUtf8().constData());
    if (saved && ReadAll(target) != whole) {
        // Opened again: each picture holds the image the area held.
        Rig back(kLimitSide, kLimitSide);
        back.view->LedParameters.LedWidth = kLimitSide;
        back.view->LedParameters.LedHeight = kLimitSide;
        ASSERT_TRUE(back.view->OpenProjectFrom(target));
        const auto* area = dynamic_cast<CPhotoCrol*>(back.view->AreaSlot(KindPhoto).At(0));
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->PictureItems.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            const PINGDATA page = area->PictureItems.at(i)->PageRecord();
            std::printf("SAVELIMIT reopened %d same=%d page=%dx%d\n", i, int(SameHeldImage(*rig.area, *area, i)), page.Width,
                        page.Height);
        }
    }
    std::fflush(stdout);
}

// The child's lines, without their mark.
QStringList SaveLimitLines(const QByteArray& which)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_SAVELIMIT_CASE"), QString::fromLatin1(which));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SaveUnderLimitChild.Run")});
    EXPECT_TRUE(child.waitForFinished(5 * 60 * 1000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    QStringList lines;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("SAVELIMIT "))
            lines << QString::fromUtf8(line.mid(10));
    return lines;
}

TEST(SaveUnderLimit, KeptMappingsGoBeforeTheDrawingIsGivenUp)
{
#ifdef KORVA_TEST_SANITIZED
    GTEST_SKIP() << "an address-space limit does not mix with the checkers' shadow memory";
#else
    const QStringList lines = SaveLimitLines("kept");
    ASSERT_FALSE(lines.isEmpty());
    const QStringList expected = {QStringLiteral("saved=1 whole=1"), QStringLiteral("said=") + UiTexts().Text(534)};
    EXPECT_EQ(lines.mid(1).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
#endif
}

TEST(SaveUnderLimit, KeptMappingsGoBeforeAChosenPictureIsGivenUp)
{
#ifdef KORVA_TEST_SANITIZED
    GTEST_SKIP() << "an address-space limit does not mix with the checkers' shadow memory";
#else
    const QStringList lines = SaveLimitLines("undrawn");
    ASSERT_FALSE(lines.isEmpty());
    const QStringList expected = {QStringLiteral("saved=1 whole=1"), QStringLiteral("said=") + UiTexts().Text(534)};
    EXPECT_EQ(lines.mid(1).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
#endif
}

TEST(SaveUnderLimit, WithoutRoomToDrawThePicturesAreSavedAsHeld)
{
#ifdef KORVA_TEST_SANITIZED
    GTEST_SKIP() << "an address-space limit does not mix with the checkers' shadow memory";
#else
    UiTexts().SetBuiltinTexts();
    const QStringList lines = SaveLimitLines("none");
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("area=")));
    const QString told = UiTexts().Format(msg::SavedPicturesAsHeld,
                                          {QStringLiteral("limited.ZQ"), lines[0].mid(5),
                                           JoinedNames({LimitPictureName(0), LimitPictureName(1)})});
    const QStringList expected = {QStringLiteral("saved=1 whole=0"), QStringLiteral("said=") + told,
                                  QStringLiteral("reopened 0 same=1 page=992x1024"),
                                  QStringLiteral("reopened 1 same=1 page=992x1024")};
    EXPECT_EQ(lines.mid(1).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
#endif
}

} // namespace
} // namespace korva
