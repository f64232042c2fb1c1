// The menus of the main frame in each language: no two entries of one menu share an
// access letter, so Alt and a letter always reach the entry it shows.
#include <map>

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "shell/ui/mainframe.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// The letter after a single "&", upper case; none for a text without one.
QChar AccessLetter(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i;
    }
    return {};
}

// Every menu under the bar, with the bar itself, as (name, entries).
void CollectMenus(const QString& name, const QList<QAction*>& actions, std::vector<std::pair<QString, QList<QAction*>>>& out)
{
    out.push_back({name, actions});
    for (QAction* a : actions)
        if (a->menu())
            CollectMenus(name + QStringLiteral(" > ") + a->text(), a->menu()->actions(), out);
}

TEST(MenuLetters, NoMenuHasTwoEntriesWithOneLetter)
{
    ProgramFolder folder;
    UiTexts().SetProgramFolder(folder.Path());
    for (const char* locale : {"zh_CN", "zh_TW", "en_US"}) {
        SCOPED_TRACE(locale);
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(QLocale(QString::fromLatin1(locale))), 0);
        frame.RelabelMainMenu();
        std::vector<std::pair<QString, QList<QAction*>>> menus;
        CollectMenus(QStringLiteral("bar"), frame.menuBar()->actions(), menus);
        ASSERT_GT(menus.size(), 5u);
        for (const auto& [name, actions] : menus) {
            std::map<QChar, QString> taken;
            for (QAction* a : actions) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QChar letter = AccessLetter(a->text());
                if (letter.isNull())
                    continue;
                const auto [at, fresh] = taken.emplace(letter, a->text());
                EXPECT_TRUE(fresh) << name.toStdString() << ": \"" << at->second.toStdString() << "\" and \""
                                   << a->text().toStdString() << "\"";
            }
        }
    }
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

} // namespace
