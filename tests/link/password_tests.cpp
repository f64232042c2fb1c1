/*
 * Tests SettingsPassword, which keeps its password in a QSettings INI file inside a temporary
 * folder. Until Change is called, only the delivered value 735 matches, and checking it writes
 * nothing. Change stores a salted PBKDF2 record under SettingsPassword::Key, and Reset brings back
 * the delivered value. A stored value that cannot be read as a record also falls back to the
 * delivered value.
 */
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "link/password.h"

using namespace korva;

namespace {

// The members are built in declaration order: the INI path needs dir, and password keeps a pointer
// to settings, so this order must stay.
class Password : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("korva.ini")), QSettings::IniFormat};
    SettingsPassword password{&settings};
};

TEST_F(Password, DeliveredValueCountsUntilChanged)
{
    struct Case {
        const char* entry;
        bool matches;
    };
    // Matching is exact. A trailing or leading space, a prefix, a longer string, the empty string
    // and full-width digits all fail, so nothing is trimmed or normalised.
    for (const Case& c : {Case{"735", true}, Case{"735 ", false}, Case{" 735", false}, Case{"73", false},
                          Case{"7350", false}, Case{"", false}, Case{"７３５", false}}) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(password.Matches(QString::fromUtf8(c.entry)), c.matches);
    }
    EXPECT_FALSE(settings.contains(QLatin1String(SettingsPassword::Key))) << "checking writes nothing";
}

TEST_F(Password, ChangedPasswordIsStoredOnlyAsASaltedHash)
{
    password.Change(QStringLiteral("246"));
    EXPECT_TRUE(password.Matches(QStringLiteral("246")));
    EXPECT_FALSE(password.Matches(QStringLiteral("735")));

    const QString stored = settings.value(QLatin1String(SettingsPassword::Key)).toString();
    // The record starts with the scheme name, then holds the round count, the base64 salt and the
    // base64 hash, all separated by '$'.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("246")));
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("246")) << "not in the clear on disk";

    // The same password under another salt is stored differently.
    password.Change(QStringLiteral("246"));
    // Each Change draws a new salt, so storing the same text twice gives two different records.
    EXPECT_NE(settings.value(QLatin1String(SettingsPassword::Key)).toString(), stored);

    password.Reset();
    EXPECT_TRUE(password.Matches(QStringLiteral("735")));
}

TEST_F(Password, RecordIsPbkdf2OfTheUtf8Text)
{
    // PBKDF2-HMAC-SHA256, password "password", salt "salt", 1 round, 32 bytes
    // (the published test vector).
    const QString record = SettingsPassword::Record(QStringLiteral("password"), "salt", 1);
    // The expected record has one round, the salt "salt" in base64 and the 32-byte derived key in
    // base64.
    EXPECT_EQ(record, QStringLiteral("pbkdf2-sha256$1$c2FsdA==$") +
                          QString::fromLatin1(QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b")
                                                  .toBase64()));
}

TEST_F(Password, UnreadableStoredValueFallsBackToTheDeliveredOne)
{
    // The cases are plain digits with no scheme, a non-numeric round count, an empty salt and
    // hash, and an unknown scheme name. Each one leaves 735 as the password that matches.
    for (const char* stored : {"735", "pbkdf2-sha256$x$AA==$AA==", "pbkdf2-sha256$1$$", "md5$1$AA==$AA=="}) {
        SCOPED_TRACE(stored);
        settings.setValue(QLatin1String(SettingsPassword::Key), QString::fromLatin1(stored));
        EXPECT_TRUE(password.Matches(QStringLiteral("735")));
        EXPECT_FALSE(password.Matches(QStringLiteral("")));
    }
}

} // namespace
