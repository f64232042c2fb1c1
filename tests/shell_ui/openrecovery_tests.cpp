// Whatever a step of an open throws, the open ends as a damaged file ends it: the
// project open before comes back, as it was, in the window's title and language.
#include <cerrno>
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

} // namespace
