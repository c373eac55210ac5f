// SPDX-License-Identifier: MIT
// The main window with its real controls against simulated cameras on loopback: a camera that
// sends no pictures for the set time is lost once, and back once its pictures return. The
// watch's passes are run by the test under a clock of its own; only the cameras run in real
// time.
#include "AlarmMsgForm.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "CameraLostWatch.h"
#include "CameraNS.h"
#include "DefaultPanelLayout.h"
#include "EventBox.h"
#include "FirstStartFixture.h"
#include "IVistrel.h"
#include "LayoutNS.h"
#include "MainForm.h"
#include "MainPanel.h"
#include "PictureButton.h"
#include "SimCamera.h"
#include "StationClock.h"
#include "Viewer.h"
#include "ViewerLayout.h"
#include "ViewerNS.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <array>
#include <memory>

namespace
{

constexpr char kCamPassword[] = "cam-pw";

// Runs the event loop until done holds or the deadline passes, looking every 20 ms.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 20000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start();
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}

class CameraLostTest : public FirstStartFixture
{
protected:
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        LayoutNS::setViewerLayout(ViewerLayout::create(4));
        LayoutNS::setPanelLayout(std::make_shared<DefaultPanelLayout>());
        StationClock::setSource([this] { return m_now; });
        AlarmMsgForm::setBell([] {});
    }

    void TearDown() override
    {
        m_watch.reset();
        AlarmMsgForm::closeWindow();
        m_form.reset();
        m_sims = {};
        FirstStartFixture::TearDown();
    }

    void openStation()
    {
        ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
        m_form = std::make_unique<MainForm>();
        QString error;
        ASSERT_TRUE(m_form->loadViewers(&error)) << error.toStdString();
        m_form->showForm();
        m_watch = std::make_unique<CameraLostWatch>();
    }

    vxsim::SimCamera &startSim(int index, const vxsim::Faults &faults = {})
    {
        vxsim::CameraConfig config;
        config.admin = {"admin", kCamPassword};
        config.frameRate = 10;
        config.faults = faults;
        m_sims[std::size_t(index)] = std::make_unique<vxsim::SimCamera>(std::move(config));
        EXPECT_TRUE(m_sims[std::size_t(index)]->start());
        return *m_sims[std::size_t(index)];
    }

    // The camera of that viewer connected to its simulator; its control retries every second.
    Camera *connectCamera(int index)
    {
        Camera *camera = CameraNS::getCamera(index);
        camera->setIP(QStringLiteral("127.0.0.1"));
        camera->setPort(m_sims[std::size_t(index)]->port());
        camera->setLoginID(QStringLiteral("admin"));
        camera->setPassword(QString::fromLatin1(kCamPassword));
        m_form->viewers().viewer(index)->put_ReconnectTryTime(1);
        EXPECT_TRUE(camera->connect());
        return camera;
    }

    qint32 picturesOf(int index) const
    {
        return ViewerNS::getViewer(index)->picturesReceived().value_or(-1);
    }

    int streamRequests(int index) const
    {
        return m_sims[std::size_t(index)]->requestCount("/GetData.cgi");
    }

    // A pass of the watch after the clock moved on.
    void passAfter(int seconds)
    {
        m_now = m_now.addSecs(seconds);
        m_watch->runPass();
    }

    bool marked(int index) const { return m_form->panel().selectButton(index)->isMarked(); }

    int eventsEndingWith(const QString &text) const
    {
        int found = 0;
        const EventBox *box = m_form->panel().eventBox();
        for (int i = 0; i < box->count(); ++i)
            found += box->itemText(i).endsWith(text) ? 1 : 0;
        return found;
    }

    int logLinesEndingWith(const QString &text) const
    {
        int found = 0;
        for (const QString &line : accessLogLines())
            found += line.endsWith(QStringLiteral(" -- admin -- ") + text) ? 1 : 0;
        return found;
    }

    QDateTime m_now{QDate(2026, 3, 2), QTime(9, 0)};
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<CameraLostWatch> m_watch;
    std::array<std::unique_ptr<vxsim::SimCamera>, 3> m_sims;
};

TEST_F(CameraLostTest, a_camera_that_stops_sending_is_lost_once_and_back_once)
{
    openStation();
    startSim(0);
    connectCamera(0);
    ASSERT_TRUE(waitFor([&] { return picturesOf(0) > 0; }));
    passAfter(0);
    QSignalSpy lost(&CameraEvents::instance(), &CameraEvents::cameraLost);
    QSignalSpy back(&CameraEvents::instance(), &CameraEvents::cameraBack);

    // Every stream the camera opens from now on ends before its first picture.
    vxsim::Faults stopped;
    stopped.closeAfterPictures = 0;
    m_sims[0]->setFaults(stopped);
    int requests = streamRequests(0);
    ASSERT_TRUE(waitFor([&] { return streamRequests(0) > requests; }));
    passAfter(0); // pictures still under way when the stream ended count from here
    passAfter(29);
    EXPECT_EQ(lost.count(), 0);
    passAfter(1);
    EXPECT_EQ(lost.count(), 1);
    for (int retry = 0; retry < 3; ++retry) {
        requests = streamRequests(0);
        ASSERT_TRUE(waitFor([&] { return streamRequests(0) > requests; }));
        passAfter(20);
    }
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(back.count(), 0);
    const QString lostText = QStringLiteral("Camera 1 lost");
    EXPECT_EQ(eventsEndingWith(lostText), 1);
    EXPECT_EQ(logLinesEndingWith(lostText), 1);
    ASSERT_NE(AlarmMsgForm::instance(), nullptr);
    EXPECT_TRUE(AlarmMsgForm::instance()->text().contains(lostText));
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));

    m_sims[0]->setFaults({});
    const qint32 before = picturesOf(0);
    ASSERT_TRUE(waitFor([&] { return picturesOf(0) != before; }));
    passAfter(1);
    passAfter(1);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(lost.count(), 1);
    const QString backText = QStringLiteral("Camera 1 back");
    EXPECT_EQ(eventsEndingWith(backText), 1);
    EXPECT_EQ(logLinesEndingWith(backText), 1);
    EXPECT_FALSE(marked(0));
}

TEST_F(CameraLostTest, a_camera_offline_from_the_start_is_lost_after_the_set_delay_only_if_watched)
{
    AppConfigNS::appConfig().CameraLostSec = 10;
    vxsim::Faults silent;
    silent.stall = vxsim::StallPoint::BeforeHeaders;
    openStation();
    startSim(0, silent);
    startSim(2, silent);
    connectCamera(0);
    Camera *takenOff = connectCamera(2);
    // Both are asked and never answer.
    ASSERT_TRUE(waitFor(
        [&] { return m_sims[0]->requestCount("") > 0 && m_sims[2]->requestCount("") > 0; }));
    takenOff->disconnect(); // the operator's choice: camera 3 is not watched
    QSignalSpy lost(&CameraEvents::instance(), &CameraEvents::cameraLost);

    passAfter(0);
    passAfter(9);
    EXPECT_EQ(lost.count(), 0);
    passAfter(1);
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.at(0).at(0).toInt(), 0); // not camera 2 (no address) nor camera 3
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(2));

    // Taken off while lost: the mark goes, and nothing claims the camera came back.
    QSignalSpy back(&CameraEvents::instance(), &CameraEvents::cameraBack);
    CameraNS::getCamera(0)->disconnect();
    passAfter(1);
    EXPECT_FALSE(marked(0));
    EXPECT_EQ(eventsEndingWith(QStringLiteral("Camera 1 back")), 0);
    EXPECT_EQ(logLinesEndingWith(QStringLiteral("Camera 1 back")), 0);
    EXPECT_EQ(back.count(), 1);
}

} // namespace
