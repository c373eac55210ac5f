// SPDX-License-Identifier: MIT
#include "CameraFixture.h"
#include "VistrelStatusBar.h"

#include <QWindow>

using tavlin::VistrelStatusBar;
using tavlin::VResult;

namespace
{

// Fixture for the camera tests: the simulated camera is started first and the control is built
// after it, so each test body only has to connect.
class VistrelCamera : public CameraFixture
{
protected:
    void SetUp() override
    {
        startCamera();
        makeControl();
    }
};

TEST_F(VistrelCamera, paints_the_camera_pictures_and_its_state)
{
    // connectAs(2) logs in with enough rights for the administrator-only queries used elsewhere;
    // the first picture is awaited before the pane is inspected.
    connectAs(2);
    ASSERT_TRUE(picturesShown());
    tavlin::PicturePane *pane = control->Pane(0);
    EXPECT_EQ(pane->Image().size(), QSize(640, 480));
    // What the pane shows is the camera's last picture, decoded and stretched.
    const QImage expected = QImage::fromData(pane->LastPicture(), "JPG").scaled(pane->size());
    // The grab is converted to RGB32 so that its pixels can be compared channel by channel with
    // the decoded JPEG; only red and green enter the comparison.
    const QImage shown = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int close = 0;
    // Samples a sparse grid, every 37th row from row 40 and every 41st column from column 3, and
    // counts the points whose red plus green difference is under 40. Decoding and stretching
    // differ slightly between the two paths, so the test asks for more than 100 close points
    // rather than an exact match.
    for (int y = 40; y < pane->height(); y += 37) {
        for (int x = 3; x < pane->width(); x += 41) {
            const QColor a = shown.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            close += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) < 40 ? 1 : 0;
        }
    }
    EXPECT_GT(close, 100);

    VistrelStatusBar *bar = control->StatusBar();
    // The Status text comes from the connection and may lag the first picture, so the test waits
    // for it.
    EXPECT_TRUE(pumpUntil([&] { return bar->PaneText(VistrelStatusBar::Status) == "Open"; }));
    EXPECT_EQ(bar->PaneText(VistrelStatusBar::Res), "640 X 480");
    EXPECT_EQ(bar->PaneText(VistrelStatusBar::Qua), "Medium");
    // The Misc pane shows the camera URL with the user name, and the next check makes sure the
    // password is left out.
    EXPECT_TRUE(bar->PaneText(VistrelStatusBar::Misc).startsWith("http://admin:"));
    EXPECT_FALSE(bar->PaneText(VistrelStatusBar::Misc).contains(kAdminPassword));
    // The Index pane only ends in "fps" once a picture rate is known, so the test waits for it.
    EXPECT_TRUE(pumpUntil(
        [&] { return bar->PaneText(VistrelStatusBar::Index).endsWith(QLatin1String("fps")); }));
}

TEST_F(VistrelCamera, sends_pictures_to_the_panes_in_turn_with_the_newest_text_in_font_color)
{
    // The font color packs red in the low byte and blue in the third byte, as the display tests'
    // pairing of 0x000000FF with red also shows.
    ASSERT_TRUE(control->put_FontColor(0x00FF0000u).isOk()); // blue
    // put_Layout(2) sets a 2 x 2 grid, so four pictures fill one round of panes.
    ASSERT_TRUE(control->put_Layout(2).isOk());
    connectAs(1);
    ASSERT_TRUE(picturesShown(4));
    // Only the pane that received the newest picture is drawn in the font color; all the others
    // stay black.
    const int newest = control->CurrentPane();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(control->Pane(i)->TextColor(), i == newest ? QColor(Qt::blue) : QColor(Qt::black))
            << "pane " << i;
    }
    // Successive pictures, so four different ones.
    EXPECT_NE(control->Pane(0)->LastPicture(), control->Pane(1)->LastPicture());
}

TEST_F(VistrelCamera, shows_grey_pictures)
{
    camera->setGrey(true);
    connectAs(1);
    // A grey picture is painted with equal red, green and blue, checked at a third of the pane's
    // width and height.
    ASSERT_TRUE(pumpUntil(
        [&] { return control->Pane(0)->HasPicture() && control->Pane(0)->PictureIsGrey(); }));
    const QImage shown = control->Pane(0)->grab().toImage();
    const QColor c = shown.pixelColor(shown.width() / 3, shown.height() / 3);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());
}

TEST_F(VistrelCamera, a_corrupt_picture_leaves_the_pane_and_the_stream_running)
{
    connectAs(1);
    ASSERT_TRUE(picturesShown());
    // A single pane makes pane 0 receive every picture; the second wait makes sure a picture has
    // arrived after the layout change.
    control->put_Layout(1);
    ASSERT_TRUE(picturesShown());
    // On the window thread, between two of the camera's pictures, as the session hands them.
    const QByteArray before = control->Pane(0)->LastPicture();
    // The corrupt frame is the first half of the last picture, closed with the JPEG end marker
    // 0xFF 0xD9, with every seventh byte from byte 200 on set to 0xFF; the loop bound leaves the
    // two end bytes alone.
    std::vector<uint8_t> corrupt(before.begin(), before.begin() + before.size() / 2);
    corrupt.push_back(0xFF);
    corrupt.push_back(0xD9);
    for (size_t i = 200; i < corrupt.size() - 2; i += 7)
        corrupt[i] = 0xFF;
    // ShowFrame is called directly, on the window thread, just as a frame handed over by the
    // session would be.
    control->ShowFrame(corrupt, {});
    // The pane keeps its previous picture, and the wait that follows shows that later pictures
    // still replace it.
    EXPECT_EQ(control->Pane(0)->LastPicture(), before);
    EXPECT_TRUE(pumpUntil([&] { return control->Pane(0)->LastPicture() != before; }));
}

TEST_F(VistrelCamera, reports_camera_changes_to_every_connected_sink)
{
    // A sink that fails every event is connected before the camera connection, to show that its
    // failure does not stop delivery to the other sinks.
    EventRecorder failing;
    failing.fail = true;
    uint32_t cookie = 0;
    control->Advise(&failing, &cookie);
    // Selects the slice of the extended status that is reported: out of "0123456789" below, the
    // reported value is "123".
    ASSERT_TRUE(control->SetExStatus(1, 3).isOk());
    connectAs(2);
    ASSERT_TRUE(picturesShown());
    // CamVer arrives with the connection; waiting for it makes the changes below come after the
    // connection's own reports.
    ASSERT_TRUE(pumpUntil([&] { return !sinkA.named("CamVer").isEmpty(); }));

    // Resolution, quality and image values travel with the pictures, so the camera closes last.
    camera->setResolution(1);
    camera->setQuality(4);
    vxsim::ImageValues image;
    image.brightness = 77;
    camera->setImageValues(image);
    camera->setUserCheck(1);
    camera->setMotionDetection(true);
    camera->setFrequency(2);
    camera->setServerAudio(1);
    camera->setExStatus("0123456789");
    // Waits until the image values, brightness 77 among them, have reached the sinks.
    ASSERT_TRUE(pumpUntil([&] {
        return !sinkA.named("ExStatus").isEmpty() && sinkA.events.contains("ImageTuning 4 77");
    }));
    ASSERT_TRUE(pumpUntil([&] { return !sinkA.named("SetMotionDetect").isEmpty(); }));
    // The first motion count seen after detection is switched on is only remembered.
    camera->triggerMotion();
    pumpUntil([] { return false; }, 300);
    camera->triggerMotion();
    ASSERT_TRUE(pumpUntil([&] { return !sinkA.named("MotionDetect").isEmpty(); }));
    camera->setOpen(false);
    ASSERT_TRUE(pumpUntil([&] { return sinkA.events.contains("Status 0"); }));
    // Extra time, so that any event fired late after Status 0 would appear in the lists compared
    // below.
    pumpUntil([] { return false; }, 300);

    // Exactly one CamVer event arrives during the whole run.
    EXPECT_EQ(sinkA.named("CamVer"), QStringList{"CamVer 506"});
    EXPECT_TRUE(sinkA.events.contains("Status 0"));
    EXPECT_TRUE(sinkA.events.contains("Resolution 1"));
    EXPECT_TRUE(sinkA.events.contains("Quality 4"));
    EXPECT_TRUE(sinkA.events.contains("ImageTuning 4 77"));
    EXPECT_TRUE(sinkA.events.contains("UserCheck 1"));
    EXPECT_TRUE(sinkA.events.contains("SetMotionDetect 1"));
    EXPECT_TRUE(sinkA.events.contains("Frequency 2"));
    EXPECT_TRUE(sinkA.events.contains("ServerAudio 1"));
    EXPECT_EQ(sinkA.named("ExStatus").last(), "ExStatus 123");
    EXPECT_FALSE(sinkA.named("MotionDetect").isEmpty());
    // Both sinks saw the same events in the same order; a failing sink stops nobody.
    EXPECT_EQ(sinkA.events, sinkB.events);
    // The failing sink came after the window: the events since are the same.
    const auto withoutLayout = [](QStringList events) {
        events.removeIf([](const QString &e) { return e.startsWith(QLatin1String("Layout")); });
        return events;
    };
    EXPECT_EQ(withoutLayout(failing.events), withoutLayout(sinkA.events));

    // The properties read back the camera's last reports: closed, resolution 1 and brightness 77.
    int32_t value = 0;
    control->get_Open(&value);
    EXPECT_EQ(value, 0);
    control->get_Resolution(&value);
    EXPECT_EQ(value, 1);
    control->get_Brightness(&value);
    EXPECT_EQ(value, 77);
}

TEST_F(VistrelCamera, an_empty_url_disconnects_and_pictures_stop)
{
    connectAs(1);
    ASSERT_TRUE(picturesShown());
    // An empty URL returns sFalse, yet it still disconnects, as the user level falling to 0 shows.
    EXPECT_EQ(control->put_URL(QString()), VResult::sFalse());
    EXPECT_EQ(control->UserLevel(), 0);
    // A picture the worker handed over just before it stopped may still be in the mailbox.
    QCoreApplication::processEvents();
    const QByteArray last = control->Pane(0)->LastPicture();
    // For 400 ms no further picture may reach the pane.
    pumpUntil([] { return false; }, 400);
    EXPECT_EQ(control->Pane(0)->LastPicture(), last);
    QString answer;
    // With no login known any more, GetMyself has no answer and returns sFalse.
    EXPECT_EQ(control->GetMyself(&answer), VResult::sFalse());
}

// Losing the native window is the control's window destruction: panes gone, the session asked
// to stop, properties still answer; a new window restores the split.
TEST_F(VistrelCamera, window_destruction_stops_the_session_and_recreation_restores_the_split)
{
    ASSERT_TRUE(control->WindowExists());
    control->put_Layout(3);
    connectAs(1);
    ASSERT_TRUE(picturesShown());

    // The events are cleared so that only the Layout event of the recreated window is counted
    // below.
    sinkA.events.clear();
    control->windowHandle()->destroy();
    EXPECT_FALSE(control->WindowExists());
    int32_t count = -1;
    // Without a native window, the layout reads as 0 panes.
    control->get_Layout(&count);
    EXPECT_EQ(count, 0);
    // A LastWorkerResult of 0 is taken as the sign that the session's worker has stopped.
    EXPECT_TRUE(pumpUntil([&] { return control->Session().LastWorkerResult() == 0; }));
    int32_t interval = 0; // properties still answer
    EXPECT_TRUE(control->get_ShowIntervalTime(&interval).isOk());

    control->hide();
    control->show();
    // Hiding and then showing the widget creates a new native window, which WindowExists reports.
    ASSERT_TRUE(pumpUntil([&] { return control->WindowExists(); }));
    control->get_Layout(&count);
    // The 3 x 3 split that was put before the destruction is restored: 9 panes.
    EXPECT_EQ(count, 9);
    EXPECT_TRUE(pumpUntil([&] { return !sinkA.named("Layout").isEmpty(); }));
    // Exactly one Layout event is sent for the recreated window.
    EXPECT_EQ(sinkA.named("Layout"), QStringList{"Layout 9"});
}

TEST_F(VistrelCamera, get_myself_answers_the_login_once_known)
{
    QString answer;
    EXPECT_EQ(control->GetMyself(&answer), VResult::sFalse());
    connectAs(1);
    // After connectAs(1), the login is known and is answered as "viewer".
    EXPECT_EQ(control->GetMyself(&answer), VResult::ok());
    EXPECT_EQ(answer, "viewer");
    // An ordinary user may change only his own password.
    EXPECT_EQ(control->SetUser("viewer", "new"), VResult::ok());
    EXPECT_EQ(control->SetUser("admin", "new"), VResult::error("You are no authority"));
}

} // namespace
