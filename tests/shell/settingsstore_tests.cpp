#include <memory>

#include <QDirIterator>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/password.h"
#include "platform/settingsstore.h"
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

// QSettings writes the store by way of "KORVA.conf.XXXXXX" under its lock file: what a
// run killed in between left goes at the next run's first use, but not while another
// run writes, nor anything but a plain file of that pattern.
TEST(SettingsStore, WhatAKilledWriteLeftGoesAtTheNextRun)
{
    static QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QDir folder(config.filePath(QStringLiteral("KORVA")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const auto make = [&](const QString& name) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("[General]\n") > 0;
    };
    const QStringList leftovers{QStringLiteral("KORVA.conf.Ab12Cd"), QStringLiteral("KORVA.conf.zZ09xY")};
    const QStringList others{QStringLiteral("KORVA.conf.Ab12C"),  QStringLiteral("KORVA.conf.Ab12Cde"),
                             QStringLiteral("KORVA.conf.Ab-2Cd"), QStringLiteral("KORVA.confAb12Cd"),
                             QStringLiteral("Other.conf.Ab12Cd"), QStringLiteral("xKORVA.conf.Ab12Cd")};
    for (const QString& name : leftovers + others)
        ASSERT_TRUE(make(name));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("KORVA.conf.Dir123")));
    ASSERT_TRUE(make(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("elsewhere")), folder.filePath(QStringLiteral("KORVA.conf.Lnk123"))));
    const auto entries = [&] {
        QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    const QStringList before = entries();

    // Another run writing the store holds its lock.
    {
        QLockFile writing(folder.filePath(QStringLiteral("KORVA.conf.lock")));
        ASSERT_TRUE(writing.tryLock(0));
        const QStringList held = entries();
        auto store = std::make_unique<SettingsStore>();
        EXPECT_EQ(entries(), held);
        writing.unlock();
        store.reset(); // its own write waits for the lock
    }
    ASSERT_EQ(entries().size(), before.size() + 1);
    {
        SettingsStore store;
    }
    QStringList expected = before;
    for (const QString& gone : leftovers)
        expected.removeAll(gone);
    expected.append(QStringLiteral("KORVA.conf")); // the first use writes a value
    expected.sort();
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(QFile(folder.filePath(QStringLiteral("elsewhere"))).size(), 10);
}

// Recent files and tool names an older build kept in the file named by the title
// text of its language come into the one store on its first use, where the store has
// none of its own, and only once.
TEST(SettingsStore, CarriesAnOlderBuildsValuesOnce)
{
    static QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QString old = config.filePath(QStringLiteral("KORVA/应用程序向导生成的本地应用程序.conf"));
    const QString oldEnglish = config.filePath(QStringLiteral("KORVA/Local AppWizard-Generated Applications.conf"));
    const QString store = config.filePath(QStringLiteral("KORVA/KORVA.conf"));
    const QStringList recent{QStringLiteral("/home/u/a.ZQ"), QStringLiteral("/home/u/b.ZQ")};
    {
        QSettings written(old, QSettings::IniFormat);
        written.setValue(QStringLiteral("Recent File List"), recent);
        written.setValue(QStringLiteral("Tools/HelpViewer"), QStringLiteral("oldviewer"));
        written.setValue(QStringLiteral("Window/Other"), QStringLiteral("not ours"));
        QSettings english(oldEnglish, QSettings::IniFormat);
        english.setValue(QStringLiteral("Tools/HelpViewer"), QStringLiteral("englishviewer"));
        english.setValue(QStringLiteral("Tools/Painter"), QStringLiteral("mypainter"));
        // The store already holds the password hash, as it did before.
        QSettings hash(store, QSettings::IniFormat);
        hash.setValue(QLatin1String(SettingsPassword::Key), QStringLiteral("pbkdf2$kept"));
    }
    ScriptedDialogs dialogs;
    RecordingFrame frame;
    CKORVAView view(&dialogs, &frame);
    EXPECT_EQ(view.RecentFiles(), recent);
    EXPECT_EQ(CKORVAView::ToolCandidates(QStringLiteral("HelpViewer"), {QStringLiteral("xchm")}),
              QStringList{QStringLiteral("oldviewer")});
    {
        const QSettings read(store, QSettings::IniFormat);
        EXPECT_EQ(read.value(QStringLiteral("Recent File List")).toStringList(), recent);
        EXPECT_EQ(read.value(QStringLiteral("Tools/Painter")).toString(), QStringLiteral("mypainter"));
        EXPECT_FALSE(read.contains(QStringLiteral("Window/Other")));
        EXPECT_EQ(read.value(QLatin1String(SettingsPassword::Key)).toString(), QStringLiteral("pbkdf2$kept"));
    }

    // Once: what the store holds from then on is its own.
    const QString added = config.filePath(QStringLiteral("c.ZQ"));
    view.AddRecentFile(added);
    {
        QSettings written(old, QSettings::IniFormat);
        written.setValue(QStringLiteral("Recent File List"), QStringList{QStringLiteral("/elsewhere.ZQ")});
        written.setValue(QStringLiteral("Tools/Other"), QStringLiteral("late"));
    }
    EXPECT_EQ(view.RecentFiles(), (QStringList{added, recent[0], recent[1]}));
    EXPECT_FALSE(QSettings(store, QSettings::IniFormat).contains(QStringLiteral("Tools/Other")));
}

} // namespace
