// SPDX-License-Identifier: MIT
// What an AVI recording of a 30 pictures/s camera holds, with RecordEveryPicture and without,
// read back by ffprobe and by walking the file's picture chunks.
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

QJsonObject Probe(const QStringList &arguments)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), QStringList{"-v", "error", "-of", "json"} + arguments);
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

// What ffprobe reads of a recording.
struct AviProbe {
    int frames = -1;
    double rate = 0;        // the video stream's written rate, pictures per second
    int64_t soundBytes = 0; // 16-bit mono at 8000 per second
};

AviProbe ProbeAvi(const QString &path)
{
    AviProbe result;
    const QJsonObject video = Probe({"-count_frames", "-select_streams", "v:0", "-show_entries",
                                     "stream=nb_read_frames,r_frame_rate", path});
    const QJsonArray streams = video[QStringLiteral("streams")].toArray();
    if (streams.isEmpty())
        return result;
    const QJsonObject stream = streams.first().toObject();
    result.frames = stream[QStringLiteral("nb_read_frames")].toString().toInt();
    const QStringList rate = stream[QStringLiteral("r_frame_rate")].toString().split('/');
    if (rate.size() == 2 && rate.at(1).toDouble() > 0)
        result.rate = rate.at(0).toDouble() / rate.at(1).toDouble();
    const QJsonObject sound =
        Probe({"-select_streams", "a:0", "-show_entries", "packet=size", path});
    for (const auto &packet : sound[QStringLiteral("packets")].toArray())
        result.soundBytes += packet.toObject()[QStringLiteral("size")].toString().toLongLong();
    return result;
}

struct Case {
    const char *name;
    int recordEveryPicture;
    int writeInBackground;
    double picturesPerSecond; // held per second of wall time, and the written rate
};

// A camera sending kRate numbered pictures a second with its sound, and a control recording
// it while ShowIntervalTime 60 (the default) paces the display.
class VistrelRecordEveryPicture : public CameraFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        // The default sound device is a file: no sound card needed.
        const QString soundConfig = work.filePath(QStringLiteral("asound.conf"));
        QFile conf(soundConfig);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("</usr/share/alsa/alsa.conf>\npcm.!default { type file slave.pcm "
                                  "\"null\" file \"%1\" format \"raw\" }\n")
                       .arg(work.filePath(QStringLiteral("played.raw")))
                       .toUtf8());
        conf.close();
        qputenv("ALSA_CONFIG_PATH", soundConfig.toLocal8Bit());

        vxsim::CameraConfig config = cameraConfig();
        config.frameRate = kRate;
        config.state.resolution = 2; // 320 x 240
        startCamera(config);
        camera->setServerAudio(1);
        makeControl();
        ASSERT_EQ(control->put_AviPath(work.path()), VResult::ok());
    }
    void TearDown() override
    {
        CameraFixture::TearDown();
        qunsetenv("ALSA_CONFIG_PATH");
    }
    static void RunFor(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QTemporaryDir work;
};

TEST_P(VistrelRecordEveryPicture, the_file_holds_the_pictures_of_each_second_with_their_sound)
{
    const Case c = GetParam();
    if (c.recordEveryPicture != 0) { // off unless the host asks
        ASSERT_EQ(control->put_RecordEveryPicture(c.recordEveryPicture), VResult::ok());
    }
    if (c.writeInBackground != 0) {
        ASSERT_EQ(control->put_WriteInBackground(c.writeInBackground), VResult::ok());
    }
    connectAs(2);
    ASSERT_TRUE(picturesShown());
    ASSERT_EQ(control->put_Audio(1), VResult::ok());
    const QString played = work.filePath(QStringLiteral("played.raw"));
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo(played).size() >= 10 * 256; }));

    QElapsedTimer wall;
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    wall.start();
    const uint64_t sentBefore = camera->picturesSent();
    RunFor(5000);
    const auto sent = double(camera->picturesSent() - sentBefore);
    ASSERT_EQ(control->put_Avi(0), VResult::ok());
    const double seconds = double(wall.elapsed()) / 1000.0;
    ASSERT_TRUE(control->Recorder().WaitForMoves(std::chrono::seconds(10)));

    const QStringList avis = QDir(work.path()).entryList({QStringLiteral("*.avi")}, QDir::Files);
    ASSERT_EQ(avis.size(), 1);
    const QString path = QDir(work.path()).filePath(avis.first());
    const AviProbe probe = ProbeAvi(path);
    EXPECT_NEAR(probe.frames / seconds, c.picturesPerSecond, 1.0) << probe.frames;
    EXPECT_NEAR(probe.frames, sent * c.picturesPerSecond / kRate, 3.0);
    EXPECT_NEAR(probe.rate, c.picturesPerSecond, 1.0);
    // The sound lasts as long as the pictures do at the written rate.
    ASSERT_GT(probe.rate, 0);
    EXPECT_NEAR(double(probe.soundBytes) / 16000.0, probe.frames / probe.rate, 0.3);

    // In the order sent. (The camera numbers its pictures by its clock: on a busy machine one
    // it sends late may go out twice with one number.)
    const QList<QByteArray> pictures = AviPictures(path);
    ASSERT_EQ(pictures.size(), probe.frames);
    int64_t previous = 0;
    for (const QByteArray &picture : pictures) {
        const int64_t sequence = SequenceOf(picture);
        ASSERT_GE(sequence, previous);
        previous = sequence;
    }
    EXPECT_EQ(control->Session().FramesNotRecorded(), 0U);
    EXPECT_EQ(control->Recorder().PicturesDropped(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Avi, VistrelRecordEveryPicture,
    ::testing::Values(Case{"every_picture", 1, 0, kRate},
                      Case{"shown_pictures_only", 0, 0, kRate / 2.0},
                      Case{"every_picture_written_in_background", 1, 1, kRate}),
    [](const ::testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

// A control that is not on screen records every picture as JPEG files and decodes none.
TEST(VistrelRecordEveryPictureHidden, records_every_picture_and_decodes_none)
{
    vxsim::CameraConfig config = cameraConfig();
    config.frameRate = kRate;
    config.state.resolution = 2;
    vxsim::SimCamera camera(config);
    ASSERT_TRUE(camera.start());
    QTemporaryDir folder;
    tavlin::Vistrel control;
    control.resize(320, 240);
    control.show();
    ASSERT_TRUE(pumpUntil([&] { return control.WindowExists(); }));
    control.hide();
    ASSERT_EQ(control.put_DecodeInBackground(1), VResult::ok());
    ASSERT_EQ(control.put_RecordEveryPicture(1), VResult::ok());
    ASSERT_EQ(control.put_DownloadPath(folder.path()), VResult::ok());
    ASSERT_EQ(control.put_URL(QString::fromStdString(camera.url("admin", kAdminPassword))),
              VResult::ok());
    ASSERT_TRUE(pumpUntil([&] { return control.PicturesReceived() > 0; }));

    ASSERT_EQ(control.put_Download(1), VResult::ok());
    const uint64_t sentBefore = camera.picturesSent();
    ASSERT_TRUE(pumpUntil([&] { return camera.picturesSent() >= sentBefore + 2 * kRate; }));
    // The files keep up with the camera, a few pictures on their way aside; as paced, only
    // every other picture would reach one, and they would fall further behind every second.
    const auto behind = [&] {
        const auto files = QDir(folder.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
        return int(camera.picturesSent() - sentBefore) - int(files.size());
    };
    EXPECT_TRUE(pumpUntil([&] { return behind() <= 8; })) << behind();
    ASSERT_EQ(control.put_Download(0), VResult::ok());
    EXPECT_EQ(control.PicturesDisplayed(), 0U);
    EXPECT_EQ(control.Session().FramesDecodedOnWorker(), 0U);
}

// The opt-ins of a host that records: off until it asks, and only 0 or 1.
struct OptIn {
    const char *name;
    tavlin::VResult (tavlin::Vistrel::*get)(int32_t *);
    tavlin::VResult (tavlin::Vistrel::*put)(int32_t);
};

class VistrelRecordingOptIn : public ::testing::TestWithParam<OptIn>
{
};

TEST_P(VistrelRecordingOptIn, is_off_until_the_host_asks_and_takes_only_zero_or_one)
{
    const OptIn o = GetParam();
    tavlin::Vistrel control;
    int32_t on = -1;
    (control.*o.get)(&on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ((control.*o.put)(2), VResult::sFalse());
    EXPECT_EQ((control.*o.put)(1), VResult::ok());
    (control.*o.get)(&on);
    EXPECT_EQ(on, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Members, VistrelRecordingOptIn,
    ::testing::Values(OptIn{"RecordEveryPicture", &tavlin::Vistrel::get_RecordEveryPicture,
                            &tavlin::Vistrel::put_RecordEveryPicture},
                      OptIn{"WriteInBackground", &tavlin::Vistrel::get_WriteInBackground,
                            &tavlin::Vistrel::put_WriteInBackground}),
    [](const ::testing::TestParamInfo<OptIn> &row) { return std::string(row.param.name); });

} // namespace
