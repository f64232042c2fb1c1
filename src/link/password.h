#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

namespace korva {

// The settings password that guards the screen-parameter and network dialogs. It is
// a setting of the program, kept only as a salted PBKDF2 hash; without a stored
// value (or with one that cannot be read) the delivered password counts. Entries
// are compared by their hashes in constant time; no entry is kept.
class SettingsPassword {
public:
    // The settings key of the stored hash.
    static const char* const Key;

    // settings: where the hash lives; null for the program's settings.
    explicit SettingsPassword(QSettings* settings = nullptr);

    // Exactly the password: whole text, case and blanks counting.
    bool Matches(const QString& entry) const;
    // Stores a new password under a fresh salt.
    void Change(const QString& password);
    // Forgets a changed password: the delivered one counts again.
    void Reset();

    // The stored form of a password under a salt, "pbkdf2-sha256$<rounds>$<salt>$<hash>"
    // with salt and hash in base 64.
    static QString Record(const QString& password, const QByteArray& salt, int rounds);

private:
    QString StoredRecord() const;

    QSettings* settings_;
};

} // namespace korva
