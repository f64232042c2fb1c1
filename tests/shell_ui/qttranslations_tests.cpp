#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "shell/ui/mainframe.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

QString ButtonText(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

QString MessageBoxNoText()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("KORVA"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::No)->text();
}

// Qt's own buttons and dialogs speak the language the user chose, from the start
// and after every switch.
TEST(QtTranslations, StandardButtonsFollowTheChosenLanguage)
{
    ResetTexts();
    ProgramFolder folder;
    UiTexts().SetProgramFolder(folder.Path());
    {
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_TW"))), 0);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Save), QStringLiteral("儲存"));
        EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("取消"));
        EXPECT_EQ(MessageBoxNoText(), QStringLiteral("否(&N)"));

        frame.windowProc(UM_LANGUAGE, 0, 2);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
        EXPECT_EQ(ButtonText(QDialogButtonBox::Save), QStringLiteral("Save"));
        EXPECT_EQ(MessageBoxNoText(), QStringLiteral("&No"));

        frame.windowProc(UM_LANGUAGE, 0, 0);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Save), QStringLiteral("保存"));
        EXPECT_EQ(ButtonText(QDialogButtonBox::Close), QStringLiteral("关闭"));

        frame.windowProc(UM_LANGUAGE, 0, 1);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Close), QStringLiteral("關閉"));
        EXPECT_EQ(MessageBoxNoText(), QStringLiteral("否(&N)"));

        // A language file of another name gives Qt's English.
        frame.windowProc(UM_LANGUAGE, 0, 7);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
    }
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

} // namespace
