#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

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

// Every text a widget shows of itself: label and button texts, tool tips, and the
// headers and cells of item views.
QStringList ShownTexts(QWidget& top)
{
    QStringList texts;
    for (QWidget* w : top.findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        texts << w->toolTip();
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel& model = *view->model();
            const QModelIndex root = view->rootIndex();
            for (int column = 0; column < model.columnCount(root); ++column) {
                texts << model.headerData(column, Qt::Horizontal).toString();
                for (int row = 0; row < model.rowCount(root); ++row)
                    texts << model.index(row, column, root).data().toString();
            }
        }
    }
    for (QAction* action : top.findChildren<QAction*>())
        texts << action->text();
    return texts;
}

// Qt's file dialog under Simplified Chinese, in its detail view over a folder with a
// folder and a project in it: no English left where Qt has the text in Chinese (the
// kind of a folder among them), and each column of the dates as wide as its dates.
TEST(QtFileDialog, SpeaksTheLanguageAndShowsWholeDates)
{
    ResetTexts();
    ProgramFolder folder;
    UiTexts().SetProgramFolder(folder.Path());
    // The dialog keeps its columns in the user's Qt settings: here a folder of the
    // test's own, so that no earlier dialog's widths count.
    QTemporaryDir settings;
    const QString userSettings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const auto restoreSettings = qScopeGuard(
        [&] { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings); });
    QTemporaryDir shown;
    ASSERT_TRUE(QDir(shown.path()).mkdir(QStringLiteral("folder")));
    {
        QFile project(shown.filePath(QStringLiteral("KORVA1.ZQ")));
        ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    }
    {
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_CN"))), 0);
        QtDialogs dialogs(&frame);
        FileRequest request;
        request.folder = shown.path();
        request.filters = {QStringLiteral("Data Files (*.ZQ)"), QStringLiteral("All Files (*.*)")};
        bool seen = false;
        // Looked at while it is open, then closed: the timer runs in the dialog's loop.
        QTimer::singleShot(0, &frame, [&] {
            auto* dialog = frame.findChild<QFileDialog*>();
            ASSERT_NE(dialog, nullptr);
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            auto* detail = dialog->findChild<QToolButton*>(QStringLiteral("detailModeButton"));
            auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_TRUE(detail && tree);
            detail->click();
            const QAbstractItemModel& model = *tree->model();
            // The folder is read beside the window.
            const auto filled = [&] {
                const QModelIndex root = tree->rootIndex();
                if (model.rowCount(root) < 2)
                    return false;
                for (int row = 0; row < model.rowCount(root); ++row)
                    if (model.index(row, 3, root).data().toString().isEmpty())
                        return false;
                return true;
            };
            ASSERT_TRUE(QTest::qWaitFor(filled, 30000));
            QApplication::processEvents();

            const QModelIndex root = tree->rootIndex();
            for (const QString& text : ShownTexts(*dialog))
                EXPECT_FALSE(text.contains(QStringLiteral("Folder"))) << qPrintable(text);
            for (int row = 0; row < model.rowCount(root); ++row) {
                const QModelIndex date = model.index(row, 3, root);
                EXPECT_GE(tree->header()->sectionSize(3), tree->sizeHintForIndex(date).width())
                    << qPrintable(date.data().toString());
            }
            seen = true;
        });
        EXPECT_FALSE(dialogs.OpenFile(request).has_value());
        EXPECT_TRUE(seen);
    }
    UiTexts().SetProgramFolder(QString());
    ResetTexts();
}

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
