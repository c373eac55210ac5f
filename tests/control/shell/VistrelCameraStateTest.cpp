// SPDX-License-Identifier: MIT
// What the control keeps of the camera and of the values put: the actual-size width of the
// camera-dependent resolution, the camera version asked for later, switches read back as put,
// the camera's submenus at every URL put, and the status bar in actual size.
#include "CameraFixture.h"
#include "VistrelMenu.h"
#include "VistrelUi.h"

#include <QMenu>
#include <QTemporaryDir>

namespace
{

using tavlin::VResult;

bool hasSubmenu(tavlin::Vistrel &control, const QString &title)
{
    for (QAction *action : control.Ui().Menu().Menu()->actions()) {
        if (action->menu() != nullptr && action->text() == title)
            return true;
    }
    return false;
}

class VistrelCameraState : public CameraFixture
{
};

struct Index6Case {
    const char *name;
    const char *version;
    int width;
};

class VistrelActualSizeIndex6 : public CameraFixture,
                                public ::testing::WithParamInterface<Index6Case>
{
};

// Resolution index 6 is 704 x 576 from camera version 506 on and 1280 x 960 before.
TEST_P(VistrelActualSizeIndex6, the_control_takes_the_width_of_the_camera_version)
{
    vxsim::CameraConfig config = cameraConfig();
    config.version = GetParam().version;
    config.state.resolution = 6;
    config.frameRate = 5;
    startCamera(config);
    makeControl();
    connectAs(2);
    ASSERT_TRUE(pumpUntil([&] {
        int32_t index = -1;
        control->get_Resolution(&index);
        return index == 6;
    }));
    control->SetActualSize(true);
    EXPECT_EQ(control->width(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Versions, VistrelActualSizeIndex6,
                         ::testing::Values(Index6Case{"version_506", "506", 704},
                                           Index6Case{"version_505", "505", 1280}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(VistrelCameraState, a_version_asked_for_later_is_stored_with_its_506_flag)
{
    startCamera();
    makeControl();
    connectAs(2);
    ASSERT_TRUE(pumpUntil([&] { return sinkA.events.contains("CamVer 506"); }));
    ASSERT_TRUE(control->Session().IsVersion506());
    camera->setVersion("505");
    ASSERT_EQ(control->GetCamVersion(), VResult::ok());
    ASSERT_TRUE(pumpUntil([&] { return sinkA.events.contains("CamVer 505"); }));
    EXPECT_EQ(control->Session().CameraVersion(), "505");
    EXPECT_FALSE(control->Session().IsVersion506());
}

TEST_F(VistrelCameraState, download_reads_back_the_value_put)
{
    QTemporaryDir folder;
    makeControl();
    ASSERT_EQ(control->put_DownloadPath(folder.path()), VResult::ok());
    int32_t on = -1;
    ASSERT_EQ(control->put_Download(2), VResult::ok());
    control->get_Download(&on);
    EXPECT_EQ(on, 2);
    ASSERT_EQ(control->put_Download(0), VResult::ok());
    control->get_Download(&on);
    EXPECT_EQ(on, 0);
}

// The camera reports its resolutions and qualities again at each connection, so every put
// removes the submenus, also one with the same URL.
TEST_F(VistrelCameraState, every_url_put_removes_the_camera_submenus)
{
    startCamera();
    makeControl();
    connectAs(2);
    ASSERT_TRUE(pumpUntil([&] { return hasSubmenu(*control, QStringLiteral("Resolution")); }));
    ASSERT_EQ(control->put_URL(QString::fromStdString(camera->url("admin", kAdminPassword))),
              VResult::ok());
    EXPECT_FALSE(hasSubmenu(*control, QStringLiteral("Resolution")));
    EXPECT_FALSE(hasSubmenu(*control, QStringLiteral("Quality")));
    EXPECT_TRUE(pumpUntil([&] { return hasSubmenu(*control, QStringLiteral("Resolution")); }));
}

// In actual size the pictures keep their size: the control grows and shrinks by the bar.
TEST_F(VistrelCameraState, the_status_bar_toggle_in_actual_size_resizes_the_control)
{
    startCamera();
    makeControl();
    connectAs(2);
    ASSERT_TRUE(pumpUntil([&] {
        int32_t index = -1;
        control->get_Resolution(&index);
        return index == 3;
    }));
    control->SetStatusBarVisible(false);
    control->SetActualSize(true);
    ASSERT_EQ(control->size(), QSize(640, 480));
    control->SetStatusBarVisible(true);
    EXPECT_EQ(control->size(), QSize(640, 480 + control->StatusBar()->BarHeight()));
    control->SetStatusBarVisible(false);
    EXPECT_EQ(control->size(), QSize(640, 480));
}

} // namespace
