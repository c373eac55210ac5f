// SPDX-License-Identifier: MIT
#include "StreamSession.h"
#include "CookieStore.h"
#include "EventLoopWait.h"
#include "StreamWorker.h"
#include "TestHttpServer.h"

#include "SimCamera.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace tavlin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{

constexpr const char *kPassword = "s3cretPw";

// Records every report, in order. GUI-thread methods touch plain members; worker-thread
// methods only atomics.
class RecordingHost : public SessionHost
{
public:
    std::vector<std::string> log;
    std::vector<std::pair<int32_t, std::string>> texts;
    std::vector<int32_t> userLevels;
    int framesShown = 0;
    int motionEvents = 0;
    std::vector<std::string> exStatus;
    std::atomic<int> showTextPuts{0};
    std::atomic<int> getTimes{0};
    std::atomic<int> nameQueries{0};

    bool HasText(int32_t pane, const std::string &text) const
    {
        return std::find(texts.begin(), texts.end(), std::make_pair(pane, text)) != texts.end();
    }
    // Position of the first log entry starting with `prefix`, or -1.
    long Find(const std::string &prefix) const
    {
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].rfind(prefix, 0) == 0)
                return static_cast<long>(i);
        }
        return -1;
    }

    void ShowStatusText(int32_t pane, const std::string &text) override
    {
        texts.emplace_back(pane, text);
    }
    void ShowFrame(const std::vector<uint8_t> &jpeg, const FrameStats &) override
    {
        if (jpeg.size() > 2 && jpeg[0] == 0xFF && jpeg[1] == 0xD8)
            ++framesShown;
        if (framesShown == 1)
            log.push_back("frame");
    }
    void UserLevelReported(int32_t level, const std::string &answer) override
    {
        userLevels.push_back(level);
        log.push_back("level " + std::to_string(level) + " " + answer);
    }
    void CameraVersionRead(const std::string &version) override
    {
        log.push_back("version " + version);
    }
    void CapabilityRead(const std::string &, const CapabilityInfo &c) override
    {
        log.push_back(std::string("capability ") + (c.hasQuality ? "quality" : "two-level"));
    }
    void OpenStateReported(int32_t open, bool fire) override
    {
        log.push_back("open " + std::to_string(open) + (fire ? " fire" : ""));
    }
    void UserCheckReported(int32_t v) override { log.push_back("usercheck " + std::to_string(v)); }
    void ResolutionChanged(int32_t i) override { log.push_back("resolution " + std::to_string(i)); }
    void QualityChanged(int32_t i) override { log.push_back("quality " + std::to_string(i)); }
    void ImageTuningChanged(int32_t c, int32_t v) override
    {
        log.push_back("tuning " + std::to_string(c) + " " + std::to_string(v));
    }
    void MotionDetectSettingChanged(int32_t v) override
    {
        log.push_back("setmotion " + std::to_string(v));
    }
    void MotionDetected() override
    {
        ++motionEvents;
        log.push_back("motion");
    }
    void ServerAudioReported(bool stop, int32_t v) override
    {
        log.push_back("serveraudio " + std::to_string(v) + (stop ? " stop" : ""));
    }
    void RotationChanged(int32_t m) override { log.push_back("rotation " + std::to_string(m)); }
    void FrequencyChanged(int32_t v) override { log.push_back("frequency " + std::to_string(v)); }
    void ExStatusChanged(const std::string &t) override { exStatus.push_back(t); }
    void WorkerPutShowText(int32_t v) override
    {
        if (v == 3)
            ++showTextPuts;
    }
    void WorkerStartGetTime() override { ++getTimes; }
    void WorkerStartCameraNameQuery() override { ++nameQueries; }
};

vxsim::CameraConfig Config()
{
    vxsim::CameraConfig c;
    c.admin = {"admin", kPassword};
    c.frameRate = 20;
    return c;
}

class StreamSessionTest : public ::testing::Test
{
protected:
    void Start(vxsim::CameraConfig config = Config())
    {
        camera = std::make_unique<vxsim::SimCamera>(std::move(config));
        ASSERT_TRUE(camera->start());
        session = std::make_unique<StreamSession>(
            host, std::make_shared<CookieStore>(dir.path().toStdString() + "/cookies.ini"));
        session->SetWindowPresent(true);
    }
    void TearDown() override
    {
        session.reset();
        camera.reset();
        for (const auto &[pane, text] : host.texts)
            EXPECT_EQ(text.find(kPassword), std::string::npos) << "pane " << pane << ": " << text;
    }
    bool Pump(const std::function<bool()> &done, int ms = 10000)
    {
        return testsupport::waitUntil(done, ms);
    }
    bool Requests(const char *path, int count)
    {
        return Pump([&] { return camera->requestCount(path) >= count; });
    }
    bool WorkerEnds(int ms = 15000)
    {
        return Pump([&] { return session->LastWorkerResult() != -1; }, ms);
    }

    QTemporaryDir dir;
    RecordingHost host;
    std::unique_ptr<vxsim::SimCamera> camera;
    std::unique_ptr<StreamSession> session;
};

TEST_F(StreamSessionTest, connects_and_reports_in_order)
{
    Start();
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.framesShown >= 3; }));

    EXPECT_EQ(session->UserLevel(), 2);
    EXPECT_EQ(session->CameraVersion(), "506");
    EXPECT_TRUE(session->IsVersion506());
    EXPECT_GE(host.showTextPuts.load(), 1);
    EXPECT_GE(host.nameQueries.load(), 1); // the first status block always asks for the name
    // The log-in, version and capability answers come first; then the first status block's
    // reports in their order; then the picture's information; then the picture.
    const long level = host.Find("level 2 Administrator");
    const long version = host.Find("version 506");
    const long capability = host.Find("capability quality");
    const long open = host.Find("open 1 fire");
    const long check = host.Find("usercheck 0");
    const long setMotion = host.Find("setmotion 0");
    const long frequency = host.Find("frequency 1");
    const long audio = host.Find("serveraudio 0 stop");
    const long resolution = host.Find("resolution 3");
    const long quality = host.Find("quality 2");
    const long tuning = host.Find("tuning 4 128");
    const long frame = host.Find("frame");
    const std::vector<long> order{level,     version, capability, open,    check,  setMotion,
                                  frequency, audio,   resolution, quality, tuning, frame};
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_GE(order[i], 0) << "missing report #" << i;
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(host.Find("motion"), -1); // never on the first block
    EXPECT_TRUE(host.HasText(0, "Open"));
    EXPECT_TRUE(host.HasText(1, "640 X 480"));
    EXPECT_TRUE(host.HasText(2, "Medium"));
    EXPECT_TRUE(host.HasText(6, "http://admin:****@127.0.0.1:" + std::to_string(camera->port())));
}

struct LoginCase {
    const char *name;
    const char *answer;
    int32_t level;
};

class StreamSessionLogin : public StreamSessionTest, public ::testing::WithParamInterface<LoginCase>
{
};

TEST_P(StreamSessionLogin, login_answer_sets_user_level)
{
    vxsim::CameraConfig config = Config();
    config.adminLoginAnswer = GetParam().answer;
    Start(config);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return !host.userLevels.empty(); }));
    EXPECT_EQ(host.userLevels.front(), GetParam().level);
    EXPECT_EQ(session->LoginAnswer(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Answers, StreamSessionLogin,
                         ::testing::Values(LoginCase{"exact", "Administrator", 2},
                                           LoginCase{"lower_case", "administrator", 2},
                                           LoginCase{"trailing_space", "administrator ", 1},
                                           LoginCase{"plural", "Administrators", 1}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(StreamSessionTest, capability_without_quality_means_two_levels)
{
    vxsim::CameraConfig config = Config();
    config.qualityLine = false;
    config.state.quality = 1;
    Start(config);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.framesShown >= 1; }));
    EXPECT_TRUE(session->TwoLevelQuality());
    EXPECT_GE(host.Find("capability two-level"), 0);
    EXPECT_TRUE(host.HasText(2, "High"));
}

TEST_F(StreamSessionTest, every_frame_shown_up_to_35_ms)
{
    Start();
    session->SetShowIntervalTime(35);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.framesShown >= 15; }, 15000));
    session->Shutdown();
    const uint64_t valid = session->FramesCut() - session->FramesDropped();
    EXPECT_NEAR(static_cast<double>(host.framesShown), static_cast<double>(valid), 1.0);
    EXPECT_GT(session->FrameRate(), 0); // measured from the 11th shown frame on
}

TEST_F(StreamSessionTest, interval_thins_shown_frames)
{
    Start();
    session->SetShowIntervalTime(400);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return session->FramesCut() >= 30; }, 15000));
    session->Shutdown();
    const uint64_t valid = session->FramesCut() - session->FramesDropped();
    EXPECT_LT(static_cast<uint64_t>(host.framesShown) * 3, valid);
    EXPECT_GE(host.framesShown, 2);
}

TEST_F(StreamSessionTest, snapshot_mode_makes_one_request_per_interval)
{
    Start();
    session->SetShowIntervalTime(1000);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    // The camera's own waits would block this (GUI) thread, which the worker waits on.
    ASSERT_TRUE(Requests("/GetData.cgi", 1));
    const auto start = Clock::now();
    testsupport::runEventsFor(3500);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int requests = camera->requestCount("/GetData.cgi");
    EXPECT_GE(requests, static_cast<int>(seconds) - 1);
    EXPECT_LE(requests, static_cast<int>(seconds) + 2);
    EXPECT_EQ(camera->requestCount("/GetMyself.cgi"), 1); // no new log-in per snapshot
    EXPECT_GE(host.framesShown, requests - 1);
}

TEST_F(StreamSessionTest, pictures_of_unknown_size_are_dropped)
{
    vxsim::CameraConfig config = Config();
    config.faults.outOfTableSize = true;
    Start(config);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return session->FramesDropped() >= 3; }));
    EXPECT_EQ(host.framesShown, 0);
    EXPECT_EQ(host.Find("resolution"), -1);       // no frame information either
    EXPECT_FALSE(session->LatestFrame().empty()); // it still replaced the latest frame
}

TEST_F(StreamSessionTest, motion_reported_only_while_detection_is_enabled)
{
    Start();
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.framesShown >= 2; }));
    camera->triggerMotion(); // detection off: the camera does not count it
    testsupport::runEventsFor(400);
    EXPECT_EQ(host.motionEvents, 0);

    camera->setMotionDetection(true);
    ASSERT_TRUE(Pump([&] { return session->MotionDetect() == 1; }));
    EXPECT_EQ(host.motionEvents, 0);
    camera->triggerMotion();
    ASSERT_TRUE(Pump([&] { return host.motionEvents == 1; }));
    testsupport::runEventsFor(300);
    EXPECT_EQ(host.motionEvents, 1);
}

TEST_F(StreamSessionTest, extended_status_range_reports_its_characters)
{
    Start();
    session->SetExStatusRange(1, 3);
    camera->setExStatus("xABCdefgh");
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return !host.exStatus.empty(); }));
    EXPECT_EQ(host.exStatus.front(), "ABC");
    EXPECT_EQ(session->ExStatusText(), "ABC");
    camera->setExStatus("xAZCdefgh");
    ASSERT_TRUE(Pump([&] { return host.exStatus.size() >= 2; }));
    EXPECT_EQ(host.exStatus.back(), "AZC");
}

TEST_F(StreamSessionTest, failed_logins_retry_then_disconnect)
{
    vxsim::CameraConfig config = Config();
    config.faults.httpStatus = 503;
    config.faults.httpStatusPath = "/GetMyself.cgi";
    Start(config);
    session->SetReconnectTryNum(1);
    session->SetReconnectTryTime(0);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(WorkerEnds());
    EXPECT_EQ(session->LastWorkerResult(), 2);
    EXPECT_EQ(camera->requestCount("/GetMyself.cgi"), 2); // N retries, N + 1 attempts
    ASSERT_TRUE(Pump([&] { return host.HasText(5, "Disconnect"); }, 2000));
    EXPECT_TRUE(host.HasText(5, "Retry 1"));
    EXPECT_TRUE(host.HasText(5, "Retry 2"));
    EXPECT_EQ(session->UserLevel(), 0);
}

TEST_F(StreamSessionTest, retry_pause_ends_when_retry_time_changes)
{
    vxsim::CameraConfig config = Config();
    config.faults.httpStatus = 503;
    config.faults.httpStatusPath = "/GetMyself.cgi";
    Start(config);
    session->SetReconnectTryNum(1);
    // This put also leaves the changed flag set, which cuts the first pause short.
    session->SetReconnectTryTime(60);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.HasText(5, "Retry 1"); }));
    testsupport::runEventsFor(300);
    EXPECT_EQ(session->LastWorkerResult(), -1); // waiting out the minute
    EXPECT_FALSE(host.HasText(5, "Retry 2"));
    session->SetReconnectTryTime(60);
    ASSERT_TRUE(WorkerEnds(3000));
    EXPECT_EQ(session->LastWorkerResult(), 2);
    ASSERT_TRUE(Pump([&] { return host.HasText(5, "Disconnect"); }, 2000));
    EXPECT_TRUE(host.HasText(5, "Retry 2"));
}

TEST_F(StreamSessionTest, rejected_credentials_end_the_worker)
{
    vxsim::CameraConfig config = Config();
    config.faults.httpStatus = 401;
    config.faults.httpStatusPath = "/GetMyself.cgi";
    Start(config);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(WorkerEnds());
    EXPECT_EQ(session->LastWorkerResult(), 1);
    ASSERT_TRUE(Pump([&] { return host.HasText(6, "Disconnect"); }, 2000));
    EXPECT_EQ(camera->requestCount("/GetData.cgi"), 0);
}

TEST_F(StreamSessionTest, closed_stream_is_reopened_at_once_with_a_new_login)
{
    vxsim::CameraConfig config = Config();
    config.faults.closeAfterPictures = 2;
    Start(config);
    session->SetReconnectTryTime(60); // a counted retry would stall the test
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    EXPECT_TRUE(Requests("/GetData.cgi", 3));
    EXPECT_GE(camera->requestCount("/GetMyself.cgi"), 3);
    EXPECT_EQ(session->LastWorkerResult(), -1);
}

TEST_F(StreamSessionTest, a_picture_is_shown_although_nothing_follows_it)
{
    // Each stream carries one picture and ends: its last block never fills.
    vxsim::CameraConfig config = Config();
    config.faults.closeAfterPictures = 1;
    Start(config);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    EXPECT_TRUE(Pump([&] { return host.framesShown >= 2; }));
}

TEST_F(StreamSessionTest, a_stream_closed_before_any_picture_is_not_reopened_at_once)
{
    vxsim::CameraConfig config = Config();
    config.faults.closeAfterPictures = 0; // 200, then the connection closes
    Start(config);
    session->SetReconnectTryTime(1);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Requests("/GetData.cgi", 1));
    const auto start = Clock::now();
    testsupport::runEventsFor(2500);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // One attempt per retry pause, not a tight loop.
    EXPECT_LE(camera->requestCount("/GetData.cgi"), static_cast<int>(seconds) + 2);
    EXPECT_LE(camera->requestCount("/GetMyself.cgi"), static_cast<int>(seconds) + 3);
    EXPECT_EQ(session->LastWorkerResult(), -1); // no retry counted: it keeps trying
}

TEST_F(StreamSessionTest, a_stream_that_never_completes_a_picture_is_reconnected)
{
    vxsim::CameraConfig config = Config();
    config.faults.endlessPicture = true;
    Start(config);
    session->SetShowIntervalTime(0);
    session->SetNoPictureLimitMs(1500);
    session->SetReconnectTryTime(0);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    EXPECT_TRUE(Requests("/GetData.cgi", 2));
    EXPECT_EQ(host.framesShown, 0);
}

TEST_F(StreamSessionTest, empty_url_disconnects_and_returns_1)
{
    Start();
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.framesShown >= 1; }));
    EXPECT_EQ(session->SetUrl(""), 1);
    EXPECT_EQ(session->LastWorkerResult(), -1); // reset for the new (absent) worker
    EXPECT_EQ(session->Threads().Size(), 0u);
    EXPECT_TRUE(host.HasText(6, "Disconnected."));
    EXPECT_EQ(session->UserLevel(), 0);
    EXPECT_EQ(session->OpenState(), -1);
}

TEST_F(StreamSessionTest, closing_camera_is_reported_and_reopening_shows_pictures_again)
{
    Start();
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.framesShown >= 1; }));
    camera->setOpen(false);
    ASSERT_TRUE(Pump([&] { return session->OpenState() == 0; }));
    EXPECT_GE(host.Find("open 0 fire"), 0);
    EXPECT_TRUE(host.HasText(0, "Close"));
    const int shown = host.framesShown;
    camera->setOpen(true);
    ASSERT_TRUE(Pump([&] { return host.framesShown > shown && session->OpenState() == 1; }));
}

TEST_F(StreamSessionTest, probe_that_hangs_in_its_send_gives_up)
{
    vxsim::CameraConfig config = Config();
    config.faults.stall = vxsim::StallPoint::BeforeHeaders;
    config.faults.stallPath = "/GetStatus.cgi";
    Start(config);
    const auto start = Clock::now();
    EXPECT_EQ(session->SetUrl(camera->adminUrl()), 1);
    EXPECT_LT(Clock::now() - start, 7s);
    EXPECT_EQ(session->Threads().Size(), 0u);
    EXPECT_EQ(camera->requestCount("/GetMyself.cgi"), 0);
}

TEST_F(StreamSessionTest, unreachable_camera_returns_1)
{
    Start();
    const std::string url = camera->adminUrl();
    camera->stop();
    EXPECT_EQ(session->SetUrl(url), 1);
    EXPECT_EQ(session->Threads().Size(), 0u);
}

struct StallCase {
    const char *name;
    vxsim::StallPoint point;
    const char *path;
};

class StreamSessionStall : public StreamSessionTest, public ::testing::WithParamInterface<StallCase>
{
};

TEST_P(StreamSessionStall, teardown_ends_within_bound)
{
    Start();
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.framesShown >= 1; }));
    vxsim::Faults faults;
    faults.stall = GetParam().point;
    faults.stallPath = GetParam().path;
    camera->setFaults(faults);
    faults.closeAfterPictures = 0; // end the running stream: the worker reconnects into the stall
    camera->setFaults(faults);
    testsupport::runEventsFor(1500);
    const auto start = Clock::now();
    session.reset();
    EXPECT_LT(Clock::now() - start, 3500ms);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StreamSessionStall,
    ::testing::Values(StallCase{"stream_body", vxsim::StallPoint::AfterHeaders, "/GetData.cgi"},
                      StallCase{"stream_headers", vxsim::StallPoint::BeforeHeaders, "/GetData.cgi"},
                      StallCase{"login", vxsim::StallPoint::BeforeHeaders, "/GetMyself.cgi"}),
    [](const auto &row) { return std::string(row.param.name); });

// A host whose worker-thread call takes longer than the teardown's wait.
class SlowHost : public RecordingHost
{
public:
    std::atomic<bool> entered{false};
    void WorkerPutShowText(int32_t) override
    {
        entered = true;
        std::this_thread::sleep_for(3500ms);
    }
};

TEST(StreamSessionAbandon, abandoned_worker_finishes_without_the_session)
{
    QTemporaryDir dir;
    vxsim::SimCamera camera(Config());
    ASSERT_TRUE(camera.start());
    auto host = std::make_unique<SlowHost>();
    auto session = std::make_unique<StreamSession>(
        *host, std::make_shared<CookieStore>(dir.path().toStdString() + "/cookies.ini"));
    session->SetWindowPresent(true);
    ASSERT_EQ(session->SetUrl(camera.adminUrl()), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return host->entered.load(); }, 10000));

    // The worker is stuck in the host for longer than the 3000 ms wait: it is abandoned, the
    // session and the host go away, and the worker finishes on what it co-owns (ASan checks).
    const auto start = Clock::now();
    session.reset();
    // 3000 ms for the worker, then the rest of the host call it is in; never the whole stall.
    EXPECT_LT(Clock::now() - start, 4000ms);
    host.reset();
    const int before = camera.requestCount("");
    std::this_thread::sleep_for(1000ms);
    // It went on to at most its next steps and then saw its stop; nothing kept requesting.
    EXPECT_LE(camera.requestCount("") - before, 3);
}

TEST_F(StreamSessionTest, audio_cookies_come_back_for_the_same_camera)
{
    Start();
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(session->StoreAudioCookies(1, 1));
    session.reset();
    session = std::make_unique<StreamSession>(
        host, std::make_shared<CookieStore>(dir.path().toStdString() + "/cookies.ini"));
    EXPECT_EQ(session->AudioWanted(), 0);
    session->SetUrl(camera->url("other", "creds"));
    EXPECT_EQ(session->AudioWanted(), 1);
    EXPECT_EQ(session->AudioFormat(), 1);
}

TEST_F(StreamSessionTest, without_window_frames_are_not_shown_but_state_is_reported)
{
    Start();
    session->SetWindowPresent(false);
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return session->FramesCut() >= 3; }));
    testsupport::runEventsFor(100);
    EXPECT_EQ(host.framesShown, 0);
    EXPECT_TRUE(host.texts.empty());
    EXPECT_GE(host.Find("open 1 fire"), 0);
    EXPECT_EQ(session->ShownFrames(), 0u);
}

// ---- the probe, connection runs -------------------------------------------------------------

// A camera that answers the status probe's headers and then drips its body a byte at a time:
// the URL put gives up at the probe's bound instead of waiting for the whole body.
TEST(StreamSessionProbe, a_drip_fed_status_answer_fails_the_put_within_the_bound)
{
    test::TestHttpServer server([](const test::SeenRequest &, test::TestHttpServer::Connection &c) {
        c.Send("HTTP/1.0 200 OK\r\nContent-Length: 400\r\n\r\n");
        c.SendInPieces(std::string(400, 'x'), 1, 100); // 40 s in all
    });
    QTemporaryDir dir;
    RecordingHost host;
    StreamSession session(host,
                          std::make_shared<CookieStore>(dir.path().toStdString() + "/cookies.ini"));
    const auto start = Clock::now();
    EXPECT_EQ(session.SetUrl(server.Url("", "admin:pw")), 1);
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(tookMs, 7000);
    EXPECT_GE(tookMs, 4500);
}

// Reports queued by the worker of the previous URL never reach the connection that replaced it.
TEST_F(StreamSessionTest, reports_of_the_previous_connection_are_dropped)
{
    Start();
    ASSERT_EQ(session->SetUrl(camera->adminUrl()), 0);
    ASSERT_TRUE(Pump([&] { return host.framesShown >= 2; }));
    // The worker goes on without the GUI: its reports pile up in the mailbox.
    std::this_thread::sleep_for(400ms);

    test::TestHttpServer silent(
        [](const test::SeenRequest &, test::TestHttpServer::Connection &c) { c.Stall(30000); });
    session->SetConnectInBackground(true);
    const size_t logAtPut = host.log.size();
    const size_t textsAtPut = host.texts.size();
    const int framesAtPut = host.framesShown;
    ASSERT_EQ(session->SetUrl(silent.Url("", "admin:pw")), 0);
    testsupport::runEventsFor(500);

    EXPECT_EQ(host.framesShown, framesAtPut);
    EXPECT_EQ(host.log.size(), logAtPut);
    for (size_t i = textsAtPut; i < host.texts.size(); ++i)
        EXPECT_NE(host.texts[i].second, "Disconnect") << "pane " << host.texts[i].first;
}

TEST(StreamWorkerRetry, the_pause_before_a_retry_is_clamped_to_what_milliseconds_hold)
{
    EXPECT_EQ(RetryWaitMs(3), 3000);
    EXPECT_EQ(RetryWaitMs(0), 0);
    EXPECT_EQ(RetryWaitMs(INT32_MAX), INT32_MAX / 1000 * 1000);
    EXPECT_EQ(RetryWaitMs(-5), 0);
}

} // namespace
