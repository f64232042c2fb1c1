// Every control of every page of the "Property" bar can be brought into view in the
// main window maximised on a small screen (800 x 600) and on a larger one
// (1280 x 1000), in each of the three languages: the window's own scrolling shows it
// whole, cut by none of the windows around it.
#include <algorithm>
#include <memory>
#include <ostream>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "platform/commandids.h"
#include "shell/ui/coolbar.h"
#include "shell/ui/cooltabctrl.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/program.h"
#include "support/scripteddialogs.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

struct ReachCase {
    const char* locale;
    QSize screen;
};

void PrintTo(const ReachCase& c, std::ostream* out)
{
    *out << c.locale << ' ' << c.screen.width() << 'x' << c.screen.height();
}

const QScreen* ScreenOfSize(QSize size)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().size() == size)
            return screen;
    return nullptr;
}

// The controls a pane shows: its children and those inside its group boxes, not the
// parts of a control (a list's field, a tree's scroll bars).
void CollectControls(QWidget* parent, QList<QWidget*>& controls)
{
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        controls.append(w);
        if (qobject_cast<QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject)
            CollectControls(w, controls);
    }
}

QScrollArea* ScrollAround(QWidget* w)
{
    for (QWidget* at = w; at; at = at->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(at))
            return scroll;
    return nullptr;
}

class PaneReach : public ::testing::TestWithParam<ReachCase> {
protected:
    void SetUp() override
    {
        ResetTexts();
        const QScreen* screen = ScreenOfSize(GetParam().screen);
        ASSERT_NE(screen, nullptr);
        app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QLatin1String(GetParam().locale));
        options.programFolder = folder.Path();
        options.dialogs = &dialogs;
        options.show = false;
        ASSERT_TRUE(app->InitInstance(options));
        frame = app->Frame();
        // Maximised on the screen of the case, as the program starts.
        frame->setGeometry(screen->availableGeometry());
        frame->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override
    {
        app.reset();
        UiTexts().SetProgramFolder(QString());
        ResetTexts();
    }

    // Every control that no scrolling brings whole into view, as "<page><id>".
    QStringList CutControls() const
    {
        CCoolTabCtrl* tabs = frame->PropertyTabs;
        QStringList cut;
        for (int page = 0; page < tabs->PageCount(); ++page) {
            tabs->SetActivePage(page);
            QWidget* pane = tabs->PageWindow(page);
            QApplication::processEvents();
            if (!pane || !pane->isVisible()) {
                cut << tabs->PageTitle(page);
                continue;
            }
            QScrollArea* scroll = ScrollAround(pane);
            QList<QWidget*> controls;
            CollectControls(pane, controls);
            for (QWidget* w : controls) {
                if (!w->isVisibleTo(pane))
                    continue;
                // The whole control, not only an edit's cursor as ensureWidgetVisible.
                if (scroll) {
                    const QPoint centre = w->mapTo(scroll->widget(), w->rect().center());
                    scroll->ensureVisible(centre.x(), centre.y(), w->width() / 2 + 1, w->height() / 2 + 1);
                }
                if (!WhollyShown(w))
                    cut << tabs->PageTitle(page) + w->objectName();
            }
        }
        return cut;
    }

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<CKORVAApp> app;
    CMainFrame* frame = nullptr;
};

TEST_P(PaneReach, EveryControlOfEveryPaneCanBeScrolledIntoView)
{
    ASSERT_EQ(frame->frameGeometry().size(), GetParam().screen);
    // An area of every kind that has an add command, each loaded into its pane.
    for (const AreaKind* kind : AddCommandKinds())
        frame->OnCommand(kind->addCommand);
    QApplication::processEvents();
    const QStringList cut = CutControls();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();
}

// The panes fit their controls to the texts of a language picked later, wider ones
// too: the scrolling takes them in.
TEST_P(PaneReach, AfterALanguageIsPicked)
{
    for (const AreaKind* kind : AddCommandKinds())
        frame->OnCommand(kind->addCommand);
    for (const char* file : {"English", "TraditionalChinese", "SimplifiedChinese"}) {
        SCOPED_TRACE(file);
        // The language item of the menu bar, then the file's item in the popup it opens.
        QTimer::singleShot(0, [file] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return;
            for (QAction* action : popup->actions())
                if (action->text() == QLatin1String(file))
                    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
        });
        for (QAction* item : frame->menuBar()->actions())
            if (!item->menu() && item->data().toInt() == ID_LANGUAGE)
                item->trigger();
        ASSERT_EQ(UiTexts().ShownLanguage(), UiTextTable::LanguageOfFile(QLatin1String(file)));
        const QStringList cut = CutControls();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(' ')).toStdString();
    }
}

// At the start the sign and the tree beside it have room: the "Property" bar keeps
// its default height where that leaves half of the height between the tool bars and
// the status bar, and takes at most that half on a small screen (its panes scroll).
TEST_P(PaneReach, TheSignAndTheTreeHaveRoomAtTheStart)
{
    QApplication::processEvents();
    const QWidget* sign = frame->centralWidget();
    ASSERT_NE(sign, nullptr);
    const int room = sign->height() + frame->PropertyBar->height();
    const int standard = frame->PropertyBar->DefaultSize().height();
    EXPECT_GE(sign->height(), frame->height() / 3);
    if (room / 2 >= standard) {
        EXPECT_EQ(frame->PropertyBar->height(), standard);
    }
    EXPECT_GE(sign->width(), frame->width() / 2);
    // The tree shows eight rows at least.
    const QWidget* tree = frame->ProgramTree->Tree()->viewport();
    EXPECT_GE(tree->height(), 8 * tree->fontMetrics().height());
}

INSTANTIATE_TEST_SUITE_P(
    ScreensAndLanguages, PaneReach,
    ::testing::Values(ReachCase{"zh_CN", {800, 600}}, ReachCase{"zh_TW", {800, 600}}, ReachCase{"en_US", {800, 600}},
                      ReachCase{"zh_CN", {1280, 1000}}, ReachCase{"zh_TW", {1280, 1000}},
                      ReachCase{"en_US", {1280, 1000}}),
    [](const ::testing::TestParamInfo<ReachCase>& info) {
        return std::string(info.param.locale) + "_" + std::to_string(info.param.screen.width()) + "x" +
               std::to_string(info.param.screen.height());
    });

} // namespace

// Two offscreen screens side by side: 800 x 600, then 1280 x 1000.
int main(int argc, char** argv)
{
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "large", "x": 800, "y": 0, "width": 1280, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
