// Every label of every pane shows its whole text, in each of the three languages,
// and no label runs into the control beside it.
#include <map>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "shell/ui/cooltabctrl.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/program.h"
#include "shell/ui/programpro.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// Returns the text a widget must show in full. A word-wrapped label gives an empty string, so it
// is never checked, because wrapping lets its text fit any width. Widgets that are neither labels
// nor buttons also give an empty string.
QString TextOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->wordWrap() ? QString() : label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    return QString();
}

// The faults of one pane as it shows now: labels narrower than their text, labels
// over a control beside them.
QStringList Faults(const QString& paneName, const QWidget* pane)
{
    QStringList faults;
    // Every child widget at any depth is looked at, but only those visible within the pane and
    // with text to show are checked.
    for (const QWidget* w : pane->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(pane) || TextOf(w).isEmpty())
            continue;
        const QString name = paneName + QLatin1Char('/') + w->objectName() + QStringLiteral(" \"") + TextOf(w) +
                             QLatin1Char('"');
        // A push button's hint has a floor of its own; its text needs only its width.
        const int needed = qobject_cast<const QPushButton*>(w)
                               ? w->fontMetrics().horizontalAdvance(TextOf(w)) + 8
                               : w->sizeHint().width();
        // For example, a check box whose size hint asks for 96 pixels but is laid out 80 wide
        // gives "is 80 wide for a text of 96".
        if (w->width() < needed)
            faults << name + QStringLiteral(" is %1 wide for a text of %2").arg(w->width()).arg(needed);
        // Only siblings under the same parent are compared, since their geometries share one
        // coordinate frame. Group boxes and top-level windows are left out of the comparison.
        for (const QObject* o : w->parentWidget()->children()) {
            const auto* other = qobject_cast<const QWidget*>(o);
            if (!other || other == w || qobject_cast<const QGroupBox*>(other) || !other->isVisibleTo(pane) ||
                other->isWindow())
                continue;
            if (w->geometry().intersects(other->geometry()))
                faults << name + QStringLiteral(" runs into ") + other->objectName();
        }
    }
    return faults;
}

class PaneLabels : public ::testing::TestWithParam<const char*> {};

TEST_P(PaneLabels, ShowTheirWholeText)
{
    ResetTexts();
    ProgramFolder folder;
    UiTexts().SetProgramFolder(folder.Path());
    {
        CMainFrame frame;
        // A return of 0 counts as success. The locale from the test parameter picks the language
        // the frame is built in.
        ASSERT_EQ(frame.OnCreate(QLocale(QString::fromLatin1(GetParam()))), 0);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        QStringList faults = Faults(QStringLiteral("tree"), frame.ProgramTree);
        CCoolTabCtrl* tabs = frame.PropertyTabs;
        // Each property tab page is checked under its own title, so a fault names the page it was
        // found on.
        for (int i = 0; i < tabs->PageCount(); ++i)
            faults << Faults(tabs->PageTitle(i), tabs->PageWindow(i));
        // The program pane shows other controls in each play mode.
        for (int id : {1153, 1302}) {
            // When the control with this id is a button, it is clicked to switch the pane's mode
            // before the pane is checked again. The id goes into each fault's name.
            if (auto* mode = qobject_cast<QAbstractButton*>(frame.ProgramPane->Control(id)))
                mode->click();
            faults << Faults(QStringLiteral("LED,%1").arg(id), frame.ProgramPane);
        }
        // Controls shown in both modes would report the same fault from each pass, so duplicates
        // are dropped.
        faults.removeDuplicates();
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

// Every control of the property panes by its name, where it stands.
std::map<QString, QRect> Places(const CMainFrame& frame)
{
    std::map<QString, QRect> places;
    const CCoolTabCtrl* tabs = frame.PropertyTabs;
    // Only direct children of each page are recorded, keyed by page title and object name.
    for (int i = 0; i < tabs->PageCount(); ++i)
        for (const QWidget* w : tabs->PageWindow(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            places[tabs->PageTitle(i) + QLatin1Char('/') + w->objectName()] = w->geometry();
    return places;
}

TEST(PaneLabelsSwitch, BackToShorterTextsTheLayoutIsCompactAgain)
{
    ResetTexts();
    ProgramFolder folder;
    UiTexts().SetProgramFolder(folder.Path());
    {
        CMainFrame chinese;
        ASSERT_EQ(chinese.OnCreate(QLocale(QStringLiteral("zh_CN"))), 0);
        const auto compact = Places(chinese);
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("en_US"))), 0);
        // The English frame must lay out differently from the Chinese one, or the check after the
        // switch would prove nothing.
        EXPECT_NE(Places(frame), compact);
        // Returning to the built-in texts at index 0 and sending UM_LANGUAGE lays out the same
        // frame again. It must land exactly on the Chinese positions, so widths grown for English
        // are not kept.
        UiTexts().SetBuiltinTexts();
        UiTexts().SetCurrentLanguageIndex(0);
        frame.windowProc(UM_LANGUAGE, 0, 0);
        EXPECT_EQ(Places(frame), compact);
    }
    // Clearing the folder and texts keeps this test's language state from reaching later tests.
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

// Each test's name suffix is the part after the underscore: "en_US" becomes "US" and "zh_TW"
// becomes "TW".
INSTANTIATE_TEST_SUITE_P(Languages, PaneLabels, ::testing::Values("zh_CN", "zh_TW", "en_US"),
                         [](const auto& info) { return std::string(info.param).substr(3); });

} // namespace
