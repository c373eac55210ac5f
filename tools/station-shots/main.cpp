// SPDX-License-Identifier: MIT
// station-shots OUT_FOLDER: the station as a newcomer meets it, under a real X server
// (QT_QPA_PLATFORM=xcb, e.g. inside xvfb-run with a 1024x768 screen). It serves four simulated
// cameras on loopback, makes a demo station folder configured for them, starts the station,
// logs in as admin/admin and keeps screenshots of the login window, the main window in layouts
// 4 and 16, full screen, the lock, every tab of the configuration window, the playback window
// with a recording the station made (its lists, search, timeline and player), and the date and
// time picker. It checks on the screen what a person would see: the highlight frame around the
// highlighted viewer and live pictures in every camera's pane (its pixels change over time).
// Exit code 0 when every check passed.
//
// station-shots --mixed OUT_FOLDER: the same station with cameras of every kind side by side:
// two of the design's cameras and a plain MJPEG-over-HTTP camera from the simulator, and an RTSP
// camera from the test RTSP camera (sim/rtsp, GStreamer's RTSP server through python3-gi). It
// checks live pictures in all four panes and keeps the main window and the configuration
// window's camera tab with the RTSP camera chosen.

#include "AppCfgForm.h"
#include "AuthForm.h"
#include "CalendarForm.h"
#include "DemoStation.h"
#include "LockForm.h"
#include "MainForm.h"
#include "MainPanel.h"
#include "PictureButton.h"
#include "PlaybackForm.h"
#include "RecordingFileList.h"
#include "RecordingPlayback.h"
#include "RecordingPlayer.h"
#include "SearchResultModel.h"
#include "SimServer.h"
#include "StreetScene.h"
#include "TimelinePage.h"
#include "TimelineView.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace
{

constexpr int kCameras = 4;
const QColor kBackground(192, 192, 255);

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Runs the event loop until the condition holds. The loop sleeps between events, so the run
// leaves the processor to the station and to whatever else the machine runs.
bool waitUntil(const std::function<bool()> &condition, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// What the screen shows of one window.
QImage grabWindow(QWidget *window)
{
    return grabScreen().copy(window->frameGeometry());
}

class Shots
{
public:
    Shots(DemoStation &demo, QString outFolder) : m_demo(demo), m_out(std::move(outFolder)) {}

    int failures() const { return m_failures; }

    void run()
    {
        step("login window shown", [&] {
            return waitUntil(
                [&] {
                    return m_demo.station().authForm() && m_demo.station().authForm()->isVisible();
                },
                20000);
        });
        pause(500);
        save(QStringLiteral("login.png"), grabScreen());
        m_demo.logIn(QStringLiteral("admin"), QStringLiteral("admin"));
        MainForm *main = m_demo.mainForm();
        step("main window shown after the login",
             [&] { return waitUntil([&] { return main->isVisible(); }, 10000); });

        checkLive(main, QStringLiteral("layout 4"));
        checkHighlight(main);
        save(QStringLiteral("main-layout4.png"), grabScreen());

        DemoStation::click(main->panel().button(QStringLiteral("VL16Btn")));
        checkLive(main, QStringLiteral("layout 16"));
        checkHighlight(main);
        save(QStringLiteral("main-layout16.png"), grabScreen());

        DemoStation::click(main->panel().button(QStringLiteral("VL4Btn")));
        DemoStation::click(main->panel().button(QStringLiteral("FullScrBtn")));
        checkLive(main, QStringLiteral("full screen"));
        save(QStringLiteral("fullscreen.png"), grabScreen());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(main->windowHandle(), &escape);
        step("Escape leaves full screen", [&] { return main->LayoutMode() == UiMode::Normal; });

        // The lock window is modal: the picture is taken and the station unlocked from inside.
        QTimer::singleShot(1500, main, [this, main] {
            save(QStringLiteral("locked.png"), grabScreen());
            if (LockForm *lock = main->lockForm()) {
                lock->passwordField()->setText(QStringLiteral("admin"));
                lock->unlockButton()->click();
            }
        });
        DemoStation::click(main->panel().button(QStringLiteral("LockBtn")));
        step("unlocked with the password", [&] { return !main->isLocked(); });

        recordOneCamera(main);
        configurationShots(main);
        playbackShots(main);
        main->close();
    }

    // Cameras 3 (MJPEG) and 4 (RTSP) beside two of the design's.
    void runMixed()
    {
        step("login window shown", [&] {
            return waitUntil(
                [&] {
                    return m_demo.station().authForm() && m_demo.station().authForm()->isVisible();
                },
                20000);
        });
        m_demo.logIn(QStringLiteral("admin"), QStringLiteral("admin"));
        MainForm *main = m_demo.mainForm();
        step("main window shown after the login",
             [&] { return waitUntil([&] { return main->isVisible(); }, 10000); });
        checkLive(main, QStringLiteral("design, MJPEG and RTSP cameras"));
        // Past the RTSP camera's next key frame: a connection that joined its stream mid-way
        // shows a repaired picture until then.
        pause(2500);
        save(QStringLiteral("main-mixed-cameras.png"), grabScreen());

        auto *config = openFromPanel<AppCfgForm>(main, "AppCfgBtn", "configuration window shown");
        if (config != nullptr) {
            config->tabs()->setCurrentIndex(AppCfgForm::CameraTab);
            config->cameraList()->setCurrentRow(3);
            pause(300);
            save(QStringLiteral("config-camera-rtsp.png"), grabWindow(config));
            config->hide();
        }
        main->close();
    }

private:
    // Camera 1 records for a few seconds through the record button, so that the playback
    // window has a recording of its own to list.
    void recordOneCamera(MainForm *main)
    {
        main->highlightViewer(0);
        DemoStation::click(main->panel().button(QStringLiteral("RecToggle")));
        pause(4000);
        DemoStation::click(main->panel().button(QStringLiteral("RecToggle")));
    }

    // Presses a panel button and waits for the window it opens; nullptr when none came.
    template <typename Window>
    Window *openFromPanel(MainForm *main, const char *button, const char *what)
    {
        DemoStation::click(main->panel().button(QLatin1String(button)));
        auto *window = main->findChild<Window *>();
        step(QLatin1String(what), [&] {
            return window != nullptr && waitUntil([&] { return window->isVisible(); }, 5000);
        });
        return window;
    }

    void configurationShots(MainForm *main)
    {
        auto *config = openFromPanel<AppCfgForm>(main, "AppCfgBtn", "configuration window shown");
        if (config == nullptr)
            return;
        const char *names[] = {"config-application.png", "config-camera.png",
                               "config-scheduling.png", "config-user.png"};
        for (int tab = 0; tab < 4; ++tab) {
            config->tabs()->setCurrentIndex(tab);
            pause(300);
            save(QLatin1String(names[tab]), grabWindow(config));
        }
        config->hide();
    }

    void playbackShots(MainForm *main)
    {
        auto *playback = openFromPanel<PlaybackForm>(main, "PlaybackBtn", "playback window shown");
        if (playback == nullptr)
            return;
        // The recording made above is listed once its file is complete.
        step(QStringLiteral("the station's recording is listed"), [&] {
            return waitUntil(
                [&] {
                    playback->videoList()->refresh();
                    pause(300);
                    return playback->videoList()->count() > 0;
                },
                20000);
        });
        playback->videoList()->selectIndex(0);
        pause(300);
        save(QStringLiteral("playback-list.png"), grabWindow(playback));

        playback->tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);
        playback->setStartTime(QDateTime::currentDateTime().addSecs(-3600));
        playback->setEndTime(QDateTime::currentDateTime().addSecs(60));
        playback->cameraSelector()->setCurrentIndex(playback->cameraSelector()->count() - 1);
        playback->button(QStringLiteral("vsSearchBtn"))->click();
        step(QStringLiteral("the search finds it"), [&] {
            return waitUntil(
                [&] {
                    return !playback->isSearching() && playback->searchResult()->rowCount() > 0;
                },
                20000);
        });
        pause(300);
        save(QStringLiteral("playback-search.png"), grabWindow(playback));

        // The timeline over the last hour, where the recording made above stands.
        playback->tabs()->setCurrentIndex(PlaybackForm::TimelineTab);
        TimelinePage *timeline = playback->timeline();
        step(QStringLiteral("the timeline shows the recording"), [&] {
            return waitUntil(
                [&] { return !timeline->isLoading() && !timeline->view()->spans(0).isEmpty(); },
                20000);
        });
        timeline->view()->setRange(
            TimelineRange(QDateTime::currentDateTime().addSecs(600).toMSecsSinceEpoch(),
                          TimelineRange::kShortestMs));
        pause(300);
        save(QStringLiteral("playback-timeline.png"), grabWindow(playback));

        // A click in the middle of the recording plays it in the player below the timeline.
        TimelineView *view = timeline->view();
        if (!view->spans(0).isEmpty()) {
            const RecordingSpan &span = view->spans(0).front();
            const QPoint at(view->xOf(span.start.addMSecs(span.start.msecsTo(span.end) / 2)),
                            view->rowCenterY(0));
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, at, view->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(view, &click);
            }
        }
        step(QStringLiteral("the player shows the recording"), [&] {
            return waitUntil(
                [&] {
                    return timeline->player() != nullptr &&
                           !timeline->player()->playback()->picture().isNull();
                },
                5000);
        });
        if (timeline->player() != nullptr) {
            pause(1000);
            timeline->player()->playback()->pause();
            pause(300);
            save(QStringLiteral("playback-player.png"), grabWindow(playback));
        }
        playback->tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);

        playback->button(QStringLiteral("vsStartTimeBtn"))->click();
        CalendarForm *calendar = playback->calendarForm();
        step(QStringLiteral("date and time picker shown"), [&] {
            return calendar != nullptr && waitUntil([&] { return calendar->isVisible(); }, 5000);
        });
        if (calendar == nullptr)
            return;
        pause(300);
        save(QStringLiteral("calendar.png"), grabWindow(calendar));
        calendar->hide();
        playback->hide();
    }

    void step(const QString &what, const std::function<bool()> &check)
    {
        const bool ok = check();
        out() << (ok ? "ok   " : "FAIL ") << what << Qt::endl;
        if (!ok)
            ++m_failures;
    }

    void save(const QString &name, const QImage &image)
    {
        step(QStringLiteral("saved ") + name,
             [&] { return image.save(QDir(m_out).filePath(name)); });
    }

    // A viewer's pane on the screen.
    static QRect paneOnScreen(MainForm *main, int viewer)
    {
        const QRect inWindow = main->viewers().rectTwips(viewer).toPixels();
        return QRect(main->mapToGlobal(inWindow.topLeft()), inWindow.size());
    }

    static bool changed(const QImage &a, const QImage &b, const QRect &area)
    {
        int differing = 0;
        int total = 0;
        for (int y = area.top() + 4; y < area.bottom() - 4; y += 3) {
            for (int x = area.left() + 4; x < area.right() - 4; x += 3) {
                ++total;
                if (a.pixel(x, y) != b.pixel(x, y))
                    ++differing;
            }
        }
        return total > 0 && differing * 100 >= total; // at least 1% of the pane moved
    }

    // Every shown camera pane's pixels change within the deadline.
    void checkLive(MainForm *main, const QString &where)
    {
        std::vector<int> panes;
        for (int i = 0; i < kCameras; ++i) {
            if (main->viewers().isShown(i))
                panes.push_back(i);
        }
        std::vector<bool> live(panes.size(), false);
        QImage before = grabScreen();
        const bool allLive = waitUntil(
            [&] {
                pause(700);
                const QImage now = grabScreen();
                for (size_t k = 0; k < panes.size(); ++k)
                    live[k] = live[k] || changed(before, now, paneOnScreen(main, panes[k]));
                before = now;
                return std::all_of(live.begin(), live.end(), [](bool b) { return b; });
            },
            30000);
        step(QStringLiteral("live pictures in %1 panes (%2)").arg(panes.size()).arg(where),
             [&] { return allLive && !panes.empty(); });
    }

    // The highlighted viewer is inset by two pixels, through which the window's background
    // shows as a frame.
    void checkHighlight(MainForm *main)
    {
        const QImage screen = grabScreen();
        const QRect pane = paneOnScreen(main, main->HledVUID());
        int frame = 0;
        int probes = 0;
        for (int x = pane.left() + 8; x < pane.right() - 8; x += 16) {
            for (const int y : {pane.top() - 1, pane.bottom() + 2}) {
                ++probes;
                frame += QColor(screen.pixel(x, y)) == kBackground ? 1 : 0;
            }
        }
        for (int y = pane.top() + 8; y < pane.bottom() - 8; y += 16) {
            for (const int x : {pane.left() - 1, pane.right() + 2}) {
                ++probes;
                frame += QColor(screen.pixel(x, y)) == kBackground ? 1 : 0;
            }
        }
        step(QStringLiteral("highlight frame around viewer %1 (%2 of %3 points)")
                 .arg(main->HledVUID() + 1)
                 .arg(frame)
                 .arg(probes),
             [&] { return probes > 0 && frame * 10 >= probes * 9; });
    }

    DemoStation &m_demo;
    QString m_out;
    int m_failures = 0;
};

// The street the simulated cameras show, with a car crossing it, as pictures f001.jpg ... for
// the test RTSP camera (which loops them at 25 a second).
bool writeStreet(const QString &folder)
{
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    constexpr int kPictures = vxsim::StreetScene::kCrossingMs / 40;
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    for (int i = 0; i < kPictures; ++i) {
        vxsim::StreetScene::draw(rgb, kWidth, kHeight, 3, uint64_t(i), i * 40);
        const QImage picture(rgb.data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888);
        if (!picture.save(QStringLiteral("%1/f%2.jpg").arg(folder).arg(i + 1, 3, 10, QChar('0')),
                          "JPEG", 90))
            return false;
    }
    return true;
}

// The test RTSP camera in a process of its own on 127.0.0.1, showing the street; its port, or 0
// when it did not start.
int startRtspCamera(QProcess &process, const QString &pictures)
{
    const QStringList args{QString::fromUtf8(RTSP_SIM_SCRIPT), QStringLiteral("--port"),
                           QStringLiteral("0"), QStringLiteral("--pictures"), pictures};
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"), args);
    QDeadlineTimer deadline(20000);
    while (!process.canReadLine() && !deadline.hasExpired() &&
           process.state() != QProcess::NotRunning)
        process.waitForReadyRead(200);
    const QString ready = QString::fromUtf8(process.readLine()).trimmed();
    return ready.startsWith(QLatin1String("READY ")) ? ready.mid(6).toInt() : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QStringList args = QApplication::arguments();
    const bool mixed = args.removeAll(QStringLiteral("--mixed")) > 0;
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: station-shots [--mixed] OUT_FOLDER" << Qt::endl;
        return 2;
    }
    const QString outFolder = args.at(1);
    QDir().mkpath(outFolder);

    // In the mixed run the fourth camera is the RTSP one, served apart.
    const int simulated = mixed ? kCameras - 1 : kCameras;
    vxsim::SimServer cameras;
    for (int i = 0; i < simulated; ++i) {
        vxsim::CameraConfig config;
        config.name = "Camera " + std::to_string(i + 1);
        config.motionPeriodMs = 20000;
        config.scene = true; // a street, as the demo's cameras show
        // The viewers print the camera's name themselves.
        config.burnedInText = false;
        config.mjpeg.on = mixed && i == 2;
        cameras.addCamera(config);
    }
    if (!cameras.start()) {
        QTextStream(stderr) << "station-shots: the simulated cameras cannot listen" << Qt::endl;
        return 1;
    }

    DemoStation::Setup setup;
    for (size_t i = 0; i < cameras.size(); ++i)
        setup.ports.push_back(cameras.camera(i).port());
    QProcess rtspCamera;
    QTemporaryDir street;
    if (mixed) {
        const int rtspPort = street.isValid() && writeStreet(street.path())
                                 ? startRtspCamera(rtspCamera, street.path())
                                 : 0;
        if (rtspPort == 0) {
            QTextStream(stderr) << "station-shots: the test RTSP camera did not start" << Qt::endl;
            return 1;
        }
        setup.ports.push_back(554);
        setup.streams = {
            {},
            {},
            {1, QStringLiteral("http://127.0.0.1:%1/video.mjpg").arg(cameras.camera(2).port())},
            {2, QStringLiteral("rtsp://127.0.0.1:%1/stream1").arg(rtspPort)}};
    }
    setup.motionDetection = true;
    int result = 1;
    int failures = 0;
    {
        DemoStation demo(setup);
        if (!demo.isValid())
            return 1;
        Shots shots(demo, outFolder);
        QTimer::singleShot(0, &app, [&shots, mixed] { mixed ? shots.runMixed() : shots.run(); });
        result = demo.station().run();
        failures = shots.failures();
    }
    cameras.stop();
    rtspCamera.kill();
    rtspCamera.waitForFinished(3000);
    out() << (failures == 0 ? "all checks passed" : "some checks failed") << Qt::endl;
    return result == 0 && failures == 0 ? 0 : 1;
}
