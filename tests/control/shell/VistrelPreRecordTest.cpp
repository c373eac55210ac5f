// SPDX-License-Identifier: MIT
// Pre-record on a live camera: an AVI recording started at time T begins with the pictures and
// sound from T - N s, read back by ffprobe and by the pictures' own numbers.
#include "CameraFixture.h"
#include "CaptureRecorder.h"
#include "RecordedAvi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using tavlin::VResult;

namespace
{

constexpr int kRate = 30;
constexpr int kPreRecordSeconds = 2;

QJsonObject Probe(const QStringList &arguments)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), QStringList{"-v", "error", "-of", "json"} + arguments);
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

struct AviProbe {
    int frames = -1;
    int indexed = -1; // pictures the index lists
    double rate = 0;
    int64_t soundBytes = 0;
};

AviProbe ProbeAvi(const QString &path)
{
    AviProbe result;
    const QJsonObject video = Probe({"-count_frames", "-select_streams", "v:0", "-show_entries",
                                     "stream=nb_read_frames,nb_frames,r_frame_rate", path});
    const QJsonArray streams = video[QStringLiteral("streams")].toArray();
    if (streams.isEmpty())
        return result;
    const QJsonObject stream = streams.first().toObject();
    result.frames = stream[QStringLiteral("nb_read_frames")].toString().toInt();
    result.indexed = stream[QStringLiteral("nb_frames")].toString().toInt();
    const QStringList rate = stream[QStringLiteral("r_frame_rate")].toString().split('/');
    if (rate.size() == 2 && rate.at(1).toDouble() > 0)
        result.rate = rate.at(0).toDouble() / rate.at(1).toDouble();
    const QJsonObject sound =
        Probe({"-select_streams", "a:0", "-show_entries", "packet=size", path});
    for (const auto &packet : sound[QStringLiteral("packets")].toArray())
        result.soundBytes += packet.toObject()[QStringLiteral("size")].toString().toLongLong();
    return result;
}

void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Case {
    const char *name;
    int recordEveryPicture;
    int writeInBackground;
    int preRecordSeconds;
};

// A camera sending kRate numbered pictures a second with its sound, and a control recording
// it to a folder of its own; the sound device is a file.
class VistrelPreRecord : public CameraFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        const QString soundConfig = work.filePath(QStringLiteral("asound.conf"));
        QFile conf(soundConfig);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("</usr/share/alsa/alsa.conf>\npcm.!default { type file slave.pcm "
                                  "\"null\" file \"%1\" format \"raw\" }\n")
                       .arg(work.filePath(QStringLiteral("played.raw")))
                       .toUtf8());
        conf.close();
        qputenv("ALSA_CONFIG_PATH", soundConfig.toLocal8Bit());
        ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("avi")));

        vxsim::CameraConfig config = cameraConfig();
        config.frameRate = kRate;
        // A camera running late on a loaded machine skips numbers; counted as sent, a hole
        // in the numbers is a picture the control lost.
        config.numberBySending = true;
        config.state.resolution = 2; // 320 x 240
        startCamera(config);
        sinceCameraStart.start();
        camera->setServerAudio(1);
        makeControl();
        ASSERT_EQ(control->put_AviPath(work.filePath(QStringLiteral("avi"))), VResult::ok());
    }
    void TearDown() override
    {
        CameraFixture::TearDown();
        qunsetenv("ALSA_CONFIG_PATH");
    }
    // The number of the newest picture the control has.
    int64_t NewestSequence()
    {
        const QString saved = work.filePath(QStringLiteral("newest.jpg"));
        if (!control->SaveCurrentJpg(saved).isOk())
            return -1;
        QFile file(saved);
        return file.open(QIODevice::ReadOnly) ? SequenceOf(file.readAll()) : -1;
    }
    // How many pictures the newest one the control has is behind the camera's clock (up to a
    // constant: the camera started a moment before the test's clock did).
    double Lag(int64_t newest) const
    {
        return double(sinceCameraStart.elapsed()) * kRate / 1000.0 - double(newest);
    }
    QString OnlyAvi()
    {
        const QDir folder(work.filePath(QStringLiteral("avi")));
        const QStringList avis = folder.entryList({QStringLiteral("*.avi")}, QDir::Files);
        EXPECT_EQ(avis.size(), 1);
        return avis.isEmpty() ? QString() : folder.filePath(avis.first());
    }

    QTemporaryDir work;
    QElapsedTimer sinceCameraStart;
};

TEST_P(VistrelPreRecord, a_recording_started_at_t_holds_the_pictures_from_n_seconds_before)
{
    const Case c = GetParam();
    if (c.recordEveryPicture != 0) {
        ASSERT_EQ(control->put_RecordEveryPicture(1), VResult::ok());
    }
    if (c.writeInBackground != 0) {
        ASSERT_EQ(control->put_WriteInBackground(1), VResult::ok());
    }
    if (c.preRecordSeconds != 0) {
        ASSERT_EQ(control->put_PreRecordSeconds(c.preRecordSeconds), VResult::ok());
    }
    connectAs(2);
    ASSERT_TRUE(picturesShown());
    ASSERT_EQ(control->put_Audio(1), VResult::ok());
    const QString played = work.filePath(QStringLiteral("played.raw"));
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo(played).size() >= 10 * 256; }));
    RunFor(1000);
    const int64_t before = NewestSequence();
    const double lagBefore = Lag(before);
    RunFor(c.preRecordSeconds * 1000);
    const int64_t atStart = NewestSequence();
    const double lagAtStart = Lag(atStart);
    ASSERT_GE(before, 0);
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    QElapsedTimer recording;
    recording.start();
    RunFor(1500);
    ASSERT_EQ(control->put_Avi(0), VResult::ok());
    const double held = c.preRecordSeconds + double(recording.elapsed()) / 1000.0;
    ASSERT_TRUE(control->Recorder().WaitForMoves(std::chrono::seconds(10)));

    const QString path = OnlyAvi();
    const QList<QByteArray> pictures = AviPictures(path);
    ASSERT_FALSE(pictures.isEmpty());
    const int64_t first = SequenceOf(pictures.front());
    // The camera sends kRate pictures a second: N seconds are N * kRate numbers. The control
    // keeps what arrived in the last N seconds; on a loaded machine the pictures (or the camera
    // itself) may fall further behind the clock meanwhile, and then those seconds hold fewer.
    const double fellBehind = lagAtStart - lagBefore;
    EXPECT_NEAR(double(atStart - first), c.preRecordSeconds * kRate - fellBehind, 4.0)
        << "first " << first << " at start " << atStart << " fell behind " << fellBehind;
    // In the order sent, with no hole where the kept pictures meet the recording's own.
    int64_t previous = first;
    const int64_t widestStep = c.recordEveryPicture != 0 ? 1 : 6;
    for (const QByteArray &picture : pictures) {
        const int64_t sequence = SequenceOf(picture);
        ASSERT_GE(sequence, previous);
        ASSERT_LE(sequence - previous, widestStep) << "after " << previous;
        previous = sequence;
    }

    // ffprobe reads the file whole: every picture indexed, and at the written rate the file
    // lasts the kept seconds and the recording's own, as its sound does.
    const AviProbe probe = ProbeAvi(path);
    EXPECT_EQ(probe.frames, pictures.size());
    EXPECT_EQ(probe.indexed, pictures.size());
    ASSERT_GT(probe.rate, 0);
    EXPECT_NEAR(probe.frames / probe.rate, held, 0.3) << probe.rate;
    EXPECT_NEAR(double(probe.soundBytes) / 16000.0, held, 0.4);
    EXPECT_EQ(control->Recorder().PicturesDropped(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Avi, VistrelPreRecord,
    ::testing::Values(Case{"off_records_from_its_start", 0, 0, 0},
                      Case{"shown_pictures", 0, 0, kPreRecordSeconds},
                      Case{"every_picture", 1, 0, kPreRecordSeconds},
                      Case{"every_picture_written_in_background", 1, 1, kPreRecordSeconds}),
    [](const ::testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

// A control that is not on screen keeps its pictures for a recording without decoding any.
TEST(VistrelPreRecordHidden, keeps_pictures_and_decodes_none)
{
    vxsim::CameraConfig config = cameraConfig();
    config.frameRate = kRate;
    config.state.resolution = 2;
    vxsim::SimCamera camera(config);
    ASSERT_TRUE(camera.start());
    tavlin::Vistrel control;
    control.resize(320, 240);
    control.show();
    ASSERT_TRUE(pumpUntil([&] { return control.WindowExists(); }));
    control.hide();
    ASSERT_EQ(control.put_DecodeInBackground(1), VResult::ok());
    ASSERT_EQ(control.put_RecordEveryPicture(1), VResult::ok());
    ASSERT_EQ(control.put_WriteInBackground(1), VResult::ok());
    ASSERT_EQ(control.put_PreRecordSeconds(1), VResult::ok());
    ASSERT_EQ(control.put_URL(QString::fromStdString(camera.url("admin", kAdminPassword))),
              VResult::ok());
    EXPECT_TRUE(pumpUntil([&] { return control.Recorder().PreRecordHeldPictures() >= kRate / 2; }));
    EXPECT_EQ(control.PicturesDisplayed(), 0U);
    EXPECT_EQ(control.Session().FramesDecodedOnWorker(), 0U);
}

// Out of range is refused with its text; 0 and 8 MiB until the host asks.
TEST(VistrelPreRecordProperties, start_off_and_refuse_values_out_of_range)
{
    tavlin::Vistrel control;
    int32_t value = -1;
    ASSERT_EQ(control.get_PreRecordSeconds(&value), VResult::ok());
    EXPECT_EQ(value, 0);
    ASSERT_EQ(control.get_PreRecordBytes(&value), VResult::ok());
    EXPECT_EQ(value, 8 * 1024 * 1024);
    EXPECT_EQ(control.put_PreRecordSeconds(601),
              VResult::error(QStringLiteral("PreRecordSeconds is from 0 to 600")));
    EXPECT_EQ(control.put_PreRecordBytes(-1),
              VResult::error(QStringLiteral("PreRecordBytes is not less than 0")));
    EXPECT_EQ(control.put_PreRecordSeconds(5), VResult::ok());
    ASSERT_EQ(control.get_PreRecordSeconds(&value), VResult::ok());
    EXPECT_EQ(value, 5);
}

} // namespace
