/*
 * Keeps the settings password as a PBKDF2-SHA256 record under one settings key, in the form
 * scheme$rounds$salt$hash with salt and hash in Base64. Change writes a new record with a fresh
 * 16-byte salt and 20000 rounds. Matches derives the entry with the stored salt and rounds and
 * compares the hashes, and Reset removes the key. Without a readable record, the delivered
 * password is what matches.
 */
#include "link/password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

#include "platform/settingsstore.h"

namespace korva {

namespace {

const QLatin1String kScheme("pbkdf2-sha256");
constexpr int kRounds = 20000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// The password delivered with the program.
const char kDeliveredPassword[] = "735";

QByteArray Derive(const QString& password, const QByteArray& salt, int rounds)
{
    // The password goes in as UTF-8; the key is 32 bytes, the length Parse demands of a stored
    // hash.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds,
                                              kHashBytes);
}

QByteArray RandomSalt()
{
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator* random = QRandomGenerator::system();
    // bounded(256) gives 0 to 255, so every byte value is possible.
    for (char& c : salt)
        c = char(random->bounded(256));
    return salt;
}

// Every byte is looked at whatever the first difference, so the time taken tells
// nothing about how much of an entry was right.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    // A length difference returns at once; the stored and derived hashes are both 32 bytes here.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

struct Parsed {
    int rounds = 0;
    QByteArray salt;
    QByteArray hash;
};

bool Parse(const QString& record, Parsed* out)
{
    // Base64 has no '$', so a record made by Record splits into exactly four parts.
    const QStringList parts = record.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    // The bound keeps a stored record from making one derivation run more than a million rounds.
    if (!ok || rounds < 1 || rounds > 1'000'000)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Abort mode makes any bad Base64 fail; an empty salt or a hash of other than 32 bytes is
    // refused too.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    *out = {rounds, salt.decoded, hash.decoded};
    return true;
}

} // namespace

const char* const SettingsPassword::Key = "Settings/PasswordHash";

SettingsPassword::SettingsPassword(QSettings* settings) : settings_(settings) {}

QString SettingsPassword::StoredRecord() const
{
    if (settings_)
        return settings_->value(QLatin1String(Key)).toString();
    return SettingsStore().value(QLatin1String(Key)).toString();
}

QString SettingsPassword::Record(const QString& password, const QByteArray& salt, int rounds)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(Derive(password, salt, rounds).toBase64()));
}

bool SettingsPassword::Matches(const QString& entry) const
{
    Parsed stored;
    if (!Parse(StoredRecord(), &stored)) {
        // The delivered password, hashed here under a fresh salt so that both sides
        // of the comparison are hashes.
        stored.salt = RandomSalt();
        stored.rounds = kRounds;
        stored.hash = Derive(QString::fromLatin1(kDeliveredPassword), stored.salt, stored.rounds);
    }
    // The stored rounds are used, not kRounds, so a record written with another count still
    // verifies.
    return SameBytes(Derive(entry, stored.salt, stored.rounds), stored.hash);
}

void SettingsPassword::Change(const QString& password)
{
    const QString record = Record(password, RandomSalt(), kRounds);
    if (settings_) {
        settings_->setValue(QLatin1String(Key), record);
        // sync writes the change to storage at once.
        settings_->sync();
    } else {
        SettingsStore settings;
        settings.setValue(QLatin1String(Key), record);
    }
}

void SettingsPassword::Reset()
{
    if (settings_) {
        settings_->remove(QLatin1String(Key));
        settings_->sync();
    } else {
        // With the key gone, Matches falls back to the delivered password.
        SettingsStore().remove(QLatin1String(Key));
    }
}

} // namespace korva
