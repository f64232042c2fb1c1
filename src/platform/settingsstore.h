#pragma once

#include <QSettings>
#include <QString>

namespace korva {

// The program's own settings (recent files, tool names, the password hash), all in
// one file: ~/.config/KORVA/KORVA.conf, whatever the language or the name the
// application was given.
class SettingsStore : public QSettings {
public:
    SettingsStore()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVA"), QStringLiteral("KORVA"))
    {
    }
};

} // namespace korva
