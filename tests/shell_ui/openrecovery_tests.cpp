// Whatever a step of an open throws, the open ends as a damaged file ends it: the
// project open before comes back, as it was, in the window's title and language.
#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include <functional>
#include <utility>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/picture/photocrol.h"
#include "platform/archive.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "support/scripteddialogs.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

class OpenRecovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTexts();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        options.dialogs = &dialogs;
        ASSERT_TRUE(app.InitInstance(options));
        view = app.View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Frame()));
    }
    void TearDown() override
    {
        ProjectModel::OpenStageWatch = {};
        ProjectModel::RestoreWatch = {};
        ResetTexts();
    }

    // A project of one program and a picture-text area of `items` caption items.
    QString Project(const QString& name, int items, const QString& language = {})
    {
        ScriptedDialogs scripted;
        CKORVAView source(&scripted, nullptr);
        source.SetProgramFolder(folder.Path());
        source.LanguagePath = language;
        source.OnAddProgram();
        auto* area = dynamic_cast<CPhotoCrol*>(source.AddAreaOfKind(KindPhoto));
        for (int i = 0; i < items; ++i) {
            auto item = std::make_unique<CPhotocaptionCrol>();
            item->ItemName = QStringLiteral("字幕%1").arg(i);
            area->PlayOrder.append(item->ItemName);
            area->CaptionItems.push_back(std::move(item));
        }
        const QString path = QDir(folder.Path()).filePath(name);
        EXPECT_TRUE(source.SaveProjectTo(path));
        return path;
    }
    bool MenuHolds(const QString& text) const
    {
        for (QAction* action : app.Frame()->menuBar()->findChildren<QAction*>())
            if (action->text() == text)
                return true;
        return false;
    }

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    CKORVAApp app;
    CKORVAView* view = nullptr;
};

TEST_F(OpenRecovery, AnyExceptionAtAnyStepBringsTheOpenProjectBack)
{
    const QString old = Project(QStringLiteral("old.ZQ"), 2);
    ASSERT_TRUE(view->OpenProjectFrom(old));
    view->Modified = true;
    const std::vector<CControlWindow*> areas = view->AreasOf(view->ProgramArray.At(0)->Key);
    ASSERT_EQ(areas.size(), 1u);
    const QString title = app.Frame()->windowTitle();
    ASSERT_EQ(title, QStringLiteral("old.ZQ - KORVA"));
    const QString language = view->LanguagePath;
    const QString stop = UiTexts().Text(1012);
    ASSERT_TRUE(MenuHolds(stop));
    // A file in another language, so a step past its language has changed the texts.
    const QString english =
        Project(QStringLiteral("english.ZQ"), 3, QStringLiteral("config\\language\\English.inf"));

    struct Failure {
        const char* what;
        const char* told; // in the message
        std::function<void()> raise;
    };
    const Failure failures[] = {
        {"system_error", "thread not made",
         [] { throw std::system_error(EAGAIN, std::generic_category(), "thread not made"); }},
        {"runtime_error", "something else failed", [] { throw std::runtime_error("something else failed"); }},
    };
    using OpenStage = ProjectModel::OpenStage;
    const OpenStage stages[] = {OpenStage::Version, OpenStage::SetAside, OpenStage::Records,
                                OpenStage::Language, OpenStage::Take,    OpenStage::Rebuild,
                                OpenStage::Tree,     OpenStage::Notes,   OpenStage::Opened};
    for (const OpenStage failAt : stages) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(failure.what) + " at stage " + std::to_string(int(failAt)));
            std::vector<OpenStage> reached;
            ProjectModel::OpenStageWatch = [&](OpenStage stage) {
                reached.push_back(stage);
                if (stage == failAt)
                    failure.raise();
            };
            dialogs.shown.clear();
            bool opened = true;
            EXPECT_NO_THROW(opened = view->OpenProjectFrom(english));
            ProjectModel::OpenStageWatch = {};
            EXPECT_FALSE(opened);
            EXPECT_EQ(reached.back(), failAt);

            // The same objects, as they were.
            EXPECT_EQ(view->ProgramArray.Size(), 1);
            EXPECT_EQ(view->AreasOf(view->ProgramArray.At(0)->Key), areas);
            EXPECT_EQ(static_cast<CPhotoCrol*>(areas.at(0))->CaptionItems.size(), 2u);
            EXPECT_TRUE(view->Modified);
            EXPECT_EQ(view->ProjectPath, old);
            EXPECT_EQ(view->PlayFileText, old);
            EXPECT_EQ(app.Frame()->windowTitle(), title);
            EXPECT_EQ(view->LanguagePath, language);
            EXPECT_EQ(UiTexts().Text(1012), stop);
            EXPECT_TRUE(MenuHolds(stop));
            EXPECT_FALSE(view->RecentFiles().contains(QFileInfo(english).absoluteFilePath()));
            // One message, with what failed.
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_TRUE(dialogs.shown[0].text.contains(QLatin1String(failure.told)))
                << dialogs.shown[0].text.toStdString();
        }
    }

    // Save writes the project's own file, not the one that failed to open.
    const QByteArray englishBytes = [&] {
        QFile file(english);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    dialogs.shown.clear();
    dialogs.answers = {IDYES};
    view->OnFileSave();
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_FALSE(view->Modified);
    QFile englishNow(english);
    ASSERT_TRUE(englishNow.open(QIODevice::ReadOnly));
    EXPECT_EQ(englishNow.readAll(), englishBytes);

    // And the same file opens whole once nothing fails.
    dialogs.shown.clear();
    EXPECT_TRUE(view->OpenProjectFrom(english));
    EXPECT_EQ(app.Frame()->windowTitle(), QStringLiteral("english.ZQ - KORVA"));
}

// An open that fails tells why in the window's language as it is once the project
// before is back, not in the language of the file that failed, whichever step it
// failed at: before the file's language was shown, or after.
TEST_F(OpenRecovery, AFailedOpenIsToldInTheWindowsLanguage)
{
    const QString old = Project(QStringLiteral("old.ZQ"), 1);
    ASSERT_TRUE(view->OpenProjectFrom(old));
    const QString english =
        Project(QStringLiteral("english.ZQ"), 2, QStringLiteral("config\\language\\English.inf"));
    const QString windowText = UiTexts().Text(msg::ErrorEscaped);
    ASSERT_TRUE(windowText.startsWith(QStringLiteral("发生意外错误")));

    struct Failure {
        const char* what;
        std::function<void()> raise;
        std::function<QString()> told; // in the language shown once the open has ended
    };
    const Failure failures[] = {
        {"an error", [] { throw std::runtime_error("disk gone"); },
         [] { return UiTexts().Format(msg::ErrorEscaped, {QStringLiteral("disk gone")}); }},
        {"no memory", [] { throw std::bad_alloc(); },
         [] { return UiTexts().Format(msg::OpenNoMemory, {QStringLiteral("english.ZQ")}); }},
    };
    using OpenStage = ProjectModel::OpenStage;
    for (const OpenStage failAt : {OpenStage::Records, OpenStage::Take, OpenStage::Rebuild, OpenStage::Tree,
                                   OpenStage::Notes, OpenStage::Opened}) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(failure.what) + " at stage " + std::to_string(int(failAt)));
            ProjectModel::OpenStageWatch = [&](OpenStage stage) {
                if (stage == failAt)
                    failure.raise();
            };
            dialogs.shown.clear();
            EXPECT_FALSE(view->OpenProjectFrom(english));
            ProjectModel::OpenStageWatch = {};
            EXPECT_EQ(UiTexts().Text(msg::ErrorEscaped), windowText);
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, failure.told());
        }
    }
}

// Should bringing the project before back throw as well, the project is left empty
// rather than half restored, with no file (a save asks for one, and never writes the
// empty project over the old file), in the window's language, and one message says
// what failed and that the project before is gone.
TEST_F(OpenRecovery, ARestoreThatThrowsLeavesAnEmptyProjectAndOneMessage)
{
    const QString old = Project(QStringLiteral("old.ZQ"), 2);
    ASSERT_TRUE(view->OpenProjectFrom(old));
    view->Modified = true;
    const QByteArray oldBytes = [&] {
        QFile file(old);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString language = view->LanguagePath;
    const QString stop = UiTexts().Text(1012);
    const QString english =
        Project(QStringLiteral("english.ZQ"), 3, QStringLiteral("config\\language\\English.inf"));

    using OpenStage = ProjectModel::OpenStage;
    ProjectModel::OpenStageWatch = [](OpenStage stage) {
        if (stage == OpenStage::Rebuild)
            throw std::runtime_error("disk gone");
    };
    ProjectModel::RestoreWatch = [] { throw std::runtime_error("restore failed"); };
    dialogs.shown.clear();
    bool opened = true;
    EXPECT_NO_THROW(opened = view->OpenProjectFrom(english));
    ProjectModel::OpenStageWatch = {};
    ProjectModel::RestoreWatch = {};
    EXPECT_FALSE(opened);
    EXPECT_TRUE(view->OpenLostProject());

    EXPECT_EQ(view->ProgramArray.Size(), 0);
    for (int kind = 1; kind < KindCount; ++kind)
        EXPECT_EQ(view->AreaSlot(kind).Size(), 0) << kind;
    EXPECT_TRUE(view->ProjectPath.isEmpty());
    EXPECT_EQ(app.Frame()->windowTitle(), QStringLiteral("KORVA"));
    EXPECT_EQ(view->LanguagePath, language);
    EXPECT_EQ(UiTexts().Text(1012), stop);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, UiTexts().Format(msg::ErrorEscaped, {QStringLiteral("disk gone")})
                                         + QStringLiteral("\n\n") + UiTexts().Text(msg::HeldProjectLost));

    // A save asks for a name (here cancelled); the old file stays as it was.
    dialogs.shown.clear();
    view->Modified = true;
    view->OnFileSave();
    QFile oldNow(old);
    ASSERT_TRUE(oldNow.open(QIODevice::ReadOnly));
    EXPECT_EQ(oldNow.readAll(), oldBytes);

    // The program goes on: a program can be added, and a file opened.
    view->OnAddProgram();
    EXPECT_EQ(view->ProgramArray.Size(), 1);
    EXPECT_TRUE(view->OpenProjectFrom(english));
    EXPECT_FALSE(view->OpenLostProject());
}

} // namespace
