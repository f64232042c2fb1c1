// A long open shows how far it has come in a modal window that keeps the frame
// answering, and Cancel there leaves the open project as it was.
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/picture/photocrol.h"
#include "shell/openprogress.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "support/scripteddialogs.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

class OpenProgressUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTexts();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        ASSERT_TRUE(app.InitInstance(options));
        view = app.View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Frame()));
        // Each caption item waits a little before it is read, as the loader does.
        CPhotoCrol::SetLoadWait([](int) { QThread::msleep(8); });
    }
    void TearDown() override
    {
        CPhotoCrol::SetLoadWait([](int) {});
        ResetTexts();
    }

    // A project of one picture-text area with `items` caption items.
    QString Project(const QString& name, int items)
    {
        ScriptedDialogs dialogs;
        CKORVAView source(&dialogs, nullptr);
        source.SetProgramFolder(folder.Path());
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

    // Runs the open while a timer watches (and, past cancelAt percent, cancels) the
    // progress window.
    bool OpenWatched(const QString& path, int cancelAt = 101)
    {
        QTimer timer;
        timer.setInterval(15);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            auto* window = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            shownValues.push_back(window->value());
            shownLabel = window->labelText();
            if (window->value() >= cancelAt)
                if (auto* cancel = window->findChild<QPushButton*>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
        });
        timer.start();
        return view->OpenProjectFrom(path);
    }

    ProgramFolder folder;
    CKORVAApp app;
    CKORVAView* view = nullptr;
    int ticks = 0;
    std::vector<int> shownValues;
    QString shownLabel;
};

TEST_F(OpenProgressUse, ALongOpenShowsItsProgressAndTheFrameKeepsAnswering)
{
    const QString path = Project(QStringLiteral("many.ZQ"), 150);
    ASSERT_TRUE(OpenWatched(path));
    EXPECT_GT(ticks, 20);
    ASSERT_FALSE(shownValues.empty());
    EXPECT_GT(shownValues.back(), shownValues.front());
    EXPECT_EQ(view->AreaSlot(KindPhoto).Size(), 1);
    EXPECT_EQ(static_cast<CPhotoCrol*>(view->AreaSlot(KindPhoto).At(0))->CaptionItems.size(), 150u);
    EXPECT_EQ(app.Frame()->windowTitle(), QStringLiteral("many.ZQ - KORVA"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OpenProgressUse, CancelLeavesTheOpenProjectAsItWas)
{
    ASSERT_TRUE(view->OpenProjectFrom(Project(QStringLiteral("old.ZQ"), 2)));
    view->Modified = true;
    const std::vector<CControlWindow*> areas = view->AreasOf(view->ProgramArray.At(0)->Key);
    const QString title = app.Frame()->windowTitle();
    ASSERT_EQ(title, QStringLiteral("old.ZQ - KORVA"));

    EXPECT_FALSE(OpenWatched(Project(QStringLiteral("many.ZQ"), 150), 20));
    ASSERT_FALSE(shownValues.empty());
    EXPECT_EQ(view->ProgramArray.Size(), 1);
    EXPECT_EQ(view->AreasOf(view->ProgramArray.At(0)->Key), areas);
    EXPECT_EQ(static_cast<CPhotoCrol*>(areas.at(0))->CaptionItems.size(), 2u);
    EXPECT_EQ(app.Frame()->windowTitle(), title);
    EXPECT_EQ(view->WindowTitle(), title);
    EXPECT_TRUE(view->Modified);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The window says what it opens in the language shown.
TEST_F(OpenProgressUse, TheLabelSpeaksTheLanguageShown)
{
    ASSERT_TRUE(OpenWatched(Project(QStringLiteral("many.ZQ"), 150)));
    EXPECT_EQ(shownLabel, QStringLiteral("正在打开many.ZQ..."));
}

// A cancelled open of a project in another language leaves the window in the one
// shown before, also where no language had been picked: texts, menu, Qt's buttons.
TEST_F(OpenProgressUse, CancelPutsBackTheLanguageShownBefore)
{
    ASSERT_TRUE(view->LanguagePath.isEmpty());
    const QString stop = UiTexts().Text(1012);
    const auto menuHolds = [&](const QString& text) {
        for (QAction* action : app.Frame()->menuBar()->findChildren<QAction*>())
            if (action->text() == text)
                return true;
        return false;
    };
    ASSERT_TRUE(menuHolds(stop)) << stop.toStdString();
    const QString noButton = QCoreApplication::translate("QPlatformTheme", "&No");
    ASSERT_EQ(noButton, QStringLiteral("否(&N)"));

    QString path;
    {
        ScriptedDialogs dialogs;
        CKORVAView source(&dialogs, nullptr);
        source.SetProgramFolder(folder.Path());
        source.LanguagePath = QStringLiteral("config\\language\\English.inf");
        source.OnAddProgram();
        auto* area = dynamic_cast<CPhotoCrol*>(source.AddAreaOfKind(KindPhoto));
        for (int i = 0; i < 150; ++i) {
            auto item = std::make_unique<CPhotocaptionCrol>();
            item->ItemName = QStringLiteral("字幕%1").arg(i);
            area->PlayOrder.append(item->ItemName);
            area->CaptionItems.push_back(std::move(item));
        }
        path = QDir(folder.Path()).filePath(QStringLiteral("english.ZQ"));
        ASSERT_TRUE(source.SaveProjectTo(path));
    }
    // Cancelled in the rebuild, after the file was read and its language taken.
    struct CancelInRebuild : OpenProgress {
        int reports = 0;
        void Begin(const QString&) override {}
        bool Report(int percent) override { return ++reports, percent <= 90; }
        bool Wait(int) override { return true; }
        void End() override {}
    } progress;
    view->SetOpenProgress(&progress);
    EXPECT_FALSE(view->OpenProjectFrom(path));
    view->SetOpenProgress(nullptr);
    EXPECT_GT(progress.reports, 0);
    EXPECT_EQ(UiTexts().Text(1012), stop);
    EXPECT_TRUE(menuHolds(stop));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), noButton);
    EXPECT_TRUE(view->LanguagePath.isEmpty());
}

} // namespace
