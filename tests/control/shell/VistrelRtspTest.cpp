// SPDX-License-Identifier: MIT
// The control with an RTSP camera (CameraKind 2) against the test RTSP server on loopback:
// live pictures, reconnection after the camera goes, stalls and comes back, Matroska
// recordings, the hidden viewer, and bounded teardown.
#include "../RtspTestServer.h"
#include "../TcpRelay.h"
#include "CameraFixture.h"
#include "SilentListener.h"

#include "RtspCamera.h"
#include "ThreadList.h"
#include "VistrelStatusBar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <signal.h>

using tavlin::VResult;

namespace
{

constexpr char kUserPart[] = "viewer:s3cret-pw";

class VistrelRtsp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = RtspTestServer::Missing(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(server.start());
        makeControl();
    }
    void makeControl()
    {
        control = std::make_unique<tavlin::Vistrel>();
        uint32_t cookie = 0;
        ASSERT_TRUE(control->Advise(&sink, &cookie).isOk());
        control->resize(320, 240);
        control->put_StatusBarCtrl(1);
        control->show();
        ASSERT_EQ(control->put_CameraKind(2), VResult::ok());
    }
    void connect(const std::string &path)
    {
        ASSERT_EQ(control->put_URL(QString::fromStdString(server.url(path, kUserPart))),
                  VResult::ok());
    }
    tavlin::RtspSession &session() { return control->Rtsp()->Session(); }
    tavlin::RtspPipeline &pipeline() { return control->Rtsp()->Pipeline(); }
    // Waits for `more` pictures beyond those shown so far.
    bool morePictures(uint64_t more = 3, int timeoutMs = 20000)
    {
        const uint64_t from = control->PicturesDisplayed();
        return pumpUntil([&] { return control->PicturesDisplayed() >= from + more; }, timeoutMs);
    }
    QString statusText(int pane)
    {
        return control->StatusBar() ? control->StatusBar()->PaneText(pane) : QString();
    }

    RtspTestServer server;
    EventRecorder sink;
    std::unique_ptr<tavlin::Vistrel> control;
};

// A camera picture has many colours; a pane that painted nothing or a broken conversion does
// not.
int distinctColours(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

struct StreamCase {
    const char *name;
    const char *path;
    int transport;
};

class VistrelRtspStreams : public VistrelRtsp, public ::testing::WithParamInterface<StreamCase>
{
};

TEST_P(VistrelRtspStreams, live_pictures_arrive_and_paint)
{
    ASSERT_EQ(control->put_RtspTransport(GetParam().transport), VResult::ok());
    connect(GetParam().path);
    ASSERT_TRUE(morePictures(5));
    const QImage &shown = control->Pane(0)->Image();
    EXPECT_GT(distinctColours(shown), 50);
    EXPECT_LE(shown.width(), 320); // decoded for the pane, not at the camera's size
    EXPECT_EQ(sink.named("Status"), QStringList{"Status 1"});
    EXPECT_EQ(statusText(tavlin::VistrelStatusBar::Status), "Open");
    const QString shownUrl = statusText(tavlin::VistrelStatusBar::Misc);
    EXPECT_TRUE(shownUrl.startsWith("rtsp://viewer:****@127.0.0.1:")) << shownUrl.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, VistrelRtspStreams,
                         ::testing::Values(StreamCase{"h264_with_sound_over_tcp", "/stream1", 0},
                                           StreamCase{"h265_over_tcp", "/stream2", 0},
                                           StreamCase{"h264_over_udp", "/video", 1}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(VistrelRtsp, camera_gone_and_back_is_reported_lost_and_recovers)
{
    control->put_ReconnectTryTime(1);
    connect("/video");
    ASSERT_TRUE(morePictures());
    const int port = server.port();

    server.stop();
    ASSERT_TRUE(pumpUntil([&] { return session().Losses() == 1; }));
    EXPECT_FALSE(session().Connected());
    EXPECT_TRUE(statusText(tavlin::VistrelStatusBar::Misc).startsWith("Lost rtsp://viewer:****@"));
    ASSERT_TRUE(
        pumpUntil([&] { return statusText(tavlin::VistrelStatusBar::Index) == "Retry 1"; }));

    ASSERT_TRUE(server.start(port));
    ASSERT_TRUE(pumpUntil([&] { return session().Connections() == 2; }, 30000));
    EXPECT_TRUE(morePictures());
    // As with the control's own cameras, a lost connection fires no event and the open state
    // holds across it.
    EXPECT_EQ(sink.named("Status"), QStringList{"Status 1"});
}

TEST_F(VistrelRtsp, stalled_stream_is_reconnected)
{
    session().SetNoPictureLimit(std::chrono::milliseconds(1500));
    session().SetOpenDeadline(std::chrono::milliseconds(1500));
    control->put_ReconnectTryTime(0);
    connect("/video");
    ASSERT_TRUE(morePictures());

    // The camera keeps its connection but sends nothing.
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    ASSERT_TRUE(pumpUntil([&] { return session().Losses() == 1; }));
    ASSERT_EQ(::kill(server.pid(), SIGCONT), 0);
    ASSERT_TRUE(pumpUntil([&] { return session().Connections() == 2; }, 30000));
    EXPECT_TRUE(morePictures());
}

TEST_F(VistrelRtsp, dropped_connection_is_opened_again)
{
    TcpRelay relay(static_cast<uint16_t>(server.port()));
    control->put_ReconnectTryTime(0);
    const std::string url = "rtsp://" + std::string(kUserPart) +
                            "@127.0.0.1:" + std::to_string(relay.port()) + "/video";
    ASSERT_EQ(control->put_URL(QString::fromStdString(url)), VResult::ok());
    ASSERT_TRUE(morePictures());

    // The camera stays up; only its connection breaks.
    relay.dropAll();
    ASSERT_TRUE(pumpUntil([&] { return session().Losses() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return session().Connections() == 2; }, 30000));
    EXPECT_TRUE(morePictures());
    EXPECT_EQ(relay.connections(), 2);
    EXPECT_EQ(sink.named("Status"), QStringList{"Status 1"});
}

TEST_F(VistrelRtsp, retries_end_after_reconnect_try_num)
{
    SilentListener silent;
    ASSERT_TRUE(silent.listening());
    session().SetOpenDeadline(std::chrono::milliseconds(300));
    control->put_ReconnectTryNum(1);
    control->put_ReconnectTryTime(0);
    const std::string url = "rtsp://" + std::string(kUserPart) +
                            "@127.0.0.1:" + silent.url().substr(silent.url().rfind(':') + 1) +
                            "/video";
    ASSERT_EQ(control->put_URL(QString::fromStdString(url)), VResult::ok());
    // The worker's end and its last status text arrive apart.
    ASSERT_TRUE(pumpUntil([&] {
        return session().LastWorkerResult() == 2 &&
               statusText(tavlin::VistrelStatusBar::Index) == "Disconnect";
    }));
    EXPECT_EQ(session().Connections(), 0u);
    EXPECT_TRUE(sink.named("Status").isEmpty());
}

TEST_F(VistrelRtsp, request_stop_ends_the_connection_without_waiting)
{
    connect("/video");
    ASSERT_TRUE(morePictures());
    ASSERT_EQ(control->RequestStop(), VResult::ok());
    ASSERT_TRUE(pumpUntil([&] { return session().LastWorkerResult() == 0; }));
}

TEST_F(VistrelRtsp, teardown_while_connecting_does_not_wait_for_the_camera)
{
    SilentListener silent;
    ASSERT_TRUE(silent.listening());
    const std::string port = silent.url().substr(silent.url().rfind(':') + 1);
    ASSERT_EQ(control->put_URL(QString::fromStdString("rtsp://127.0.0.1:" + port + "/video")),
              VResult::ok());
    pumpUntil([] { return false; }, 200); // the worker is inside the RTSP handshake

    QElapsedTimer clock;
    clock.start();
    control.reset();
    // The interrupt callback ends the handshake: the worker is joined, not abandoned after the
    // thread list's limit.
    EXPECT_LT(clock.elapsed(), tavlin::ThreadList::kWait.count() - 500);
}

TEST_F(VistrelRtsp, hidden_viewer_decodes_nothing_and_shows_the_current_picture_when_shown)
{
    connect("/video");
    ASSERT_TRUE(morePictures());

    control->hide();
    pumpUntil([] { return false; }, 100); // a picture already on its way is let through
    const uint64_t decodedWhileHidden = pipeline().PicturesDecoded();
    const uint64_t packetsAtHide = pipeline().VideoPackets();
    ASSERT_TRUE(pumpUntil([&] { return pipeline().VideoPackets() >= packetsAtHide + 30; }));
    EXPECT_EQ(pipeline().PicturesDecoded(), decodedWhileHidden);

    // Shown again mid-way between key frames: the kept packets give the current picture with
    // the next packet, not at the next key frame.
    const uint64_t packetsAtShow = pipeline().VideoPackets();
    control->show();
    ASSERT_TRUE(pumpUntil([&] { return pipeline().PicturesDecoded() > decodedWhileHidden; }));
    // Within half a second at 25 a second, where the next key frame is on average a second
    // away (one every 2 s); a loaded machine may let a few packets more arrive meanwhile.
    EXPECT_LE(pipeline().VideoPackets(), packetsAtShow + 12);
}

TEST_F(VistrelRtsp, save_current_jpg_writes_the_picture_at_the_cameras_size)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("now.jpg");
    EXPECT_EQ(control->SaveCurrentJpg(file), VResult::sFalse()); // nothing seen yet
    connect("/video");
    ASSERT_TRUE(morePictures());
    ASSERT_EQ(control->SaveCurrentJpg(file), VResult::ok());
    QImage saved(file, "JPEG");
    ASSERT_FALSE(saved.isNull());
    // The test camera's 640 x 480, not the 320 x 240 pane's picture.
    EXPECT_EQ(saved.size(), QSize(640, 480));
    EXPECT_GT(distinctColours(saved), 50);
}

class VistrelRtspSeries : public VistrelRtsp, public ::testing::WithParamInterface<bool>
{
};

TEST_P(VistrelRtspSeries, jpeg_series_records_the_pictures_at_the_cameras_size)
{
    if (!GetParam())
        control->hide();
    QTemporaryDir folder;
    ASSERT_EQ(control->put_DownloadPath(folder.path()), VResult::ok());
    ASSERT_EQ(control->put_DownType(1), VResult::ok());
    ASSERT_EQ(control->put_DownloadNum(5), VResult::ok());
    ASSERT_EQ(control->put_Download(1), VResult::ok());
    connect("/video");
    ASSERT_TRUE(pumpUntil([&] {
        int32_t on = 1;
        control->get_Download(&on);
        return on == 0; // the number limit reached
    }));
    const QStringList files = QDir(folder.path()).entryList({"*.jpg"}, QDir::Files);
    ASSERT_EQ(files.size(), 5);
    for (const QString &name : files) {
        const QImage picture(folder.filePath(name), "JPEG");
        EXPECT_EQ(picture.size(), QSize(640, 480)) << name.toStdString();
    }
    if (!GetParam()) {
        EXPECT_EQ(pipeline().PicturesDecoded(), 0u); // recorded, never made for the pane
    }
}

INSTANTIATE_TEST_SUITE_P(, VistrelRtspSeries, ::testing::Values(true, false),
                         [](const auto &row) { return row.param ? "shown" : "hidden"; });

TEST_F(VistrelRtsp, camera_commands_are_refused_with_the_reason)
{
    connect("/video");
    ASSERT_TRUE(morePictures());
    const VResult brightness = control->put_Brightness(100);
    const VResult open = control->put_Open(0);
    for (const VResult &result : {brightness, open}) {
        EXPECT_FALSE(result.isOk());
        EXPECT_EQ(result.description(), "An RTSP camera does not take this command");
    }
}

// The test camera's picture sequence: the test photo, with a dark box that crosses it in
// `moving` pictures (a still scene when 0). The camera loops it.
bool writeScene(const QString &folder, int moving)
{
    const QImage photo(QStringLiteral(VARNEX_SOURCE_DIR "/tests/data/photo_640x480.jpg"));
    if (photo.isNull())
        return false;
    for (int i = 0; i < std::max(moving, 1); ++i) {
        QImage picture = photo.convertToFormat(QImage::Format_RGB32);
        if (moving > 0) {
            QPainter painter(&picture);
            painter.fillRect(i * (picture.width() - 160) / moving, 160, 160, 160,
                             QColor(20, 20, 30));
        }
        if (!picture.save(QStringLiteral("%1/f%2.jpg").arg(folder).arg(i + 1, 3, 10, QChar('0')),
                          "JPEG", 90))
            return false;
    }
    return true;
}

struct MotionCase {
    const char *name;
    int movingPictures; // 0: a still scene
    bool shown;
    bool expectMotion;
};

class VistrelRtspMotion : public VistrelRtsp, public ::testing::WithParamInterface<MotionCase>
{
};

TEST_P(VistrelRtspMotion, software_motion_reports_a_moving_object_only)
{
    const MotionCase &c = GetParam();
    QTemporaryDir scene;
    ASSERT_TRUE(writeScene(scene.path(), c.movingPictures));
    ASSERT_TRUE(server.start(0, {"--pictures", scene.path()}));
    if (!c.shown)
        control->hide();
    ASSERT_EQ(control->put_SoftwareMotion(60), VResult::ok());
    connect("/video");
    const auto events = [&] { return sink.named("MotionDetect").size(); };

    if (c.expectMotion) {
        ASSERT_TRUE(pumpUntil([&] { return events() >= 1; }, 20000));
    } else {
        // Three seconds of pictures compared, well past the detector's learning.
        ASSERT_TRUE(pumpUntil([&] { return pipeline().MotionCompares() >= 30; }, 20000));
        EXPECT_EQ(events(), 0);
    }
    if (!c.shown) {
        EXPECT_EQ(pipeline().PicturesDecoded(), 0u); // compared, never made for a pane
    }
}

INSTANTIATE_TEST_SUITE_P(, VistrelRtspMotion,
                         ::testing::Values(MotionCase{"moving_box_in_a_shown_pane", 50, true, true},
                                           MotionCase{"moving_box_in_a_hidden_pane", 50, false,
                                                      true},
                                           MotionCase{"still_scene", 0, true, false},
                                           MotionCase{"still_scene_hidden", 0, false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(VistrelRtsp, software_motion_off_compares_nothing)
{
    QTemporaryDir scene;
    ASSERT_TRUE(writeScene(scene.path(), 50));
    ASSERT_TRUE(server.start(0, {"--pictures", scene.path()}));
    connect("/video");
    ASSERT_TRUE(morePictures(30));
    EXPECT_EQ(pipeline().MotionCompares(), 0u);
    EXPECT_TRUE(sink.named("MotionDetect").isEmpty());
}

// What the control plays, as a sound device would receive it.
struct HeardSound {
    std::mutex mutex;
    std::vector<std::pair<unsigned, unsigned>> opened; // rate, channels
    std::vector<int16_t> pcm;

    tavlin::RtspSoundPlayer::MakeOutput Output(const std::shared_ptr<HeardSound> &self)
    {
        struct Fake final : tavlin::RtspSoundPlayer::Output {
            std::shared_ptr<HeardSound> heard;
            bool Open(unsigned rate, unsigned channels) override
            {
                const std::lock_guard<std::mutex> lock(heard->mutex);
                heard->opened.emplace_back(rate, channels);
                return true;
            }
            bool Write(const int16_t *pcm, size_t frames, const std::atomic<int32_t> &) override
            {
                const std::lock_guard<std::mutex> lock(heard->mutex);
                const size_t samples = frames * heard->opened.back().second;
                heard->pcm.insert(heard->pcm.end(), pcm, pcm + samples);
                return true;
            }
        };
        return [self]() -> std::unique_ptr<tavlin::RtspSoundPlayer::Output> {
            auto fake = std::make_unique<Fake>();
            fake->heard = self;
            return fake;
        };
    }
    size_t Samples()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return pcm.size();
    }
};

TEST_F(VistrelRtsp, camera_sound_reaches_the_output_at_its_rate_and_channels_when_asked)
{
    auto heard = std::make_shared<HeardSound>();
    control->Rtsp()->Sound().SetOutput(heard->Output(heard));
    connect("/stream1"); // H.264 with a 440 Hz tone in AAC, 16000 a second, mono
    ASSERT_TRUE(morePictures(10));
    EXPECT_EQ(heard->Samples(), 0u); // Audio is off until the host asks

    ASSERT_EQ(control->put_Audio(1), VResult::ok());
    int32_t audio = 0;
    control->get_Audio(&audio);
    EXPECT_EQ(audio, 1);
    constexpr size_t kSkipped = 4096; // the decoder's first frames
    ASSERT_TRUE(pumpUntil([&] { return heard->Samples() >= kSkipped + 16000; }, 20000));
    ASSERT_EQ(control->put_Audio(0), VResult::ok());

    const std::lock_guard<std::mutex> lock(heard->mutex);
    EXPECT_EQ(heard->opened, (std::vector<std::pair<unsigned, unsigned>>{{16000, 1}}));
    // A second of the tone: 880 sign changes, give or take.
    int crossings = 0;
    int loudest = 0;
    for (size_t i = kSkipped; i < kSkipped + 16000; ++i) {
        crossings += (heard->pcm[i - 1] < 0) != (heard->pcm[i] < 0);
        loudest = std::max(loudest, std::abs(int(heard->pcm[i])));
    }
    EXPECT_NEAR(crossings, 880, 60);
    EXPECT_GT(loudest, 2000); // a tone, not silence or noise
}

TEST_F(VistrelRtsp, a_stream_without_sound_plays_nothing)
{
    auto heard = std::make_shared<HeardSound>();
    control->Rtsp()->Sound().SetOutput(heard->Output(heard));
    ASSERT_EQ(control->put_Audio(1), VResult::ok());
    connect("/video");
    ASSERT_TRUE(morePictures(25));
    EXPECT_EQ(heard->Samples(), 0u);
}

// Mean difference per colour channel, 0..255, of two pictures of any size, each averaged over
// a grid of 40 x 30 cells (computed here: Qt's smooth scaling would start threads of its own).
double meanDifference(const QImage &a, const QImage &b)
{
    constexpr int kCols = 40;
    constexpr int kRows = 30;
    const auto cell = [](const QImage &image, int col, int row, int channel) {
        const int w = image.width() / kCols;
        const int h = image.height() / kRows;
        double sum = 0;
        for (int y = row * h; y < (row + 1) * h; ++y) {
            for (int x = col * w; x < (col + 1) * w; ++x) {
                const QRgb p = image.pixel(x, y);
                sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
            }
        }
        return sum / (w * h);
    };
    double sum = 0;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            for (int channel = 0; channel < 3; ++channel)
                sum += std::abs(cell(a, col, row, channel) - cell(b, col, row, channel));
    return sum / (kCols * kRows * 3);
}

TEST_F(VistrelRtsp, pictures_sent_in_several_slices_are_shown_whole)
{
    // The test camera's encoder cuts a picture in slices, sent in packets of their own now and
    // then: a decoder that takes each packet for a whole picture shows half of it made up.
    QTemporaryDir scene;
    ASSERT_TRUE(writeScene(scene.path(), 0));
    ASSERT_TRUE(server.start(0, {"--pictures", scene.path()}));
    connect("/video");
    ASSERT_TRUE(morePictures(75)); // three seconds: past a key frame that the join did not cut
    const QImage shown = control->Pane(0)->Image().convertToFormat(QImage::Format_RGB32);
    const QImage expected =
        QImage(scene.filePath("f001.jpg")).convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(meanDifference(shown, expected), 7.0);
}

class VistrelRtspRecording : public VistrelRtsp
{
protected:
    QTemporaryDir folder;
};

// ffprobe's view of a file: "codec packets" per stream, "" when it cannot read it.
QString probeStreams(const QString &file)
{
    return runForOutput("ffprobe", {"-v", "error", "-count_packets", "-show_entries",
                                    "stream=codec_name,nb_read_packets", "-of", "csv=p=0", file})
        .trimmed()
        .replace(',', ' ');
}

TEST_F(VistrelRtspRecording, records_h264_and_sound_into_mkv_files_split_at_key_frames)
{
    control->put_AviPath(folder.path());
    control->put_AviPre("cam3_man");
    // The test camera sends a key frame every 50 pictures.
    control->put_JpgNumInAvi(50);
    connect("/stream1");
    ASSERT_TRUE(morePictures());
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    ASSERT_TRUE(
        pumpUntil([&] { return control->Rtsp()->Recorder().FilesCompleted() >= 2; }, 30000));
    ASSERT_EQ(control->put_Avi(0), VResult::ok());

    QStringList files = QDir(folder.path()).entryList({"*.mkv"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 2);
    for (const QString &name : files)
        EXPECT_TRUE(
            QRegularExpression("^cam3_man_\\d{4}(_\\d{1,3}){6}\\.mkv$").match(name).hasMatch())
            << name.toStdString();
    // Every file but the one the stop ended holds one key-frame interval: 50 pictures (the
    // test camera sends an interval's first picture in two packets now and then).
    QStringList full;
    for (const QString &name : files) {
        const QString streams = probeStreams(folder.filePath(name));
        ASSERT_TRUE(streams.startsWith("h264 ")) << streams.toStdString();
        EXPECT_TRUE(streams.contains("\naac ")) << streams.toStdString();
        if (QRegularExpression("^h264 5[0-2]\n").match(streams).hasMatch())
            full << name;
    }
    EXPECT_GE(full.size(), 2);
    EXPECT_TRUE(QDir(folder.path()).entryList({".mkv-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(VistrelRtspRecording, recording_stopped_by_teardown_leaves_a_complete_file)
{
    control->put_AviPath(folder.path());
    control->put_AviPre("cam1_man");
    connect("/video");
    ASSERT_TRUE(morePictures());
    ASSERT_EQ(control->put_Avi(1), VResult::ok());
    ASSERT_TRUE(morePictures(60, 30000));
    control.reset();

    const QStringList files = QDir(folder.path()).entryList({"cam1_man_*.mkv"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(probeStreams(folder.filePath(files[0])).startsWith("h264 "));
}

} // namespace
