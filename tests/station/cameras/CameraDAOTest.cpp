// SPDX-License-Identifier: MIT
#include "CameraDAO.h"
#include "Camera.h"
#include "IniFile.h"
#include "Schedule.h"
#include "ScheduleItemNS.h"
#include "StationFixture.h"
#include "Viewer.h"

namespace
{

class CameraDAOTest : public StationFixture
{
protected:
    void installHooks()
    {
        AppConfigNS::RecordHooks hooks;
        CameraDAO::addStoreHooks(hooks);
        AppConfigNS::setRecordHooks(hooks);
    }

    static QByteArray plainConfig()
    {
        return "[App]\nVIEWER_LAYOUT=16\n"
               "[Camera4]\nIP=10.1.1.4\nPORT=8080\nLOGIN_ID=admin\nPASSWORD=pw\n"
               "VIDEO_FRAME_RATE=12\nVIDEO_NUMBER_OF_FRAME=300\nAUTO_RECORDING=1\n"
               "MOTION_DETECTION=2\nSCHEDULE=0,8,-1,-1,2,0;30,20,-1,-1,-1,600\n";
    }
};

TEST_F(CameraDAOTest, registry_gives_sixteen_cameras_with_their_own_folders)
{
    EXPECT_EQ(CameraNS::count(), 16);
    EXPECT_EQ(CameraNS::getCamera(16), nullptr);
    EXPECT_EQ(CameraNS::getCamera(-1), nullptr);
    Camera *camera = CameraNS::getCamera(3);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Num(), 4);
    EXPECT_TRUE(camera->VideoPath().endsWith(QStringLiteral("/video/cam4")));
    EXPECT_TRUE(camera->SnapshotPath().endsWith(QStringLiteral("/snapshot/cam4")));
    EXPECT_TRUE(QFileInfo(camera->VideoPath()).isDir());
    ASSERT_NE(camera->getSchedule(), nullptr);
    EXPECT_EQ(camera->getSchedule()->getCamera(), camera);
    ASSERT_NE(camera->getViewer(), nullptr);
    EXPECT_EQ(camera->getViewer()->getCamera(), camera);
    EXPECT_EQ(CameraNS::getCamera(3), camera);
}

TEST_F(CameraDAOTest, load_reads_the_section_of_the_camera_number)
{
    IniFile document;
    ASSERT_TRUE(document.loadData(plainConfig().constData(), std::size_t(plainConfig().size())));
    Camera *camera = CameraDAO::createAndLoad(3, document);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->IP(), QStringLiteral("10.1.1.4"));
    EXPECT_EQ(camera->Port(), 8080);
    EXPECT_EQ(camera->LoginID(), QStringLiteral("admin"));
    EXPECT_EQ(camera->Password(), QStringLiteral("pw"));
    EXPECT_EQ(camera->VideoFrameRate(), 12);
    EXPECT_EQ(camera->VideoNumFrame(), 300);
    EXPECT_TRUE(camera->isAutoRec());
    EXPECT_FALSE(camera->MotionDetection()); // only 1 means on
    EXPECT_TRUE(camera->MotionDetectedRec());
    EXPECT_EQ(camera->getSchedule()->getItems().size(), 2U);
    EXPECT_EQ(camera->PreRecordSeconds(), 0); // set up before pre-record: records as it did

    // A camera without a section takes the reading defaults.
    Camera *other = CameraDAO::createAndLoad(0, document);
    EXPECT_EQ(other->IP(), QString());
    EXPECT_EQ(other->Port(), 80);
    EXPECT_EQ(other->VideoFrameRate(), 30);
    EXPECT_EQ(other->VideoNumFrame(), 500);
    EXPECT_TRUE(other->VideoPath().endsWith(QStringLiteral("/video/cam1")));
    EXPECT_EQ(other->PreRecordSeconds(), 5); // the camera an operator adds next
}

TEST_F(CameraDAOTest, setters_keep_folders_and_create_new_ones)
{
    Camera *camera = CameraNS::getCamera(1);
    const QString before = camera->VideoPath();
    camera->setVideoPath(QString());
    EXPECT_EQ(camera->VideoPath(), before);
    camera->setVideoPath(path("rec/cam2/new"));
    EXPECT_EQ(camera->VideoPath(), path("rec/cam2/new"));
    EXPECT_TRUE(QFileInfo(path("rec/cam2/new")).isDir());
}

TEST_F(CameraDAOTest, every_full_save_writes_cameras_and_schedules)
{
    installHooks();
    QDir().mkpath(AppPaths::dataFolder());
    QFile file(AppPaths::configFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(plainConfig());
    file.close();
    ASSERT_TRUE(AppConfigNS::initialize());

    Camera *camera = CameraNS::getCamera(3);
    EXPECT_EQ(camera->IP(), QStringLiteral("10.1.1.4"));
    ASSERT_EQ(camera->getSchedule()->getItems().size(), 2U);
    camera->setPassword(QStringLiteral("changed"));
    camera->getSchedule()->rmvItem(1);
    CameraNS::getCamera(15)->setIP(QStringLiteral("cam16.local"));

    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true)); // the full save, encrypted
    EXPECT_TRUE(AppConfigNS::isEncryptedFile(QString()));
    ASSERT_TRUE(AppConfigNS::exportConfig(path("plain.ini"), false));
    IniFile saved;
    ASSERT_TRUE(saved.loadFile(path("plain.ini")));
    EXPECT_EQ(saved.text("Camera4", "PASSWORD", "?", 255), QStringLiteral("changed"));
    EXPECT_EQ(saved.text("Camera4", "SCHEDULE", "?", 1024), QStringLiteral("30,20,-1,-1,-1,600"));
    EXPECT_EQ(saved.text("Camera16", "IP", "?", 255), QStringLiteral("cam16.local"));
    EXPECT_EQ(saved.text("Camera1", "MOTION_DETECTION", "?", 255), QStringLiteral("0"));

    // A fresh start reads back what the save wrote.
    restartStation();
    installHooks();
    ASSERT_TRUE(AppConfigNS::initialize());
    EXPECT_EQ(CameraNS::getCamera(3)->Password(), QStringLiteral("changed"));
    EXPECT_EQ(CameraNS::getCamera(3)->getSchedule()->getItems().size(), 1U);
    EXPECT_EQ(CameraNS::getCamera(15)->IP(), QStringLiteral("cam16.local"));

    // An import reloads the camera records but not their schedules.
    ASSERT_TRUE(AppConfigNS::importConfig(path("plain.ini")));
    EXPECT_EQ(CameraNS::getCamera(3)->getSchedule()->getItems().size(), 1U);
}

TEST_F(CameraDAOTest, per_camera_save_while_held_waits_for_the_full_save)
{
    installHooks();
    ASSERT_TRUE(AppConfigNS::initialize());
    ASSERT_TRUE(AppConfigNS::exportConfig(QString(), true));
    QFile file(AppPaths::configFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    CameraNS::getCamera(0)->setIP(QStringLiteral("10.9.9.9"));
    EXPECT_TRUE(CameraNS::getCamera(0)->save(QString()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // Aimed at another file the section and schedule are written at once.
    ASSERT_TRUE(CameraNS::getCamera(0)->save(path("one.ini")));
    IniFile one;
    ASSERT_TRUE(one.loadFile(path("one.ini")));
    EXPECT_EQ(one.text("Camera1", "IP", "?", 255), QStringLiteral("10.9.9.9"));
    EXPECT_EQ(one.text("Camera1", "SCHEDULE", "?", 1024), QString());
}

} // namespace
