#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/password.h"
#include "platform/settingsstore.h"
#include "support/lockwatch.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"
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

// A write of the store goes by way of a replacement file beside it,
// "KORVA.conf.korva-save-<six letters or digits>", locked while it is written: one that
// a killed write left goes at the next write; one another run is writing stays, and so
// does every other file beside the store, whatever its name, a user's own copies above
// all. Reading the store (as File > Open does) removes nothing.
// What a killed write of the store left (a replacement file of its mark, no longer
// locked) goes at the next run's first write, not while another run writes; a name of
// nearly that shape, a folder or a link of the mark, and what a link points at stay.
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
    const QStringList leftovers{QStringLiteral("KORVA.conf.korva-save-Ab12Cd"),
                                QStringLiteral("KORVA.conf.korva-save-zZ09xY")};
    const QStringList others{QStringLiteral("KORVA.conf.korva-save-Ab12C"), QStringLiteral("KORVA.conf.korva-save-Ab12Cde"),
                             QStringLiteral("KORVA.conf.korva-save-Ab-2Cd"), QStringLiteral("KORVA.confkorva-save-Ab12Cd"),
                             QStringLiteral("Other.conf.korva-save-Ab12Cd"), QStringLiteral("xKORVA.conf.korva-save-Ab12Cd"),
                             QStringLiteral("KORVA.conf.Ab12Cd")};
    for (const QString& name : leftovers + others)
        ASSERT_TRUE(make(name));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("KORVA.conf.korva-save-Dir123")));
    ASSERT_TRUE(make(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("elsewhere")),
                            folder.filePath(QStringLiteral("KORVA.conf.korva-save-Lnk123"))));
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
        store->setValue(QStringLiteral("Settings/Written"), true);
        EXPECT_EQ(entries(), held);
        writing.unlock();
        store.reset(); // its own write waits for the lock
    }
    QStringList expected = before;
    for (const QString& gone : leftovers)
        expected.removeAll(gone);
    expected.append(QStringLiteral("KORVA.conf"));
    expected.sort();
    QStringList now = entries();
    now.removeAll(QStringLiteral("KORVA.conf.lock"));
    EXPECT_EQ(now, expected);
    EXPECT_EQ(QFile(folder.filePath(QStringLiteral("elsewhere"))).size(), 10);
    EXPECT_TRUE(SettingsStore().value(QStringLiteral("Settings/Written")).toBool());
}

TEST(SettingsStore, AWriteRemovesOnlyWhatAKilledWriteOfItsOwnLeft)
{
    static QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QDir folder(config.filePath(QStringLiteral("KORVA")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    UiTexts().SetBuiltinTexts();
    {
        // A store of an earlier run: nothing is left to carry over.
        QSettings earlier(folder.filePath(QStringLiteral("KORVA.conf")), QSettings::IniFormat);
        earlier.setValue(QStringLiteral("Settings/Carried over"), true);
    }
    const auto make = [&](const QString& name) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) > 0;
    };
    const QStringList leftovers{QStringLiteral("KORVA.conf.korva-save-Ab12Cd"),
                                QStringLiteral("KORVA.conf.korva-save-zZ09xY")};
    const QStringList users{QStringLiteral("KORVA.conf.backup"),
                            QStringLiteral("KORVA.conf.before"),
                            QStringLiteral("KORVA.conf.save01"),
                            QStringLiteral("KORVA.conf.Ab12Cd"),
                            QStringLiteral("KORVA.conf.korva-save-Ab12C"),
                            QStringLiteral("KORVA.conf.korva-save-Ab12Cde"),
                            QStringLiteral("Other.conf.korva-save-Ab12Cd"),
                            QStringLiteral("elsewhere")};
    const QString writing = QStringLiteral("KORVA.conf.korva-save-Wr1t3s");
    for (const QString& name : users + leftovers + QStringList{writing})
        ASSERT_TRUE(make(name));
    // Another run writing the store holds its file's lock.
    QFile held(folder.filePath(writing));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(folder.mkpath(QStringLiteral("KORVA.conf.korva-save-Dir123")));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("elsewhere")),
                            folder.filePath(QStringLiteral("KORVA.conf.korva-save-Lnk123"))));
    const auto entries = [&] {
        QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    const QStringList before = entries();

    ScriptedDialogs dialogs;
    RecordingFrame frame;
    CKORVAView view(&dialogs, &frame);
    EXPECT_TRUE(view.RecentFiles().isEmpty());
    EXPECT_EQ(entries(), before);

    const QString project = config.filePath(QStringLiteral("one.ZQ"));
    view.AddRecentFile(project);
    EXPECT_EQ(view.RecentFiles(), QStringList{project});
    QStringList expected = before;
    for (const QString& gone : leftovers)
        expected.removeAll(gone);
    EXPECT_EQ(entries(), expected);
    for (const QString& name : users + QStringList{writing}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), name.toUtf8());
    }
    held.close();
}


// A lock file left empty by a run killed as it made it names no owner: the next write
// takes it at once, however fresh it looks (Qt's lock waited 30 s for it to age, and
// for good while something kept touching it), and writes the store.
TEST(SettingsStore, ALockFileLeftEmptyIsTakenAtOnce)
{
    static QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QDir folder(config.filePath(QStringLiteral("KORVA")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QByteArray lock = QFile::encodeName(folder.filePath(QStringLiteral("KORVA.conf.lock")));
    {
        QFile empty(QString::fromLocal8Bit(lock));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    std::atomic<bool> written{false};
    std::atomic<bool> stop{false};
    std::thread fresh([&] {
        while (!stop)
            ::utimensat(AT_FDCWD, lock.constData(), nullptr, 0);
    });
    std::thread writer([&] {
        SettingsStore store;
        store.setValue(QStringLiteral("Settings/Written"), true);
        written = store.sync();
    });
    EXPECT_TRUE(test::PollUntil([&] { return written.load(); }));
    stop = true;
    fresh.join();
    writer.join();
    EXPECT_TRUE(SettingsStore().value(QStringLiteral("Settings/Written")).toBool());
}

// The store is written in QSettings' own form: a hand-worked file for a few values,
// and for values with every awkward character QSettings reads back what it reads from
// a file of its own writing.
TEST(SettingsStore, WritesTheFormQSettingsReads)
{
    const QVariantMap simple{{QStringLiteral("Recent File List"), QStringList{QStringLiteral("a b"), QStringLiteral("c,d")}},
                             {QStringLiteral("Tools/X"), QStringLiteral("@y")},
                             {QStringLiteral("Settings/Carried over"), true}};
    EXPECT_EQ(SettingsStore::IniBytes(simple), QByteArray("[General]\n"
                                                          "Recent%20File%20List=a b, \"c,d\"\n"
                                                          "\n"
                                                          "[Settings]\n"
                                                          "Carried%20over=true\n"
                                                          "\n"
                                                          "[Tools]\n"
                                                          "X=@@y\n"));

    const QVariantMap values{
        {QStringLiteral("Recent File List"),
         QStringList{QStringLiteral("/home/u/a b.ZQ"), QStringLiteral("/home/u/c,d;e=f.ZQ"), QStringLiteral("/家/工程.ZQ")}},
        {QStringLiteral("Tools/HelpViewer"), QStringLiteral("xchm")},
        {QStringLiteral("Tools/Painter"), QStringList{QStringLiteral("one")}},
        {QStringLiteral("Tools/None"), QStringList{}},
        {QStringLiteral("Settings/PasswordHash"), QStringLiteral("pbkdf2$1000$c2FsdA==$aGFzaA==")},
        {QStringLiteral("Settings/Carried over"), true},
        {QStringLiteral("Odd/at"), QStringLiteral("@start")},
        {QStringLiteral("Odd/escapes"), QStringLiteral("say \"hi\" \\ \t\n\r\a\b\f\v end")},
        {QStringLiteral("Odd/controls"), QString::fromUtf16(u"a\x01" "7b\x1f" "c\x7f")},
        {QStringLiteral("Odd/spaces"), QStringLiteral(" both ")},
        {QStringLiteral("Odd/empty"), QString()},
        {QStringLiteral("Odd/beyond"), QString::fromUtf16(u"\U0001F600x\u00e9")},
        {QStringLiteral("Odd/deep/key with space"), QStringLiteral("v")},
        {QStringLiteral("Odd/%percent\u00e9\u5bb6"), QStringLiteral("k")},
        {QStringLiteral("General/x"), 7},
        {QStringLiteral("Top"), QByteArray("\x00\x01\xff(\")", 6)},
        {QStringLiteral("Size"), QSize(3, 4)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ours = dir.filePath(QStringLiteral("ours.conf"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.conf"));
    {
        QFile file(ours);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SettingsStore::IniBytes(values));
    }
    {
        // Read under another name: QSettings keeps what it wrote in memory and would
        // not read its own file back.
        const QString written = dir.filePath(QStringLiteral("written.conf"));
        {
            QSettings writer(written, QSettings::IniFormat);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                writer.setValue(it.key(), it.value());
        }
        ASSERT_TRUE(QFile::copy(written, theirs));
    }
    const QSettings readOurs(ours, QSettings::IniFormat);
    const QSettings readTheirs(theirs, QSettings::IniFormat);
    EXPECT_EQ(readOurs.allKeys(), readTheirs.allKeys());
    for (const QString& key : values.keys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(readOurs.value(key), readTheirs.value(key));
    }
}

// Each store reads the file as the last one wrote it, however soon after and at the
// same size: QSettings, which reads it, reads a file again only when its size or its
// time in milliseconds has changed.
TEST(SettingsStore, AStoreReadsWhatTheLastOneWrote)
{
    // In memory where there is a folder for it: a write there takes less than the
    // step of the files' clock, so writes meet within one millisecond.
    static QTemporaryDir config(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/korva-settings-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/korva-settings-XXXXXX"));
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    for (int i = 0; i < 40; ++i) {
        const QString digit = QString::number(i % 10);
        {
            SettingsStore store;
            store.setValue(QStringLiteral("Tools/Painter"), digit);
        }
        const SettingsStore read;
        ASSERT_EQ(read.value(QStringLiteral("Tools/Painter")).toString(), digit) << i;
    }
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

// Two runs that end an open together each keep their file in the recent list: the
// list is read under the lock, not before it. Here the other run writes its file
// while this one waits for the lock it holds.
TEST(SettingsStore, TwoOpensEndingTogetherKeepBothInTheRecentList)
{
    static QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QDir folder(config.filePath(QStringLiteral("KORVA")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString store = folder.filePath(QStringLiteral("KORVA.conf"));
    const QString before = config.filePath(QStringLiteral("before.ZQ"));
    const QString ours = config.filePath(QStringLiteral("ours.ZQ"));
    const QString theirs = config.filePath(QStringLiteral("theirs.ZQ"));
    const auto write = [&store](const QStringList& recent) {
        QFile file(store);
        return file.open(QIODevice::WriteOnly)
            && file.write(SettingsStore::IniBytes({{QStringLiteral("Recent File List"), recent},
                                                   {QStringLiteral("Settings/Carried over"), true}})) > 0;
    };
    ASSERT_TRUE(write({before}));

    ScriptedDialogs dialogs;
    RecordingFrame frame;
    CKORVAView view(&dialogs, &frame);
    QLockFile otherRun(store + QStringLiteral(".lock"));
    ASSERT_TRUE(otherRun.tryLock(0));
    test::LockWatch watch(store + QStringLiteral(".lock"));
    std::thread other([&] {
        // Once this run waits for the lock, the other writes its list and lets go.
        const bool looked = watch.Looked(60000);
        EXPECT_TRUE(looked);
        EXPECT_TRUE(write({theirs, before}));
        otherRun.unlock();
    });
    view.AddRecentFile(ours);
    other.join();
    EXPECT_EQ(view.RecentFiles(), (QStringList{ours, theirs, before}));
}

// A store only read (the recent files, a tool's name, the password's check) waits for
// no lock another run holds: what it carries over from an older build is in memory at
// once, and in the store with the next write.
TEST(SettingsStore, AStoreOnlyReadWaitsForNoLock)
{
    static QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QDir folder(config.filePath(QStringLiteral("KORVA")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString store = folder.filePath(QStringLiteral("KORVA.conf"));
    const QStringList recent{QStringLiteral("/home/u/a.ZQ")};
    {
        QSettings old(folder.filePath(QStringLiteral("应用程序向导生成的本地应用程序.conf")), QSettings::IniFormat);
        old.setValue(QStringLiteral("Recent File List"), recent);
        old.setValue(QStringLiteral("Tools/HelpViewer"), QStringLiteral("oldviewer"));
    }
    ScriptedDialogs dialogs;
    RecordingFrame frame;
    CKORVAView view(&dialogs, &frame);
    QLockFile otherRun(store + QStringLiteral(".lock"));
    ASSERT_TRUE(otherRun.tryLock(0));
    {
        // A read that waited would wait as long as the other run holds the lock: it
        // lets go past the tests' patience, and the test fails.
        std::mutex lock;
        std::condition_variable changed;
        bool read = false;
        bool letGo = false;
        std::thread patience([&] {
            std::unique_lock guard(lock);
            if (!changed.wait_for(guard, std::chrono::seconds(60), [&] { return read; })) {
                letGo = true;
                otherRun.unlock();
            }
        });
        EXPECT_EQ(view.RecentFiles(), recent);
        EXPECT_EQ(CKORVAView::ToolCandidates(QStringLiteral("HelpViewer"), {QStringLiteral("xchm")}),
                  QStringList{QStringLiteral("oldviewer")});
        EXPECT_TRUE(SettingsPassword().Matches(QStringLiteral("735")));
        {
            const std::lock_guard guard(lock);
            read = true;
            changed.notify_all();
        }
        patience.join();
        EXPECT_FALSE(letGo);
        EXPECT_FALSE(QFileInfo::exists(store));
    }
    otherRun.unlock();
    const QString added = config.filePath(QStringLiteral("b.ZQ"));
    view.AddRecentFile(added);
    const QSettings read(store, QSettings::IniFormat);
    EXPECT_EQ(read.value(QStringLiteral("Recent File List")).toStringList(), (QStringList{added, recent[0]}));
    EXPECT_EQ(read.value(QStringLiteral("Tools/HelpViewer")).toString(), QStringLiteral("oldviewer"));
}

} // namespace
