/*
 * Tests the date area's property pane. A Rig wraps the pane and a view stub that records each
 * message in rig.view.sent. Load shows an area, and Type, Click, Choose and Leave act like the
 * user. Each edit after a load should send one UM_DATEPRO message carrying a code and the edited
 * copy, which Sent() returns. The tests cover the starting controls, silence before and during a
 * load, each control's code and value, geometry steps, the border switch, text files, a language
 * change while hidden, and areas of another kind.
 */
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/clock/ui/datepro.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "platform/textcodec.h"
#include "shell/records.h"
#include "texts/uitexttable.h"

#include "panekit.h"

namespace korva {
namespace {

using panetest::T;

// Binds the shared pane rig to CDatepro, CDateCrol and UM_DATEPRO, the message each edit must
// carry according to the check at the end of the per-control loop.
struct Rig : panetest::Rig<CDatepro, CDateCrol> {
    Rig() : panetest::Rig<CDatepro, CDateCrol>(UM_DATEPRO) {}
};

// Every load test starts from this area, keyed "Date,2" and named 日期时间1 at 112 by 32. The load
// test reads its position back as 24 and 8 in the two position fields.
CDateCrol AnArea()
{
    return panetest::AnArea<CDateCrol>("Date,2", "日期时间1", 112, 32);
}

TEST(DatePane, StartsWithItsDefaults)
{
    Rig rig;
    // Defaults before any load. The lunar list's current entry is 十二月初一 while its first item is
    // 01月01日, so the default selection is not the list's first entry.
    EXPECT_EQ(rig.Ctl<QLabel>(1212)->text(), QStringLiteral("固定文本"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1027)->currentText(), QStringLiteral("0000年00月00日"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1031)->currentText(), QStringLiteral("星期一"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1033)->currentText(), QStringLiteral("00时00分00秒"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1028)->currentText(), QStringLiteral("十二月初一"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1028)->itemText(0), QStringLiteral("01月01日"));
    panetest::ExpectStartLists(rig, {1041, 1042, 1043, 1044});
    EXPECT_EQ(rig.Ctl<QComboBox>(1055)->currentText(), QStringLiteral("(+)"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1162)->currentText(), QStringLiteral("居　　中"));
    EXPECT_TRUE(rig.Ctl<QRadioButton>(1025)->isChecked());
    // The width field's enabled state follows the loaded layout: disabled with nothing loaded,
    // enabled after a load in the one-line layout, and disabled again when DisplayMode is 1.
    EXPECT_FALSE(rig.Ctl<QLineEdit>(1037)->isEnabled()); // nothing loaded yet
    for (int id : {1069, 1023, 1024, 1070})
        EXPECT_FALSE(rig.Ctl<QCheckBox>(id)->isChecked()) << id;
    // No row's check box is ticked yet, so every row's format, colour and height lists start
    // disabled.
    for (int id : {1027, 1030, 1041, 1031, 1032, 1042, 1033, 1034, 1043, 1028, 1038, 1044})
        EXPECT_FALSE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
}

TEST(DatePane, EditsBeforeAnyLoadGoNowhere)
{
    // Typing, clicking and the bold button all stay silent before Load, because the pane has no
    // area to copy into a message.
    Rig rig;
    rig.Type(1035, QStringLiteral("x"));
    rig.Type(1051, QStringLiteral("text"));
    rig.Click(1069);
    rig.Click(1045);
    EXPECT_TRUE(rig.view.sent.empty());
}

TEST(DatePane, LoadShowsTheAreaAndSendsNothing)
{
    Rig rig;
    CDateCrol area = AnArea();
    area.Text = QStringLiteral("欢迎");
    area.FaceName = QStringLiteral("黑体");
    area.CharHeight = 24;
    area.TextColor = 65280;
    area.TimeDiffSign = 1;
    area.TimeDiffHours = 3;
    area.TimeDiffMinutes = 15;
    area.DateFormat = 4;
    area.DateColour = 65535;
    area.DateHeight = 20;
    area.TimeShown = 3;
    area.TimeFormat = 1;
    area.LunarShown = 0;
    area.LunarFormat = 6;
    area.Weight = 800;
    area.Alignment = 3;
    rig.Load(area);
    // A load fills the controls but sends no message; loadSent counts the messages sent during
    // Load itself.
    EXPECT_EQ(rig.loadSent, 0u);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1035)->text(), QStringLiteral("日期时间1"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1036)->text(), QStringLiteral("24"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1006)->text(), QStringLiteral("8"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1037)->text(), QStringLiteral("112"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1049)->text(), QStringLiteral("32"));
    EXPECT_TRUE(rig.Ctl<QLineEdit>(1037)->isEnabled());
    EXPECT_EQ(rig.Ctl<QLineEdit>(1051)->text(), QStringLiteral("欢迎"));
    // TimeDiffSign 1 shows as "(-)", while the default before any load is "(+)".
    EXPECT_EQ(rig.Ctl<QLineEdit>(1017)->text(), QStringLiteral("3"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1018)->text(), QStringLiteral("15"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1055)->currentText(), QStringLiteral("(-)"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1039)->currentText(), QStringLiteral("黑体"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1040)->currentText(), QStringLiteral("24"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1066)->currentText(), T(119));
    // Each Shown field maps to its row's check box. LunarShown 0 leaves 1070 clear and the lunar
    // list 1028 disabled, while TimeShown 3 ticks 1024.
    EXPECT_TRUE(rig.Ctl<QCheckBox>(1069)->isChecked());
    EXPECT_TRUE(rig.Ctl<QCheckBox>(1024)->isChecked());
    EXPECT_FALSE(rig.Ctl<QCheckBox>(1023)->isChecked());
    EXPECT_FALSE(rig.Ctl<QCheckBox>(1070)->isChecked());
    EXPECT_TRUE(rig.Ctl<QComboBox>(1027)->isEnabled());
    EXPECT_FALSE(rig.Ctl<QComboBox>(1028)->isEnabled());
    // DateFormat 4 selects "00-00-00" and TimeFormat 1 selects "00:00:00", both in place of the
    // default Chinese-character patterns.
    EXPECT_EQ(rig.Ctl<QComboBox>(1027)->currentText(), QStringLiteral("00-00-00"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1030)->currentText(), T(108));
    EXPECT_EQ(rig.Ctl<QComboBox>(1041)->currentText(), QStringLiteral("20"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1033)->currentText(), QStringLiteral("00:00:00"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1028)->currentText(), QStringLiteral("农历01月01日"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1162)->currentText(), QStringLiteral("靠下对齐"));
    // Weight 800 is shown on the bold button through its styleOn property, not through a checked
    // state.
    EXPECT_TRUE(rig.pane.ControlAs<QAbstractButton>(1045)->property("styleOn").toBool());
    // The working copy takes the identity, the toggles and the alignment only.
    const CDateCrol& copy = rig.pane.WorkingCopy();
    EXPECT_EQ(copy.Key, QStringLiteral("Date,2"));
    EXPECT_EQ(copy.ProgramKey, QStringLiteral("LED,1"));
    EXPECT_EQ(copy.Weight, 800);
    EXPECT_EQ(copy.Alignment, 3);
    // The fixed text and width in the working copy stay 文本 and 0 rather than the loaded 欢迎 and
    // 112.
    EXPECT_EQ(copy.Text, QStringLiteral("文本"));
    EXPECT_EQ(copy.Width, 0);
}

TEST(DatePane, OneElementPerLineDisablesTheWidthAndListsLeftCentreRight)
{
    Rig rig;
    CDateCrol area = AnArea();
    area.DisplayMode = 1;
    area.Alignment = 1;
    area.BorderOn = true;
    rig.Load(area);
    // DisplayMode 1 puts one element on each line, which turns off the width field.
    EXPECT_FALSE(rig.Ctl<QLineEdit>(1037)->isEnabled());
    // The layout radios and the border block's radios are two separate choices.
    EXPECT_TRUE(rig.Ctl<QRadioButton>(1026)->isChecked());
    EXPECT_FALSE(rig.Ctl<QRadioButton>(1025)->isChecked());
    // BorderOn ticks 1320 even though the layout radio 1026 is also ticked.
    EXPECT_TRUE(rig.Ctl<QRadioButton>(1320)->isChecked());
    EXPECT_EQ(rig.Ctl<QRadioButton>(1026)->text(), QStringLiteral("多行显示"));
    auto* list = rig.Ctl<QComboBox>(1162);
    // In the multi-line layout the alignment list has three items, and Alignment 1 selects item 0.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("左对齐"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("居　中"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("右对齐"));
    EXPECT_EQ(list->currentText(), QStringLiteral("左对齐"));
}

TEST(DatePane, AWeekdayFormatOtherThanZeroLeavesTheListAlone)
{
    Rig rig;
    CDateCrol area = AnArea();
    area.WeekdayFormat = 3;
    area.WeekdayShown = 2;
    rig.Load(area);
    // WeekdayFormat 3 leaves the list on its first entry, 星期一. WeekdayShown 2 still enables the
    // list.
    EXPECT_EQ(rig.Ctl<QComboBox>(1031)->currentText(), QStringLiteral("星期一"));
    EXPECT_TRUE(rig.Ctl<QComboBox>(1031)->isEnabled());
}

TEST(DatePane, GeometryEditsFollowTheirSteps)
{
    Rig rig;
    CDateCrol area = AnArea();
    rig.Load(area);
    // Leaving a field sends its value and writes that value back. Input "1a2" becomes x 104, and
    // width 100 becomes 96, a multiple of 8.
    rig.Leave(1036, QStringLiteral("1a2"));
    EXPECT_EQ(rig.LastCode(), 2426u);
    EXPECT_EQ(rig.Sent().ProgramPos.x(), 104);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1036)->text(), QStringLiteral("104"));
    rig.Leave(1037, QStringLiteral("100"));
    EXPECT_EQ(rig.LastCode(), 2428u);
    EXPECT_EQ(rig.Sent().Width, 96);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1037)->text(), QStringLiteral("96"));
    // A width already on a multiple of 8 is sent unchanged.
    rig.Leave(1037, QStringLiteral("96"));
    EXPECT_EQ(rig.Sent().Width, 96);
    // y 7 and height 33 are sent as typed, so in this test only x and width are moved to a step.
    rig.Leave(1006, QStringLiteral("7"));
    EXPECT_EQ(rig.LastCode(), 2427u);
    EXPECT_EQ(rig.Sent().ProgramPos.y(), 7);
    rig.Leave(1049, QStringLiteral("33"));
    EXPECT_EQ(rig.LastCode(), 2429u);
    EXPECT_EQ(rig.Sent().Height, 33);
    // The name is sent while typing; it needs no Leave.
    rig.Type(1035, QStringLiteral("时钟"));
    EXPECT_EQ(rig.LastCode(), 2425u);
    EXPECT_EQ(rig.Sent().Name, QStringLiteral("时钟"));
}

TEST(DatePane, EveryControlSendsItsCodeWithItsValue)
{
    Rig rig;
    CDateCrol area = AnArea();
    area.DateShown = 1;
    area.WeekdayShown = 2;
    area.TimeShown = 3;
    area.LunarShown = 4;
    rig.Load(area);
    // Each step holds the code it must send, the user action, and a check on the copy that was
    // sent.
    struct Step {
        int code;
        std::function<void()> act;
        std::function<bool(const CDateCrol&)> holds;
    };
    // Steps run in order on one rig, so each one sees what the earlier ones left. The second 1045
    // click takes Weight from 800 back to 200. Clearing 1069 keeps the DateFormat and DateColour
    // chosen earlier, and ticking it again restores DateShown 1.
    const std::vector<Step> steps = {
        {2430, [&] { rig.Choose(1039, QStringLiteral("黑体")); }, [](const CDateCrol& c) { return c.FaceName == QStringLiteral("黑体"); }},
        {2431, [&] { rig.Choose(1040, QStringLiteral("40")); }, [](const CDateCrol& c) { return c.CharHeight == 40 && c.CharWidth == 0; }},
        {2432, [&] { rig.Click(1045); }, [](const CDateCrol& c) { return c.Weight == 800; }},
        {2432, [&] { rig.Click(1045); }, [](const CDateCrol& c) { return c.Weight == 200; }},
        {2433, [&] { rig.Click(1046); }, [](const CDateCrol& c) { return c.Italic == 1; }},
        {2434, [&] { rig.Click(1047); }, [](const CDateCrol& c) { return c.Underline == 1; }},
        {2435, [&] { rig.Choose(1066, T(120)); }, [](const CDateCrol& c) { return c.TextColor == 65535; }},
        {2436, [&] { rig.Type(1051, QStringLiteral("现在")); }, [](const CDateCrol& c) { return c.Text == QStringLiteral("现在"); }},
        {2438, [&] { rig.Type(1017, QStringLiteral("7")); }, [](const CDateCrol& c) { return c.TimeDiffHours == 7 && c.TimeDiffSign == 0; }},
        {2439, [&] { rig.Type(1018, QStringLiteral("30")); }, [](const CDateCrol& c) { return c.TimeDiffMinutes == 30 && c.TimeDiffHours == 7; }},
        {2437, [&] { rig.Choose(1055, QStringLiteral("(-)")); }, [](const CDateCrol& c) { return c.TimeDiffSign == 1 && c.TimeDiffMinutes == 30; }},
        {2440, [&] { rig.Choose(1027, T(121)); }, [](const CDateCrol& c) { return c.DateFormat == 5; }},
        {2441, [&] { rig.Choose(1031, T(127)); }, [](const CDateCrol& c) { return c.WeekdayFormat == 0; }},
        {2442, [&] { rig.Choose(1033, T(128)); }, [](const CDateCrol& c) { return c.TimeFormat == 3; }},
        {2443, [&] { rig.Choose(1030, T(107)); }, [](const CDateCrol& c) { return c.DateColour == 65280; }},
        {2444, [&] { rig.Choose(1032, T(111)); }, [](const CDateCrol& c) { return c.WeekdayColour == 65535; }},
        {2445, [&] { rig.Choose(1034, T(113)); }, [](const CDateCrol& c) { return c.TimeColour == 65280; }},
        {2446, [&] { rig.Click(1026); }, [](const CDateCrol& c) { return c.DisplayMode == 1; }},
        {2458, [&] { rig.Choose(1162, T(105)); }, [](const CDateCrol& c) { return c.Alignment == 3; }},
        {2446, [&] { rig.Click(1025); }, [](const CDateCrol& c) { return c.DisplayMode == 0 && c.Alignment == 3; }},
        {2458, [&] { rig.Choose(1162, T(100)); }, [](const CDateCrol& c) { return c.Alignment == 1; }},
        {2448, [&] { rig.Choose(1028, T(132)); }, [](const CDateCrol& c) { return c.LunarFormat == 8; }},
        {2449, [&] { rig.Choose(1038, T(117)); }, [](const CDateCrol& c) { return c.LunarColour == 65535; }},
        {2450, [&] { rig.Click(1069); }, [](const CDateCrol& c) { return c.DateShown == 0 && c.DateFormat == 5 && c.DateColour == 65280; }},
        {2450, [&] { rig.Click(1069); }, [](const CDateCrol& c) { return c.DateShown == 1; }},
        {2451, [&] { rig.Click(1023); }, [](const CDateCrol& c) { return c.WeekdayShown == 0 && c.WeekdayColour == 65535; }},
        {2452, [&] { rig.Click(1024); }, [](const CDateCrol& c) { return c.TimeShown == 0 && c.TimeFormat == 3 && c.TimeColour == 65280; }},
        {2453, [&] { rig.Click(1070); }, [](const CDateCrol& c) { return c.LunarShown == 0 && c.LunarFormat == 8; }},
        {2453, [&] { rig.Click(1070); }, [](const CDateCrol& c) { return c.LunarShown == 4; }},
        {2454, [&] { rig.Choose(1041, QStringLiteral("24")); }, [](const CDateCrol& c) { return c.DateHeight == 24; }},
        {2455, [&] { rig.Choose(1042, QStringLiteral("122")); }, [](const CDateCrol& c) { return c.WeekdayHeight == 122; }},
        {2456, [&] { rig.Choose(1043, QStringLiteral("6")); }, [](const CDateCrol& c) { return c.TimeHeight == 6; }},
        {2457, [&] { rig.Choose(1044, QStringLiteral("32")); }, [](const CDateCrol& c) { return c.LunarHeight == 32; }},
    };
    for (const Step& step : steps) {
        // Clearing before each action means the size check proves that each action sends exactly
        // one message.
        rig.view.sent.clear();
        step.act();
        ASSERT_EQ(rig.view.sent.size(), 1u) << step.code;
        EXPECT_EQ(rig.view.Last().message, UM_DATEPRO);
        EXPECT_EQ(rig.LastCode(), WPARAM(step.code));
        EXPECT_TRUE(step.holds(rig.Sent())) << step.code;
    }
    // Unchecked rows keep their lists shut.
    EXPECT_FALSE(rig.Ctl<QComboBox>(1033)->isEnabled());
    EXPECT_TRUE(rig.Ctl<QComboBox>(1027)->isEnabled());
}

TEST(DatePane, TheTimeDifferenceReadsAllThreeByTheDigitRule)
{
    Rig rig;
    CDateCrol area = AnArea();
    rig.Load(area);
    // setText alone sends nothing. Choosing the sign then sends all three fields, reading "x5" as
    // 5 hours and the untouched minutes as 0.
    rig.Ctl<QLineEdit>(1017)->setText(QStringLiteral("x5"));
    rig.Choose(1055, QStringLiteral("(-)"));
    EXPECT_EQ(rig.LastCode(), 2437u);
    EXPECT_EQ(rig.Sent().TimeDiffSign, 1);
    EXPECT_EQ(rig.Sent().TimeDiffHours, 5);
    EXPECT_EQ(rig.Sent().TimeDiffMinutes, 0);
}

TEST(DatePane, TheBorderSwitchKeepsTheAlignment)
{
    Rig rig;
    CDateCrol area = AnArea();
    area.Alignment = 3;
    rig.Load(area);
    // The border switch sends two messages in order: a frame notice owned by "Date,2", then code
    // 2458 with the new BorderOn and the loaded Alignment 3.
    rig.Click(1154);
    ASSERT_EQ(rig.view.sent.size(), 2u);
    EXPECT_EQ(rig.view.sent[0].message, UM_FRAMENOTICE);
    EXPECT_EQ(rig.view.sent[0].notice.Picture, QStringLiteral("2")); // the one-colour list's second picture
    EXPECT_EQ(rig.view.sent[0].notice.OwnerKey, QStringLiteral("Date,2"));
    EXPECT_EQ(rig.view.sent[1].code, 2458u);
    EXPECT_TRUE(rig.Sent().BorderOn);
    EXPECT_EQ(rig.Sent().Alignment, 3);
    rig.view.sent.clear();
    // The second click switches the border off, with picture 无, and still keeps Alignment 3.
    rig.Click(1154);
    EXPECT_EQ(rig.view.sent[0].notice.Picture, QStringLiteral("无"));
    EXPECT_FALSE(rig.Sent().BorderOn);
    EXPECT_EQ(rig.Sent().Alignment, 3);
}

TEST(DatePane, BorderBlockCodes)
{
    Rig rig;
    CDateCrol area = AnArea();
    area.BorderOn = true;
    area.BorderColourClass = QStringLiteral("one_color");
    area.BorderPictureName = QStringLiteral("1");
    rig.Load(area);
    // The shared border-block checks run on an area whose border is on, using the one_color class
    // and picture 1.
    panetest::ExpectBorderBlockCodes(rig, 2458, T(29), 5);
}

TEST(DatePane, OpeningATextFileFillsTheFixedText)
{
    Rig rig;
    CDateCrol area = AnArea();
    rig.Load(area);
    // Opening a file asks the dialogs once, offering 文本文档.txt in the rig's folder, and its text
    // becomes the fixed text with code 2436.
    rig.OpenTextFile(1057, QStringLiteral("今天"));
    rig.ExpectFixedText(2436, QStringLiteral("今天"));
    ASSERT_EQ(rig.dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(rig.dialogs.fileRequests[0].fileName, QStringLiteral("文本文档.txt"));
    EXPECT_EQ(rig.dialogs.fileRequests[0].folder, rig.dir.path());

    // A file that cannot be opened is told, and the text stays.
    rig.view.sent.clear();
    // A path that cannot be read returns false, sends nothing and shows one dialog, and the fixed
    // text keeps 今天.
    EXPECT_FALSE(rig.pane.LoadTextFile(rig.dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(rig.view.sent.empty());
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1051)->text(), QStringLiteral("今天"));
}

TEST(DatePane, AHiddenPaneStillTakesANewLanguage)
{
    Rig rig;
    rig.pane.hide();
    UiTexts().SetText(639, QStringLiteral("Fixed text"));
    UiTexts().SetText(126, QStringLiteral("0000Y 00M 00D"));
    // The language message goes straight to windowProc, and the hidden pane still relabels its
    // label and list items.
    rig.pane.windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_EQ(rig.Ctl<QLabel>(1212)->text(), QStringLiteral("Fixed text"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1027)->itemText(0), QStringLiteral("0000Y 00M 00D"));
    // This test has no fixture, so it puts the built-in texts back itself so that later tests see
    // the default labels.
    UiTexts().SetBuiltinTexts();
}

TEST(DatePane, OtherKindsAreNotShown)
{
    Rig rig;
    CControlWindow other;
    other.Key = QStringLiteral("Dial,1");
    other.Name = QStringLiteral("表盘0");
    other.ViewWindow = &rig.view;
    // A "Dial,1" area passed with UM_DATEPRO is not loaded. The name stays empty, and typing
    // afterwards sends nothing, just as before any load.
    rig.pane.windowProc(UM_DATEPRO, 0, toLParam(&other));
    EXPECT_TRUE(rig.Ctl<QLineEdit>(1035)->text().isEmpty());
    rig.Type(1035, QStringLiteral("x"));
    EXPECT_TRUE(rig.view.sent.empty());
}

} // namespace
} // namespace korva
