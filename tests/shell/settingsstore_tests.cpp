#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/password.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"
#include "recordingframe.h"

using namespace korva;

namespace {

QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// Recent files, the help viewer and the password hash live in one file,
// <config>/KORVA/KORVA.conf, and a language switch does not move them.
TEST(SettingsStore, OneFileWhateverTheLanguage)
{
    static QTemporaryDir config; // the settings path stays set for the rest of the run
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QString file = config.filePath(QStringLiteral("KORVA/KORVA.conf"));
    UiTexts().SetBuiltinTexts();
    {
        QSettings written(file, QSettings::IniFormat);
        written.setValue(QStringLiteral("Tools/HelpViewer"), QStringLiteral("myviewer"));
    }
    ScriptedDialogs dialogs;
    RecordingFrame frame;
    CKORVAView view(&dialogs, &frame);
    const QString project = config.filePath(QStringLiteral("one.ZQ"));
    view.AddRecentFile(project);
    SettingsPassword().Change(QStringLiteral("4321"));

    const QString builtinKey = UiTexts().Text(5);
    for (const QString& key : {builtinKey, QStringLiteral("Another language")}) {
        SCOPED_TRACE(key.toStdString());
        UiTexts().SetText(5, key);
        EXPECT_EQ(view.RecentFiles(), QStringList{project});
        EXPECT_EQ(CKORVAView::ToolCandidates(QStringLiteral("HelpViewer"), {QStringLiteral("xchm")}),
                  QStringList{QStringLiteral("myviewer")});
        EXPECT_TRUE(SettingsPassword().Matches(QStringLiteral("4321")));
    }
    UiTexts().SetBuiltinTexts();

    EXPECT_EQ(FilesUnder(config.path()), QStringList{QStringLiteral("KORVA/KORVA.conf")});
    const QSettings read(file, QSettings::IniFormat);
    EXPECT_EQ(read.value(QStringLiteral("Recent File List")).toStringList(), QStringList{project});
    EXPECT_TRUE(read.value(QLatin1String(SettingsPassword::Key)).toString().startsWith(QStringLiteral("pbkdf2")));
    SettingsPassword().Reset();
}

} // namespace
