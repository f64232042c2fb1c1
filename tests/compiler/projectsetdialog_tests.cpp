/*
 * Drives CProjectSetDialog, which edits a CProjectSet schedule record in place, and finds each
 * control by an object name equal to its numeric id. The switches enable the picker and level-list
 * rows that belong to them. Switches, level lists and minute pickers write into the record as soon
 * as they change. Other pickers are read only by OK or by a later switch click, which is why
 * Cancel keeps some changes but not all of them. The last tests run a compile whose dialog is
 * closed by a queued timer, and save a screenshot.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "shell/projectset.h"
#include "link/ui/projectsetdialog.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

// Time-only values carry the 1899-12-30 base date, so they compare equal to the values the dialog
// stores.
OleDateTime Hour(int h) { return OleDateTime(1899, 12, 30, h, 0, 0); }
OleDateTime Minute(int m) { return OleDateTime(1899, 12, 30, 0, m, 0); }

class ScheduleDialog : public ::testing::Test {
protected:
    // The schedule is cleared and the clock given fixed values, so OK can be checked for leaving
    // the date alone.
    void SetUp() override
    {
        UiTexts().SetBuiltinTexts();
        record.ClearSchedule();
        record.ClockDate = OleDateTime(2024, 3, 5, 0, 0, 0);
        record.ClockTime = OleDateTime(1899, 12, 30, 14, 7, 9);
    }
    template <typename T>
    T* Control(CProjectSetDialog& d, int id)
    {
        // Looks the control up by its object name; a missing id is recorded as a failure that
        // names the id.
        T* c = d.findChild<T*>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    CProjectSet record;
};

TEST_F(ScheduleDialog, ShowsTheBuiltInTexts)
{
    CProjectSetDialog d(record);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("屏体参数设置"));
    EXPECT_EQ(Control<QCheckBox>(d, 1019)->text(), QStringLiteral("启用1"));
    EXPECT_EQ(Control<QCheckBox>(d, 1034)->text(), QStringLiteral("启用4"));
    EXPECT_EQ(Control<QCheckBox>(d, 1042)->text(), QStringLiteral("启用"));
    EXPECT_EQ(Control<QPushButton>(d, 1)->text(), QStringLiteral("确定"));
    EXPECT_EQ(Control<QPushButton>(d, 2)->text(), QStringLiteral("取消"));
}

TEST_F(ScheduleDialog, RowsFollowTheirSwitches)
{
    record.DisplayPeriodOn = {1, 0, 0, 0};
    record.BrightPeriodOn = {0, 0, 1, 0};
    CProjectSetDialog d(record);
    // With only display period 1 switched on, its pickers at 1121, 1125, 1129 and 1133 (four
    // apart) are enabled.
    for (int id : {1121, 1125, 1129, 1133})
        EXPECT_TRUE(Control<QTimeEdit>(d, id)->isEnabled()) << id;
    // The pickers of display period 2 and of brightness periods 1 and 2 stay disabled.
    for (int id : {1122, 1126, 1130, 1134, 1137, 1141})
        EXPECT_FALSE(Control<QTimeEdit>(d, id)->isEnabled()) << id;
    // Brightness period 3 is switched on, so its picker and level list 1037 are enabled, while
    // list 1035 of period 1 is not.
    EXPECT_TRUE(Control<QTimeEdit>(d, 1139)->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(d, 1037)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(d, 1035)->isEnabled());
    // The clock date and time pickers stay disabled while ClockSetOn is 0.
    EXPECT_FALSE(Control<QDateEdit>(d, 1040)->isEnabled());
    EXPECT_FALSE(Control<QTimeEdit>(d, 1041)->isEnabled());

    // The click writes the switch to the record at once and enables the date picker without
    // reopening the dialog.
    Control<QCheckBox>(d, 1042)->click();
    EXPECT_EQ(record.ClockSetOn, 1);
    EXPECT_TRUE(Control<QDateEdit>(d, 1040)->isEnabled());
}

TEST_F(ScheduleDialog, LevelListsShowTheirLevel)
{
    record.PowerOnLevel = 3;
    record.BrightLevel = {9, 9, 0, 5};
    CProjectSetDialog d(record);
    EXPECT_EQ(Control<QComboBox>(d, 1039)->currentText(), QStringLiteral("3"));
    EXPECT_EQ(Control<QComboBox>(d, 1035)->count(), 9);
    // Level 9 has no entry among the first list's 9 items, so nothing is selected.
    EXPECT_EQ(Control<QComboBox>(d, 1035)->currentIndex(), -1); // no "9" in the first list
    EXPECT_EQ(Control<QComboBox>(d, 1036)->currentText(), QStringLiteral("9"));
    EXPECT_EQ(Control<QComboBox>(d, 1038)->currentText(), QStringLiteral("5"));

    // In list 1036, index 7 writes level 7 straight into the record.
    Control<QComboBox>(d, 1036)->setCurrentIndex(7);
    EXPECT_EQ(record.BrightLevel[1], 7);
}

TEST_F(ScheduleDialog, MinutesKeepToTheHalfHour)
{
    CProjectSetDialog d(record);
    QTimeEdit* minute = Control<QTimeEdit>(d, 1125);
    // One step from 0 lands on 30 and is written to the record at once.
    minute->stepBy(1);
    EXPECT_EQ(minute->time().minute(), 30);
    EXPECT_EQ(record.DisplayOffMinute[0], Minute(30));
    minute->stepBy(1);
    // Stepping wraps both ways between 0 and 30.
    EXPECT_EQ(minute->time().minute(), 0);
    minute->stepBy(-1);
    EXPECT_EQ(minute->time().minute(), 30);
    minute->stepBy(-1);
    EXPECT_EQ(minute->time().minute(), 0);
    minute->stepBy(-1);
    EXPECT_EQ(minute->time().minute(), 30);
    minute->setTime(QTime(0, 45));
    EXPECT_EQ(minute->time().minute(), 30);
    // SnapMinute gives 30 only for 1 here; 0, 29 and 31 all give 0.
    EXPECT_EQ(CProjectSetDialog::SnapMinute(31), 0);
    EXPECT_EQ(CProjectSetDialog::SnapMinute(29), 0);
    EXPECT_EQ(CProjectSetDialog::SnapMinute(0), 0);
    EXPECT_EQ(CProjectSetDialog::SnapMinute(1), 30);
}

TEST_F(ScheduleDialog, CancelKeepsWhatSwitchesWroteButNotAnUnreadPicker)
{
    record.DisplayOffHour[0] = Hour(23);
    CProjectSetDialog d(record);
    Control<QTimeEdit>(d, 1121)->setTime(QTime(20, 0));
    // Clicking switch 1020 turns on period 2 and also reads picker 1121 into the record.
    Control<QCheckBox>(d, 1020)->click();
    Control<QTimeEdit>(d, 1122)->setTime(QTime(5, 0)); // read by nothing before Cancel
    // Reject does not undo what the switch click wrote.
    d.reject();
    EXPECT_EQ(record.DisplayPeriodOn[1], 1);
    EXPECT_EQ(record.DisplayOffHour[0], Hour(20)); // read by the click
    // The 5:00 set on 1122 is lost, so the value from ClearSchedule stays.
    EXPECT_EQ(record.DisplayOffHour[1], Hour(0));
}

TEST_F(ScheduleDialog, OkTakesEverySwitchAndPicker)
{
    CProjectSetDialog d(record);
    Control<QCheckBox>(d, 1019)->setChecked(true);
    Control<QTimeEdit>(d, 1121)->setTime(QTime(23, 0));
    Control<QTimeEdit>(d, 1129)->setTime(QTime(7, 0));
    Control<QCheckBox>(d, 1031)->setChecked(true);
    Control<QTimeEdit>(d, 1137)->setTime(QTime(18, 0));
    // The clock time is taken on OK even though its switch is off.
    Control<QTimeEdit>(d, 1041)->setTime(QTime(9, 8, 7));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(record.DisplayPeriodOn[0], 1);
    EXPECT_EQ(record.DisplayOffHour[0], Hour(23));
    EXPECT_EQ(record.DisplayOnHour[0], Hour(7));
    EXPECT_EQ(record.BrightPeriodOn[0], 1);
    EXPECT_EQ(record.BrightStartHour[0], Hour(18));
    EXPECT_EQ(record.ClockTime, OleDateTime(1899, 12, 30, 9, 8, 7));
    // The date picker is left untouched, so the date set in SetUp survives.
    EXPECT_EQ(record.ClockDate, OleDateTime(2024, 3, 5, 0, 0, 0));
}

// Closes the next modal dialog with Cancel once the event loop shows it.
void CancelNextDialog()
{
    // A zero-delay shot runs once the modal dialog's event loop starts, so it must be queued
    // before the call that opens the dialog.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
    });
}

TEST_F(ScheduleDialog, CancelInACompileLeavesTheCardFileUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KORVAD.BIN"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old card data");
    }
    // DefaultCompileServices returns a reference, so the copy taken here is put back at the end.
    const CompileServices saved = DefaultCompileServices();
    DefaultCompileServices().pacer = nullptr;
    InstallProjectSetDialog(nullptr);
    CKORVAView view;
    view.OnAddProgram();
    CancelNextDialog();
    // A cancelled dialog makes the compile fail before the old file is replaced.
    EXPECT_FALSE(view.CompileCardData(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old card data"));
    // Only the original file is in the folder, so no other file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // OK writes the file.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->accept();
    });
    // The test no longer holds the file open while the compile rewrites it.
    f.close();
    EXPECT_TRUE(view.CompileCardData(path));
    // 512 bytes of header and table plus a 256-byte block for the one empty program.
    EXPECT_EQ(QFileInfo(path).size(), 512 + 256);
    DefaultCompileServices() = saved;
}

TEST_F(ScheduleDialog, Screenshot)
{
    record.PowerOnLevel = 2;
    record.DisplayPeriodOn = {1, 0, 0, 0};
    record.DisplayOffHour[0] = Hour(23);
    record.DisplayOnHour[0] = Hour(7);
    record.DisplayOnMinute[0] = Minute(30);
    record.BrightPeriodOn = {1, 1, 0, 0};
    record.BrightStartHour[0] = Hour(8);
    record.BrightLevel = {1, 4, 0, 0};
    record.BrightStartHour[1] = Hour(18);
    record.BrightStartMinute[1] = Minute(30);
    record.ClockSetOn = 1;
    CProjectSetDialog d(record);
    d.adjustSize();
    const QPixmap shot = d.grab();
    EXPECT_FALSE(shot.isNull());
    // Saved for a look when asked for: KORVA_SCREENSHOT_DIR=/some/folder.
    const QString folder = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    // The image is written only when the variable names a folder; otherwise the test only checks
    // that grabbing worked.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/projectsetdialog.png")));
    }
}

} // namespace
