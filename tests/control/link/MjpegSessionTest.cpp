// SPDX-License-Identifier: MIT
#include "CookieStore.h"
#include "EventLoopWait.h"
#include "StreamSession.h"

#include "SimCamera.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace tavlin;

namespace
{

constexpr const char *kPassword = "pa:ss@w/rd";
constexpr const char *kPasswordInUrl = "pa%3Ass%40w%2Frd";

// What an MJPEG camera's session reports. GUI-thread methods only.
class MjpegHost : public SessionHost
{
public:
    std::vector<std::pair<int32_t, std::string>> texts;
    std::vector<std::string> log;
    int framesShown = 0;

    bool HasText(int32_t pane, const std::string &text) const
    {
        return std::find(texts.begin(), texts.end(), std::make_pair(pane, text)) != texts.end();
    }
    bool HasTextStarting(int32_t pane, const std::string &prefix) const
    {
        return std::any_of(texts.begin(), texts.end(), [&](const auto &t) {
            return t.first == pane && t.second.rfind(prefix, 0) == 0;
        });
    }

    void ShowStatusText(int32_t pane, const std::string &text) override
    {
        texts.emplace_back(pane, text);
    }
    void ShowFrame(const std::vector<uint8_t> &jpeg, const FrameStats &) override
    {
        if (jpeg.size() > 2 && jpeg[0] == 0xFF && jpeg[1] == 0xD8)
            ++framesShown;
    }
    void OpenStateReported(int32_t open, bool fire) override
    {
        log.push_back("open " + std::to_string(open) + (fire ? " fire" : ""));
    }
    void UserLevelReported(int32_t, const std::string &) override { log.push_back("level"); }
    void CameraVersionRead(const std::string &) override { log.push_back("version"); }
    void CapabilityRead(const std::string &, const CapabilityInfo &) override {}
    void UserCheckReported(int32_t) override {}
    void ResolutionChanged(int32_t) override { log.push_back("resolution"); }
    void QualityChanged(int32_t) override {}
    void ImageTuningChanged(int32_t, int32_t) override {}
    void MotionDetectSettingChanged(int32_t) override {}
    void MotionDetected() override {}
    void ServerAudioReported(bool, int32_t) override {}
    void RotationChanged(int32_t) override {}
    void FrequencyChanged(int32_t) override {}
    void ExStatusChanged(const std::string &) override {}
    void WorkerPutShowText(int32_t) override {}
    void WorkerStartGetTime() override {}
    void WorkerStartCameraNameQuery() override {}
};

vxsim::CameraConfig MjpegConfig(bool digest = false)
{
    vxsim::CameraConfig c;
    c.admin = {"viewer", kPassword};
    c.frameRate = 20;
    c.mjpeg.on = true;
    c.mjpeg.digest = digest;
    return c;
}

class MjpegSessionTest : public ::testing::Test
{
protected:

    void Start(vxsim::CameraConfig config = MjpegConfig())
    {
        camera = std::make_unique<vxsim::SimCamera>(std::move(config));
        ASSERT_TRUE(camera->start());
        session = std::make_unique<StreamSession>(
            host, std::make_shared<CookieStore>(dir.path().toStdString() + "/cookies.ini"));
        session->SetWindowPresent(true);
        session->SetCameraKind(StreamSession::kMjpegCamera);
    }
    void TearDown() override
    {
        session.reset();
        camera.reset();
        for (const auto &[pane, text] : host.texts)
            EXPECT_EQ(text.find("pa:ss"), std::string::npos) << "pane " << pane << ": " << text;
    }
    std::string StreamUrl(const std::string &password = kPasswordInUrl) const
    {
        return "http://viewer:" + password + "@127.0.0.1:" + std::to_string(camera->port()) +
               "/video.mjpg";
    }
    bool Pump(const std::function<bool()> &done, int ms = 10000)
    {
        return testsupport::waitUntil(done, ms);
    }
    bool FramesShown(int count, int ms = 10000)
    {
        return Pump([&] { return host.framesShown >= count; }, ms);
    }
    // Streams the camera answered: a client that answers a challenge asks twice for each.
    int StreamsAnswered() const
    {
        const auto requests = camera->requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto &r) {
            return r.path == "/video.mjpg" && r.status == 200;
        }));
    }
    bool StreamsAnswered(int count, int ms)
    {
        return Pump([&] { return StreamsAnswered() >= count; }, ms);
    }

    QTemporaryDir dir;
    MjpegHost host;
    std::unique_ptr<vxsim::SimCamera> camera;
    std::unique_ptr<StreamSession> session;
};

struct MjpegCase {
    const char *name;
    bool digest;
    vxsim::MjpegParts parts;
    const char *boundaryHeader;
};

class MjpegSessionCamera : public MjpegSessionTest, public ::testing::WithParamInterface<MjpegCase>
{
};

TEST_P(MjpegSessionCamera, shows_pictures_and_reports_the_camera_open)
{
    vxsim::CameraConfig config = MjpegConfig(GetParam().digest);
    config.mjpeg.parts = GetParam().parts;
    config.mjpeg.boundaryHeader = GetParam().boundaryHeader;
    Start(config);
    ASSERT_EQ(session->SetUrl(StreamUrl()), 0);
    ASSERT_TRUE(FramesShown(5));

    EXPECT_EQ(session->FramesDropped(), 0u);
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log.front(), "open 1 fire");
    EXPECT_TRUE(host.HasText(0, "Open"));
    EXPECT_TRUE(host.HasText(6, "http://viewer:****@127.0.0.1:" + std::to_string(camera->port()) +
                                    "/video.mjpg"));
    // Nothing of the camera family's protocol is asked of it.
    EXPECT_EQ(camera->requestCount("/GetStatus.cgi"), 0);
    EXPECT_EQ(camera->requestCount("/GetMyself.cgi"), 0);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "level"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, MjpegSessionCamera,
    ::testing::Values(
        MjpegCase{"basic", false, vxsim::MjpegParts::WithLength, "myboundary"},
        MjpegCase{"digest", true, vxsim::MjpegParts::WithLength, "myboundary"},
        MjpegCase{"parts_without_length", false, vxsim::MjpegParts::WithoutLength, "myboundary"},
        MjpegCase{"parts_without_headers", true, vxsim::MjpegParts::NoHeaders, "myboundary"},
        MjpegCase{"boundary_named_with_dashes", false, vxsim::MjpegParts::WithoutLength,
                  "\"--myboundary\""}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MjpegSessionTest, wrong_password_ends_the_worker_without_pictures)
{
    for (const bool digest : {false, true}) {
        Start(MjpegConfig(digest));
        ASSERT_EQ(session->SetUrl(StreamUrl("wrong")), 0);
        // The worker shows its last text before it ends and leaves its result.
        ASSERT_TRUE(Pump([&] { return host.HasText(6, "Disconnect") &&
                                      session->LastWorkerResult() != -1; },
                         15000))
            << digest;
        EXPECT_EQ(session->LastWorkerResult(), 1) << digest; // fatal
        EXPECT_EQ(host.framesShown, 0) << digest;
        session.reset();
        host.texts.clear();
    }
}

TEST_F(MjpegSessionTest, a_dropped_stream_is_opened_again_and_pictures_go_on)
{
    vxsim::CameraConfig config = MjpegConfig();
    config.faults.dropMidPictureAfter = 3;
    Start(config);
    session->SetReconnectTryTime(0);
    ASSERT_EQ(session->SetUrl(StreamUrl()), 0);
    ASSERT_TRUE(StreamsAnswered(2, 10000));
    camera->setFaults({});
    ASSERT_TRUE(FramesShown(host.framesShown + 5));
    EXPECT_EQ(session->LastWorkerResult(), -1);
}

struct StallCase {
    const char *name;
    vxsim::Faults fault;
};

class MjpegSessionStall : public MjpegSessionTest, public ::testing::WithParamInterface<StallCase>
{
};

TEST_P(MjpegSessionStall, a_stream_that_stops_bringing_pictures_is_opened_again)
{
    Start();
    session->SetNoPictureLimitMs(1000);
    session->SetReconnectTryTime(0);
    ASSERT_EQ(session->SetUrl(StreamUrl()), 0);
    ASSERT_TRUE(FramesShown(2));
    camera->setFaults(GetParam().fault);
    const int shown = host.framesShown;
    // A silent stream ends at the stream's receive time-out (10 s), one that sends bytes but
    // never a whole picture at the no-picture limit; the new request is the proof that the
    // worker gave up on the old one.
    ASSERT_TRUE(StreamsAnswered(2, 15000));
    camera->setFaults({});
    EXPECT_TRUE(FramesShown(shown + 3, 15000));
}

vxsim::Faults Fault(bool hold)
{
    vxsim::Faults f;
    f.holdStream = hold;
    f.endlessPicture = !hold;
    return f;
}

INSTANTIATE_TEST_SUITE_P(Stalls, MjpegSessionStall,
                         ::testing::Values(StallCase{"silent", Fault(true)},
                                           StallCase{"picture_without_end", Fault(false)}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(MjpegSessionTest, a_camera_that_goes_away_is_retried_until_it_is_back)
{
    Start();
    session->SetReconnectTryTime(1); // a refused connection fails at once: 100 tries would not wait
    ASSERT_EQ(session->SetUrl(StreamUrl()), 0);
    ASSERT_TRUE(FramesShown(2));
    const uint16_t port = camera->port();
    camera->stop();
    ASSERT_TRUE(Pump([&] { return host.HasTextStarting(5, "Retry "); }));
    const int shown = host.framesShown;
    camera = std::make_unique<vxsim::SimCamera>(MjpegConfig());
    ASSERT_TRUE(camera->start(port));
    EXPECT_TRUE(FramesShown(shown + 3, 15000));
    EXPECT_EQ(session->LastWorkerResult(), -1);
}

TEST_F(MjpegSessionTest, an_unreachable_camera_does_not_hold_the_url_put)
{
    Start();
    const uint16_t port = camera->port();
    camera->stop();
    session->SetReconnectTryNum(1);
    session->SetReconnectTryTime(0);
    // The put starts the worker at once; the worker's retries run out on their own.
    EXPECT_EQ(session->SetUrl("http://127.0.0.1:" + std::to_string(port) + "/video.mjpg"), 0);
    ASSERT_TRUE(Pump([&] { return session->LastWorkerResult() != -1; }, 15000));
    EXPECT_EQ(session->LastWorkerResult(), 2);
}

TEST_F(MjpegSessionTest, the_kind_is_read_when_the_url_is_put)
{
    Start();
    ASSERT_EQ(session->SetUrl(StreamUrl()), 0);
    // A kind put later applies to the next URL only.
    session->SetCameraKind(StreamSession::kDesignCamera);
    EXPECT_EQ(session->UrlKind(), StreamSession::kMjpegCamera);
    ASSERT_TRUE(FramesShown(2));
}

} // namespace
