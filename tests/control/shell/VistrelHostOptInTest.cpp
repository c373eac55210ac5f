// SPDX-License-Identifier: MIT
// What a host running many controls asks for: URL puts that never wait for the camera, one
// stop request for every control before destroying them all, and credentials the host
// percent-encodes in the URL.
#include "CameraFixture.h"
#include "SilentListener.h"

#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr int kControls = 16;
// Far below the 3 s and 5 s waits a blocking call would take, far above a loaded machine's
// scheduling gaps.
constexpr qint64 kNeverBlockedMs = 1000;

// The longest stretch the window thread's event loop went without running a 10 ms timer.
class LoopGapWatch
{
public:
    LoopGapWatch()
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestMs = std::max(m_longestMs, m_clock.restart()); });
        m_timer.start();
    }
    qint64 longestMs() const { return m_longestMs; }
    void restart()
    {
        m_clock.restart();
        m_longestMs = 0;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestMs = 0;
};

// A loopback port nothing listens on: connections to it are refused at once.
uint16_t refusingPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::vector<std::unique_ptr<tavlin::Vistrel>> makeControls(int count)
{
    std::vector<std::unique_ptr<tavlin::Vistrel>> controls;
    for (int i = 0; i < count; ++i) {
        auto control = std::make_unique<tavlin::Vistrel>();
        control->resize(176, 144);
        control->show();
        EXPECT_EQ(control->put_ConnectInBackground(1), tavlin::VResult::ok());
        controls.push_back(std::move(control));
    }
    return controls;
}

// Puts each control's URL and returns the longest put.
qint64 putAll(std::vector<std::unique_ptr<tavlin::Vistrel>> &controls,
              const std::vector<std::unique_ptr<SilentListener>> &cameras)
{
    qint64 longestMs = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(controls[i]->put_URL(QString::fromStdString(cameras[i]->url())),
                  tavlin::VResult::ok());
        longestMs = std::max(longestMs, clock.elapsed());
    }
    return longestMs;
}

TEST(VistrelConnectInBackground, is_off_until_the_host_asks_and_takes_only_zero_or_one)
{
    tavlin::Vistrel control;
    int32_t on = -1;
    control.get_ConnectInBackground(&on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(control.put_ConnectInBackground(2), tavlin::VResult::sFalse());
    EXPECT_EQ(control.put_ConnectInBackground(1), tavlin::VResult::ok());
    control.get_ConnectInBackground(&on);
    EXPECT_EQ(on, 1);
}

// Sixteen cameras that take the connection and never answer: neither the first connect nor a
// reconnect pass holds the window thread.
TEST(VistrelConnectInBackground, sixteen_silent_cameras_never_block_the_window_thread)
{
    std::vector<std::unique_ptr<SilentListener>> cameras;
    for (int i = 0; i < kControls; ++i) {
        cameras.push_back(std::make_unique<SilentListener>());
        ASSERT_TRUE(cameras.back()->listening());
    }
    auto controls = makeControls(kControls);
    LoopGapWatch watch;
    pumpUntil([] { return false; }, 100);
    watch.restart();

    const qint64 firstPassMs = putAll(controls, cameras);
    pumpUntil([] { return false; }, 1000);
    const qint64 reconnectPassMs = putAll(controls, cameras);
    pumpUntil([] { return false; }, 500);

    EXPECT_LT(firstPassMs, kNeverBlockedMs);
    EXPECT_LT(reconnectPassMs, kNeverBlockedMs);
    EXPECT_LT(watch.longestMs(), kNeverBlockedMs);
}

TEST(VistrelRequestStop, sixteen_stalled_controls_stop_and_are_destroyed_within_four_seconds)
{
    std::vector<std::unique_ptr<SilentListener>> cameras;
    for (int i = 0; i < kControls; ++i)
        cameras.push_back(std::make_unique<SilentListener>());
    auto controls = makeControls(kControls);
    putAll(controls, cameras);
    pumpUntil([] { return false; }, 300); // every worker is inside its probe by now

    QElapsedTimer clock;
    clock.start();
    for (auto &control : controls)
        EXPECT_EQ(control->RequestStop(), tavlin::VResult::ok());
    const qint64 requestsMs = clock.elapsed();
    controls.clear();

    EXPECT_LT(requestsMs, kNeverBlockedMs);
    EXPECT_LT(clock.elapsed(), 4000);
}

class VistrelHostOptIn : public CameraFixture
{
};

TEST_F(VistrelHostOptIn, a_background_connect_reaches_the_camera_and_shows_pictures)
{
    startCamera();
    makeControl();
    control->put_ConnectInBackground(1);
    connectAs(2);
    EXPECT_TRUE(picturesShown());
}

TEST_F(VistrelHostOptIn, a_failed_background_probe_counts_as_a_retry)
{
    makeControl();
    control->put_ConnectInBackground(1);
    control->put_ReconnectTryNum(1);
    control->put_ReconnectTryTime(0);
    const QString url = QStringLiteral("http://admin:pw@127.0.0.1:%1").arg(refusingPort());
    ASSERT_EQ(control->put_URL(url), tavlin::VResult::ok());
    ASSERT_TRUE(pumpUntil([&] { return control->Session().LastWorkerResult() == 2; }));
    pumpUntil([&] { return control->StatusBar()->PaneText(5) == QLatin1String("Disconnect"); });
    EXPECT_EQ(control->StatusBar()->PaneText(5), QStringLiteral("Disconnect"));
}

TEST_F(VistrelHostOptIn, a_control_asked_to_stop_connects_afresh_on_the_next_url)
{
    startCamera();
    makeControl();
    connectAs(2);
    ASSERT_TRUE(picturesShown());
    EXPECT_EQ(control->RequestStop(), tavlin::VResult::ok());
    ASSERT_TRUE(pumpUntil([&] { return control->Session().LastWorkerResult() == 0; }));

    const uint64_t before = control->PicturesReceived();
    connectAs(2);
    EXPECT_TRUE(pumpUntil([&] { return control->PicturesReceived() > before + 3; }));
}

// A host watching for a camera that stopped sending compares two readings of the count.
TEST_F(VistrelHostOptIn, the_received_picture_count_grows_only_while_pictures_arrive)
{
    startCamera();
    makeControl();
    connectAs(2);
    ASSERT_TRUE(picturesShown());
    const auto received = [this] {
        int32_t count = -1;
        EXPECT_EQ(control->GetPicturesReceived(&count), tavlin::VResult::ok());
        return count;
    };
    const int32_t first = received();
    EXPECT_GT(first, 0);
    EXPECT_TRUE(pumpUntil([&] { return received() > first; }));

    control->RequestStop();
    ASSERT_TRUE(pumpUntil([&] { return control->Session().LastWorkerResult() == 0; }));
    const int32_t stopped = received();
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(received(), stopped);
    EXPECT_EQ(control->GetPicturesReceived(nullptr).code(), tavlin::VResult::Code::Error);
}

// The host escapes every character that would end the user part or the authority early.
TEST_F(VistrelHostOptIn, percent_encoded_credentials_log_in)
{
    vxsim::CameraConfig config = cameraConfig();
    config.admin = {"ad@m/n", "p@ss:w/r?d#1%"}; // Basic keeps ":" out of a user name
    startCamera(config);
    makeControl();
    const std::string url =
        "http://ad%40m%2Fn:p%40ss%3Aw%2Fr%3Fd%231%25@127.0.0.1:" + std::to_string(camera->port());
    ASSERT_EQ(control->put_URL(QString::fromStdString(url)), tavlin::VResult::ok());
    EXPECT_TRUE(pumpUntil([&] { return control->UserLevel() == 2; }));
}

// Typed raw, those characters would send the request to another address: the control refuses
// the URL and says what to do.
TEST_F(VistrelHostOptIn, a_raw_slash_question_mark_or_hash_in_the_password_is_refused_clearly)
{
    startCamera();
    makeControl();
    for (const char *password : {"s3/x", "s3?x", "s3#x"}) {
        const std::string url = "http://admin:" + std::string(password) +
                                "@127.0.0.1:" + std::to_string(camera->port());
        EXPECT_EQ(control->put_URL(QString::fromStdString(url)), tavlin::VResult::sFalse())
            << password;
        EXPECT_TRUE(control->StatusBar()->PaneText(6).contains(QLatin1String("%2F"))) << password;
        EXPECT_FALSE(control->StatusBar()->PaneText(6).contains(QLatin1String("s3")));
    }
}

} // namespace
