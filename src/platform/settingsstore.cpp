#include "platform/settingsstore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace korva {

namespace {

constexpr char kCarried[] = "Settings/Carried over";

// Where recent files and tool names were kept before the one store: a file named by
// the application's title text, in the language of the time (the three shipped).
const QString kOldNames[] = {
    QStringLiteral("应用程序向导生成的本地应用程序"),
    QStringLiteral("應用程式嚮導生成的本地應用程式"),
    QStringLiteral("Local AppWizard-Generated Applications"),
};

bool Carried(const QString& key)
{
    return key == QLatin1String("Recent File List") || key.startsWith(QLatin1String("Tools/"));
}

// QSettings writes the store into a new file, "<store>.XXXXXX" for a moment at least,
// renamed over the store, all under its lock file "<store>.lock". A run killed in
// between leaves that file: removed here, under the same lock, so that a write under
// way in another run is left alone. Plain files of this user only; a link is not ours.
// Once a run for each store; while another run writes, left to a later use.
void RemoveStoreLeftovers(const QString& store)
{
    static std::mutex lock;
    static QSet<QString> cleaned;
    const std::lock_guard guard(lock);
    if (cleaned.contains(store))
        return;
    QLockFile writing(store + QLatin1String(".lock"));
    if (!writing.tryLock(0))
        return;
    cleaned.insert(store);
    const QFileInfo info(store);
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(info.fileName())
                                     + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir folder = info.dir();
    const QStringList names = folder.entryList({info.fileName() + QStringLiteral(".*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.constData());
    }
}

} // namespace

SettingsStore::SettingsStore()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVA"), QStringLiteral("KORVA"))
{
    RemoveStoreLeftovers(fileName());
    CarryOldSettings();
}

void SettingsStore::CarryOldSettings()
{
    if (value(QLatin1String(kCarried)).toBool())
        return;
    // A value the store has wins; the built-in language's file before the others.
    for (const QString& name : kOldNames) {
        const QSettings old(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVA"), name);
        for (const QString& key : old.allKeys()) {
            if (Carried(key) && !contains(key))
                setValue(key, old.value(key));
        }
    }
    setValue(QLatin1String(kCarried), true);
}

} // namespace korva
