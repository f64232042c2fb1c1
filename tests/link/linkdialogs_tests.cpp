/*
 * Exercises the Qt side of the link code: the CProgress window as LinkProgress drives it, how it
 * holds back input meant for the window beneath it, and how it keeps painting while RunOffUiThread
 * runs a job. It also covers the QtLinkChoosers port and drive dialogs. Before each blocking
 * chooser call, a zero-delay timer is queued; it fires inside the dialog's own event loop and acts
 * on the visible modal dialog. Progress tests step view.ProgressInfo through LinkProgress and read
 * back the bar positions and texts the window shows.
 */
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/ui/linkchooserdialogs.h"
#include "link/linkprogress.h"
#include "link/linkworker.h"
#include "link/ui/progressdialog.h"
#include "texts/uitexttable.h"
#include "support/waituntil.h"

using namespace korva;

namespace {

class ProgressDialog : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
    QWidget owner;
    // Declared after owner, so the dialog is destroyed before its parent.
    CProgress dialog{&owner};
    CKORVAView view;
    LinkProgress progress{view, &dialog};
};

TEST_F(ProgressDialog, OpensWithItsTextsAndEmptyBars)
{
    progress.ShowProgress();
    EXPECT_TRUE(dialog.isVisible());
    // No modal window: Qt makes one the active window as it shows, taking the keyboard.
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // A fresh window starts both bars at 0 and shows the builtin default status label.
    EXPECT_EQ(dialog.TotalPosition(), 0);
    EXPECT_EQ(dialog.TotalPercentText(), QStringLiteral("0%"));
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("说明"));
}

TEST_F(ProgressDialog, TotalOverAHundredShowsAFullBar)
{
    progress.ShowProgress();
    // A total of 150 is drawn as a full bar, while the data value of 40 shows as it is.
    progress.StepProgress(150, 40, QStringLiteral("状态"));
    EXPECT_EQ(dialog.TotalPosition(), 100);
    EXPECT_EQ(dialog.TotalPercentText(), QStringLiteral("100％"));
    EXPECT_EQ(dialog.DataPosition(), 40);
    EXPECT_EQ(dialog.DataPercentText(), QStringLiteral("40％"));
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("状态"));
}

TEST_F(ProgressDialog, DataBarShowsAHundredThenContinuesFromTheStep)
{
    progress.ShowProgress();
    // The record's data share is 95, so a step of 5 makes 100; the bar shows full once, and the
    // next step of 5 starts again from 0.
    view.ProgressInfo.DataPercent = 95;
    progress.StepProgress(0, 5, QString());
    EXPECT_EQ(dialog.DataPercentText(), QStringLiteral("100％"));
    progress.StepProgress(0, 5, QString());
    EXPECT_EQ(dialog.DataPosition(), 5);
}

TEST_F(ProgressDialog, CloseHidesItAndLaterStepsGoNowhere)
{
    progress.ShowProgress();
    progress.StepProgress(10, 10, QString());
    progress.CloseProgress();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsWindowShown());
    progress.StepProgress(10, 10, QString());
    // After closing, steps no longer reach the window, so the bar keeps its 10.
    EXPECT_EQ(dialog.TotalPosition(), 10);
    progress.ShowProgress();
    // Reopening starts the bars again from 0.
    EXPECT_EQ(dialog.TotalPosition(), 0);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible()) << "only UM_PROGRESSCLOSE closes the window";
    progress.CloseProgress();
}

TEST_F(ProgressDialog, StaysLiveWhileAJobRuns)
{
    std::atomic<int> paints = 0;
    // The timer ticks only while the UI thread handles events, so paints counts how often it had
    // the chance.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++paints; });
    timer.start(5);
    // The job runs on a worker; five steps of 20 bring the total to 100 and leave the status at
    // "4".
    RunOffUiThread(progress, [&paints](ProgressSink& steps) {
        for (int i = 0; i < 5; ++i) {
            steps.Step(20, 20, QString::number(i));
            // Each step waits for a tick of the UI thread (however slow the machine),
            // up to a bound that a frozen window would run into.
            test::PollUntil([&paints, i] { return paints > i; });
        }
    });
    // RunOffUiThread has returned once the job ended, and the window stays up until it is closed.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_GE(paints, 5);
    EXPECT_EQ(dialog.TotalPosition(), 100);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("4"));
    progress.CloseProgress();
}

// While the window shows, what is typed into the window under it is kept for it until
// the window closes, and a click there goes nowhere: the command's wait starts nothing
// else, as the modal window it was made sure.
TEST(ProgressDialogInput, KeysForTheOtherWindowsWaitForItsCloseAndClicksGoNowhere)
{
    UiTexts().SetBuiltinTexts();
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    auto* button = new QPushButton(QStringLiteral("b"), &owner);
    edit->setGeometry(10, 10, 100, 24);
    button->setGeometry(10, 50, 100, 24);
    owner.resize(200, 100);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // The edit has focus, so the held-back keys have a target once they are released.
    edit->setFocus();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    CProgress dialog(&owner);
    CKORVAView view;
    LinkProgress progress(view, &dialog);

    // Keys and a click sent while the window shows reach neither the edit nor the button.
    progress.ShowProgress();
    QTest::keyClick(owner.windowHandle(), Qt::Key_A);
    QTest::keyClick(owner.windowHandle(), Qt::Key_B);
    QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(clicks, 0);
    progress.CloseProgress();
    // After closing, the held keys arrive in order until the edit reads "ab", with PumpUntil
    // handling events meanwhile; the click is never delivered.
    EXPECT_TRUE(test::PumpUntil([&] { return edit->text() == QStringLiteral("ab"); })) << edit->text().toStdString();
    EXPECT_EQ(clicks, 0);
}

// Runs a chooser dialog, acting on it once it is up.
template <typename Act>
void WhenShown(Act act)
{
    // Fires once the blocking chooser call has started the dialog's event loop, then acts only on
    // the first visible modal top-level dialog.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) {
                act(d);
                return;
            }
    });
}

TEST(Choosers, PortChooserGivesTheSelectedName)
{
    UiTexts().SetBuiltinTexts();
    QtLinkChoosers choosers;
    WhenShown([](QDialog* d) {
        auto* com = qobject_cast<CCOM*>(d);
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->windowTitle(), QStringLiteral("串口选择"));
        ASSERT_EQ(com->List()->count(), 2);
        // Row 1 is "/dev/ttyUSB0", the name expected back.
        com->List()->setCurrentRow(1);
        com->accept();
    });
    EXPECT_EQ(choosers.ChoosePort({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}),
              QStringLiteral("/dev/ttyUSB0"));

    // Accepting with no row selected gives an empty string rather than nullopt; cancelling gives
    // nullopt.
    WhenShown([](QDialog* d) { d->accept(); });
    EXPECT_EQ(choosers.ChoosePort({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}), QString());

    WhenShown([](QDialog* d) { d->reject(); });
    EXPECT_EQ(choosers.ChoosePort({QStringLiteral("/dev/ttyS0")}), std::nullopt);
}

TEST(Choosers, DriveChooserWithoutSelectionGivesNull)
{
    UiTexts().SetBuiltinTexts();
    QtLinkChoosers choosers;
    WhenShown([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("U盘选择"));
        const auto buttons = d->findChildren<QPushButton*>();
        QStringList texts;
        for (auto* b : buttons)
            texts.append(b->text());
        EXPECT_TRUE(texts.contains(QStringLiteral("确定：")));
        EXPECT_TRUE(texts.contains(QStringLiteral("取消")));
        d->accept();
    });
    // The drive chooser, accepted with no selection, gives the text "NULL" instead of the port
    // chooser's empty string.
    EXPECT_EQ(choosers.ChooseDrive({QStringLiteral("/media/a"), QStringLiteral("/media/b")}), QStringLiteral("NULL"));

    WhenShown([](QDialog* d) {
        auto* usb = qobject_cast<CUSB*>(d);
        ASSERT_NE(usb, nullptr);
        // Row 0 selects "/media/a".
        usb->List()->setCurrentRow(0);
        usb->accept();
    });
    EXPECT_EQ(choosers.ChooseDrive({QStringLiteral("/media/a"), QStringLiteral("/media/b")}), QStringLiteral("/media/a"));
}

} // namespace
