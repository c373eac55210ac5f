// SPDX-License-Identifier: MIT
// The configuration is never lost or exposed: an unreadable one stops the start untouched, one
// station at a time holds the data folder, and plain exports are for their owner only.
#include "ConfigCipher.h"
#include "CoreFixture.h"
#include "StationLock.h"

#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

namespace
{

// Writes the language texts for the login messages but does not start the station. Each test
// decides what the data folder holds before the first initialize.
class ConfigProtectionTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        writeFile(AppPaths::langFile(), "[Default]\n3M=Login succeeded\n4M=Login failed\n");
    }

    // A first run that changed the administrator's password and saved, then ended.
    void saveConfigurationWithOwnPassword()
    {
        // Clearing the accounts after terminate makes the next initialize read everything from
        // disk and not from memory.
        startStation();
        AppConfigNS::appConfig().MaxNumEvent = 55;
        UserNS::getUser(QStringLiteral("admin"), 0)->setPassword(QStringLiteral("s3cret"));
        ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
        AppConfigNS::terminate();
        UserNS::clear();
    }

    static bool anyLogin()
    {
        // Both logins are kept in locals, so both are always attempted, with no short-circuit
        // after the first.
        const bool withDefault = Authority::login(QStringLiteral("admin"), QStringLiteral("admin"));
        const bool withOwn = Authority::login(QStringLiteral("admin"), QStringLiteral("s3cret"));
        return withDefault || withOwn;
    }

    // Asks a process of its own to take the station lock without waiting, as a second station
    // would. Returns false when that process was refused.
    static bool otherProcessTakesLock()
    {
        // If flock is missing the failure is recorded but the helper goes on, and starting an
        // empty program then gives no zero exit.
        const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
        if (flock.isEmpty())
            ADD_FAILURE() << "flock (util-linux) is needed for this test";
        QProcess other;
        // With --nonblock, flock exits with 9 when the lock is held and otherwise runs true, which
        // exits 0. Only exit code 0 after a normal end counts as the lock being taken.
        other.start(flock,
                    {QStringLiteral("--nonblock"), QStringLiteral("--conflict-exit-code"),
                     QStringLiteral("9"), AppPaths::stationLockFile(), QStringLiteral("true")});
        EXPECT_TRUE(other.waitForFinished(30000));
        return other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0;
    }
};

struct UnreadableCase {
    const char *name;
    // Spoils the saved configuration or its key; the data folder is given.
    std::function<void(const QString &configFile, const QString &keyFile)> spoil;
    // Whether the key file should still exist after the refused start.
    bool keyFileRemains;
};

std::ostream &operator<<(std::ostream &os, const UnreadableCase &c)
{
    return os << c.name;
}

// The ASSERT inside this void helper only returns from the helper, not from the calling test.
void overwrite(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

QByteArray readAll(const QString &file)
{
    QFile in(file);
    // A file that cannot be opened reads as empty, so a missing key compares as an empty array
    // before and after.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

class UnreadableConfiguration : public ConfigProtectionTest,
                                public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableConfiguration, start_is_refused_and_changes_nothing)
{
    // A real encrypted save is made first, then spoiled. The bytes of both files are kept so the
    // test can show the refused start rewrote neither.
    saveConfigurationWithOwnPassword();
    GetParam().spoil(AppPaths::configFile(), AppPaths::storeKeyFile());
    const QByteArray config = readAll(AppPaths::configFile());
    const QByteArray key = readAll(AppPaths::storeKeyFile());

    // The refusal must also block logins and saves, so nothing can overwrite the unreadable file.
    EXPECT_FALSE(AppConfigNS::initialize());

    EXPECT_EQ(AppConfigNS::startRefusal(), AppConfigNS::StartRefusal::ConfigUnreadable);
    EXPECT_FALSE(AppConfigNS::isInitialized());
    EXPECT_FALSE(anyLogin());
    EXPECT_FALSE(AppConfigNS::exportConfig(QString(), true));
    EXPECT_EQ(readAll(AppPaths::configFile()), config);
    EXPECT_EQ(QFileInfo::exists(AppPaths::storeKeyFile()), GetParam().keyFileRemains);
    EXPECT_EQ(readAll(AppPaths::storeKeyFile()), key);
    // A second attempt (the operator starts again without fixing anything) is refused alike.
    AppConfigNS::terminate();
    EXPECT_FALSE(AppConfigNS::initialize());
    EXPECT_EQ(readAll(AppPaths::configFile()), config);
    EXPECT_EQ(QFileInfo::exists(AppPaths::storeKeyFile()), GetParam().keyFileRemains);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnreadableConfiguration,
    ::testing::Values(
        UnreadableCase{"missing_key",
                       [](const QString &, const QString &key) { QFile::remove(key); }, false},
        UnreadableCase{"foreign_key",
                       [](const QString &, const QString &key) {
                           // The key has the right length but is not the one the file was
                           // encrypted with.
                           overwrite(key, QByteArray(ConfigCipher::kKeyBytes, '\x5a'));
                       },
                       true},
        UnreadableCase{"damaged_key",
                       [](const QString &, const QString &key) { overwrite(key, "short"); }, true},
        UnreadableCase{"one_byte_changed",
                       [](const QString &config, const QString &) {
                           QByteArray bad = readAll(config);
                           // The byte at position 40 always changes, between 'A' and 'B'.
                           bad[40] = bad[40] == 'A' ? 'B' : 'A';
                           overwrite(config, bad);
                       },
                       true},
        UnreadableCase{"truncated",
                       [](const QString &config, const QString &) {
                           // Only the first 20 bytes are kept.
                           overwrite(config, readAll(config).left(20));
                       },
                       true},
        UnreadableCase{"not_base64",
                       [](const QString &config, const QString &) { overwrite(config, "%%%%"); },
                       true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ConfigProtectionTest, blank_configuration_is_a_fresh_start)
{
    // A file holding only a newline counts as no configuration. The start creates a key of
    // kKeyBytes bytes, and the default admin login works.
    writeFile(AppPaths::configFile(), "\n");

    EXPECT_TRUE(AppConfigNS::initialize());

    EXPECT_EQ(AppConfigNS::startRefusal(), AppConfigNS::StartRefusal::None);
    EXPECT_EQ(QFileInfo(AppPaths::storeKeyFile()).size(), qint64(ConfigCipher::kKeyBytes));
    EXPECT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
}

TEST_F(ConfigProtectionTest, plain_configuration_without_a_key_starts_and_is_saved_encrypted)
{
    // A plain file with no key still loads. The full save writes it encrypted, and a restart reads
    // the same value back.
    writeFile(AppPaths::configFile(), "[App]\nMAX_NUM_OF_EVENT=12\n");

    ASSERT_TRUE(AppConfigNS::initialize());
    EXPECT_EQ(AppConfigNS::appConfig().MaxNumEvent, 12);
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));

    EXPECT_TRUE(AppConfigNS::isEncryptedFile(QString()));
    AppConfigNS::terminate();
    ASSERT_TRUE(AppConfigNS::initialize());
    EXPECT_EQ(AppConfigNS::appConfig().MaxNumEvent, 12);
}

TEST_F(ConfigProtectionTest, import_of_a_file_that_does_not_decrypt_fails_and_keeps_settings)
{
    startStation();
    AppConfigNS::appConfig().MaxNumEvent = 33;
    const QString foreign = path("foreign.dat");
    // The file is encrypted with a separate key buffer, not with the station's key.
    SecretBuffer otherKey(ConfigCipher::kKeyBytes);
    const QByteArray text("[App]\nMAX_NUM_OF_EVENT=9\n");
    writeFile(foreign, ConfigCipher::encrypt(otherKey, text.constData(), std::size_t(text.size())));

    // The failed import leaves the current settings as they were.
    EXPECT_FALSE(AppConfigNS::importConfig(foreign));
    EXPECT_EQ(AppConfigNS::appConfig().MaxNumEvent, 33);
}

TEST_F(ConfigProtectionTest, start_is_refused_while_another_station_holds_the_data_folder)
{
    // The lock is taken on the same file in this process. The refused start writes neither the
    // configuration nor the key, and succeeds once the lock is released.
    QDir().mkpath(AppPaths::dataFolder());
    StationLock other;
    ASSERT_TRUE(other.take(AppPaths::stationLockFile()));

    EXPECT_FALSE(AppConfigNS::initialize());

    EXPECT_EQ(AppConfigNS::startRefusal(), AppConfigNS::StartRefusal::StationRunning);
    EXPECT_FALSE(QFileInfo::exists(AppPaths::configFile()));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::storeKeyFile()));
    other.release();
    EXPECT_TRUE(AppConfigNS::initialize());
}

TEST_F(ConfigProtectionTest, second_station_is_refused_during_and_after_a_save)
{
    startStation();
    bool refusedDuringSave = false;
    // The middle hook receives the document while the save runs. From there a second lock is tried
    // both in this process and in another one, and both must be refused.
    AppConfigNS::setRecordHooks({{},
                                 [&](IniFile &) {
                                     // The save is under way: the file is about to be replaced.
                                     StationLock second;
                                     refusedDuringSave =
                                         !second.take(AppPaths::stationLockFile()) &&
                                         !otherProcessTakesLock();
                                     return true;
                                 },
                                 {}});

    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));

    EXPECT_TRUE(refusedDuringSave);
    // The lock is still held after the save; only terminate releases it for the other process.
    EXPECT_FALSE(otherProcessTakesLock());
    AppConfigNS::terminate();
    EXPECT_TRUE(otherProcessTakesLock());
}

TEST_F(ConfigProtectionTest, plain_export_is_replaced_whole_and_readable_by_its_owner_only)
{
    startStation();
    const QString file = path("export.ini");
    writeFile(file, "[Other]\nKEEP=1\n");
    // The existing export is readable by group and others and holds an [Other] section.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);

    ASSERT_TRUE(AppConfigNS::exportConfig(file, false));

    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // After the export only the owner can read or write the file, and the [Other] section is still
    // there beside the exported sections.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QByteArray text = readFile(file);
    EXPECT_TRUE(text.contains("[Other]"));
    EXPECT_TRUE(text.contains("[User1]"));
    // No other file is left at the top of the test folder by the export.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"export.ini"}));
}

} // namespace
