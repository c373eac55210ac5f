// SPDX-License-Identifier: MIT
#include "CameraFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

using tavlin::VResult;

namespace
{

// The control plays through the computer's default sound device. Here ALSA's configuration
// (ALSA_CONFIG_PATH, a file of the test's own) makes that device a file, or a device that
// cannot open, so no sound card is needed.
class VistrelAudio : public CameraFixture
{
protected:
    void SetUp() override
    {
        useDefaultDevice(
            QStringLiteral("{ type file slave.pcm \"null\" file \"%1\" format \"raw\" }")
                .arg(playedFile()));
        startCamera();
        camera->setServerAudio(1);
        makeControl();
    }

    void TearDown() override
    {
        CameraFixture::TearDown();
        qunsetenv("ALSA_CONFIG_PATH");
    }

    void useDefaultDevice(const QString &definition)
    {
        // A new file name each time, so ALSA reads its configuration again.
        const QString path = m_dir.filePath(QStringLiteral("asound%1.conf").arg(++m_configs));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("</usr/share/alsa/alsa.conf>\npcm.!default " + definition + "\n").toUtf8());
        file.close();
        qputenv("ALSA_CONFIG_PATH", path.toLocal8Bit());
    }

    QString playedFile() const { return m_dir.filePath(QStringLiteral("played.raw")); }
    qint64 playedBytes() const { return QFileInfo(playedFile()).size(); }

    // The query of the camera's latest audio answer.
    std::optional<std::string> lastAudioQuery() const
    {
        std::optional<std::string> query;
        for (const vxsim::RequestRecord &r : camera->requests()) {
            if (r.path == "/GetAudioData.cgi")
                query = r.query;
        }
        return query;
    }

    int32_t audio() const
    {
        int32_t on = -1;
        control->get_Audio(&on);
        return on;
    }
    QString audioFormat() const
    {
        QString format;
        control->get_AudioFormat(&format);
        return format;
    }

    QTemporaryDir m_dir;
    int m_configs = 0;
};

TEST_F(VistrelAudio, plays_camera_sound_and_the_next_connection_restores_it)
{
    connectAs(2);
    ASSERT_EQ(control->put_AudioFormat(QStringLiteral("ADPCM")), VResult::ok());
    ASSERT_EQ(control->put_AudioFormat(QStringLiteral("wav")), VResult::ok());
    EXPECT_EQ(audioFormat(), QStringLiteral("Adpcm"));
    ASSERT_EQ(control->put_Audio(1), VResult::ok());
    ASSERT_TRUE(pumpUntil([&] { return playedBytes() >= 20 * 256; }));
    EXPECT_EQ(lastAudioQuery(), "Format=Adpcm");

    // Destroying the control stores the settings for the camera; the next control that
    // connects to it starts the sound by itself, in the same format.
    control.reset();
    makeControl();
    EXPECT_EQ(audio(), 0);
    const int answersBefore = camera->requestCount("/GetAudioData.cgi");
    connectAs(2);
    EXPECT_EQ(audio(), 1);
    EXPECT_EQ(audioFormat(), QStringLiteral("Adpcm"));
    ASSERT_TRUE(
        pumpUntil([&] { return camera->requestCount("/GetAudioData.cgi") > answersBefore; }));
    EXPECT_EQ(lastAudioQuery(), "Format=Adpcm");
    EXPECT_TRUE(control->AudioThreadRunning());

    ASSERT_EQ(control->put_Audio(0), VResult::ok());
    EXPECT_FALSE(control->AudioThreadRunning());
}

TEST_F(VistrelAudio, no_sound_device_shows_the_message_and_turns_audio_off)
{
    useDefaultDevice(QStringLiteral("{ type plug slave.pcm \"varnex_no_such_device\" }"));
    connectAs(2);
    ASSERT_EQ(control->put_Audio(1), VResult::ok());

    QMessageBox *box = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        box = control->findChild<QMessageBox *>(QStringLiteral("audioDeviceFailed"));
        return box != nullptr;
    }));
    EXPECT_EQ(box->text(), QStringLiteral("Open Audio device failed"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Audio"));
    EXPECT_TRUE(pumpUntil([&] { return audio() == 0; }));
    EXPECT_FALSE(control->AudioThreadRunning());
    box->close();
}

TEST_F(VistrelAudio, camera_switching_its_audio_off_stops_the_sound)
{
    connectAs(2);
    ASSERT_EQ(control->put_Audio(1), VResult::ok());
    ASSERT_TRUE(pumpUntil([&] { return playedBytes() >= 10 * 256; }));

    // The audio answer ends and the status block reports it, in either order.
    camera->setServerAudio(0);
    ASSERT_TRUE(pumpUntil([&] {
        const QStringList reports = sinkA.named(QStringLiteral("ServerAudio"));
        return !reports.isEmpty() && reports.last() == QStringLiteral("ServerAudio 0");
    }));
    EXPECT_TRUE(pumpUntil([&] { return audio() == 0 && !control->AudioThreadRunning(); }));
}

// "codec rate channels" and the bytes of the first audio stream, as ffprobe reads its packets.
std::pair<std::string, int64_t> ProbeAudio(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "a:0", "-show_entries",
                 "stream=codec_name,sample_rate,channels:packet=size", "-of", "json", path});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {"ffprobe failed", -1};
    const QJsonObject root = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    const QJsonArray streams = root[QStringLiteral("streams")].toArray();
    if (streams.isEmpty())
        return {"no audio stream", -1};
    const QJsonObject s = streams.first().toObject();
    int64_t bytes = 0;
    for (const auto &p : root[QStringLiteral("packets")].toArray())
        bytes += p.toObject()[QStringLiteral("size")].toString().toLongLong();
    return {(s[QStringLiteral("codec_name")].toString() + ' ' +
             s[QStringLiteral("sample_rate")].toString() + ' ' +
             QString::number(s[QStringLiteral("channels")].toInt()))
                .toStdString(),
            bytes};
}

TEST_F(VistrelAudio, camera_sound_goes_into_the_avi_recording)
{
    QTemporaryDir videos;
    ASSERT_EQ(control->put_AviPath(videos.path()), VResult::ok());
    ASSERT_EQ(control->put_Avi(1), VResult::ok()); // AutoFrame is on by default
    connectAs(2);
    ASSERT_EQ(control->put_Audio(1), VResult::ok());
    ASSERT_TRUE(pumpUntil([&] { return playedBytes() >= 40 * 256; }));
    ASSERT_EQ(control->put_Avi(0), VResult::ok());

    const QStringList avis = QDir(videos.path()).entryList({QStringLiteral("*.avi")}, QDir::Files);
    ASSERT_EQ(avis.size(), 1);
    const auto [format, bytes] = ProbeAudio(QDir(videos.path()).filePath(avis.first()));
    EXPECT_EQ(format, "pcm_s16le 8000 1");
    // Whole blocks, at least those played before the stop, at most what the camera sent.
    EXPECT_EQ(bytes % 256, 0);
    EXPECT_GE(bytes, 30 * 256);
    EXPECT_LE(bytes, int64_t(camera->audioBlocksSent() * 256));
}

} // namespace
