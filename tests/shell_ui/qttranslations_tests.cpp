#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/qt/qtdialogs.h"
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

        // Each switch loads its file first, as every path that sends the message does.
        ASSERT_TRUE(UiTexts().LoadLanguageFile(folder.Path() + QStringLiteral("/config/language/English.inf")));
        frame.windowProc(UM_LANGUAGE, 0, 2);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
        EXPECT_EQ(ButtonText(QDialogButtonBox::Save), QStringLiteral("Save"));
        EXPECT_EQ(MessageBoxNoText(), QStringLiteral("&No"));

        ASSERT_TRUE(
            UiTexts().LoadLanguageFile(folder.Path() + QStringLiteral("/config/language/SimplifiedChinese.inf")));
        frame.windowProc(UM_LANGUAGE, 0, 0);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Save), QStringLiteral("保存"));
        EXPECT_EQ(ButtonText(QDialogButtonBox::Close), QStringLiteral("关闭"));

        ASSERT_TRUE(
            UiTexts().LoadLanguageFile(folder.Path() + QStringLiteral("/config/language/TraditionalChinese.inf")));
        frame.windowProc(UM_LANGUAGE, 0, 1);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Close), QStringLiteral("關閉"));
        EXPECT_EQ(MessageBoxNoText(), QStringLiteral("否(&N)"));

        // A language file of another name gives Qt's English.
        QFile::copy(folder.Path() + QStringLiteral("/config/language/English.inf"),
                    folder.Path() + QStringLiteral("/config/language/Deutsch.inf"));
        ASSERT_TRUE(UiTexts().LoadLanguageFile(folder.Path() + QStringLiteral("/config/language/Deutsch.inf")));
        frame.windowProc(UM_LANGUAGE, 0, 2);
        EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
    }
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

// The buttons of korva's own message boxes and the labels of its file dialogs, in
// every language, from the first start on: before any language is picked the view's
// start-up names index 2 (an empty language path), and Qt's texts still follow the
// texts shown.
struct StartCase {
    const char* locale;
    const char16_t* yes;
    const char16_t* no;
    const char16_t* cancel;
    const char16_t* ok;
};

class QtTextsAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(QtTextsAtStart, StandardButtonsAndFileDialogSpeakTheLanguageShown)
{
    ResetTexts();
    ProgramFolder folder;
    UiTexts().SetProgramFolder(folder.Path());
    {
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(QLocale(QString::fromLatin1(GetParam().locale))), 0);
        frame.windowProc(UM_LANGUAGE, 0, 2); // no language picked yet
        QMessageBox box;
        SetUpMessageBox(box, QStringLiteral("?"), QStringLiteral("KORVA"), MB_YESNOCANCEL, MB_ICONQUESTION);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf16(GetParam().yes));
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf16(GetParam().no));
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf16(GetParam().cancel));
        QMessageBox okBox;
        SetUpMessageBox(okBox, QStringLiteral("?"), QStringLiteral("KORVA"), MB_OK, 0);
        EXPECT_EQ(okBox.button(QMessageBox::Ok)->text(), QString::fromUtf16(GetParam().ok));

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* nameLabel = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        ASSERT_NE(nameLabel, nullptr);
        const bool english = QString::fromLatin1(GetParam().locale).startsWith(QLatin1String("en"));
        EXPECT_EQ(nameLabel->text().contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), !english)
            << nameLabel->text().toStdString();
    }
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

INSTANTIATE_TEST_SUITE_P(Languages, QtTextsAtStart,
                         ::testing::Values(StartCase{"zh_CN", u"是(&Y)", u"否(&N)", u"取消", u"确定"},
                                           StartCase{"zh_TW", u"是(&Y)", u"否(&N)", u"取消", u"確定"},
                                           StartCase{"en_US", u"&Yes", u"&No", u"Cancel", u"OK"}),
                         [](const auto& info) { return std::string(info.param.locale).substr(3); });

// A short message leaves the title bar room for its whole caption.
TEST(MessageBoxes, TheCaptionHasRoom)
{
    for (const QString& caption : {QStringLiteral("KORVA"), QStringLiteral("语言文件读取失败，请检查"),
                                   QStringLiteral("Failed to read the language file")}) {
        QMessageBox box;
        SetUpMessageBox(box, QStringLiteral("是"), caption, MB_OK, 0);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        EXPECT_GE(box.width(), title.horizontalAdvance(caption) + 4 * title.height()) << caption.toStdString();
    }
}

} // namespace
