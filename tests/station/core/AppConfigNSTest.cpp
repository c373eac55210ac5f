// SPDX-License-Identifier: MIT
#include "AtomicFileWriter.h"
#include "ConfigCipher.h"
#include "ConfigHold.h"
#include "CoreFixture.h"
#include "IniFile.h"
#include "User.h"
#include "UserDAO.h"

#include <QDirIterator>
#include <QFileInfo>

namespace
{

// Tests the station's configuration store. Each test builds INI text with plainConfig or writes
// files under the fixture's folder, then drives AppConfigNS through initialize, loadConfig,
// exportConfig or importConfig and checks both the live AppConfig and the bytes left on disk. Most
// tests call startStation first, so a key, a held configuration file and live settings already
// exist. The first-start and damaged-key tests call initialize themselves. Record hooks let tests
// add their own sections to what the store saves and read them back when it loads, and
// AtomicFileWriter's test switch interrupts a save before its rename.
QByteArray plainConfig(const QByteArray &appKeys)
{
    return "[App]\nNAME=Varnex\nVER=1.0.0\n" + appKeys;
}

// loadPlain returns loadConfig's result as it stands, so a false can still follow partly applied
// keys, as the overflow test shows.
class AppConfigNSTest : public CoreFixture
{
protected:
    // Reads a plain file into the live settings after a normal start.
    bool loadPlain(const QByteArray &text)
    {
        const QString file = path("import.ini");
        writeFile(file, text);
        return AppConfigNS::loadConfig(file);
    }
};

TEST_F(AppConfigNSTest, first_start_creates_folder_key_and_empty_configuration)
{
    // The data folder must be absent so that initialize takes its first-start path and creates the
    // folder, key and empty configuration file itself.
    ASSERT_FALSE(QFileInfo::exists(AppPaths::dataFolder()));

    EXPECT_TRUE(AppConfigNS::initialize()); // true: no message to show

    EXPECT_TRUE(QFileInfo(AppPaths::dataFolder()).isDir());
    EXPECT_EQ(QFileInfo(AppPaths::configFile()).size(), 0);
    const QFileInfo key(AppPaths::storeKeyFile());
    EXPECT_EQ(key.size(), qint64(ConfigCipher::kKeyBytes));
    // Masks the group and other read and write bits and expects none of them set, so only the
    // owner can read or write the key.
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                   QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const AppConfig &config = AppConfigNS::appConfig();
    // These are the built-in defaults with nothing read. ContRec is true here, but a loaded file
    // without CONTINUOUS_RECORDING gives false (see the missing_keys row below).
    EXPECT_EQ(config.InitViewerLayoutType, 16);
    EXPECT_EQ(config.InitPanelLayoutType, QStringLiteral("default"));
    EXPECT_EQ(config.MaxNumEvent, 100);
    EXPECT_EQ(config.FreeSpaceAlertPercent, 0);
    EXPECT_EQ(config.FreeSpaceAlertSize, 100);
    EXPECT_TRUE(config.ContRec);
    EXPECT_TRUE(AppConfigNS::isConfigFileHeld());
}

TEST_F(AppConfigNSTest, second_start_keeps_the_key_and_reads_what_the_first_saved)
{
    startStation();
    const QByteArray key = readFile(AppPaths::storeKeyFile());
    AppConfigNS::appConfig().MaxNumEvent = 7;
    // An empty path stands for the store's own file, AppPaths::configFile(); after the restart
    // that file is expected to test as encrypted even though this export passed false.
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), false));
    AppConfigNS::terminate();

    EXPECT_TRUE(AppConfigNS::initialize());
    EXPECT_EQ(readFile(AppPaths::storeKeyFile()), key);
    EXPECT_EQ(AppConfigNS::appConfig().MaxNumEvent, 7);
    EXPECT_TRUE(AppConfigNS::isEncryptedFile(QString()));
}

// One row of the parameterised read test. cameraLostSec and forecastAlertDays default to 30 and 3,
// so rows that leave those keys out need not list them.
struct AppSectionCase {
    const char *name;
    QByteArray keys;
    qint16 viewerLayout;
    bool contRec;
    qint16 maxNumEvent;
    qint32 cameraLostSec = 30;
    qint16 forecastAlertDays = 3;
};

// Lets gtest print a row by its name in failure messages.
std::ostream &operator<<(std::ostream &os, const AppSectionCase &c)
{
    return os << c.name;
}

class AppSectionRead : public AppConfigNSTest, public ::testing::WithParamInterface<AppSectionCase>
{
};

TEST_P(AppSectionRead, reads_values_with_file_defaults)
{
    const AppSectionCase &c = GetParam();
    startStation();
    ASSERT_TRUE(loadPlain(plainConfig(c.keys)));
    const AppConfig &config = AppConfigNS::appConfig();
    EXPECT_EQ(config.InitViewerLayoutType, c.viewerLayout);
    EXPECT_EQ(config.ContRec, c.contRec);
    EXPECT_EQ(config.MaxNumEvent, c.maxNumEvent);
    EXPECT_EQ(config.CameraLostSec, c.cameraLostSec);
    EXPECT_EQ(config.ForecastAlertDays, c.forecastAlertDays);
}

// Rules the rows pin down: " 9x" reads as 9 and "abc" as 0, so a value takes its leading digits
// after blanks and falls to 0 when there are none; 2 reads as true just as 1 does; section and key
// names ignore case; CAMERA_LOST_AFTER is clamped to 5..3600; layout 5 loads unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, AppSectionRead,
    ::testing::Values(
        AppSectionCase{"missing_keys_take_file_defaults", "", 16, false, 100},
        AppSectionCase{"continuous_recording_one", "CONTINUOUS_RECORDING=1\n", 16, true, 100},
        AppSectionCase{"continuous_recording_two_reads_true", "CONTINUOUS_RECORDING=2\n", 16, true,
                       100},
        AppSectionCase{"leading_digits_only", "VIEWER_LAYOUT= 9x\nMAX_NUM_OF_EVENT=abc\n", 9, false,
                       0},
        AppSectionCase{"names_ignore_case", "[app]\nviewer_layout=4\n", 4, false, 100},
        AppSectionCase{"layout_five_loads_as_five", "VIEWER_LAYOUT=5\n", 5, false, 100},
        AppSectionCase{"camera_lost_after_read", "CAMERA_LOST_AFTER=90\n", 16, false, 100, 90},
        AppSectionCase{"camera_lost_after_below_range_is_raised", "CAMERA_LOST_AFTER=1\n", 16,
                       false, 100, 5},
        AppSectionCase{"camera_lost_after_above_range_is_lowered",
                       "CAMERA_LOST_AFTER=99999999999\n", 16, false, 100, 3600},
        AppSectionCase{"forecast_alert_days_read", "FORECAST_ALERT_DAYS=7\n", 16, false, 100, 30, 7}),
    [](const auto &row) { return std::string(row.param.name); });

// The read value is expected to be just the 250 'a's, with the trailing blanks and the 'x' gone.
// Writing it and reading it back must then give the same string rather than one shortened a second
// time.
TEST_F(AppConfigNSTest, a_text_cut_to_its_buffer_reads_back_the_same_after_a_save)
{
    // The cut falls inside a run of blanks, which a file cannot keep at a value's end.
    const QByteArray layout = QByteArray(250, 'a') + QByteArray(10, ' ') + "x";
    IniFile document;
    const QByteArray text = plainConfig("PANEL_LAYOUT=" + layout + "\n");
    document.loadData(text.constData(), size_t(text.size()));
    AppConfig read;
    ASSERT_TRUE(AppConfigNS::readAppSection(document, read));
    EXPECT_EQ(read.InitPanelLayoutType, QString(250, QLatin1Char('a')));

    IniFile written;
    AppConfigNS::writeAppSection(read, written);
    const SecretBuffer out = written.toData();
    IniFile again;
    again.loadData(out.chars(), out.size());
    AppConfig reread;
    ASSERT_TRUE(AppConfigNS::readAppSection(again, reread));
    EXPECT_EQ(reread.InitPanelLayoutType, read.InitPanelLayoutType);
}

// 40000 exceeds qint16's 32767. The load fails at that key: VIEWER_LAYOUT and PANEL_LAYOUT, read
// before it, stay applied, while MAX_NUM_OF_EVENT after it keeps 100. The file hold survives the
// failure.
TEST_F(AppConfigNSTest, overflow_of_a_16_bit_value_fails_the_load_keeping_earlier_keys)
{
    startStation();
    EXPECT_FALSE(loadPlain(plainConfig("VIEWER_LAYOUT=9\nPANEL_LAYOUT=wide\n"
                                       "FREE_SPACE_ALERT_PERCENT=40000\nMAX_NUM_OF_EVENT=5\n")));
    const AppConfig &config = AppConfigNS::appConfig();
    EXPECT_EQ(config.InitViewerLayoutType, 9);
    EXPECT_EQ(config.InitPanelLayoutType, QStringLiteral("wide"));
    EXPECT_EQ(config.MaxNumEvent, 100); // not reached
    EXPECT_TRUE(AppConfigNS::isConfigFileHeld());
}

TEST_F(AppConfigNSTest, create_layouts_replaces_an_unknown_layout_by_sixteen)
{
    startStation();
    qint16 created = 0;
    // The third hook is the layout-creation one; it records which layout createLayouts passed.
    AppConfigNS::setRecordHooks(
        {{}, {}, [&](qint16 layout, const QString &) { created = layout; }});
    ASSERT_TRUE(loadPlain(plainConfig("VIEWER_LAYOUT=5\n")));
    // Loading kept 5. Only createLayouts swaps it for 16, both in the settings and in the layout
    // it creates, while 13 passes through unchanged.
    AppConfigNS::createLayouts();
    EXPECT_EQ(AppConfigNS::appConfig().InitViewerLayoutType, 16);
    EXPECT_EQ(created, 16);

    ASSERT_TRUE(loadPlain(plainConfig("VIEWER_LAYOUT=13\n")));
    AppConfigNS::createLayouts();
    EXPECT_EQ(created, 13);
}

TEST_F(AppConfigNSTest, tells_plain_from_encrypted_by_the_leading_app_section)
{
    startStation();
    const QString file = path("probe.ini");
    // Leading blanks and a CRLF before [App] still count as plain. An [App] that follows another
    // section counts as encrypted, and a missing file counts as not encrypted.
    writeFile(file, " \r\n [App]\nVIEWER_LAYOUT=4\n");
    EXPECT_FALSE(AppConfigNS::isEncryptedFile(file));
    writeFile(file, "[Other]\nA=1\n[App]\n");
    EXPECT_TRUE(AppConfigNS::isEncryptedFile(file));
    EXPECT_FALSE(AppConfigNS::isEncryptedFile(path("missing.ini")));

    AppConfigNS::appConfig().FreeSpaceAlertSize = 4321;
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    EXPECT_TRUE(AppConfigNS::isEncryptedFile(QString()));
    // The encrypted bytes must not contain the key name in the clear.
    EXPECT_FALSE(readFile(AppPaths::configFile()).contains("FREE_SPACE"));

    AppConfigNS::appConfig().FreeSpaceAlertSize = 1;
    EXPECT_TRUE(AppConfigNS::importConfig(QString()));
    EXPECT_EQ(AppConfigNS::appConfig().FreeSpaceAlertSize, 4321);

    // A plain file with a leading blank before [App] is accepted by importConfig just like the
    // encrypted store file.
    writeFile(file, " [App]\nFREE_SPACE_ALERT_SIZE=77\n");
    EXPECT_TRUE(AppConfigNS::importConfig(file));
    EXPECT_EQ(AppConfigNS::appConfig().FreeSpaceAlertSize, 77);
}

TEST_F(AppConfigNSTest, plain_export_writes_app_keys_in_order_and_keeps_other_sections)
{
    startStation();
    const QString file = path("config.ini");
    // The Notes section and the unknown EXTRA key must survive the export; only VIEWER_LAYOUT
    // changes, from 1 to 9.
    writeFile(file, "[Notes]\nOWNER=Site 4\n[App]\nVIEWER_LAYOUT=1\nEXTRA=kept\n");
    AppConfigNS::appConfig().InitViewerLayoutType = 9;

    ASSERT_TRUE(AppConfigNS::exportConfig(file, false));

    IniFile written;
    ASSERT_TRUE(written.loadFile(file));
    EXPECT_EQ(written.text("Notes", "OWNER", {}, 255), QStringLiteral("Site 4"));
    EXPECT_EQ(written.text("App", "EXTRA", {}, 255), QStringLiteral("kept"));
    EXPECT_EQ(written.integer("App", "VIEWER_LAYOUT", 0), 9);

    // A default AppConfig written alone fixes the order and spelling of every [App] key the writer
    // emits.
    IniFile fresh;
    AppConfigNS::writeAppSection(AppConfig{}, fresh);
    const SecretBuffer text = fresh.toData();
    EXPECT_EQ(QByteArray(text.chars(), qsizetype(text.size())).trimmed(),
              QByteArray("[App]\nNAME=Varnex\nVER=1.0.0\nVIEWER_LAYOUT=16\nPANEL_LAYOUT=default\n"
                         "FREE_SPACE_ALERT_PERCENT=0\nFREE_SPACE_ALERT_SIZE=100\n"
                         "MAX_NUM_OF_EVENT=100\nCONTINUOUS_RECORDING=1\nCAMERA_LOST_AFTER=30\n"
                          "FORECAST_ALERT_DAYS=3"));
}

TEST_F(AppConfigNSTest, large_encrypted_configuration_round_trips_without_plain_files)
{
    startStation();
    const QString big(3000, QLatin1Char('x'));
    QStringList seen;
    // The read hook asks with a 4096-byte buffer, so each 3000-character note comes back whole;
    // the write hook adds 16 such notes, which is why the file must exceed 48000 bytes.
    AppConfigNS::setRecordHooks(
        {[&](const IniFile &document, bool) {
             for (int n = 1; n <= 16; ++n) {
                 // Values longer than the text buffer come back cut, as the reader's buffer cuts.
                 seen << document.text(QStringLiteral("Camera%1").arg(n), "NOTE", {}, 4096);
             }
             return true;
         },
         [&](IniFile &document) {
             for (int n = 1; n <= 16; ++n)
                 document.setText(QStringLiteral("Camera%1").arg(n), "NOTE", big);
             return true;
         },
         {}});
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    EXPECT_GT(QFileInfo(AppPaths::configFile()).size(), 16 * 3000);

    ASSERT_TRUE(AppConfigNS::importConfig(QString()));
    ASSERT_EQ(seen.size(), 16);
    EXPECT_EQ(seen.front(), big);
    EXPECT_EQ(seen.back(), big);

    QStringList files;
    for (QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << QFileInfo(it.next()).fileName();
    files.sort();
    // Exactly these three files may remain, so no plain or temporary copy is left behind by the
    // encrypted save or load.
    EXPECT_EQ(files, QStringList({"config.dat", "store.key", "varnex.lock"}));
}

TEST_F(AppConfigNSTest, decrypted_configuration_with_an_overflow_reports_failure)
{
    startStation();
    const QString file = path("over.ini");
    writeFile(file, plainConfig("MAX_NUM_OF_EVENT=99999\n"));
    IniFile document;
    // The overflowing value is encrypted with the station's own key, so importConfig gets past
    // decryption and then fails on 99999 overflowing the 16-bit MAX_NUM_OF_EVENT.
    ASSERT_TRUE(AppConfigNS::readDocument(file, document));
    const SecretBuffer text = document.toData();
    SecretBuffer key;
    ASSERT_TRUE(ConfigCipher::loadOrCreateKey(AppPaths::storeKeyFile(), key));
    writeFile(file, ConfigCipher::encrypt(key, text.chars(), text.size()));

    EXPECT_FALSE(AppConfigNS::importConfig(file));
}

TEST_F(AppConfigNSTest, save_interrupted_before_rename_leaves_the_old_configuration)
{
    startStation();
    AppConfigNS::appConfig().MaxNumEvent = 11;
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    const QByteArray before = readFile(AppPaths::configFile());

    AppConfigNS::appConfig().MaxNumEvent = 22;
    // The next atomic write fails before its rename. The old bytes, the three-file folder and the
    // hold must all stay, and importing still restores 11.
    AtomicFileWriter::failBeforeRenameForTests(1);
    EXPECT_FALSE(AppConfigNS::exportConfig(QString(), true));

    EXPECT_EQ(readFile(AppPaths::configFile()), before);
    EXPECT_EQ(QDir(AppPaths::dataFolder()).entryList(QDir::Files).size(), 3); // no stray file
    EXPECT_TRUE(AppConfigNS::isConfigFileHeld());
    ASSERT_TRUE(AppConfigNS::importConfig(QString()));
    EXPECT_EQ(AppConfigNS::appConfig().MaxNumEvent, 11);
}

TEST_F(AppConfigNSTest, record_save_aimed_at_the_held_file_changes_nothing)
{
    startStation();
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    const QByteArray before = readFile(AppPaths::configFile());
    ConfigHold other;
    // A second hold on the held file must fail while the station holds it.
    EXPECT_FALSE(other.take(AppPaths::configFile()));

    User user(QStringLiteral("guest"));
    user.setPassword(QStringLiteral("changed"));
    // save reports success while the hold is in place, yet the file stays byte for byte the same.
    EXPECT_TRUE(UserDAO::save(user, QString()));
    EXPECT_EQ(readFile(AppPaths::configFile()), before);

    // Once the hold is released, the same save rewrites the file, keeps it encrypted, and the new
    // password reads back.
    AppConfigNS::unlockConfigFile(); // the store's own writes release the hold first
    EXPECT_TRUE(UserDAO::save(user, QString()));
    EXPECT_NE(readFile(AppPaths::configFile()), before);
    EXPECT_TRUE(AppConfigNS::isEncryptedFile(QString()));
    User reread(QStringLiteral("guest"));
    ASSERT_TRUE(UserDAO::load(reread, QString()));
    EXPECT_TRUE(reread.checkPassword(QStringLiteral("changed")));
}

TEST_F(AppConfigNSTest, wipe_file_deletes_and_missing_counts_as_done)
{
    const QString file = path("plain.tmp");
    writeFile(file, "secret text");
    EXPECT_TRUE(AppConfigNS::wipeFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    // A second wipe finds no file and still returns true.
    EXPECT_TRUE(AppConfigNS::wipeFile(file));
}

} // namespace

namespace
{

TEST_F(AppConfigNSTest, damaged_key_is_kept_and_encrypted_saves_fail)
{
    // A five-byte key file is not replaced. initialize still succeeds because the empty
    // configuration needs no decryption, but an encrypted export fails and leaves the
    // configuration empty.
    writeFile(AppPaths::storeKeyFile(), "short");
    EXPECT_TRUE(AppConfigNS::initialize()); // the empty configuration still loads nothing
    EXPECT_FALSE(AppConfigNS::exportConfig(QString(), true));
    EXPECT_EQ(readFile(AppPaths::storeKeyFile()), QByteArray("short"));
    EXPECT_EQ(QFileInfo(AppPaths::configFile()).size(), 0);
}

TEST_F(AppConfigNSTest, missing_plain_file_fails_the_load)
{
    startStation();
    EXPECT_FALSE(AppConfigNS::loadConfig(path("nowhere.ini")));
    // loadConfig fails on a missing file and on an empty path alike, and neither failure drops the
    // hold.
    EXPECT_FALSE(AppConfigNS::loadConfig(QString()));
    EXPECT_TRUE(AppConfigNS::isConfigFileHeld());
}

} // namespace
