#include "platform/settingsstore.h"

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

} // namespace

SettingsStore::SettingsStore()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVA"), QStringLiteral("KORVA"))
{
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
