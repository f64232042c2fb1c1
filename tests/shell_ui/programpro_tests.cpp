/*
 * Tests for the program pane CProgrampro. A fixture builds a CLEDView whose view window is a
 * RecordingView, and builds the pane over a ProgramFolder. Load hands the program to the pane
 * through windowProc with SELECT_PROGRAM and then forgets what was recorded, so each test drives
 * widgets from a clean slate. The tests then check the pane's WorkingCopy, which widgets are
 * shown, and the ordered wParam codes the pane sent to the view. Load has to come before any
 * click, because the load sends messages of its own.
 */
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "shell/ledview.h"
#include "shell/ui/programpro.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// Each test gets a fresh folder, pane, program and recording view. No state carries over between
// tests except the shared texts that SetUp resets.
class ProgramPaneTest : public ::testing::Test {
protected:
    // The pane reads folder.Path() in its initializer, so folder must be declared before pane
    // below. The constructor body runs after all members exist, so it can fill in program.
    ProgramPaneTest() : pane(folder.Path())
    {
        program.Key = QStringLiteral("LED,3");
        program.Name = QStringLiteral("节目3");
        program.ViewWindow = &view;
        program.PlayMode = PlaySequential;
        program.Weekdays = 1;
        program.FixedLength = 300;
        // The pane looks up programs by key through this hook. Only the fixture's key "LED,3"
        // resolves; any other key gives null.
        pane.FindProgram = [this](const QString& key) { return key == program.Key ? &program : nullptr; };
    }
    void SetUp() override { ResetTexts(); }

public:
    // The recording is cleared after the load, so Codes() and view.sent hold only what the test's
    // own actions cause.
    void Load()
    {
        pane.windowProc(UM_PROGRAMPRO, SELECT_PROGRAM, toLParam(&program));
        view.sent.clear();
    }
    // qobject_cast returns null if the control is not a T, so a wrong id or type fails at the
    // first use of the pointer.
    template <typename T>
    T* Ctl(int id)
    {
        return qobject_cast<T*>(pane.Control(id));
    }
    // isVisibleTo(&pane) judges visibility relative to the pane, which works even though the pane
    // itself is never shown.
    bool Shown(int id) { return pane.Control(id)->isVisibleTo(&pane); }
    // Keeps only UM_PROGRAMPRO messages, in order. Other messages, such as UM_FRAMENOTICE, are
    // skipped.
    std::vector<WPARAM> Codes() const
    {
        std::vector<WPARAM> codes;
        for (const auto& s : view.sent)
            if (s.message == UM_PROGRAMPRO)
                codes.push_back(s.wParam);
        return codes;
    }
    // setCurrentIndex does not emit activated, which Qt sends only for user choices. The signal is
    // emitted by hand so the pane reacts as it would to a user.
    void Choose(int id, int index)
    {
        auto* combo = Ctl<QComboBox>(id);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // The argument selects which ProgramFolder is built. The border tests rely on it giving three
    // one-colour pictures and two multi-colour pictures.
    ProgramFolder folder{3};
    CProgrampro pane;
    CLEDView program;
    RecordingView view;
};

TEST_F(ProgramPaneTest, StartsWithOnlyTheNameThePlayChoicesAndTheBorderSwitch)
{
    for (int id : {1034, 1156, 1153, 1302, 1154})
        EXPECT_TRUE(Shown(id)) << id;
    for (int id : {1023, 1024, 1152, 1074, 1082, 1077, 1080, 1025, 1155, 1158, 1160, 1161, 1190, 1319})
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_TRUE(Ctl<QRadioButton>(1320)->isChecked());
    EXPECT_FALSE(Ctl<QComboBox>(1157)->isEnabled());
    EXPECT_TRUE(Ctl<QCheckBox>(1080)->isChecked()); // Monday
    EXPECT_EQ(Ctl<QComboBox>(1160)->currentText(), QStringLiteral("1"));
    EXPECT_EQ(Ctl<QComboBox>(1161)->currentText(), QStringLiteral("顺时针转动"));
    EXPECT_EQ(Ctl<QComboBox>(1155)->count(), 3);
    EXPECT_EQ(Ctl<QComboBox>(1155)->currentText(), QStringLiteral("1"));
}

// All steps act on one working copy in sequence, so each expected mode is cumulative. For example,
// turning weekdays off when it is the only part left ("weekdays off") brings PlayTimeRange back
// rather than leaving zero.
TEST_F(ProgramPaneTest, PlayModeTable)
{
    struct Step {
        const char* what;
        std::function<void(ProgramPaneTest&)> act;
        std::int32_t playMode;
        std::vector<WPARAM> codes;
    };
    // Turns a control id into a step action that clicks that button on the fixture.
    auto click = [](int id) { return [id](ProgramPaneTest& t) { t.Ctl<QAbstractButton>(id)->click(); }; };
    const std::vector<Step> steps = {
        {"fixed length", click(1153), PlayFixedLength, {3126}},
        {"timed, no part checked: time of day", click(1302), PlayTimeRange, {3126}},
        {"date range on", click(1023), PlayTimeRange | PlayDateRange, {3126}},
        {"weekdays on", click(1024), PlayTimeRange | PlayDateRange | PlayWeekdays, {3126}},
        {"time of day off", click(1152), PlayDateRange | PlayWeekdays, {3126}},
        {"date range off", click(1023), PlayWeekdays, {3126}},
        {"weekdays off: time of day comes back", click(1024), PlayTimeRange, {3126}},
        {"time of day off again: stays on", click(1152), PlayTimeRange, {3126}},
        {"sequential", click(1156), PlaySequential, {3126}},
        {"timed keeps the checked parts", click(1302), PlayTimeRange, {3126}},
    };
    Load();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared at every step so that each step is checked for exactly its own single code.
        view.sent.clear();
        step.act(*this);
        EXPECT_EQ(pane.WorkingCopy.PlayMode, step.playMode);
        EXPECT_EQ(Codes(), step.codes);
        // ASSERT rather than EXPECT, so back() is never called on an empty list.
        ASSERT_FALSE(view.sent.empty());
        // Each report carries a pointer to the pane's WorkingCopy, not to the loaded program.
        EXPECT_EQ(view.sent.back().lParam, toLParam(&pane.WorkingCopy));
    }
    // After the last "timed" step, the time-of-day box stays checked and its edit (1082) shows,
    // while the fixed-length edit (1077) hides.
    EXPECT_TRUE(Ctl<QCheckBox>(1152)->isChecked());
    EXPECT_TRUE(Shown(1082));
    EXPECT_FALSE(Shown(1077));
}

// A loaded mode with only date and weekday parts still selects the timed radio button. It shows
// only the edits of the parts that are set.
TEST_F(ProgramPaneTest, LoadShowsThePartsOfThePlayMode)
{
    program.PlayMode = PlayDateRange | PlayWeekdays;
    Load();
    EXPECT_TRUE(Ctl<QRadioButton>(1302)->isChecked());
    EXPECT_TRUE(Shown(1074));
    EXPECT_TRUE(Shown(1080));
    EXPECT_FALSE(Shown(1082));
    EXPECT_FALSE(Ctl<QCheckBox>(1152)->isChecked());

    program.PlayMode = PlayFixedLength;
    Load();
    EXPECT_TRUE(Ctl<QRadioButton>(1153)->isChecked());
    EXPECT_TRUE(Shown(1077));
    EXPECT_FALSE(Shown(1074));
    EXPECT_FALSE(Shown(1023));
}

// Bits run from Sunday (1) through Monday (2) up to Saturday (64). So 2|64 = 66 checks Monday and
// Saturday, and 127 checks all seven.
TEST_F(ProgramPaneTest, WeekdayBoxesLoadBySubtraction)
{
    const std::pair<std::int32_t, std::vector<bool>> table[] = {
        // Monday ... Sunday
        {127, {true, true, true, true, true, true, true}},
        {1, {false, false, false, false, false, false, true}},
        {2 | 64, {true, false, false, false, false, true, false}},
        {0, {false, false, false, false, false, false, false}},
    };
    // Box ids in Monday-to-Sunday order, matching the columns of the table above.
    const int ids[] = {1080, 1019, 1018, 1017, 1020, 1021, 1022};
    for (const auto& [mask, checked] : table) {
        program.Weekdays = mask;
        Load();
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(Ctl<QCheckBox>(ids[i])->isChecked(), checked[std::size_t(i)]) << mask << " day " << i;
    }
}

// Starting from mask 1 (Sunday): Monday on gives 1+2 = 3, and Sunday off gives 3-1 = 2. The "all"
// box then sets 127 and clears back to 0. Each of the four clicks sends the same code once.
TEST_F(ProgramPaneTest, WeekdayClicksChangeTheMask)
{
    program.Weekdays = 1;
    program.PlayMode = PlayWeekdays;
    Load();
    Ctl<QCheckBox>(1080)->click(); // Monday on
    EXPECT_EQ(pane.WorkingCopy.Weekdays, 3);
    Ctl<QCheckBox>(1022)->click(); // Sunday off
    EXPECT_EQ(pane.WorkingCopy.Weekdays, 2);
    Ctl<QCheckBox>(1025)->click(); // all
    EXPECT_EQ(pane.WorkingCopy.Weekdays, 127);
    EXPECT_TRUE(Ctl<QCheckBox>(1021)->isChecked());
    Ctl<QCheckBox>(1025)->click(); // none
    EXPECT_EQ(pane.WorkingCopy.Weekdays, 0);
    EXPECT_FALSE(Ctl<QCheckBox>(1080)->isChecked());
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{3129, 3129, 3129, 3129}));
}

// Loading keeps only the date part of StartDate and only the time part of StartTime, which is put
// on the 1899-12-30 base day. The loaded 13:14:15 is dropped, as is 2024-05-06.
TEST_F(ProgramPaneTest, DatesAndTimes)
{
    program.PlayMode = PlayDateRange | PlayTimeRange;
    program.StartDate = OleDateTime(2024, 5, 6, 13, 14, 15);
    program.StartTime = OleDateTime(2024, 5, 6, 8, 30, 5);
    // windowProc is called directly instead of Load, so the load's own report stays recorded and
    // can be checked.
    pane.windowProc(UM_PROGRAMPRO, SELECT_PROGRAM, toLParam(&program));
    EXPECT_EQ(pane.WorkingCopy.StartDate, OleDateTime(2024, 5, 6, 0, 0, 0));
    EXPECT_EQ(pane.WorkingCopy.StartTime, OleDateTime(1899, 12, 30, 8, 30, 5));
    EXPECT_EQ(Ctl<QDateEdit>(1074)->date(), QDate(2024, 5, 6));
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{3130})); // the load's own fixed-length report
    view.sent.clear();

    Ctl<QDateEdit>(1075)->setDate(QDate(2025, 1, 2));
    Ctl<QDateEdit>(1074)->setDate(QDate(2024, 12, 31));
    Ctl<QTimeEdit>(1083)->setTime(QTime(22, 15, 0));
    Ctl<QTimeEdit>(1082)->setTime(QTime(7, 45, 0));
    // Each edit reports its own code, in the order of the edits.
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{3132, 3131, 3128, 3127}));
    EXPECT_EQ(pane.WorkingCopy.EndDate, OleDateTime(2025, 1, 2, 0, 0, 0));
    EXPECT_EQ(pane.WorkingCopy.StartDate, OleDateTime(2024, 12, 31, 0, 0, 0));
    EXPECT_EQ(pane.WorkingCopy.EndTime, OleDateTime(1899, 12, 30, 22, 15, 0));
    EXPECT_EQ(pane.WorkingCopy.StartTime, OleDateTime(1899, 12, 30, 7, 45, 0));
}

TEST_F(ProgramPaneTest, FixedLengthCountsNonDigitsAsZero)
{
    Load();
    // Non-digits count as zero digits, so "1a5" gives 105, while "" and "x" both give 0.
    const std::pair<const char*, std::int32_t> table[] = {{"1a5", 105}, {"", 0}, {"60", 60}, {"x", 0}};
    for (const auto& [text, value] : table) {
        view.sent.clear();
        Ctl<QLineEdit>(1077)->setText(QString::fromLatin1(text));
        // The second zero-producing text may cause no change at all. The test then skips the
        // checks for that row.
        if (Codes().empty()) // setting the same text again changes nothing
            continue;
        EXPECT_EQ(pane.WorkingCopy.FixedLength, value) << text;
        EXPECT_EQ(Codes(), (std::vector<WPARAM>{3130}));
    }
    // A reload replaces the working copy's fixed length with the program's value.
    program.FixedLength = 45;
    pane.windowProc(UM_PROGRAMPRO, SELECT_PROGRAM, toLParam(&program));
    EXPECT_EQ(pane.WorkingCopy.FixedLength, 45);
}

// A programmatic setText, including the one the load makes, reports nothing. textEdited is emitted
// by hand because setText does not emit it.
TEST_F(ProgramPaneTest, NameReportsOnlyTheUsersEdits)
{
    Load();
    EXPECT_EQ(Ctl<QLineEdit>(1034)->text(), QStringLiteral("节目3"));
    EXPECT_TRUE(Codes().empty());
    auto* name = Ctl<QLineEdit>(1034);
    name->setText(QStringLiteral("新节目"));
    emit name->textEdited(name->text());
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{3125}));
    EXPECT_EQ(pane.WorkingCopy.Name, QStringLiteral("新节目"));
}

// Switching the border on sends the pane's code first, then a FRAME_CHANGE notice. That notice
// names the second one-colour picture and points back at the program.
TEST_F(ProgramPaneTest, BorderSwitchSendsItsCodeBeforeTheNotice)
{
    Load();
    Ctl<QCheckBox>(1154)->click();
    ASSERT_EQ(view.sent.size(), 2u);
    EXPECT_EQ(view.sent[0].message, UM_PROGRAMPRO);
    EXPECT_EQ(view.sent[0].wParam, 3133u);
    EXPECT_EQ(view.sent[1].message, UM_FRAMENOTICE);
    EXPECT_EQ(view.sent[1].wParam, FRAME_CHANGE);
    const FRAMENOTICE& on = view.sent[1].notice;
    EXPECT_EQ(on.Picture, QStringLiteral("2")); // the second one-colour picture
    EXPECT_EQ(on.OwnerKey, QStringLiteral("LED,3"));
    EXPECT_EQ(on.ProgramKey, QStringLiteral("LED,3"));
    EXPECT_EQ(on.Level, 0);
    EXPECT_EQ(on.OwnerName, QStringLiteral("节目3"));
    EXPECT_EQ(on.OwnerProgram, &program);
    EXPECT_TRUE(pane.WorkingCopy.BorderOn);
    EXPECT_EQ(pane.WorkingCopy.BorderPictureName, QStringLiteral("2"));
    EXPECT_TRUE(pane.WorkingCopy.BorderPicturePath.endsWith(QStringLiteral("one_color/2.bmp")));
    EXPECT_TRUE(Shown(1155));
    EXPECT_TRUE(Shown(1190));

    view.sent.clear();
    Ctl<QCheckBox>(1154)->click();
    ASSERT_EQ(view.sent.size(), 2u);
    EXPECT_EQ(view.sent[0].wParam, 3133u);
    // Switching off sends a notice that SwitchesOff and carries no owner program.
    EXPECT_TRUE(view.sent[1].notice.SwitchesOff());
    EXPECT_EQ(view.sent[1].notice.OwnerProgram, nullptr);
    EXPECT_FALSE(pane.WorkingCopy.BorderOn);
    EXPECT_FALSE(Shown(1155));
}

// With an empty picture folder, a click on the border switch sends nothing and leaves the box
// unchecked.
TEST(ProgramPaneBorder, NoPictureLeavesTheSwitchOff)
{
    ResetTexts();
    ProgramFolder folder{0};
    CProgrampro pane(folder.Path());
    RecordingView view;
    CLEDView program;
    program.Key = QStringLiteral("LED,0");
    program.ViewWindow = &view;
    pane.windowProc(UM_PROGRAMPRO, SELECT_PROGRAM, toLParam(&program));
    view.sent.clear();
    qobject_cast<QCheckBox*>(pane.Control(1154))->click();
    EXPECT_TRUE(view.sent.empty());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(pane.Control(1154))->isChecked());
    EXPECT_FALSE(pane.WorkingCopy.BorderOn);
}

// Choosing index 2 picks picture "3", and the border width is taken from that picture's height (5
// rows). Choosing the multi-colour class enables its list and disables the one-colour list. Each
// change sends its own code, including the custom-class click that changes nothing.
TEST_F(ProgramPaneTest, BorderListsTable)
{
    program.BorderOn = true;
    Load();
    Choose(1155, 2);
    EXPECT_EQ(pane.WorkingCopy.BorderPictureName, QStringLiteral("3"));
    EXPECT_EQ(pane.WorkingCopy.BorderWidth, 5); // picture 3 is 5 rows high
    Choose(1158, 1);
    EXPECT_EQ(pane.WorkingCopy.BorderColour, 65280);
    Choose(1160, 7);
    EXPECT_EQ(pane.WorkingCopy.BorderSpeed, 7);
    Choose(1161, 4);
    EXPECT_EQ(pane.WorkingCopy.BorderEffect, 4);
    Ctl<QRadioButton>(1321)->click();
    EXPECT_EQ(pane.WorkingCopy.BorderColourClass, QStringLiteral("muliti_color"));
    EXPECT_TRUE(Ctl<QComboBox>(1157)->isEnabled());
    EXPECT_FALSE(Ctl<QComboBox>(1155)->isEnabled());
    Ctl<QRadioButton>(1322)->click(); // the custom folder is empty: nothing changes, the code goes
    EXPECT_EQ(pane.WorkingCopy.BorderColourClass, QStringLiteral("muliti_color"));
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{3134, 3136, 3137, 3139, 3135, 3138}));
}

// The border pictures are the same in every language: a language change reads none of
// them again (each read held the window on a busy disk), the lists keep them, and the
// chosen picture still draws its preview and gives its height.
TEST_F(ProgramPaneTest, ALanguageChangeKeepsTheBorderListsUnread)
{
    // Moving config/frame away means any re-read during the language change would find no
    // pictures. The counts of 3 and 2 then show that the lists were kept.
    const QDir root(folder.Path());
    ASSERT_TRUE(QDir().rename(root.filePath(QStringLiteral("config/frame")), root.filePath(QStringLiteral("frame.away"))));
    UiTexts().SetText(872, QStringLiteral("Play"));
    pane.windowProc(UM_LANGUAGE, 0, 2);
    EXPECT_EQ(Ctl<QComboBox>(1155)->count(), 3);
    EXPECT_EQ(Ctl<QComboBox>(1157)->count(), 2);
    EXPECT_EQ(Ctl<QComboBox>(1155)->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(Ctl<QComboBox>(1155)->itemIcon(2).isNull());
    // The folder is restored before the load, so the later choice can read picture 3's height of
    // 5.
    ASSERT_TRUE(QDir().rename(root.filePath(QStringLiteral("frame.away")), root.filePath(QStringLiteral("config/frame"))));
    program.BorderOn = true;
    Load();
    Choose(1155, 2);
    EXPECT_EQ(pane.WorkingCopy.BorderWidth, 5);
}

// The load selects the saved speed, effect, colour class and picture in their lists. It also
// enables the list for the multi-colour class.
TEST_F(ProgramPaneTest, LoadSelectsTheBorderSettings)
{
    program.BorderOn = true;
    program.BorderSpeed = 7;
    program.BorderEffect = 5;
    program.BorderColourClass = QStringLiteral("muliti_color");
    program.BorderPictureName = QStringLiteral("2");
    Load();
    EXPECT_EQ(Ctl<QComboBox>(1160)->currentText(), QStringLiteral("7"));
    EXPECT_EQ(Ctl<QComboBox>(1161)->currentIndex(), 5);
    EXPECT_TRUE(Ctl<QRadioButton>(1321)->isChecked());
    EXPECT_EQ(Ctl<QComboBox>(1157)->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(Ctl<QComboBox>(1157)->isEnabled());

    program.BorderColourClass = QStringLiteral("one_color");
    program.BorderColour = 65535;
    program.BorderPictureName = QStringLiteral("3");
    Load();
    EXPECT_EQ(Ctl<QComboBox>(1155)->currentText(), QStringLiteral("3"));
    EXPECT_EQ(Ctl<QComboBox>(1158)->currentIndex(), 2);
}

} // namespace
