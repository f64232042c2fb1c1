#pragma once

#include <functional>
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
// Read as it stands when the store is made. What is set, changed or removed is written
// when the store goes (or at sync()), over what the file holds by then, under the lock
// file QSettings uses too, through a replacement file beside it (SafeSave): a write that
// is killed leaves only a file of that mark, locked while it is written, which the next
// write removes. Nothing else beside the store is ever removed.
//
// The wait for a lock another run holds ends, nothing written, once the work it runs in
// is asked to stop (WorkStopFlag) or a quit signal came. A store only read waits for no
// lock: what it carries over from an older build is written by a later write.
class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore(); // writes what was changed
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    // The key set to what `change` makes of its value (invalid: none); at the write, of
    // the value the file holds then, so that what another run wrote meanwhile is kept.
    void update(const QString& key, std::function<QVariant(const QVariant&)> change);
    // The key and every key under it ("key/...").
    void remove(const QString& key);
    QString fileName() const { return file_; }
    // Writes what was changed; false when the file could not be written, or the wait
    // for its lock was given up.
    bool sync();

    // A file of these values in QSettings' INI form: what QSettings reads back as them.
    static QByteArray IniBytes(const QVariantMap& values);

private:
    using Change = std::function<void(QVariantMap&)>;
    void Apply(Change change);
    void CarryOldSettings();

    QString file_;
    QVariantMap values_;
    // Set, changed and removed, in the order they were made: made again at the write on
    // what the file holds then.
    std::vector<Change> changes_;
    // Changes of the store's user, not only what is carried over.
    bool ownChanges_ = false;
};

} // namespace korva
