// The window started in English and in Traditional Chinese shows no Simplified
// Chinese text but those no language file translates: every menu, every page of the
// "Property" bar, the program tree and the editors the picture-text pane opens.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "content/text/ui/panecommon.h"
#include "effects/effectcodes.h"
#include "platform/commandids.h"
#include "shell/ui/cooltabctrl.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/panewindow.h"
#include "shell/ui/program.h"
#include "shell/ui/widgets/mysliderctrl.h"
#include "shell/ui/widgets/plaintextbox.h"
#include "support/modalanswer.h"
#include "support/scripteddialogs.h"
#include "texts/builtintexts.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

bool IsChinese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0x3000 && u <= 0x303F) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

// Characters of the built-in Simplified Chinese texts that no Traditional Chinese
// text of the table uses: a text holding one is Simplified Chinese.
QSet<QChar> SimplifiedOnlyCharacters(const QString& traditionalFile)
{
    QSet<QChar> simplified;
    for (const BuiltinText& t : BuiltinTexts())
        for (QChar c : QString::fromUtf16(t.text))
            if (IsChinese(c))
                simplified.insert(c);
    for (const BuiltinText& t : AddedTexts())
        for (QChar c : QString::fromUtf16(t.text))
            if (IsChinese(c))
                simplified.insert(c);
    UiTexts().LoadLanguageFile(traditionalFile);
    for (int slot = UiTextTable::kFirstSlot; slot <= UiTextTable::kLastAddedSlot; ++slot)
        if (UiTextTable::IsSlot(slot))
            for (QChar c : UiTexts().Text(slot))
                simplified.remove(c);
    UiTexts().SetBuiltinTexts();
    return simplified;
}

// What stays Simplified Chinese in every language, as the README says: the border
// block's "定义" button, which no language file gives in another, and the effect
// pickers' names, fixed texts of the effect lists.
bool StaysChinese(const QString& text)
{
    if (text == QStringLiteral("定义"))
        return true;
    for (EffectListKind kind : {EffectListKind::Entry, EffectListKind::Exit})
        for (const EffectListNode& node : EffectListTree(kind))
            if (node.NameText() == text)
                return true;
    return false;
}

struct ShownText {
    QString where;
    QString text;
};

// Every text a widget shows: its caption, tip, title, list entries, headings, and
// the name of a picture button.
void TextsOf(const QWidget* w, const QString& where, std::vector<ShownText>& out)
{
    const auto add = [&](const QString& text) {
        if (!text.isEmpty())
            out.push_back({where + QLatin1Char('/') + w->objectName(), text});
    };
    add(w->toolTip());
    add(w->accessibleName());
    add(w->windowTitle());
    if (const auto* label = qobject_cast<const QLabel*>(w))
        add(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        add(button->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        add(group->title());
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        add(edit->text());
    if (const auto* list = qobject_cast<const QComboBox*>(w)) {
        // The face lists name fonts, not texts of the program.
        static const QStringList faces = pane::FaceNames();
        for (int i = 0; i < list->count(); ++i)
            if (!faces.contains(list->itemText(i)))
                add(list->itemText(i));
    }
    if (const auto* tree = qobject_cast<const QTreeWidget*>(w))
        for (int i = 0; i < tree->columnCount(); ++i)
            add(tree->headerItem()->text(i));
}

void TextsOfMenu(const QList<QAction*>& actions, const QString& where, std::vector<ShownText>& out)
{
    for (const QAction* action : actions) {
        for (const QString& text : {action->text(), action->statusTip(), action->toolTip()})
            if (!text.isEmpty())
                out.push_back({where, text});
        if (action->menu())
            TextsOfMenu(action->menu()->actions(), where + QLatin1Char('/') + action->text(), out);
    }
}

void TextsOfWindow(const QWidget* window, const QString& where, std::vector<ShownText>& out)
{
    TextsOf(window, where, out);
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (!w->isWindow())
            TextsOf(w, where, out);
}

struct LanguageCase {
    const char* locale;
    int language; // the shown language: 1 Traditional Chinese, 2 English
};

void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << c.locale;
}

class WindowTexts : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override
    {
        ResetTexts();
        simplified = SimplifiedOnlyCharacters(folder.Path() + QStringLiteral("/language/TraditionalChinese.inf"));
        app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QLatin1String(GetParam().locale));
        options.programFolder = folder.Path();
        options.dialogs = &dialogs;
        options.show = false;
        ASSERT_TRUE(app->InitInstance(options));
        ASSERT_EQ(UiTexts().ShownLanguage(), GetParam().language);
        frame = app->Frame();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override
    {
        app.reset();
        UiTexts().SetProgramFolder(QString());
        ResetTexts();
    }

    bool SimplifiedChinese(const QString& text) const
    {
        for (QChar c : text)
            if (GetParam().language == 2 ? IsChinese(c) : simplified.contains(c))
                return true;
        return false;
    }

    // What a click on a pane's button shows in the dialog it opens; the dialog is
    // closed again.
    void TextsOfDialogFrom(QWidget* pane, const char* button, const QString& where, std::vector<ShownText>& out)
    {
        auto* b = pane->findChild<QAbstractButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        // The editor writes its item file as it shows, which may wait for work.
        const test::ModalAnswer answer([&](QDialog& dialog) {
            TextsOfWindow(&dialog, where, out);
            dialog.reject();
        });
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(answer.Answered()) << button;
    }

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    QSet<QChar> simplified;
    std::unique_ptr<CKORVAApp> app;
    CMainFrame* frame = nullptr;
};

// Started on a Simplified Chinese system.
class WindowTextsSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTexts();
        app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        options.dialogs = &dialogs;
        options.show = false;
        ASSERT_TRUE(app->InitInstance(options));
        frame = app->Frame();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override
    {
        app.reset();
        UiTexts().SetProgramFolder(QString());
        ResetTexts();
    }

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<CKORVAApp> app;
    CMainFrame* frame = nullptr;
};

TEST_P(WindowTexts, NoSimplifiedChineseBeyondWhatNoLanguageFileTranslates)
{
    for (const AreaKind* kind : AddCommandKinds())
        frame->OnCommand(kind->addCommand);
    std::vector<ShownText> shown;
    TextsOfMenu(frame->menuBar()->actions(), QStringLiteral("menu"), shown);
    for (const QToolBar* bar : frame->findChildren<QToolBar*>())
        TextsOfMenu(bar->actions(), QStringLiteral("toolbar"), shown);
    TextsOfWindow(frame->ProgramTree, QStringLiteral("tree"), shown);
    CCoolTabCtrl* tabs = frame->PropertyTabs;
    for (int page = 0; page < tabs->PageCount(); ++page) {
        tabs->SetActivePage(page);
        TextsOfWindow(tabs->PageWindow(page), tabs->PageTitle(page), shown);
    }
    // The word on the OK area of the brightness slider the canvas shows.
    shown.push_back({QStringLiteral("slider"), CMySliderCtrl::OkText()});
    // The caption, text and table editors of the picture-text pane.
    QWidget* photo = frame->PaneOf(KindPhoto);
    tabs->SetActivePage(QStringLiteral("Photo,"));
    for (const char* button : {"c1067", "c1064", "c1065"})
        TextsOfDialogFrom(photo, button, QStringLiteral("editor ") + QLatin1String(button), shown);

    QStringList found;
    for (const ShownText& s : shown)
        if (SimplifiedChinese(s.text) && !StaysChinese(s.text))
            found << s.where + QStringLiteral(" \"") + s.text + QLatin1Char('"');
    found.removeDuplicates();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EnglishAndTraditional, WindowTexts,
                         ::testing::Values(LanguageCase{"en_US", 2}, LanguageCase{"zh_TW", 1}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.language == 2 ? "English" : "TraditionalChinese");
                         });

// Picks a language file from the language item of the menu bar, as the operator does.
void PickLanguage(CMainFrame& frame, const char* file)
{
    QTimer::singleShot(0, [file] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction* action : popup->actions())
            if (action->text() == QLatin1String(file))
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
    });
    for (QAction* item : frame.menuBar()->actions())
        if (!item->menu() && item->data().toInt() == ID_LANGUAGE)
            item->trigger();
}

QString ControlText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
    if (const auto* list = qobject_cast<const QComboBox*>(w))
        return list->itemText(0);
    return QString();
}

// The texts the dialog resources give, which no section of a language file replaces:
// in English where the table has their words, and as they were again after a switch
// back to Simplified Chinese.
TEST_F(WindowTextsSwitch, ResourceTextsFollowThePickedLanguage)
{
    struct Case {
        const char* page;
        int id;
        const char16_t* simplified;
        const char* english;
    };
    const Case cases[] = {
        {"StaticText,", 1154, u"启用边框效果", "Enable border"},
        {"StaticText,", 1320, u"单色", "Single color"},
        {"StaticText,", 1326, u"速度：", "Speed"},
        {"StaticText,", 1335, u"颜色", "Color"},
        {"StaticText,", 1161, u"固定显示", "Static"},
        {"StaticText,", 1032, u"打开", "Open"},
        {"StaticText,", 1319, u"定义", "定义"},
        {"Caption,", 1328, u"入场特技", "Entry effect:"},
        {"Caption,", 1329, u"退场特技", "Exit effect:"},
        {"Caption,", 1331, u"运行速度", "Speed"},
        {"Moving,", 1329, u"退出特技", "Exit effect:"},
        {"Moving,", 1245, u"垂直对齐:", "Vertical align:"},
        {"Moving,", 1049, u"顶部", "Top"},
        {"Photo,", 1328, u"入场特技", "Entry effect:"},
        {"Flash,", 1062, u"海报编辑器", "Poster Editor"},
        {"Date,", 1057, u"打开", "Open"},
        {"Humidity,", 1327, u"特技：", "Effect"},
        {"LED,", 1321, u"彩色", "Multicolor"},
        {"LED,", 1161, u"固定显示", "Static"},
    };
    const auto check = [&](bool english) {
        for (const Case& c : cases) {
            QWidget* pane = nullptr;
            for (int page = 0; page < frame->PropertyTabs->PageCount(); ++page)
                if (frame->PropertyTabs->PageTitle(page) == QLatin1String(c.page))
                    pane = frame->PropertyTabs->PageWindow(page);
            ASSERT_NE(pane, nullptr) << c.page;
            const QWidget* control = pane->findChild<QWidget*>(QStringLiteral("c%1").arg(c.id));
            ASSERT_NE(control, nullptr) << c.page << c.id;
            EXPECT_EQ(ControlText(control).toStdString(),
                      english ? std::string(c.english) : QString::fromUtf16(c.simplified).toStdString())
                << c.page << c.id;
        }
        const QList<QAction*> bar = frame->menuBar()->actions();
        ASSERT_EQ(bar.size(), 11);
        EXPECT_EQ(bar[6]->text().toStdString(), english ? "&Network Control" : "网络控制(&N)");
        EXPECT_EQ(bar[5]->menu()->actions()[6]->text().toStdString(), english ? "&Wireless Transfer" : "无线传输(&R)");
    };
    check(false);
    PickLanguage(*frame, "English");
    ASSERT_EQ(UiTexts().ShownLanguage(), 2);
    check(true);
    PickLanguage(*frame, "SimplifiedChinese");
    ASSERT_EQ(UiTexts().ShownLanguage(), 0);
    check(false);
}

// Every picture button of the tool bars is named for a screen reader in the language
// shown, also after another language is picked: by its tip, or where the texts give
// it none by the words of its menu item.
TEST_F(WindowTextsSwitch, ToolBarButtonsAreNamedInTheLanguageShown)
{
    const auto names = [&] {
        std::map<int, QString> byCommand;
        for (QToolBar* bar : frame->findChildren<QToolBar*>())
            for (QAction* action : bar->actions()) {
                if (action->isSeparator())
                    continue;
                const int command = action->data().toInt();
                QWidget* button = bar->widgetForAction(action);
                EXPECT_NE(button, nullptr) << command;
                if (!button)
                    continue;
                QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(button);
                EXPECT_NE(shown, nullptr);
                const QString name = shown ? shown->text(QAccessible::Name) : QString();
                EXPECT_FALSE(name.isEmpty()) << command;
                if (!action->toolTip().isEmpty()) {
                    EXPECT_EQ(name, action->toolTip()) << command;
                } else {
                    const QList<QAction*> items = frame->MenuActions(command);
                    EXPECT_FALSE(items.isEmpty()) << command;
                    if (!items.isEmpty()) {
                        const QString item = items.front()->text();
                        EXPECT_TRUE(item == name || item.startsWith(name + QStringLiteral("(&")) ||
                                    QString(item).remove(QLatin1Char('&')) == name)
                            << command << " \"" << name.toStdString() << "\" \"" << item.toStdString() << '"';
                    }
                }
                byCommand[command] = name;
            }
        return byCommand;
    };
    const std::map<int, QString> simplified = names();
    ASSERT_GE(simplified.size(), 10u);
    for (const char* file : {"TraditionalChinese", "English", "SimplifiedChinese"}) {
        SCOPED_TRACE(file);
        PickLanguage(*frame, file);
        ASSERT_EQ(UiTexts().ShownLanguage(), UiTextTable::LanguageOfFile(QLatin1String(file)));
        const bool english = QLatin1String(file) == QLatin1String("English");
        const bool back = QLatin1String(file) == QLatin1String("SimplifiedChinese");
        const std::map<int, QString> now = names();
        ASSERT_GE(now.size(), 10u);
        for (const auto& [command, name] : now) {
            if (english) {
                EXPECT_TRUE(std::none_of(name.begin(), name.end(), IsChinese)) << name.toStdString();
            }
            if (back && simplified.count(command)) {
                EXPECT_EQ(name, simplified.at(command));
            }
        }
    }
}

// Every button a screen reader meets in the window: the tool bars' (with each bar's
// "»" for the buttons it has no room for) and every pane's. Those without a name, and
// picture buttons named in Chinese where the window is in English, by where they are.
QStringList UnnamedButtons(CMainFrame& frame, bool english)
{
    QStringList unnamed;
    const auto check = [&](QAbstractButton* button, const QString& where) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(button);
        const QString name = shown ? shown->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty() ||
            (english && button->text().isEmpty() && std::any_of(name.begin(), name.end(), IsChinese)))
            unnamed << where + QLatin1Char('/') + button->objectName() + QLatin1Char(' ') + name;
    };
    for (QToolBar* bar : frame.findChildren<QToolBar*>())
        for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
            check(button, bar->objectName());
    CCoolTabCtrl* tabs = frame.PropertyTabs;
    for (int i = 0; i < tabs->PageCount(); ++i)
        for (QAbstractButton* button : tabs->PageWindow(i)->findChildren<QAbstractButton*>())
            check(button, tabs->PageTitle(i));
    return unnamed;
}

// No button of the tool bars and the panes is left without a name for a screen
// reader, in every language, and in English none is named in Chinese: the names
// follow the language picked.
TEST_F(WindowTextsSwitch, EveryButtonOfTheToolBarsAndPanesIsNamed)
{
    for (const char* file : {"SimplifiedChinese", "TraditionalChinese", "English"}) {
        SCOPED_TRACE(file);
        if (QLatin1String(file) != QLatin1String("SimplifiedChinese"))
            PickLanguage(*frame, file);
        // The tool bars' buttons of the language before.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList unnamed = UnnamedButtons(*frame, QLatin1String(file) == QLatin1String("English"));
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char(' ')).toStdString();
    }
}

// The text panes' text box has no label of its own: a screen reader names it by the
// edit block it is in, in the language shown.
TEST_F(WindowTextsSwitch, TheTextBoxesAreNamedByTheirEditBlock)
{
    for (const char* file : {"SimplifiedChinese", "English", "TraditionalChinese"}) {
        SCOPED_TRACE(file);
        if (QLatin1String(file) != QLatin1String("SimplifiedChinese"))
            PickLanguage(*frame, file);
        for (const int kind : {KindStaticText, KindCaption, KindMoving}) {
            SCOPED_TRACE(kind);
            PaneWindow* pane = frame->PaneOf(kind);
            ASSERT_NE(pane, nullptr);
            auto* box = pane->findChild<PlainTextBox*>();
            auto* block = pane->findChild<QGroupBox*>(QStringLiteral("c1188"));
            ASSERT_NE(box, nullptr);
            ASSERT_NE(block, nullptr);
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(box);
            ASSERT_NE(shown, nullptr);
            EXPECT_FALSE(shown->text(QAccessible::Name).isEmpty());
            EXPECT_EQ(shown->text(QAccessible::Name), QString(block->title()).remove(QLatin1Char('&')));
        }
    }
}

} // namespace
