// The close sequence: both settings files written whatever the answer; Yes saves
// and quits only when the save went through; No quits; Cancel keeps running.
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

QString ReadConfig(const ViewRig& rig, const char* name)
{
    QFile f(rig.dir.path() + QStringLiteral("/config/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

struct CloseCase {
    int answer;               // to the save question
    std::optional<QString> saveAs; // the save dialog's answer (a file name in the folder)
    bool quits;
    bool saved;
};

class CanvasClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CanvasClose, SettingsAreWrittenWhateverTheAnswer)
{
    const CloseCase c = GetParam();
    ViewRig rig;
    rig.view->LedParameters.LedWidth = 160;
    rig.view->NetConfig.LinkIP = QStringLiteral("192.168.7.9");
    bool stopped = false;
    int quits = 0;
    rig.view->StopPreviewHook = [&] { stopped = true; };
    rig.view->QuitApplication = [&] { ++quits; };
    ASSERT_TRUE(rig.view->Modified); // a new project is modified
    rig.dialogs.answers = {c.answer};
    if (c.saveAs)
        rig.dialogs.fileAnswers = {rig.dir.filePath(*c.saveAs)};

    sendMessage(rig.view.get(), UM_CLOSEAPP, 0, 0);

    EXPECT_TRUE(ReadConfig(rig, "LEDCONFIG.ini").contains(QStringLiteral("LedWidth\r\n160\r\n")));
    EXPECT_TRUE(ReadConfig(rig, "NETCONFIG.ini").contains(QStringLiteral("LinkIP\r\n192.168.7.9\r\n")));
    ASSERT_GE(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Text(518));
    EXPECT_EQ(rig.dialogs.shown[0].caption, UiTexts().Text(570));
    EXPECT_EQ(rig.dialogs.shown[0].buttons, int(MB_YESNOCANCEL));
    EXPECT_EQ(quits, c.quits ? 1 : 0);
    EXPECT_EQ(rig.view->QuitPosted, c.quits);
    EXPECT_EQ(stopped, c.quits);
    EXPECT_EQ(!rig.view->Modified, c.saved);
    if (c.saveAs) {
        EXPECT_EQ(QFileInfo::exists(rig.dir.filePath(*c.saveAs + QStringLiteral(".ZQ"))), c.saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CanvasClose,
                         ::testing::Values(CloseCase{IDYES, QStringLiteral("closing"), true, true},
                                           // The save dialog cancelled: the program keeps running.
                                           CloseCase{IDYES, std::nullopt, false, false},
                                           CloseCase{IDNO, std::nullopt, true, false},
                                           CloseCase{IDCANCEL, std::nullopt, false, false}));

TEST(CanvasCloseSequence, UnmodifiedProjectEndsWithoutAQuestion)
{
    ViewRig rig;
    bool stopped = false;
    rig.view->StopPreviewHook = [&] { stopped = true; };
    rig.view->Modified = false;
    rig.view->OnAppExit();
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_TRUE(rig.view->QuitPosted);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(ReadConfig(rig, "LEDCONFIG.ini").isEmpty());
    EXPECT_FALSE(ReadConfig(rig, "NETCONFIG.ini").isEmpty());
}

TEST(CanvasCloseSequence, AFailedSaveKeepsTheProgramRunning)
{
    ViewRig rig;
    // A folder where the project file should go: it cannot be written.
    const QString blocked = rig.dir.filePath(QStringLiteral("taken.ZQ"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    rig.view->ProjectPath = blocked;
    rig.dialogs.answers = {IDYES, IDYES}; // save, and overwrite
    sendMessage(rig.view.get(), UM_CLOSEAPP, 0, 0);
    EXPECT_FALSE(rig.view->QuitPosted);
    EXPECT_TRUE(rig.view->Modified);
    EXPECT_FALSE(ReadConfig(rig, "LEDCONFIG.ini").isEmpty());
}

} // namespace
