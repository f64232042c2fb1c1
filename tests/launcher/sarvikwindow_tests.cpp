// The launcher's hidden window.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "launcher/ui/sarvikwindow.h"

using namespace korva;

// The window stays hidden after construction and its menu bar holds exactly File and Help; the
// About action opens a box and Exit only emits exitChosen.
TEST(SarvikWindow, MenuAboutBoxAndExit)
{
    SarvikWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("sarvik"));
    EXPECT_FALSE(window.isVisible());
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Help"));
    EXPECT_EQ(window.ExitAction()->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(window.AboutAction()->text(), QStringLiteral("&About ..."));
    EXPECT_EQ(window.AboutAction()->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_Question), QKeySequence(Qt::ALT | Qt::Key_Slash)}));

    QString shown;
    // The about box is modal, so trigger below does not return until it closes; this zero-delay
    // timer runs inside the box's event loop, reads its title and the label named version, and
    // closes it.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        shown = box->windowTitle() + QLatin1Char('|') + box->findChild<QLabel*>(QStringLiteral("version"))->text();
        box->close();
    });
    window.AboutAction()->trigger();
    EXPECT_EQ(shown, QStringLiteral("About|sarvik Version 1.0"));

    // The spy is created before the trigger so the one emission is counted.
    QSignalSpy exit(&window, &SarvikWindow::exitChosen);
    window.ExitAction()->trigger();
    EXPECT_EQ(exit.count(), 1);
}
