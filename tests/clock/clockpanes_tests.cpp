/*
 * Drives the property panes of the dial, the temperature and the countdown through a rig. The rig
 * loads an area into a pane, works its controls by id and records what the pane sends. Each test
 * starts from the pane's defaults, loads an area and keeps the codes that load reported. It then
 * edits one control at a time and reads the code and the area copy of the latest report. Language
 * switches go straight to the pane's windowProc with UM_LANGUAGE. The sensor panes are built
 * directly, and only their border block is checked.
 */
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/clock/ui/ciphertimepro.h"
#include "content/clock/ui/dialpro.h"
#include "content/clock/ui/temperaturecpro.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "platform/textcodec.h"
#include "shell/records.h"
#include "content/sensor/ui/sensorpane.h"
#include "panekit.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

using panetest::AnArea;
using panetest::ExpectBorderBlockCodes;
using panetest::T;

// A rig couples a pane type with the area kind it edits; its constructor takes the pane's own
// message, such as UM_DIALPRO.
template <typename Pane, typename Kind>
using ClockPaneRig = panetest::Rig<Pane, Kind>;

// --- The dial's pane ---

using DialRig = ClockPaneRig<CDialpro, CDialCrol>;

TEST(DialPane, StartsWithItsDefaults)
{
    // Nothing is loaded, so every value read here is the pane's own starting state.
    DialRig rig(UM_DIALPRO);
    EXPECT_EQ(rig.Ctl<QComboBox>(1021)->currentText(), QStringLiteral("+"));
    panetest::ExpectStartLists(rig, {});
    EXPECT_EQ(rig.Ctl<QComboBox>(1023)->currentText(), T(138));
    EXPECT_EQ(rig.Ctl<QComboBox>(1019)->currentText(), T(141));
    for (int id : {1024, 1025, 1026, 1011}) {
        auto* list = rig.Ctl<QComboBox>(id);
        // Each of the four colour lists has exactly four entries.
        EXPECT_EQ(list->count(), 4) << id; // red, green, yellow, none
        EXPECT_EQ(list->itemText(3), QStringLiteral("无颜色")) << id;
    }
    EXPECT_EQ(rig.Ctl<QCheckBox>(1016)->text(), QStringLiteral("背景文字"));
    EXPECT_EQ(rig.Ctl<QLabel>(1218)->text(), QStringLiteral("3.6.9点半径"));
    // The time difference is shown, never editable.
    for (int id : {1020, 1021, 1022})
        EXPECT_FALSE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
    EXPECT_FALSE(rig.Ctl<QWidget>(1155)->isEnabled()); // the border block is off
}

TEST(DialPane, EditsBeforeAnyLoadGoNowhere)
{
    DialRig rig(UM_DIALPRO);
    // With no area loaded, a typed edit, a style toggle and a text-position step all leave the
    // sent list empty.
    rig.Type(1028, QStringLiteral("4"));
    rig.Click(1045);
    rig.Click(1014);
    EXPECT_TRUE(rig.view.sent.empty());
}

TEST(DialPane, EdgeCasesOfItsControls)
{
    DialRig rig(UM_DIALPRO);
    CDialCrol area = AnArea<CDialCrol>("Dial,1", "表盘1");
    rig.Load(area);

    rig.Type(1028, QStringLiteral("12a")); // the "a" becomes "0"
    // 3332 is the hour mark radius. The stored 120 shows "12a" is read digit by digit, not stopped
    // at the letter.
    EXPECT_EQ(rig.LastCode(), 3332u);
    EXPECT_EQ(rig.Sent().HourMarkRadius, 120);
    rig.Type(1029, QStringLiteral("5"));
    EXPECT_EQ(rig.LastCode(), 3330u);
    EXPECT_EQ(rig.Sent().QuarterMarkRadius, 5);
    rig.Type(1030, QStringLiteral("10"));
    EXPECT_EQ(rig.LastCode(), 3334u);
    rig.Type(1031, QStringLiteral("7"));
    EXPECT_EQ(rig.LastCode(), 3335u);
    EXPECT_EQ(rig.Sent().MinuteHandWidth, 7);

    // Leaving x at 13 sends 16 and rewrites the edit, so x is rounded up to a multiple of 8.
    rig.Leave(1035, QStringLiteral("13"));
    EXPECT_EQ(rig.LastCode(), 3326u);
    EXPECT_EQ(rig.Sent().ProgramPos.x(), 16);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1035)->text(), QStringLiteral("16"));
    rig.Type(1036, QStringLiteral("13")); // y reacts to every change, as typed
    EXPECT_EQ(rig.LastCode(), 3327u);
    EXPECT_EQ(rig.Sent().ProgramPos.y(), 13);
    // Width goes the other way: 13 becomes 8, the multiple of 8 below it, and the edit shows the
    // new value.
    rig.Leave(1037, QStringLiteral("13"));
    EXPECT_EQ(rig.LastCode(), 3328u);
    EXPECT_EQ(rig.Sent().Width, 8);
    EXPECT_EQ(rig.Ctl<QLineEdit>(1037)->text(), QStringLiteral("8"));
    rig.Leave(1048, QStringLiteral("13"));
    EXPECT_EQ(rig.LastCode(), 3329u);
    EXPECT_EQ(rig.Sent().Height, 14); // raised to the next even number
    EXPECT_EQ(rig.Ctl<QLineEdit>(1048)->text(), QStringLiteral("14"));

    // The bold button toggles. The first click sends 800 and sets styleOn; the second sends 200
    // and clears it. Italic and underline each send 1 on their first click.
    rig.Click(1045);
    EXPECT_EQ(rig.LastCode(), 3345u);
    EXPECT_EQ(rig.Sent().TextWeight, 800);
    EXPECT_TRUE(rig.Ctl<QWidget>(1045)->property("styleOn").toBool());
    rig.Click(1045);
    EXPECT_EQ(rig.Sent().TextWeight, 200);
    EXPECT_FALSE(rig.Ctl<QWidget>(1045)->property("styleOn").toBool());
    rig.Click(1046);
    EXPECT_EQ(rig.LastCode(), 3346u);
    EXPECT_EQ(rig.Sent().TextItalic, 1);
    rig.Click(1047);
    EXPECT_EQ(rig.LastCode(), 3347u);
    EXPECT_EQ(rig.Sent().TextUnderline, 1);

    rig.Click(1014); // up from y 0: no lower limit
    EXPECT_EQ(rig.LastCode(), 3348u);
    EXPECT_EQ(rig.Sent().TextPos, QPoint(0, -1));
    // Traced from (0,-1): 1018 adds one to x, giving (1,-1). Two clicks of 1017 take x to -1, and
    // 1015 adds one to y, giving (-1,0).
    rig.Click(1018);
    EXPECT_EQ(rig.Sent().TextPos, QPoint(1, -1));
    rig.Click(1017);
    rig.Click(1017);
    rig.Click(1015);
    EXPECT_EQ(rig.Sent().TextPos, QPoint(-1, 0));

    // These choices fix how list text maps to stored numbers. No colour stores 0; the hand lists
    // give 3 and 2; the mark lists give 65280 and 65535; T(156) on the text list gives 0.
    rig.Choose(1024, QStringLiteral("无颜色"));
    EXPECT_EQ(rig.LastCode(), 3336u);
    EXPECT_EQ(rig.Sent().HourHandColor, 0);
    rig.Choose(1025, T(151));
    EXPECT_EQ(rig.LastCode(), 3337u);
    EXPECT_EQ(rig.Sent().MinuteHandColor, 3);
    rig.Choose(1026, T(154));
    EXPECT_EQ(rig.LastCode(), 3338u);
    EXPECT_EQ(rig.Sent().SecondHandColor, 2);
    rig.Choose(1023, T(139));
    EXPECT_EQ(rig.LastCode(), 3331u);
    EXPECT_EQ(rig.Sent().QuarterMarkColor, 65280);
    rig.Choose(1019, T(143));
    EXPECT_EQ(rig.LastCode(), 3333u);
    EXPECT_EQ(rig.Sent().HourMarkColor, 65535);
    rig.Choose(1011, T(156));
    EXPECT_EQ(rig.LastCode(), 3350u);
    EXPECT_EQ(rig.Sent().TextColor, 0);

    // Choosing any font, here the first in the list, reports 3342.
    rig.Choose(1039, rig.Ctl<QComboBox>(1039)->itemText(0));
    EXPECT_EQ(rig.LastCode(), 3342u);
    rig.Choose(1040, QStringLiteral("24"));
    EXPECT_EQ(rig.LastCode(), 3343u);
    EXPECT_EQ(rig.Sent().TextHeight, 24);
    // Clicking the background-text check box sends TextOn as 1.
    rig.Click(1016);
    EXPECT_EQ(rig.LastCode(), 3344u);
    EXPECT_EQ(rig.Sent().TextOn, 1);
    rig.Type(1051, QStringLiteral("表"));
    EXPECT_EQ(rig.LastCode(), 3349u);
    EXPECT_EQ(rig.Sent().Text, QStringLiteral("表"));
    // Typing a name reports 3325, the first code of the dial's table.
    rig.Type(1034, QStringLiteral("新"));
    EXPECT_EQ(rig.LastCode(), 3325u);
}

TEST(DialPane, ALoadReportsTheEditsItChanged)
{
    DialRig rig(UM_DIALPRO);
    // The first load only fills the pane; the codes of the second load are the ones checked.
    CDialCrol first = AnArea<CDialCrol>("Dial,1", "表盘1");
    rig.Load(first);
    CDialCrol second = AnArea<CDialCrol>("Dial,2", "表盘2");
    second.ProgramPos = QPoint(24, 16);
    second.HourMarkRadius = 4;
    second.MinuteHandWidth = 9;
    second.ZoneHours = 8;
    second.Text = QStringLiteral("表");
    second.TextPos = QPoint(5, 6);
    // Only fields whose shown value changes report: name, y, hour mark radius, minute hand width,
    // time difference and text. TextPos also differs, yet 3348 is not in this exact list.
    const std::vector<WPARAM> codes = rig.Load(second);
    EXPECT_EQ(codes, (std::vector<WPARAM>{3325, 3327, 3332, 3335, 3339, 3349}));
    // Each report carries the loaded value.
    rig.view.sent.clear();
    // Loading the first dial straight through windowProc sends reports whose copies carry the
    // first dial's key, not the second's.
    rig.pane.windowProc(UM_DIALPRO, 0, toLParam(static_cast<CControlWindow*>(&first)));
    ASSERT_FALSE(rig.view.sent.empty());
    for (const auto& s : rig.view.sent)
        EXPECT_EQ(s.copy.Key, first.Key);
    // The same dial again: nothing changed, nothing sent.
    EXPECT_TRUE(rig.Load(first).empty());
    // Edit 1020, one of the three time difference controls, shows 0 for the first dial.
    EXPECT_EQ(rig.Ctl<QLineEdit>(1020)->text(), QStringLiteral("0"));
}

TEST(DialPane, TheTimeDifferenceStandsForAllThree)
{
    DialRig rig(UM_DIALPRO);
    CDialCrol area = AnArea<CDialCrol>("Dial,1", "表盘1");
    area.ZoneSign = 1;
    area.ZoneHours = 8;
    area.ZoneMinutes = 30;
    // ZoneSign 1 appears as "-". In the codes below, the sign list reports nothing: 3339 and 3341
    // appear, but 3340 does not.
    const std::vector<WPARAM> codes = rig.Load(area);
    EXPECT_EQ(rig.Ctl<QComboBox>(1021)->currentText(), QStringLiteral("-"));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1022)->text(), QStringLiteral("30"));
    // A first load fills every edit: each reports back, the hours and minutes each
    // with all three values of the time difference.
    EXPECT_EQ(codes, (std::vector<WPARAM>{3325, 3327, 3330, 3332, 3334, 3335, 3339, 3341}));
    // Any later edit, here typing in the text, sends a copy that still holds 1, 8 and 30 from the
    // load.
    rig.Type(1051, QStringLiteral("x"));
    EXPECT_EQ(rig.Sent().ZoneSign, 1);
    EXPECT_EQ(rig.Sent().ZoneHours, 8);
    EXPECT_EQ(rig.Sent().ZoneMinutes, 30);
}

TEST(DialPane, ALanguageSwitchResetsTheListsUntilTheNextLoad)
{
    DialRig rig(UM_DIALPRO);
    CDialCrol area = AnArea<CDialCrol>("Dial,1", "表盘1");
    area.HourHandColor = 3;
    area.QuarterMarkColor = 65280;
    rig.Load(area);
    EXPECT_EQ(rig.Ctl<QComboBox>(1024)->currentText(), T(147));
    EXPECT_EQ(rig.Ctl<QComboBox>(1023)->currentText(), T(139));
    // The pane is hidden before the switch. The switch puts the hand and mark lists back to their
    // start entries and the font list to 宋体, and sends nothing.
    rig.pane.hide();
    rig.pane.windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_EQ(rig.Ctl<QComboBox>(1024)->currentText(), T(145));
    EXPECT_EQ(rig.Ctl<QComboBox>(1023)->currentText(), T(138));
    EXPECT_EQ(rig.Ctl<QComboBox>(1039)->currentText(), QStringLiteral("宋体"));
    EXPECT_TRUE(rig.view.sent.empty());
}

TEST(DialPane, BorderBlockCodes)
{
    DialRig rig(UM_DIALPRO);
    CDialCrol area = AnArea<CDialCrol>("Dial,1", "表盘1");
    rig.Load(area);
    // Turning the border on sends two reports: a UM_FRAMENOTICE, then code 3351 with BorderOn set
    // and picture name "2".
    rig.Click(1154);
    ASSERT_GE(rig.view.sent.size(), 2u);
    EXPECT_EQ(rig.view.sent[rig.view.sent.size() - 2].message, UINT(UM_FRAMENOTICE));
    EXPECT_EQ(rig.LastCode(), 3351u);
    EXPECT_TRUE(rig.Sent().BorderOn);
    EXPECT_EQ(rig.Sent().BorderPictureName, QStringLiteral("2")); // the second picture
    ExpectBorderBlockCodes(rig, 3351, rig.Ctl<QComboBox>(1158)->itemText(1), 5);
}

// --- The temperature's pane ---

using TemperatureRig = ClockPaneRig<CTemperaturecpro, CZqCrol>;

TEST(TemperaturePane, StartsWithItsDefaults)
{
    TemperatureRig rig(UM_TEMPERATUREPRO);
    auto* format = rig.Ctl<QComboBox>(1068);
    ASSERT_EQ(format->count(), 4);
    EXPECT_EQ(format->itemText(0), QStringLiteral("温度+23.4℃"));
    EXPECT_EQ(format->itemText(3), QStringLiteral("-23℃"));
    EXPECT_EQ(format->currentIndex(), 0);
    // Unlike the dial, this pane passes 1070 to the start-list check; 1070 is the digit height
    // list edited below.
    panetest::ExpectStartLists(rig, {1070});
    EXPECT_EQ(rig.Ctl<QLabel>(1232)->text(), QStringLiteral("显示文本"));
}

TEST(TemperaturePane, EdgeCasesOfItsControls)
{
    TemperatureRig rig(UM_TEMPERATUREPRO);
    CZqCrol area = AnArea<CZqCrol>("Temperature,1", "温度1");
    // A non-zero TextWidth lets the later height choice show its reset to 0.
    area.TextWidth = 9;
    rig.Load(area);

    rig.Leave(1048, QStringLiteral("13")); // kept as typed
    EXPECT_EQ(rig.LastCode(), 2929u);
    EXPECT_EQ(rig.Sent().Height, 13);
    // This pane's y edit reports on leaving rather than on typing, and keeps 13.
    rig.Leave(1006, QStringLiteral("13"));
    EXPECT_EQ(rig.LastCode(), 2927u);
    EXPECT_EQ(rig.Sent().ProgramPos.y(), 13);
    rig.Leave(1035, QStringLiteral("1a2")); // 102, raised to 104
    EXPECT_EQ(rig.LastCode(), 2926u);
    EXPECT_EQ(rig.Sent().ProgramPos.x(), 104);
    // 100 drops to 96, the multiple of 8 below, the same width rule as the dial's.
    rig.Leave(1037, QStringLiteral("100"));
    EXPECT_EQ(rig.LastCode(), 2928u);
    EXPECT_EQ(rig.Sent().Width, 96);

    // The item "-23.4℃" stores Format 2, yet SampleOf(2) still gives the plus form "+23.4℃".
    rig.Choose(1068, QStringLiteral("-23.4℃"));
    EXPECT_EQ(rig.LastCode(), 2937u);
    EXPECT_EQ(rig.Sent().Format, 2);
    EXPECT_EQ(CZqCrol::SampleOf(rig.Sent().Format), QStringLiteral("+23.4℃"));
    // Choosing a text height sends 2931 with width 0, so the earlier 9 is dropped.
    rig.Choose(1040, QStringLiteral("20"));
    EXPECT_EQ(rig.LastCode(), 2931u);
    EXPECT_EQ(rig.Sent().TextHeight, 20);
    EXPECT_EQ(rig.Sent().TextWidth, 0);
    rig.Choose(1070, QStringLiteral("24"));
    EXPECT_EQ(rig.LastCode(), 2939u);
    EXPECT_EQ(rig.Sent().DigitHeight, 24);
    // T(454) on the text colour list stores 65280; T(458) on the digit colour list stores 65535.
    rig.Choose(1066, T(454));
    EXPECT_EQ(rig.LastCode(), 2936u);
    EXPECT_EQ(rig.Sent().TextColor, 65280);
    rig.Choose(1069, T(458));
    EXPECT_EQ(rig.LastCode(), 2938u);
    EXPECT_EQ(rig.Sent().DigitColor, 65535);
    rig.Type(1051, QStringLiteral("室温"));
    EXPECT_EQ(rig.LastCode(), 2935u);
    EXPECT_EQ(rig.Sent().Text, QStringLiteral("室温"));
    rig.Click(1045);
    EXPECT_EQ(rig.LastCode(), 2932u);
    EXPECT_EQ(rig.Sent().TextWeight, 800);
    rig.Click(1046);
    EXPECT_EQ(rig.LastCode(), 2933u);
    rig.Click(1047);
    EXPECT_EQ(rig.LastCode(), 2934u);
    rig.Choose(1039, rig.Ctl<QComboBox>(1039)->itemText(0));
    EXPECT_EQ(rig.LastCode(), 2930u);
}

TEST(TemperaturePane, ALoadReportsANewNameAndLabel)
{
    TemperatureRig rig(UM_TEMPERATUREPRO);
    CZqCrol first = AnArea<CZqCrol>("Temperature,1", "温度1");
    rig.Load(first);
    CZqCrol second = AnArea<CZqCrol>("Temperature,2", "温度2");
    // The two areas differ only in name, so this load reports 2925 alone. Changing Text then adds
    // only 2935, and the same area again reports nothing.
    EXPECT_EQ(rig.Load(second), (std::vector<WPARAM>{2925}));
    second.Text = QStringLiteral("室温");
    EXPECT_EQ(rig.Load(second), (std::vector<WPARAM>{2935}));
    EXPECT_TRUE(rig.Load(second).empty());
}

TEST(TemperaturePane, ALanguageSwitchLeavesTheBorderBlockOffUntilTheNextLoad)
{
    TemperatureRig rig(UM_TEMPERATUREPRO);
    CZqCrol area = AnArea<CZqCrol>("Temperature,1", "温度1");
    area.BorderOn = true;
    area.BorderColourClass = QStringLiteral("muliti_color");
    area.BorderPictureName = QStringLiteral("1");
    rig.Load(area);
    EXPECT_TRUE(rig.Ctl<QWidget>(1321)->isEnabled());
    EXPECT_TRUE(rig.Ctl<QWidget>(1157)->isEnabled());
    // The switch disables every border-block control and checks radio 1320, even though the loaded
    // area had its border on. The next load enables 1157 again.
    rig.pane.windowProc(UM_LANGUAGE, 0, 2);
    for (int id : {1320, 1321, 1322, 1157, 1159, 1319, 1161, 1155, 1158, 1160, 1308})
        EXPECT_FALSE(rig.Ctl<QWidget>(id)->isEnabled()) << id;
    EXPECT_TRUE(rig.Ctl<QRadioButton>(1320)->isChecked());
    rig.Load(area);
    EXPECT_TRUE(rig.Ctl<QWidget>(1157)->isEnabled());
}

TEST(TemperaturePane, BorderBlockCodes)
{
    TemperatureRig rig(UM_TEMPERATUREPRO);
    CZqCrol area = AnArea<CZqCrol>("Temperature,1", "温度1");
    rig.Load(area);
    // Turning the border on reports 2940; the helper is given the third entry of the picture list.
    rig.Click(1154);
    EXPECT_EQ(rig.LastCode(), 2940u);
    ExpectBorderBlockCodes(rig, 2940, rig.Ctl<QComboBox>(1158)->itemText(2), 3);
}

// --- The countdown's pane ---

using CountdownRig = ClockPaneRig<CCiphertimepro, CCipherTimeCrol>;

TEST(CountdownPane, StartsWithItsDefaults)
{
    CountdownRig rig(UM_CIPHERTIMEPRO);
    auto* style = rig.Ctl<QComboBox>(1068);
    // Six styles; the start selection shows days only.
    ASSERT_EQ(style->count(), 6);
    EXPECT_EQ(style->currentText(), QStringLiteral("0000天"));
    EXPECT_EQ(style->itemText(5), QStringLiteral("0000天00时00分00秒"));
    panetest::ExpectStartLists(rig, {1089});
    auto* target = rig.Ctl<QDateTimeEdit>(1087);
    EXPECT_EQ(target->displayFormat(), QStringLiteral("yyyy-MM-dd  HH-mm-ss"));
    // Every date a countdown can count to, and no other.
    EXPECT_EQ(target->minimumDateTime().date(), QDate(1900, 1, 1));
    EXPECT_EQ(target->maximumDateTime().date(), QDate(9999, 12, 31));
    EXPECT_EQ(rig.Ctl<QLabel>(1207)->text(), QStringLiteral("目标时间"));
}

TEST(CountdownPane, EdgeCasesOfItsControls)
{
    CountdownRig rig(UM_CIPHERTIMEPRO);
    CCipherTimeCrol area = AnArea<CCipherTimeCrol>("CipherTime,1", "倒计时1");
    area.Weight = 500;
    // Unlike the dial, a first load here reports no codes.
    EXPECT_TRUE(rig.Load(area).empty());

    // Any weight above 200 becomes 200, the rest 800.
    rig.Click(1045);
    EXPECT_EQ(rig.LastCode(), 2332u);
    EXPECT_EQ(rig.Sent().Weight, 200);
    rig.Click(1045);
    EXPECT_EQ(rig.Sent().Weight, 800);
    rig.Click(1046);
    EXPECT_EQ(rig.LastCode(), 2333u);
    rig.Click(1047);
    EXPECT_EQ(rig.LastCode(), 2334u);

    auto* target = rig.Ctl<QDateTimeEdit>(1087);
    target->setDateTime(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 5), Qt::UTC)); // skipped in Berlin
    EXPECT_EQ(rig.LastCode(), 2337u);
    // The target keeps the wall time as set, 02:30:05, with no shift for the skipped hour.
    EXPECT_EQ(rig.Sent().Target, OleDateTime(2024, 3, 31, 2, 30, 5));
    target->setDateTime(QDateTime(QDate(1850, 1, 1), QTime(0, 0, 0), Qt::UTC)); // held at the first day
    EXPECT_EQ(rig.Sent().Target, OleDateTime(1900, 1, 1, 0, 0, 0));

    // Item text is not the style number: this item stores 5, while a loaded Style 6 selects the
    // item "0000天00时00分00秒".
    rig.Choose(1068, QStringLiteral("000天00时00分00秒"));
    EXPECT_EQ(rig.LastCode(), 2339u);
    EXPECT_EQ(rig.Sent().Style, 5);
    rig.Choose(1089, QStringLiteral("24"));
    EXPECT_EQ(rig.LastCode(), 2340u);
    EXPECT_EQ(rig.Sent().DigitHeight, 24);
    // As in the temperature pane, a text height choice clears CharWidth to 0.
    rig.Choose(1040, QStringLiteral("20"));
    EXPECT_EQ(rig.LastCode(), 2331u);
    EXPECT_EQ(rig.Sent().CharHeight, 20);
    EXPECT_EQ(rig.Sent().CharWidth, 0);
    rig.Choose(1049, T(47));
    EXPECT_EQ(rig.LastCode(), 2335u);
    EXPECT_EQ(rig.Sent().TextColor, 65535);
    rig.Choose(1052, T(43));
    EXPECT_EQ(rig.LastCode(), 2338u);
    EXPECT_EQ(rig.Sent().DigitColor, 65280);
    rig.Type(1051, QStringLiteral("距离"));
    EXPECT_EQ(rig.LastCode(), 2336u);
    EXPECT_EQ(rig.Sent().Text, QStringLiteral("距离"));
    rig.Choose(1039, rig.Ctl<QComboBox>(1039)->itemText(0));
    EXPECT_EQ(rig.LastCode(), 2330u);
    // Height keeps 13, and x rises from 13 to 16, as in the other two panes.
    rig.Leave(1048, QStringLiteral("13"));
    EXPECT_EQ(rig.LastCode(), 2329u);
    EXPECT_EQ(rig.Sent().Height, 13);
    rig.Leave(1035, QStringLiteral("13"));
    EXPECT_EQ(rig.LastCode(), 2326u);
    EXPECT_EQ(rig.Sent().ProgramPos.x(), 16);
    rig.Type(1034, QStringLiteral("新"));
    EXPECT_EQ(rig.LastCode(), 2325u);
}

TEST(CountdownPane, LoadShowsTheTargetAndStyleAndSendsNothing)
{
    CountdownRig rig(UM_CIPHERTIMEPRO);
    CCipherTimeCrol area = AnArea<CCipherTimeCrol>("CipherTime,1", "倒计时1");
    // 9999-12-31 23:59:59, the latest moment the date edit accepts, is loaded to the second.
    area.Target = OleDateTime(9999, 12, 31, 23, 59, 59);
    area.Style = 6;
    area.DigitHeight = 20;
    area.DigitColor = 65535;
    area.Text = QStringLiteral("距离");
    EXPECT_TRUE(rig.Load(area).empty());
    EXPECT_EQ(rig.Ctl<QDateTimeEdit>(1087)->dateTime(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(rig.Ctl<QComboBox>(1068)->currentText(), QStringLiteral("0000天00时00分00秒"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1089)->currentText(), QStringLiteral("20"));
    EXPECT_EQ(rig.Ctl<QComboBox>(1052)->currentText(), T(44));
    EXPECT_EQ(rig.Ctl<QLineEdit>(1051)->text(), QStringLiteral("距离"));

    // A target it cannot show leaves the control as it was.
    CCipherTimeCrol old = AnArea<CCipherTimeCrol>("CipherTime,2", "倒计时2");
    // 1850 lies before the edit's first day in 1900; the load sends nothing, and the edit keeps
    // the previous area's target.
    old.Target = OleDateTime(1850, 6, 1, 0, 0, 0);
    EXPECT_EQ(rig.Load(old), std::vector<WPARAM>{});
    EXPECT_EQ(rig.Ctl<QDateTimeEdit>(1087)->dateTime().date(), QDate(9999, 12, 31));
}

TEST(CountdownPane, OpeningATextFileFillsTheFixedText)
{
    CountdownRig rig(UM_CIPHERTIMEPRO);
    CCipherTimeCrol area = AnArea<CCipherTimeCrol>("CipherTime,1", "倒计时1");
    rig.Load(area);
    // Opening a text file through control 1032 must fill the fixed text and report 2336, the
    // countdown's text code.
    rig.OpenTextFile(1032, QStringLiteral("还有"));
    rig.ExpectFixedText(2336, QStringLiteral("还有"));
}

TEST(CountdownPane, BorderBlockCodes)
{
    CountdownRig rig(UM_CIPHERTIMEPRO);
    CCipherTimeCrol area = AnArea<CCipherTimeCrol>("CipherTime,1", "倒计时1");
    rig.Load(area);
    rig.Click(1154);
    EXPECT_EQ(rig.LastCode(), 2341u);
    ExpectBorderBlockCodes(rig, 2341, rig.Ctl<QComboBox>(1158)->itemText(1), 3);
}

// --- The sensor placeholders' panes ---

TEST(SensorPanes, ShowTheBorderBlockConnectedToNothing)
{
    UiTexts().SetBuiltinTexts();
    for (const bool humidity : {true, false}) {
        // Each sensor pane is built from its message, two ids and a flag, with no rig and no area
        // loaded.
        CSensorPane pane(humidity ? UM_HUMIDITYPRO : UM_NOISEPRO, humidity ? 689 : 761, humidity ? 1067 : 1070,
                         !humidity);
        for (int id : {1308, 1154, 1155, 1157, 1158, 1159, 1160, 1161, 1319, 1320, 1321, 1322}) {
            // Controls are found by object name, "c" followed by the id; every listed control must
            // exist and be disabled.
            QWidget* w = pane.findChild<QWidget*>(QStringLiteral("c%1").arg(id));
            ASSERT_NE(w, nullptr) << id;
            EXPECT_FALSE(w->isEnabled()) << id;
        }
        auto* check = pane.findChild<QCheckBox*>(QStringLiteral("c1154"));
        EXPECT_EQ(check->text(), QStringLiteral("启用边框效果"));
        EXPECT_EQ(pane.findChild<QRadioButton*>(QStringLiteral("c1322"))->text(), QStringLiteral("自定义"));
    }
}

} // namespace
} // namespace korva
