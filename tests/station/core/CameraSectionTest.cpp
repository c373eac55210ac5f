// SPDX-License-Identifier: MIT
#include "CameraSection.h"
#include "CoreFixture.h"
#include "IniFile.h"

namespace
{

using CameraSectionTest = CoreFixture;

// Loads the bytes into an IniFile. The result of loadData is not checked.
IniFile documentOf(const QByteArray &text)
{
    IniFile document;
    document.loadData(text.constData(), std::size_t(text.size()));
    return document;
}

// Reads camera num with the default video and snapshot paths for that number. The optional ok
// receives read's result, which the tests below expect to be false when any value does not fit.
CameraSection readCamera(const QByteArray &text, int num, bool *ok = nullptr)
{
    const IniFile document = documentOf(text);
    CameraSection camera;
    const bool read = camera.read(document, num, CameraSection::defaultVideoPath(num),
                                  CameraSection::defaultSnapshotPath(num));
    if (ok != nullptr)
        *ok = read;
    return camera;
}

TEST_F(CameraSectionTest, missing_section_reads_the_file_defaults)
{
    // With no Camera4 section every field takes its default. The paths sit under the test's data
    // folder and end in cam4.
    const CameraSection camera = readCamera("[App]\n", 4);
    EXPECT_EQ(camera.IP, QString());
    EXPECT_EQ(camera.Port, 80);
    EXPECT_EQ(camera.VideoFrameRate, 30);
    EXPECT_EQ(camera.VideoNumFrame, 500);
    EXPECT_EQ(camera.VideoPath, m_dir.path() + QStringLiteral("/video/cam4"));
    EXPECT_EQ(camera.SnapshotPath, m_dir.path() + QStringLiteral("/snapshot/cam4"));
    EXPECT_FALSE(camera.AutoRecording);
    EXPECT_FALSE(camera.MotionDetection);
    EXPECT_EQ(camera.Schedule, QString());
    EXPECT_EQ(camera.SoftwareMotion, 0);
}

TEST_F(CameraSectionTest, switches_are_on_only_for_one)
{
    // Only the value 1 turns a switch on; 2 reads as off.
    const CameraSection two = readCamera("[Camera1]\nAUTO_RECORDING=2\nMOTION_DETECTION=2\n", 1);
    EXPECT_FALSE(two.AutoRecording);
    EXPECT_FALSE(two.MotionDetection);
    const CameraSection one = readCamera("[Camera1]\nAUTO_RECORDING=1\nMOTION_DETECTION=1\n", 1);
    EXPECT_TRUE(one.AutoRecording);
    EXPECT_TRUE(one.MotionDetection);
}

TEST_F(CameraSectionTest, frame_rate_over_16_bits_fails_the_read)
{
    bool ok = true;
    // 70000 does not fit in 16 bits, so the read reports failure, yet IP, set earlier in the
    // section, keeps its value.
    const CameraSection camera =
        readCamera("[Camera2]\nIP=10.0.0.2\nVIDEO_FRAME_RATE=70000\n", 2, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(camera.IP, QStringLiteral("10.0.0.2")); // read before the failure
}

// A whole section with one number that does not fit its field.
struct BadKeyCase {
    const char *name;
    const char *key;
    const char *value;
};

std::ostream &operator<<(std::ostream &os, const BadKeyCase &c)
{
    return os << c.name;
}

class CameraSectionBadKeyTest : public CoreFixture, public ::testing::WithParamInterface<BadKeyCase>
{
};

TEST_P(CameraSectionBadKeyTest, keeps_only_that_key_at_its_default)
{
    const BadKeyCase &bad = GetParam();
    // Every key has a value that differs from its default, so any key that falls back shows up in
    // the checks below.
    QByteArray text = "[Camera5]\nIP=10.0.0.5\nPORT=8081\nLOGIN_ID=root\nPASSWORD=secret\n"
                      "VIDEO_PATH=/rec/v5\nVIDEO_FRAME_RATE=12\nVIDEO_NUMBER_OF_FRAME=700\n"
                      "SNAPSHOT_PATH=/rec/s5\nAUTO_RECORDING=1\nMOTION_DETECTION=1\n"
                      "SCHEDULE=0,8,-1,-1,2,3600\nSOFTWARE_MOTION=35\n";
    const QByteArray line = QByteArray(bad.key) + '=';
    // The search includes the newline so the key is matched at the start of a line. at points just
    // past that newline, and the length reaches the line's own '\n', so only "KEY=value" is
    // replaced.
    const qsizetype at = text.indexOf("\n" + line) + 1;
    text.replace(at, text.indexOf('\n', at) - at, line + bad.value);

    bool ok = true;
    const CameraSection camera = readCamera(text, 5, &ok);

    // The bad key goes back to its default while every other key keeps its stored value. The read
    // goes on past the failure but reports it.
    EXPECT_FALSE(ok);
    const QByteArray key(bad.key);
    // Each conditional expects the default only for the key this row spoils.
    EXPECT_EQ(camera.Port, key == "PORT" ? 80 : 8081);
    EXPECT_EQ(camera.VideoFrameRate, key == "VIDEO_FRAME_RATE" ? 30 : 12);
    EXPECT_EQ(camera.VideoNumFrame, key == "VIDEO_NUMBER_OF_FRAME" ? 500 : 700);
    EXPECT_EQ(camera.IP, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(camera.LoginID, QStringLiteral("root"));
    EXPECT_EQ(camera.Password, QStringLiteral("secret"));
    EXPECT_EQ(camera.VideoPath, QStringLiteral("/rec/v5"));
    EXPECT_EQ(camera.SnapshotPath, QStringLiteral("/rec/s5"));
    EXPECT_TRUE(camera.AutoRecording);
    EXPECT_TRUE(camera.MotionDetection);
    EXPECT_EQ(camera.Schedule, QStringLiteral("0,8,-1,-1,2,3600"));
    EXPECT_EQ(camera.SoftwareMotion, key == "SOFTWARE_MOTION" ? 0 : 35);
}

// The rows spoil the first, a middle and the last number key. They use values beyond 16 bits,
// beyond 32 bits (3000000000), and just outside the range 0 to 100 that SOFTWARE_MOTION accepts.
INSTANTIATE_TEST_SUITE_P(
    Positions, CameraSectionBadKeyTest,
    ::testing::Values(BadKeyCase{"first_number", "PORT", "99999999999"},
                      BadKeyCase{"middle_number", "VIDEO_FRAME_RATE", "70000"},
                      BadKeyCase{"negative_middle_number", "VIDEO_FRAME_RATE", "-40000"},
                      BadKeyCase{"last_number", "VIDEO_NUMBER_OF_FRAME", "3000000000"},
                      BadKeyCase{"software_motion_above_100", "SOFTWARE_MOTION", "101"},
                      BadKeyCase{"negative_software_motion", "SOFTWARE_MOTION", "-1"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CameraSectionTest, writes_keys_in_stored_order_and_reads_them_back)
{
    // MotionDetection is left unset and is still written, as 0. A frame rate of 0 is written and
    // read back as a valid value.
    CameraSection camera;
    camera.IP = QStringLiteral("10.0.0.3");
    camera.Port = 8080;
    camera.LoginID = QStringLiteral("root");
    camera.Password = QStringLiteral("pw");
    camera.VideoPath = QStringLiteral("/rec/v");
    camera.VideoFrameRate = 0;
    camera.VideoNumFrame = 600;
    camera.SnapshotPath = QStringLiteral("/rec/s");
    camera.AutoRecording = true;
    camera.Schedule = QStringLiteral("0,8,-1,-1,2,3600");
    camera.PreRecord = 12;
    camera.SoftwareMotion = 100;
    IniFile document;
    camera.write(document, 3);

    // toData returns a SecretBuffer, which is copied into a QByteArray to compare. trimmed drops
    // the trailing newline.
    const SecretBuffer text = document.toData();
    EXPECT_EQ(QByteArray(text.chars(), qsizetype(text.size())).trimmed(),
              QByteArray("[Camera3]\nIP=10.0.0.3\nPORT=8080\nLOGIN_ID=root\nPASSWORD=pw\n"
                         "VIDEO_PATH=/rec/v\nVIDEO_FRAME_RATE=0\nVIDEO_NUMBER_OF_FRAME=600\n"
                         "SNAPSHOT_PATH=/rec/s\nAUTO_RECORDING=1\nMOTION_DETECTION=0\n"
                         "SCHEDULE=0,8,-1,-1,2,3600\nPRE_RECORD_SECONDS=12\nSOFTWARE_MOTION=100"));
    CameraSection back;
    // Empty default paths are fine here, since every key is present in the section.
    ASSERT_TRUE(back.read(document, 3, QString(), QString()));
    EXPECT_EQ(back.Port, 8080);
    EXPECT_EQ(back.VideoFrameRate, 0);
    EXPECT_TRUE(back.AutoRecording);
    EXPECT_EQ(back.Schedule, camera.Schedule);
    EXPECT_EQ(back.PreRecord, 12);
    EXPECT_EQ(back.SoftwareMotion, 100);
}

// Pre-record came after the first configurations: an existing camera without the key keeps
// recording as it did, a camera not yet set up gets the seconds every new camera starts with.
struct PreRecordCase {
    // The name labels the instantiated test.
    const char *name;
    // The section is the whole file text read for camera 7.
    const char *section;
    // The seconds expected in PreRecord.
    qint16 seconds;
    // Whether read is expected to report the section as read whole.
    bool complete;
};

class CameraSectionPreRecordTest : public CoreFixture,
                                   public ::testing::WithParamInterface<PreRecordCase>
{
};

TEST_P(CameraSectionPreRecordTest, reads_the_seconds_or_the_default_its_camera_gets)
{
    bool ok = false;
    // An IP marks a camera that was already set up. Without PRE_RECORD_SECONDS such a camera gets
    // 0 and a camera without an IP gets 5. A value outside 0 to 30 falls back to that same default
    // and marks the read incomplete, for example 31 with an IP gives 0 and -1 without one gives 5.
    const CameraSection camera = readCamera(GetParam().section, 7, &ok);
    EXPECT_EQ(camera.PreRecord, GetParam().seconds);
    EXPECT_EQ(ok, GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(
    PreRecord, CameraSectionPreRecordTest,
    ::testing::Values(
        PreRecordCase{"existing_camera_without_the_key", "[Camera7]\nIP=10.0.0.7\n", 0, true},
        PreRecordCase{"camera_not_set_up", "[Camera7]\nPORT=80\n", 5, true},
        PreRecordCase{"no_section_at_all", "[App]\n", 5, true},
        PreRecordCase{"stored_value", "[Camera7]\nIP=10.0.0.7\nPRE_RECORD_SECONDS=30\n", 30, true},
        PreRecordCase{"stored_zero_on_a_new_camera", "[Camera7]\nPRE_RECORD_SECONDS=0\n", 0, true},
        PreRecordCase{"above_thirty", "[Camera7]\nIP=10.0.0.7\nPRE_RECORD_SECONDS=31\n", 0, false},
        PreRecordCase{"negative", "[Camera7]\nPRE_RECORD_SECONDS=-1\n", 5, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CameraSectionTest, long_schedule_value_is_cut_at_1023_characters)
{
    // Long values are cut, not refused: SCHEDULE keeps 1023 characters and IP keeps 254.
    const QByteArray value(1500, '1');
    EXPECT_EQ(readCamera("[Camera1]\nSCHEDULE=" + value + "\n", 1).Schedule.size(), 1023);
    EXPECT_EQ(readCamera("[Camera1]\nIP=" + value + "\n", 1).IP.size(), 254);
}

TEST_F(CameraSectionTest, a_stream_camera_keeps_its_kind_and_address_after_the_older_keys)
{
    CameraSection camera;
    camera.IP = QStringLiteral("10.0.0.3");
    camera.CameraKind = 1;
    camera.StreamAddress = QStringLiteral("http://10.0.0.3:8080/video.mjpg");
    IniFile document;
    camera.write(document, 2);

    const SecretBuffer text = document.toData();
    // CAMERA_KIND and STREAM_ADDRESS come after all the older keys, at the end of the section.
    EXPECT_TRUE(QByteArray(text.chars(), qsizetype(text.size()))
                    .trimmed()
                    .endsWith("\nCAMERA_KIND=1\n"
                              "STREAM_ADDRESS=http://10.0.0.3:8080/video.mjpg"));
    bool complete = false;
    const CameraSection back =
        readCamera(QByteArray(text.chars(), qsizetype(text.size())), 2, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(back.CameraKind, 1);
    EXPECT_EQ(back.StreamAddress, camera.StreamAddress);
}

TEST_F(CameraSectionTest, an_unknown_camera_kind_reads_as_the_push_stream_camera)
{
    // A file of a later program with a kind this one does not know: the camera stays usable
    // by its IP and port, and the load says the section was not read whole.
    bool complete = true;
    const CameraSection camera =
        readCamera("[Camera1]\nIP=cam\nCAMERA_KIND=7\nSTREAM_ADDRESS=x://y\n", 1, &complete);
    EXPECT_FALSE(complete);
    // The unknown kind 7 falls back to 0, while the other keys keep their values.
    EXPECT_EQ(camera.CameraKind, 0);
    EXPECT_EQ(camera.IP, QStringLiteral("cam"));
}

} // namespace
