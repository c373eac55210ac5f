// SPDX-License-Identifier: MIT
// The configuration and playback windows driving real controls against simulated cameras.
#include "AppCfgForm.h"
#include "CameraSettingsTab.h"
#include "LiveStationFixture.h"
#include "PlaybackForm.h"
#include "RecordingFileList.h"
#include "SearchResultModel.h"
#include "WindowsFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace
{

class WindowsLiveTest : public LiveStationFixture
{
protected:
    void SetUp() override
    {
        LiveStationFixture::SetUp();
        // The windows show the texts of the shipped language file.
        QFile::remove(AppPaths::langFile());
        ASSERT_TRUE(QFile::copy(shippedLangFile(), AppPaths::langFile()));
        LangStrNS::setLangFile(AppPaths::langFile());
        StationDialogs::setInstance(std::make_unique<ScriptedDialogs>(m_asked, m_answers));
        DesktopOpener::setHandler([this](const QUrl &url) {
            m_opened.push_back(url);
            return true;
        });
    }

    // Cameras 1 and 2 streaming from simulators of their own.
    void connectTwoCameras()
    {
        makeControls({0, 1});
        for (int index = 0; index < 2; ++index) {
            m_sims[index] = &startSim(index);
            Camera *camera = configureCamera(index, m_sims[index]->port());
            ASSERT_TRUE(camera->connect());
        }
        for (int index = 0; index < 2; ++index) {
            ASSERT_TRUE(streamRequests(*m_sims[index], 1));
            ASSERT_TRUE(pumpUntil([&] { return CameraNS::getCamera(index)->isConnected(); }));
        }
    }

    // The controls need the event loop to get to their streams, so waiting pumps it.
    static bool streamRequests(const vxsim::SimCamera &sim, int count)
    {
        return pumpUntil([&] { return sim.requestCount("/GetData.cgi") >= count; });
    }

    ScriptedDialogs::Log m_asked;
    ScriptedDialogs::Answers m_answers;
    std::vector<QUrl> m_opened;
    vxsim::SimCamera *m_sims[2] = {};
};

TEST_F(WindowsLiveTest, import_reconnects_the_cameras_even_after_a_failed_import)
{
    connectTwoCameras();
    const int before[2] = {m_sims[0]->requestCount("/GetData.cgi"),
                           m_sims[1]->requestCount("/GetData.cgi")};
    AppCfgForm form;
    m_answers.openFile = path("no-such-file.ini");
    form.button("appImpCfgBtn")->click();
    EXPECT_EQ(m_asked.errors, std::vector<qint16>{6});
    for (int index = 0; index < 2; ++index) {
        EXPECT_TRUE(streamRequests(*m_sims[index], before[index] + 1))
            << "camera " << index + 1 << " streams again";
        EXPECT_TRUE(pumpUntil([&] { return CameraNS::getCamera(index)->isConnected(); }));
    }
}

TEST_F(WindowsLiveTest, a_changed_camera_address_reconnects_that_camera_only)
{
    connectTwoCameras();
    vxsim::SimCamera &moved = startSim(2);
    const int secondBefore = m_sims[1]->requestCount("/GetData.cgi");

    AppCfgForm form;
    form.tabs()->setCurrentIndex(AppCfgForm::CameraTab);
    form.cameraList()->setCurrentRow(0);
    form.cameraTab()->field("camTxt2")->setText(QString::number(moved.port()));
    form.button("fBtn2")->click();
    EXPECT_TRUE(m_asked.infos.empty());

    EXPECT_TRUE(streamRequests(moved, 1));
    EXPECT_TRUE(pumpUntil([&] { return m_sims[0]->openConnections() == 0; }));
    EXPECT_EQ(CameraNS::getCamera(0)->Port(), moved.port());
    // Camera 2 kept its stream: no new request, still connected.
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(m_sims[1]->requestCount("/GetData.cgi"), secondBefore);
    EXPECT_TRUE(CameraNS::getCamera(1)->isConnected());
}

TEST_F(WindowsLiveTest, reconnect_starts_the_chosen_camera_afresh_and_leaves_the_others)
{
    connectTwoCameras();
    const int firstBefore = m_sims[0]->requestCount("/GetData.cgi");
    const int secondBefore = m_sims[1]->requestCount("/GetData.cgi");
    AppCfgForm form;
    form.tabs()->setCurrentIndex(AppCfgForm::CameraTab);
    form.cameraList()->setCurrentRow(0);
    // What is typed but not applied does not count: the stored address is used.
    form.cameraTab()->field("camTxt2")->setText("1");
    form.cameraTab()->reconnectButton()->click();

    EXPECT_TRUE(streamRequests(*m_sims[0], firstBefore + 1));
    EXPECT_TRUE(pumpUntil([&] { return CameraNS::getCamera(0)->isConnected(); }));
    EXPECT_EQ(CameraNS::getCamera(0)->Port(), m_sims[0]->port());
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(m_sims[1]->requestCount("/GetData.cgi"), secondBefore);
    EXPECT_TRUE(CameraNS::getCamera(1)->isConnected());
}

TEST_F(WindowsLiveTest, software_motion_from_the_camera_tab_records_a_camera_without_reports)
{
    // The simulator's street with its car every four seconds, but without status blocks: the
    // camera itself never reports the motion.
    vxsim::CameraConfig config = simConfig();
    config.frameRate = 15;
    config.scene = true;
    config.state.motionDetection = true;
    config.motionPeriodMs = 4000;
    config.faults.statusEvery = 0;
    makeControls({0});
    vxsim::SimCamera &sim = startSim(0, config);
    // The station would switch the simulator's motion detection, and with it the car, off.
    CameraNS::getCamera(0)->setMotionDetection(true);
    Camera *camera = configureCamera(0, sim.port());
    ASSERT_TRUE(camera->connect());
    ASSERT_TRUE(pumpUntil([&] { return sim.picturesSent() >= 2; }));
    ASSERT_FALSE(camera->isRecording());

    AppCfgForm form;
    form.tabs()->setCurrentIndex(AppCfgForm::CameraTab);
    form.cameraList()->setCurrentRow(0);
    EXPECT_EQ(form.cameraTab()->field("camTxt10")->text(), "0");
    form.cameraTab()->field("camTxt10")->setText("50");
    form.button("fBtn1")->click(); // OK: applied and saved
    EXPECT_TRUE(m_asked.infos.empty());
    EXPECT_EQ(camera->SoftwareMotion(), 50);
    EXPECT_EQ(camera->getViewer()->SoftwareMotion(), 50);

    // The station's motion recording, as for a camera that reports motion itself.
    ASSERT_TRUE(pumpUntil([&] { return camera->isRecording(); }, 20000));
    EXPECT_EQ(camera->triggerFlags(), 1);
    ASSERT_TRUE(camera->stopRec());

    // Kept with the camera's settings: saved and read back (a plain file begins with its App
    // section).
    QFile plain(path("export.ini"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("[App]\r\n");
    plain.close();
    ASSERT_TRUE(camera->save(path("export.ini")));
    camera->setSoftwareMotion(0);
    ASSERT_TRUE(camera->load(path("export.ini")));
    EXPECT_EQ(camera->SoftwareMotion(), 50);
    EXPECT_EQ(camera->getViewer()->SoftwareMotion(), 50);
}

TEST_F(WindowsLiveTest, a_recording_made_through_the_station_is_listed_with_its_length_and_plays)
{
    makeControls({0});
    vxsim::SimCamera &sim = startSim(0);
    Camera *camera = configureCamera(0, sim.port());
    camera->setVideoNumFrame(25); // a file of two or three seconds at 10 pictures a second
    camera->setViewer(camera->getViewer());
    ASSERT_TRUE(camera->connect());
    ASSERT_TRUE(pumpUntil([&] { return sim.picturesSent() >= 2; }));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(camera->startRec());
    ASSERT_TRUE(pumpUntil(
        [&] { return !filesIn(camera->VideoPath(), QStringLiteral("*.avi")).isEmpty(); }, 30000));
    ASSERT_TRUE(camera->stopRec());
    const QString name = filesIn(camera->VideoPath(), QStringLiteral("*.avi")).first();
    const QString file = camera->VideoPath() + QLatin1Char('/') + name;
    const qint32 length = CameraNS::getAviLength(file);
    EXPECT_GE(length, 1);

    PlaybackForm form;
    ASSERT_TRUE(pumpUntil([&] { return form.videoList()->count() > 0; }));
    form.videoList()->selectIndex(
        static_cast<int>(filesIn(camera->VideoPath(), QStringLiteral("*.avi")).indexOf(name)));
    EXPECT_EQ(form.videoLabel(3)->text(), QStringLiteral("Length: %1").arg(length));
    EXPECT_EQ(form.videoLabel(0)->text(), QStringLiteral("Camera: 1"));
    form.button("vBtn1")->click();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], QUrl::fromLocalFile(file));

    // The search over the time of the recording finds it too, with its start before its end.
    form.tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);
    form.setStartTime(start);
    form.setEndTime(QDateTime::currentDateTime().addSecs(60));
    form.cameraSelector()->setCurrentIndex(0);
    form.button("vsSearchBtn")->click();
    ASSERT_TRUE(pumpUntil([&] { return !form.isSearching(); }));
    SearchResultModel *result = form.searchResult();
    ASSERT_GE(result->rowCount(), 1);
    int row = -1;
    for (int i = 0; i < result->rowCount(); ++i) {
        if (result->text(i, SearchResultModel::PathColumn) == file) {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    EXPECT_EQ(result->rowAt(row).lengthSeconds, length);
}

} // namespace
