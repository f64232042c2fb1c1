#include <csignal>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/clock/sensorcrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "texts/uitexttable.h"
#include "recordingframe.h"

using namespace korva;

namespace {

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTexts().SetBuiltinTexts();
        view.SetProgramFolder(dir.path() + QStringLiteral("/program"));
        view.SetDocumentsFolder(dir.path() + QStringLiteral("/docs"));
        view.OnInitialUpdate();
        dialogs.shown.clear();
    }
    QString ProjectFolder() const { return dir.path() + QStringLiteral("/docs/KORVA"); }
    void AddHumidityToCurrent()
    {
        CLEDView& p = *view.ProgramArray.At(view.ProgramArray.SelectedIndex);
        auto area = std::make_unique<CHumidityCrol>();
        area->Key = QStringLiteral("Humidity,%1").arg(view.AreaSlot(KindHumidity).Size());
        area->ProgramKey = p.Key;
        area->SetProgram(&p);
        p.WindowKeys.append(area->Key);
        auto& slot = view.AreaSlot(KindHumidity);
        slot.Array.push_back(std::move(area));
        slot.HighestIndex = slot.Size() - 1;
        slot.RunningNumber = slot.HighestIndex;
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingFrame frame;
    CKORVAView view{&dialogs, &frame};
};

TEST_F(FileCommands, NewOnAFreshProjectDoesNothing)
{
    view.OnFileNew();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(view.ProgramArray.Size(), 1);
}

TEST_F(FileCommands, NewAsksAndCancelKeepsTheProject)
{
    view.OnAddProgram();
    dialogs.answers = {IDCANCEL};
    view.OnFileNew();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(532));
    EXPECT_EQ(view.ProgramArray.Size(), 2);

    dialogs.answers = {IDNO};
    view.OnFileNew();
    ASSERT_EQ(view.ProgramArray.Size(), 1);
    EXPECT_EQ(view.ProgramArray.At(0)->Key, QStringLiteral("LED,0"));
}

TEST_F(FileCommands, SaveProposesTheNextFreeName)
{
    QDir().mkpath(ProjectFolder());
    EXPECT_EQ(CKORVAView::NextFreeProjectName(ProjectFolder()), ProjectFolder() + QStringLiteral("/KORVA1.ZQ"));
    for (const char* name : {"/KORVA1.ZQ", "/KORVA2.ZQ"}) {
        QFile f(ProjectFolder() + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    view.OnFileSave(); // cancelled in the dialog
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("KORVA3.ZQ"));
    EXPECT_EQ(dialogs.fileRequests[0].folder, ProjectFolder());
    EXPECT_EQ(dialogs.fileRequests[0].title, UiTexts().Text(495));
    EXPECT_TRUE(view.ProjectPath.isEmpty());
}

TEST_F(FileCommands, ChosenNamesGetOneProjectExtension)
{
    struct Case {
        QString chosen, saved;
    } cases[] = {
        {"/a", "/a.ZQ"},
        {"/b.ZQ", "/b.ZQ"},
        {"/c.zq", "/c.zq.ZQ"},
        {"/x.ZQdir/d", "/xdir/d.ZQ"},
    };
    for (const auto& c : cases) {
        QDir().mkpath(dir.path() + QStringLiteral("/xdir"));
        view.ProjectPath.clear();
        view.Modified = true;
        dialogs.fileAnswers = {dir.path() + c.chosen};
        view.OnFileSave();
        EXPECT_EQ(view.ProjectPath, dir.path() + c.saved) << c.chosen.toStdString();
        EXPECT_TRUE(QFile::exists(dir.path() + c.saved));
        EXPECT_FALSE(view.Modified);
    }
    EXPECT_EQ(dialogs.shown.back().text, UiTexts().Text(534));
}

// A write that fails half way leaves the old file as it was, keeps the project
// marked as changed and says so instead of claiming success.
TEST_F(FileCommands, FailedSaveKeepsTheOldFile)
{
    const QString path = dir.path() + QStringLiteral("/kept.ZQ");
    ASSERT_TRUE(view.SaveProjectTo(path));
    const QByteArray old = ReadFile(path);
    ASSERT_GT(old.size(), 300);

    for (int i = 0; i < 6; ++i)
        view.OnAddProgram();
    view.Modified = true;
    dialogs.shown.clear();

    // The file-size limit makes the write fail past the first 200 bytes.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = view.SaveProjectTo(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(view.Modified);
    EXPECT_EQ(ReadFile(path), old);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text, UiTexts().Text(534));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("kept.ZQ*")}, QDir::Files).size() == 1);
}

TEST_F(FileCommands, OpenCancelledAtTheSaveQuestionOpensNothing)
{
    const QString path = dir.path() + QStringLiteral("/other.ZQ");
    ASSERT_TRUE(view.SaveProjectTo(path));
    view.OnAddProgram();
    dialogs.fileAnswers = {path};
    dialogs.answers = {IDCANCEL};
    view.OnFileOpen();
    EXPECT_EQ(view.ProgramArray.Size(), 2);
    EXPECT_TRUE(view.ProjectPath.isEmpty());
}

TEST_F(FileCommands, OpenReadsTheFileAndRemembersIt)
{
    AddHumidityToCurrent();
    const QString path = dir.path() + QStringLiteral("/one.ZQ");
    ASSERT_TRUE(view.SaveProjectTo(path));

    ScriptedDialogs d2;
    RecordingFrame f2;
    CKORVAView other(&d2, &f2);
    other.SetProgramFolder(dir.path() + QStringLiteral("/program"));
    other.SetDocumentsFolder(dir.path() + QStringLiteral("/docs"));
    other.OnInitialUpdate();
    d2.fileAnswers = {path};
    other.OnFileOpen();
    EXPECT_EQ(other.ProjectPath, path);
    EXPECT_EQ(other.AreaSlot(KindHumidity).Size(), 1);
    EXPECT_EQ(other.RecentFiles().value(0), QFileInfo(path).absoluteFilePath());
}

TEST_F(FileCommands, OpeningADamagedFileKeepsTheProjectAndItsPath)
{
    const QString good = dir.path() + QStringLiteral("/good.ZQ");
    ASSERT_TRUE(view.SaveProjectTo(good));
    view.ProjectPath = good;
    const QString bad = dir.path() + QStringLiteral("/bad.ZQ");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ReadFile(good).left(100));
    }
    view.OnAddProgram();
    dialogs.shown.clear();
    EXPECT_FALSE(view.OpenProjectFrom(bad));
    EXPECT_EQ(view.ProgramArray.Size(), 2);
    EXPECT_EQ(view.ProjectPath, good);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("bad.ZQ")));
}

} // namespace
