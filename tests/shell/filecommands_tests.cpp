#include <algorithm>
#include <csignal>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/sensor/sensorcrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"
#include "bytes.h"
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

// The save question comes only while the project holds what its file does not; a
// yes whose save does not happen keeps the project.
TEST_F(FileCommands, NewAndOpenAskOnlyForUnsavedChanges)
{
    const QString saved = dir.path() + QStringLiteral("/saved.ZQ");
    enum class Drop { New, Open };
    // The open tells of its language file besides, which this folder lacks.
    const auto asked = [&] {
        return std::count_if(dialogs.shown.begin(), dialogs.shown.end(),
                             [](const auto& shown) { return shown.text == UiTexts().Text(532); });
    };
    for (const Drop drop : {Drop::New, Drop::Open}) {
        SCOPED_TRACE(drop == Drop::New ? "New" : "Open");
        const auto run = [&] {
            if (drop == Drop::New) {
                view.OnFileNew();
            } else {
                dialogs.fileAnswers.push_front(saved);
                view.OnFileOpen();
            }
        };
        view.OnAddProgram();
        view.ProjectPath.clear();
        dialogs.fileAnswers = {saved};
        view.OnFileSave();
        ASSERT_FALSE(view.Modified);
        ASSERT_TRUE(view.HasContent());
        dialogs.shown.clear();
        dialogs.answers.clear();
        run();
        EXPECT_EQ(asked(), 0);
        EXPECT_EQ(view.ProgramArray.Size(), drop == Drop::New ? 1 : 2);

        // Changed, yes to saving, the save window cancelled: nothing is dropped.
        view.OnAddProgram();
        const int programs = view.ProgramArray.Size();
        view.ProjectPath.clear();
        dialogs.answers = {IDYES};
        dialogs.fileAnswers = {std::nullopt};
        run();
        EXPECT_EQ(asked(), 1);
        EXPECT_EQ(view.ProgramArray.Size(), programs);
        EXPECT_TRUE(view.Modified);
        view.ResetProject();
        view.OnInitialUpdate();
        dialogs.fileAnswers.clear();
    }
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
        // Only the file name is rewritten, never a folder.
        {"/x.ZQdir/d", "/x.ZQdir/d.ZQ"},
    };
    for (const auto& c : cases) {
        QDir().mkpath(dir.path() + QStringLiteral("/x.ZQdir"));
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

// A save that fails says why, in the language shown (here the built-in Chinese), not
// the framework's English "An error occurred while writing to ...": the name too long
// for its folder, a folder that is not there, a folder in the file's place, a file
// larger than may be written there. The old file, where there is one, stays.
TEST_F(FileCommands, AFailedSaveSaysWhyInTheLanguageShown)
{
    struct SaveCase {
        const char* what;
        QString path;
        int reason; // the slot of the reason
        rlim_t sizeLimit;
    };
    const QString folder = dir.path();
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("taken.ZQ")));
    const SaveCase cases[] = {
        {"a name too long", folder + QLatin1Char('/') + QString(300, QLatin1Char('a')) + QStringLiteral(".ZQ"),
         msg::WriteNameTooLong, RLIM_INFINITY},
        {"no folder", folder + QStringLiteral("/gone/x.ZQ"), msg::WriteNoFolder, RLIM_INFINITY},
        {"a folder of the name", folder + QStringLiteral("/taken.ZQ"), msg::WriteIsFolder, RLIM_INFINITY},
        {"past the size a file may have", folder + QStringLiteral("/limited.ZQ"), msg::WriteTooLarge, 200},
    };
    for (int i = 0; i < 6; ++i)
        view.OnAddProgram();
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        view.Modified = true;
        dialogs.shown.clear();
        bool saved = true;
        {
            auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit before{};
            getrlimit(RLIMIT_FSIZE, &before);
            rlimit limit = before;
            limit.rlim_cur = std::min(c.sizeLimit, before.rlim_max);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
            saved = view.SaveProjectTo(c.path);
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, previous);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(view.Modified);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text,
                  UiTexts().Format(msg::FileNotSaved, {QDir::toNativeSeparators(c.path), UiTexts().Text(c.reason)}));
        EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("无法保存")));
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/taken.ZQ")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/limited.ZQ")));
}

// A name its folder cannot hold is refused before a byte of the project is written:
// with no byte allowed into any file, the save still says the name is too long (a
// refusal after the writing would say the file was too large), and nothing is left
// in the folder.
TEST_F(FileCommands, ANameTooLongIsRefusedBeforeAnythingIsWritten)
{
    for (int i = 0; i < 6; ++i)
        view.OnAddProgram();
    const QString folder = dir.path() + QStringLiteral("/long");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + QString(300, QLatin1Char('a')) + QStringLiteral(".ZQ");
    view.Modified = true;
    dialogs.shown.clear();
    bool saved = true;
    {
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit none = before;
        none.rlim_cur = 0;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
        saved = view.SaveProjectTo(path);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(view.Modified);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(),
              UiTexts()
                  .Format(msg::FileNotSaved, {QDir::toNativeSeparators(path), UiTexts().Text(msg::WriteNameTooLong)})
                  .toStdString());
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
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

// The file holds the path it was written to (header item 17), not the one before.
TEST_F(FileCommands, SaveAsStoresThePathItWrites)
{
    const QString first = dir.path() + QStringLiteral("/first.ZQ");
    const QString second = dir.path() + QStringLiteral("/second.ZQ");
    for (const QString& path : {first, second}) {
        dialogs.fileAnswers = {path};
        view.OnFileSaveAs();
        ASSERT_EQ(view.ProjectPath, path);
        // The caret at the program's corner, then the path, then Modified (stored as
        // unmodified) and GridOn.
        const QByteArray item = Bytes().pt(0, 0).str(path.toUtf8()).b(false).b(true).data();
        EXPECT_TRUE(ReadFile(path).contains(item)) << path.toStdString();
    }
}

// The ".ZQ" rule may turn the chosen name into another file's name: that file is
// replaced only after a question. A name the rule leaves alone was asked about by the
// file dialog itself.
TEST_F(FileCommands, ANameTheRuleChoseIsReplacedOnlyAfterAQuestion)
{
    const QString chosen = dir.path() + QStringLiteral("/report.ZQ.bak");
    const QString other = dir.path() + QStringLiteral("/report.bak.ZQ");
    const QByteArray keep("someone else's file");
    auto writeOther = [&] {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(keep);
    };
    struct Case {
        const char* name;
        bool saveAs; // Save As, or the first Save of a new project
        int answer;
        bool replaced;
    } cases[] = {
        {"SaveAsNo", true, IDNO, false},
        {"SaveAsYes", true, IDYES, true},
        {"FirstSaveNo", false, IDNO, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeOther();
        view.ProjectPath.clear();
        view.Modified = true;
        dialogs.shown.clear();
        dialogs.fileAnswers = {chosen};
        dialogs.answers = {c.answer};
        if (c.saveAs)
            view.OnFileSaveAs();
        else
            view.OnFileSave();
        ASSERT_GE(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(533));
        EXPECT_EQ(dialogs.shown[0].buttons, int(MB_YESNO));
        EXPECT_EQ(ReadFile(other) == keep, !c.replaced);
        EXPECT_EQ(view.ProjectPath, c.replaced ? other : QString());
        EXPECT_EQ(view.Modified, !c.replaced);
        EXPECT_FALSE(QFile::exists(chosen));
    }

    // A chosen name that already ends in ".ZQ": no second question.
    dialogs.shown.clear();
    dialogs.fileAnswers = {other};
    view.OnFileSaveAs();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(534));
}

// What the window title says: the name of the project's file, none without a file.
struct TitleHost : CKORVAView::CanvasHost {
    QStringList titles;
    void Invalidate() override {}
    int TrackPopupMenu(const std::vector<std::pair<int, QString>>&, QPoint) override { return 0; }
    void RelabelMainMenu() override {}
    void SetWindowTitle(const QString& title) override { titles.append(title); }
};

TEST_F(FileCommands, TheWindowTitleNamesTheProjectFile)
{
    TitleHost host;
    view.Canvas = &host;
    AddHumidityToCurrent();
    const QString one = dir.path() + QStringLiteral("/one.ZQ");
    ASSERT_TRUE(view.SaveProjectTo(one));

    dialogs.fileAnswers = {one};
    dialogs.answers = {IDNO};
    view.OnFileOpen();
    ASSERT_FALSE(host.titles.isEmpty());
    EXPECT_EQ(host.titles.back(), QStringLiteral("one.ZQ - KORVA"));

    dialogs.fileAnswers = {dir.path() + QStringLiteral("/two")};
    view.OnFileSaveAs();
    EXPECT_EQ(host.titles.back(), QStringLiteral("two.ZQ - KORVA"));

    dialogs.answers = {IDNO};
    view.OnFileNew();
    EXPECT_EQ(host.titles.back(), QStringLiteral("KORVA"));

    dialogs.fileAnswers = {dir.path() + QStringLiteral("/three.ZQ")};
    view.Modified = true;
    view.OnFileSave();
    EXPECT_EQ(host.titles.back(), QStringLiteral("three.ZQ - KORVA"));
    view.Canvas = nullptr;
}

// Without a folder of its own the view keeps projects in the user's documents folder,
// and the dialogs offer the two filters as they read.
TEST(FileCommandsFolder, ProjectsGoToTheDocumentsFolder)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    const QString documents = home.path() + QStringLiteral("/Documents");
    {
        UiTexts().SetBuiltinTexts();
        ScriptedDialogs dialogs;
        RecordingFrame frame;
        CKORVAView view(&dialogs, &frame);
        view.SetProgramFolder(home.path() + QStringLiteral("/program"));
        view.OnInitialUpdate();
        view.OnFileOpen();
        view.OnFileSaveAs();
        ASSERT_EQ(dialogs.fileRequests.size(), 2u);
        EXPECT_EQ(dialogs.fileRequests[0].folder, documents + QStringLiteral("/KORVA"));
        EXPECT_EQ(dialogs.fileRequests[1].folder, documents + QStringLiteral("/KORVA"));
        EXPECT_TRUE(QFileInfo(documents + QStringLiteral("/KORVA")).isDir());
        const QStringList filters = {QStringLiteral("Data Files (*.ZQ)"), QStringLiteral("All Files (*.*)")};
        EXPECT_EQ(dialogs.fileRequests[0].filters, filters);
        EXPECT_EQ(dialogs.fileRequests[1].filters, filters);
    }
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace
