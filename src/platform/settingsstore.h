#pragma once

#include <QSettings>
#include <QString>

namespace korva {

// The program's own settings (recent files, tool names, the password hash), all in
// one file: ~/.config/KORVA/KORVA.conf, whatever the language or the name the
// application was given. On first use the recent files and tool names an older
// build kept elsewhere are carried into it, where it has none of its own. A run's first
// use removes what a run killed while it wrote the file left beside it.
class SettingsStore : public QSettings {
public:
    SettingsStore();

private:
    void CarryOldSettings();
};

} // namespace korva
