// SPDX-License-Identifier: MIT
#include "ConnNS.h"
#include "FfprobeFrames.h"
#include "LiveStationFixture.h"


namespace
{

// Camera 3 (index 2) is an MJPEG-over-HTTP camera that signs in by Digest, next to camera 4
// (index 3), one of the camera family the control was made for.
class MjpegCameraTest : public LiveStationFixture
{
protected:
    // Viewer indices: the MJPEG camera is camera 3, hence the "r-3" recording names.
    static constexpr int kMjpegIndex = 2;
    static constexpr int kPushIndex = 3;

    void SetUp() override
    {
        LiveStationFixture::SetUp();
        // Controls must exist before the cameras are configured, because configureCamera hands
        // each camera its viewer.
        makeControls({kMjpegIndex, kPushIndex});
        vxsim::CameraConfig config = simConfig();
        config.mjpeg.on = true;
        // The simulator asks for Digest sign-in on its MJPEG stream.
        config.mjpeg.digest = true;
        m_mjpegSim = &startSim(kMjpegIndex, config);
        m_mjpeg = configureCamera(kMjpegIndex, m_mjpegSim->port());
        // The password is replaced with one full of URL-special characters, and the simulator
        // accepts only it, so a connection proves it was sent intact.
        m_mjpeg->setPassword(QString::fromLatin1(kEscapedPassword));
        m_mjpegSim->setUsers({kCamAdmin, kEscapedPassword}, {});
        m_mjpeg->setStream(
            ConnNS::kMjpegCamera,
            QStringLiteral("http://127.0.0.1:%1/video.mjpg").arg(m_mjpegSim->port()));
        // Recordings of five frames, the count ffprobe is expected to read below.
        m_mjpeg->setVideoNumFrame(5);
        // Hands the viewer over again now that the stream kind and address are set.
        m_mjpeg->setViewer(m_mjpeg->getViewer());
        m_pushSim = &startSim(kPushIndex);
        m_push = configureCamera(kPushIndex, m_pushSim->port());
    }

    vxsim::SimCamera *m_mjpegSim = nullptr;
    vxsim::SimCamera *m_pushSim = nullptr;
    Camera *m_mjpeg = nullptr;
    Camera *m_push = nullptr;
};

TEST_F(MjpegCameraTest, shows_and_records_beside_a_push_stream_camera)
{
    ASSERT_TRUE(m_mjpeg->connect());
    ASSERT_TRUE(m_push->connect());
    Viewer *viewer = m_mjpeg->getViewer();
    // picturesReceived may be empty, which counts as none.
    ASSERT_TRUE(pumpUntil([&] { return viewer->picturesReceived().value_or(0) >= 3; }));
    ASSERT_TRUE(
        pumpUntil([&] { return m_push->getViewer()->picturesReceived().value_or(0) >= 3; }));
    // The control was told the kind with the URL, and signed in by Digest at the stream path.
    int32_t kind = -1;
    ASSERT_TRUE(viewer->RealObject()->get_CameraKind(&kind).isOk());
    EXPECT_EQ(kind, ConnNS::kMjpegCamera);
    EXPECT_GE(m_mjpegSim->requestCount("/video.mjpg"), 1);
    // The MJPEG camera is never asked for the status page.
    EXPECT_EQ(m_mjpegSim->requestCount("/GetStatus.cgi"), 0);

    ASSERT_TRUE(m_mjpeg->startRec());
    QStringList videos;
    ASSERT_TRUE(pumpUntil([&] {
        videos = filesIn(m_mjpeg->VideoPath(), QStringLiteral("r-3_!0_*.avi"));
        return !videos.isEmpty();
    }));
    // The finished recording holds exactly the frame count set in SetUp.
    EXPECT_EQ(testsupport::framesFfprobeReads(m_mjpeg->VideoPath() + QLatin1Char('/') + videos.front()), 5);
    ASSERT_TRUE(m_mjpeg->stopRec());
}

TEST_F(MjpegCameraTest, a_new_stream_address_reconnects_the_camera_to_it)
{
    ASSERT_TRUE(m_mjpeg->connect());
    ASSERT_TRUE(pumpUntil([&] { return m_mjpegSim->requestCount("/video.mjpg") >= 1; }));
    vxsim::CameraConfig config = simConfig();
    config.mjpeg.on = true;
    config.mjpeg.path = QStringLiteral("/other.mjpg").toStdString();
    vxsim::SimCamera other(config);
    ASSERT_TRUE(other.start());

    // The record takes a new address only while disconnected, as the configuration tab does it.
    EXPECT_FALSE(m_mjpeg->setStream(ConnNS::kMjpegCamera, QStringLiteral("http://x/")));
    ASSERT_TRUE(m_mjpeg->disconnect());
    ASSERT_TRUE(m_mjpeg->setStream(
        ConnNS::kMjpegCamera, QStringLiteral("http://127.0.0.1:%1/other.mjpg").arg(other.port())));
    // The second simulator uses the default admin password, not the escaped one.
    m_mjpeg->setPassword(QString::fromLatin1(kCamPassword));
    ASSERT_TRUE(m_mjpeg->connect());
    EXPECT_TRUE(other.waitForPictures(3, 15000));
    // The first request went to the new path, so nothing reached the old address first.
    EXPECT_EQ(other.requests().front().path, "/other.mjpg");
}

} // namespace
