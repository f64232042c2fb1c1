#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace korva {

// The program's own settings (recent files, tool names, the password hash), all in
// one file: ~/.config/KORVA/KORVA.conf, in QSettings' INI form, whatever the language
// or the name the application was given. On first use the recent files and tool names
// an older build kept elsewhere are carried into it, where it has none of its own.
//
// Read as it stands when the store is made. What is set or removed is written when
// the store goes (or at sync()), over what the file holds by then, under the lock file
// QSettings uses too, through a replacement file beside it (SafeSave): a write that
// is killed leaves only a file of that mark, locked while it is written, which the next
// write removes. Nothing else beside the store is ever removed.
class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore(); // writes what was changed
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    // The key and every key under it ("key/...").
    void remove(const QString& key);
    QString fileName() const { return file_; }
    // Writes what was changed; false when the file could not be written.
    bool sync();

    // A file of these values in QSettings' INI form: what QSettings reads back as them.
    static QByteArray IniBytes(const QVariantMap& values);

private:
    void CarryOldSettings();

    QString file_;
    QVariantMap values_;
    // Set (a value) and removed (none), in the order they were made.
    std::vector<std::pair<QString, std::optional<QVariant>>> changes_;
};

} // namespace korva
