// SPDX-License-Identifier: MIT
// The control with an MJPEG-over-HTTP camera (CameraKind 1), on the simulator's MJPEG mode.
#include "CameraFixture.h"
#include "VistrelStatusBar.h"
#include "VistrelUi.h"

#include <QAction>
#include <QMenu>

using tavlin::VistrelStatusBar;
using tavlin::VResult;

namespace
{

class VistrelMjpegCamera : public CameraFixture
{
protected:
    // SetUp switches on the simulator's MJPEG mode and its digest setting before startCamera, and
    // only then builds the control, so the control meets a camera already serving MJPEG.
    void SetUp() override
    {
        vxsim::CameraConfig config = cameraConfig();
        config.mjpeg.on = true;
        config.mjpeg.digest = true;
        startCamera(config);
        makeControl();
    }
    // StreamUrl puts the admin name and password in the URL itself and takes the port from the
    // running simulator, so each test reaches the fixture's own camera on the loopback address.
    QString StreamUrl() const
    {
        return QStringLiteral("http://admin:%1@127.0.0.1:%2/video.mjpg")
            .arg(QString::fromLatin1(kAdminPassword))
            .arg(camera->port());
    }
    QString misc() const { return control->StatusBar()->PaneText(VistrelStatusBar::Misc); }
    bool menuShows(const QString &text)
    {
        // Removals are applied before the items are read, so visibility matches the camera kind in
        // force at this moment.
        control->Ui().Menu().ApplyRemovals();
        for (QAction *action : control->Ui().Menu().Menu()->actions())
            if (action->text() == text)
                return action->isVisible();
        // A menu item that is absent and one that is hidden both give false here.
        return false;
    }
};

TEST_F(VistrelMjpegCamera, shows_pictures_and_fires_the_open_status)
{
    ASSERT_EQ(control->put_CameraKind(1), VResult::ok());
    ASSERT_EQ(control->put_URL(StreamUrl()), VResult::ok());
    ASSERT_TRUE(picturesShown());
    EXPECT_TRUE(pumpUntil([&] { return !sinkA.named("Status").isEmpty(); }));
    EXPECT_EQ(sinkA.named("Status"), QStringList{"Status 1"});
    int32_t received = 0;
    EXPECT_TRUE(pumpUntil([&] {
        control->GetPicturesReceived(&received);
        return received >= 3;
    }));
}

TEST_F(VistrelMjpegCamera, refuses_the_camera_family_commands_and_hides_their_menu_items)
{
    ASSERT_EQ(control->put_CameraKind(1), VResult::ok());
    ASSERT_EQ(control->put_URL(StreamUrl()), VResult::ok());
    ASSERT_TRUE(picturesShown());
    // The baseline is taken after pictures arrive, so only requests caused by the refused commands
    // below could change it.
    const int requests = camera->requestCount("");

    const VResult rotate = control->put_Rotate(1);
    EXPECT_EQ(rotate.code(), VResult::Code::Error);
    EXPECT_TRUE(misc().contains(QStringLiteral("does not take the commands")));
    EXPECT_EQ(control->GetCamVersion().code(), VResult::Code::Error);
    QByteArray answer;
    int32_t size = 0;
    EXPECT_EQ(control->ExCmd(QStringLiteral("GetStatus.cgi"), &answer, &size).code(),
              VResult::Code::Error);
    EXPECT_EQ(control->put_Audio(1).code(), VResult::Code::Error);
    EXPECT_FALSE(menuShows(QStringLiteral("Rotate")));
    EXPECT_FALSE(menuShows(QStringLiteral("I am...")));
    // Nothing of it reached the camera.
    EXPECT_EQ(camera->requestCount(""), requests);

    // The next URL of the camera family brings them back.
    ASSERT_EQ(control->put_CameraKind(0), VResult::ok());
    // The result of this put is not checked; the test only needs kind 0 to be applied so the menu
    // can be read again.
    control->put_URL(QString());
    EXPECT_TRUE(menuShows(QStringLiteral("Rotate")));
    EXPECT_TRUE(menuShows(QStringLiteral("I am...")));
}

TEST_F(VistrelMjpegCamera, takes_only_the_kinds_it_knows)
{
    // Out-of-range kinds are answered with sFalse rather than an error, and the stored kind stays
    // at its starting value 0.
    for (const int32_t kind : {-1, 3})
        EXPECT_EQ(control->put_CameraKind(kind), VResult::sFalse()) << kind;
    int32_t kind = -1;
    ASSERT_EQ(control->get_CameraKind(&kind), VResult::ok());
    EXPECT_EQ(kind, 0);
}

} // namespace
