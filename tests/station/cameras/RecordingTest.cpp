// SPDX-License-Identifier: MIT
#include "AppEvent.h"
#include "AppEventNS.h"
#include "CameraEvents.h"
#include "CameraFO.h"
#include "LiveStationFixture.h"
#include "ReconnectTimer.h"

#include "../../control/shell/RecordedAvi.h"

#include <QTcpServer>

namespace
{

// Camera 5 (index 4) on a simulated camera, recording into the scratch folder.
class RecordingTest : public LiveStationFixture
{
protected:
    static constexpr int kIndex = 4;

    void SetUp() override
    {
        LiveStationFixture::SetUp();
        makeControls({kIndex});
        m_sim = &startSim(kIndex);
        m_camera = configureCamera(kIndex, m_sim->port());
        m_camera->setVideoNumFrame(3); // a file every few pictures
        m_camera->setMotionDetection(true);
        m_camera->setViewer(m_camera->getViewer());
    }

    QStringList videos() const { return filesIn(m_camera->VideoPath(), QStringLiteral("*.avi")); }

    // Waits for a finished AVI file whose name starts with prefix.
    bool videoWithPrefix(const QString &prefix)
    {
        return pumpUntil([&] {
            const QStringList files = videos();
            return std::any_of(files.begin(), files.end(),
                               [&](const QString &f) { return f.startsWith(prefix); });
        });
    }

    // A stopped recording's last file is named by the control's writer thread a moment later.
    bool lastVideoClosed()
    {
        return pumpUntil([&] {
            return QDir(m_camera->VideoPath())
                .entryList({QStringLiteral(".avi-*.part")}, QDir::Files | QDir::Hidden)
                .isEmpty();
        });
    }

    void clearVideos()
    {
        for (const QString &file : videos())
            QFile::remove(m_camera->VideoPath() + QLatin1Char('/') + file);
    }

    vxsim::SimCamera *m_sim = nullptr;
    Camera *m_camera = nullptr;
};

TEST_F(RecordingTest, motion_starts_a_motion_recording_and_stop_resets_the_prefix)
{
    int motionEvents = 0;
    QString eventText;
    QObject context;
    QObject::connect(&CameraEvents::instance(), &CameraEvents::motionDetected, &context,
                     [&](int index, const std::shared_ptr<AppEvent> &event) {
                         EXPECT_EQ(index, kIndex);
                         ++motionEvents;
                         eventText = event ? event->Desc() : QString();
                     });
    ASSERT_TRUE(m_camera->connect());
    ASSERT_TRUE(pumpUntil([&] { return m_sim->picturesSent() >= 3; }));
    m_sim->setMotionDetection(true);
    // The control only remembers the first count it sees after detection is switched on.
    ASSERT_TRUE(pumpUntil([&] {
        m_sim->triggerMotion();
        pumpUntil([] { return false; }, 200);
        return motionEvents > 0;
    }));
    // A trigger of the loop above that the control had not seen yet would start a new motion
    // recording after the stop below: let every one arrive first.
    for (int seen = -1; seen != motionEvents;) {
        seen = motionEvents;
        pumpUntil([] { return false; }, 1000);
    }
    EXPECT_EQ(eventText, QStringLiteral("Camera 5 Motion Detected!"));
    EXPECT_EQ(m_camera->triggerFlags(), 1);
    EXPECT_TRUE(m_camera->isRecording());
    ASSERT_TRUE(videoWithPrefix(QStringLiteral("r-5_!1_")));

    ASSERT_TRUE(m_camera->stopRec());
    EXPECT_FALSE(m_camera->isRecording());
    EXPECT_EQ(m_camera->getViewer()->VideoFilePrefix(), QStringLiteral("r-5_!0_"));
    EXPECT_EQ(m_camera->getViewer()->SnapshotFilePrefix(), QStringLiteral("s-5_!0_"));
    ASSERT_TRUE(lastVideoClosed());
    clearVideos();
    ASSERT_TRUE(m_camera->startRec());
    ASSERT_TRUE(videoWithPrefix(QStringLiteral("r-5_!0_")));
    for (const QString &file : videos())
        EXPECT_TRUE(file.startsWith(QStringLiteral("r-5_!0_"))) << file.toStdString();
}

// Motion and schedules record the seconds before their start; the operator's own start records
// from the moment the button is pressed.
struct PreRecordStart {
    const char *name;
    bool (*start)(Camera &camera, int index);
    int secondsBefore;
};

class PreRecordRecordingTest : public RecordingTest,
                               public ::testing::WithParamInterface<PreRecordStart>
{
protected:
    // The number the simulated camera gave the newest picture the viewer has.
    int64_t newestSequence()
    {
        const QString saved = path(QStringLiteral("newest.jpg"));
        if (!m_controls[kIndex]->SaveCurrentJpg(saved).isOk())
            return -1;
        QFile file(saved);
        return file.open(QIODevice::ReadOnly) ? SequenceOf(file.readAll()) : -1;
    }
};

TEST_P(PreRecordRecordingTest, the_file_begins_with_the_seconds_its_start_asks_for)
{
    constexpr int kRate = 10; // the simulator's pictures per second
    m_camera->setPreRecordSeconds(2);
    m_camera->setVideoNumFrame(500); // one file
    m_camera->setViewer(m_camera->getViewer());
    ASSERT_TRUE(m_camera->connect());
    ASSERT_TRUE(pumpUntil([&] { return m_sim->picturesSent() >= 4 * kRate; }));
    EXPECT_EQ(m_camera->getViewer()->PreRecordSeconds(), 2);

    const int64_t atStart = newestSequence();
    ASSERT_GE(atStart, 0);
    ASSERT_TRUE(GetParam().start(*m_camera, kIndex));
    ASSERT_TRUE(m_camera->isRecording());
    const uint64_t sent = m_sim->picturesSent();
    ASSERT_TRUE(pumpUntil([&] { return m_sim->picturesSent() >= sent + 5; }));
    ASSERT_TRUE(m_camera->stopRec());
    ASSERT_TRUE(pumpUntil([&] { return videos().size() == 1; }));
    // The operator's start leaves the setting as it was for the next motion.
    EXPECT_EQ(m_camera->getViewer()->PreRecordSeconds(), 2);

    const QList<QByteArray> pictures =
        AviPictures(m_camera->VideoPath() + QLatin1Char('/') + videos().front());
    ASSERT_FALSE(pictures.isEmpty());
    EXPECT_NEAR(double(atStart - SequenceOf(pictures.front())),
                double(GetParam().secondsBefore * kRate), 2.0);
}

bool startOnMotion(Camera &camera, int /*index*/)
{
    return camera.reactMotionDetected();
}

bool startByOperator(Camera & /*camera*/, int index)
{
    CameraNS::toggleRec(index);
    return true;
}

INSTANTIATE_TEST_SUITE_P(Starts, PreRecordRecordingTest,
                         ::testing::Values(PreRecordStart{"motion", startOnMotion, 2},
                                           PreRecordStart{"operator", startByOperator, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(RecordingTest, snapshot_during_a_motion_recording_resets_the_prefix)
{
    ASSERT_TRUE(m_camera->connect());
    ASSERT_TRUE(m_camera->reactMotionDetected());
    ASSERT_TRUE(videoWithPrefix(QStringLiteral("r-5_!1_")));

    ASSERT_TRUE(m_camera->snapshot());
    EXPECT_EQ(m_camera->triggerFlags(), 0);
    EXPECT_TRUE(m_camera->isRecording());
    clearVideos();
    ASSERT_TRUE(videoWithPrefix(QStringLiteral("r-5_!0_")));
    EXPECT_TRUE(pumpUntil([&] {
        return !filesIn(m_camera->SnapshotPath(), QStringLiteral("s-5_!*.jpg")).isEmpty();
    }));
}

TEST_F(RecordingTest, auto_recording_starts_on_connect)
{
    m_camera->setAutoRec(true);
    ASSERT_TRUE(m_camera->connect());
    EXPECT_TRUE(m_camera->isRecording());
    ASSERT_TRUE(videoWithPrefix(QStringLiteral("r-5_!0_")));
}

TEST_F(RecordingTest, failures_to_record_go_to_the_event_list_not_into_boxes)
{
    // A folder that cannot be made (its parent is a file): every start fails at its first
    // picture, as on a read-only disk.
    QFile blocker(path(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = path(QStringLiteral("blocked/cam5"));
    m_camera->setVideoPath(folder);
    m_camera->setViewer(m_camera->getViewer());
    QStringList lines;
    QObject context;
    QObject::connect(
        &CameraEvents::instance(), &CameraEvents::recordWarning, &context,
        [&](int index, const QString &, const QString &, const std::shared_ptr<AppEvent> &event) {
            EXPECT_EQ(index, kIndex);
            lines << (event ? event->Desc() : QString());
        });
    ASSERT_TRUE(m_camera->connect());

    for (int alarm = 1; alarm <= 3; ++alarm) {
        ASSERT_TRUE(m_camera->reactMotionDetected()); // starts a recording that fails
        ASSERT_TRUE(pumpUntil([&] { return lines.size() >= alarm; })) << "alarm " << alarm;
        EXPECT_FALSE(m_camera->isRecording());
    }

    const QString expected = QStringLiteral("Camera 5: Create file error - Can't create file! "
                                            "Please check the path \"") +
                             folder + QStringLiteral("\". Now stop the current record service.");
    EXPECT_EQ(lines, QStringList({expected, expected, expected}));
    ASSERT_NE(AppEventNS::getLastEvent(), nullptr);
    EXPECT_EQ(AppEventNS::getLastEvent()->Desc(), expected);
    pumpUntil([] { return false; }, 200); // a box the control opened late would show by now
    EXPECT_TRUE(m_camera->getViewer()
                    ->RealObject()
                    ->widget()
                    ->findChildren<QWidget *>(QStringLiteral("recordWarning"))
                    .isEmpty());
}

TEST_F(RecordingTest, operations_on_a_camera_not_connected_change_nothing)
{
    EXPECT_FALSE(m_camera->startRec());
    EXPECT_FALSE(m_camera->snapshot());
    EXPECT_FALSE(m_camera->stopRec());
    EXPECT_FALSE(m_camera->reactMotionDetected()); // not connected: no recording
    EXPECT_EQ(m_camera->triggerFlags(), 1);        // but the flag and snapshot prefix are set
    EXPECT_EQ(m_camera->getViewer()->SnapshotFilePrefix(), QStringLiteral("s-5_!1_"));
    EXPECT_FALSE(m_camera->isRecording());
}

TEST_F(RecordingTest, connect_with_new_parameters_goes_through_a_disconnect)
{
    ASSERT_TRUE(m_camera->connect());
    const QString url = m_camera->getURL(Camera::UrlKind::WithLogin);
    const QString port = QString::number(m_sim->port());
    // The same URL, or a port out of range, changes nothing.
    EXPECT_FALSE(
        m_camera->connect({QStringLiteral("127.0.0.1"), port, QString::fromLatin1(kCamAdmin),
                           QString::fromLatin1(kCamPassword)}));
    EXPECT_FALSE(m_camera->connect({QStringLiteral("127.0.0.1"), QStringLiteral("0")}));
    EXPECT_FALSE(m_camera->connect({QStringLiteral("127.0.0.1"), QStringLiteral("65536")}));
    EXPECT_EQ(m_camera->getURL(Camera::UrlKind::WithLogin), url);
    // IP and Port do not change while connected.
    m_camera->setPort(1);
    EXPECT_EQ(m_camera->Port(), m_sim->port());

    auto &other = startSim(1);
    ASSERT_TRUE(
        m_camera->connect({QStringLiteral("127.0.0.1"), QString::number(other.port()),
                           QString::fromLatin1(kCamAdmin), QString::fromLatin1(kCamPassword)}));
    EXPECT_EQ(m_camera->Port(), other.port());
    EXPECT_TRUE(pumpUntil([&] { return other.picturesSent() >= 2; }));
    EXPECT_EQ(m_camera->getURL(Camera::UrlKind::HostOnly),
              QStringLiteral("http://127.0.0.1:%1").arg(other.port()));
}

TEST_F(RecordingTest, password_with_reserved_characters_signs_in_at_the_camera)
{
    m_sim->setUsers({kCamAdmin, kEscapedPassword}, {});
    m_camera->setPassword(QString::fromLatin1(kEscapedPassword));
    m_camera->setViewer(m_camera->getViewer());
    EXPECT_EQ(
        m_camera->getURL(Camera::UrlKind::WithLogin),
        QStringLiteral("http://admin:p%40ss%3Aw%2Fo%3Fr%23d%25@127.0.0.1:%1").arg(m_sim->port()));
    ASSERT_TRUE(m_camera->connect());
    ASSERT_TRUE(pumpUntil([&] { return m_sim->picturesSent() >= 2; }));
    bool signedIn = false;
    for (const vxsim::RequestRecord &request : m_sim->requests()) {
        if (request.path == "/GetData.cgi" && request.status == 200 && request.user == kCamAdmin)
            signedIn = true;
    }
    EXPECT_TRUE(signedIn);
}

TEST_F(RecordingTest, camera_refused_at_start_is_connected_by_the_reconnect_timer)
{
    // A control that probes in the foreground answers S_FALSE for a camera that is down.
    ASSERT_TRUE(m_camera->getViewer()->RealObject()->put_ConnectInBackground(0).isOk());
    const uint16_t port = m_sim->port();
    m_sim->stop();
    ASSERT_FALSE(m_camera->connect());
    EXPECT_FALSE(m_camera->isConnected());

    ReconnectTimer timer;
    timer.runPass(); // nobody logged in: nothing happens
    ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    timer.runPass(); // the camera is still down
    EXPECT_FALSE(m_camera->isConnected());

    vxsim::SimCamera back(simConfig());
    ASSERT_TRUE(back.start(port));
    timer.runPass();
    EXPECT_TRUE(m_camera->isConnected());
    EXPECT_TRUE(pumpUntil([&] { return back.picturesSent() >= 3; }));

    // After a disconnect the next pass connects again.
    ASSERT_TRUE(m_camera->disconnect());
    EXPECT_FALSE(m_camera->isConnected());
    timer.runPass();
    EXPECT_TRUE(m_camera->isConnected());
}

TEST_F(RecordingTest, camera_offline_at_start_comes_back_once_it_answers)
{
    const uint16_t port = m_sim->port();
    m_sim->stop();
    ASSERT_TRUE(m_camera->connect()); // the control probes on its worker and keeps trying
    vxsim::SimCamera back(simConfig());
    ASSERT_TRUE(back.start(port));
    EXPECT_TRUE(pumpUntil([&] { return back.picturesSent() >= 3; }, 30000));
    ASSERT_TRUE(m_camera->startRec());
    EXPECT_TRUE(videoWithPrefix(QStringLiteral("r-5_!0_")));
}

TEST_F(RecordingTest, set_motion_detect_event_changes_only_the_record)
{
    CameraEvents::instance().handleSetMotionDetect(kIndex, 0);
    EXPECT_FALSE(m_camera->MotionDetection());
    CameraEvents::instance().handleSetMotionDetect(kIndex, 1);
    EXPECT_TRUE(m_camera->MotionDetection());
}

} // namespace
