// SPDX-License-Identifier: MIT
// station-shots OUT_FOLDER: the station as a newcomer meets it, under a real X server
// (QT_QPA_PLATFORM=xcb, e.g. inside xvfb-run with a 1024x768 screen). It serves four simulated
// cameras on loopback, makes a demo station folder configured for them, starts the station,
// logs in as admin/admin and keeps screenshots of the login window, the main window in layouts
// 4 and 16, full screen and the lock. It checks on the screen what a person would see: the
// highlight frame around the highlighted viewer and live pictures in every camera's pane (its
// pixels change over time). Exit code 0 when every check passed.

#include "AppPaths.h"
#include "AuthForm.h"
#include "LockForm.h"
#include "MainForm.h"
#include "MainPanel.h"
#include "PictureButton.h"
#include "SimServer.h"
#include "StationApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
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

bool waitUntil(const std::function<bool()> &condition, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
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

void click(QWidget *widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, {});
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

class Shots
{
public:
    Shots(StationApp &station, QString outFolder) : m_station(station), m_out(std::move(outFolder))
    {
    }

    int failures() const { return m_failures; }

    void run()
    {
        step("login window shown", [&] {
            return waitUntil(
                [&] { return m_station.authForm() && m_station.authForm()->isVisible(); }, 20000);
        });
        pause(500);
        save(QStringLiteral("login.png"), grabScreen());

        AuthForm *login = m_station.authForm();
        login->loginIdField()->setText(QStringLiteral("admin"));
        login->passwordField()->setText(QStringLiteral("admin"));
        login->loginButton()->click();
        MainForm *main = m_station.mainForm();
        step("main window shown after the login",
             [&] { return waitUntil([&] { return main->isVisible(); }, 10000); });

        checkLive(main, QStringLiteral("layout 4"));
        checkHighlight(main);
        save(QStringLiteral("main-layout4.png"), grabScreen());

        click(main->panel().button(QStringLiteral("VL16Btn")));
        checkLive(main, QStringLiteral("layout 16"));
        checkHighlight(main);
        save(QStringLiteral("main-layout16.png"), grabScreen());

        click(main->panel().button(QStringLiteral("VL4Btn")));
        click(main->panel().button(QStringLiteral("FullScrBtn")));
        checkLive(main, QStringLiteral("full screen"));
        save(QStringLiteral("fullscreen.png"), grabScreen());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(main->windowHandle(), &escape);
        step("Escape leaves full screen", [&] { return main->LayoutMode() == 0; });

        // The lock window is modal: the picture is taken and the station unlocked from inside.
        QTimer::singleShot(1500, main, [this, main] {
            save(QStringLiteral("locked.png"), grabScreen());
            if (LockForm *lock = main->lockForm()) {
                lock->passwordField()->setText(QStringLiteral("admin"));
                lock->unlockButton()->click();
            }
        });
        click(main->panel().button(QStringLiteral("LockBtn")));
        step("unlocked with the password", [&] { return !main->isLocked(); });

        main->close();
    }

private:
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

    StationApp &m_station;
    QString m_out;
    int m_failures = 0;
};

// The demo station's configuration: four cameras in layout 4, motion detection on.
bool writeDemoConfiguration(const QString &folder, vxsim::SimServer &cameras)
{
    QDir().mkpath(folder + QStringLiteral("/etc"));
    QFile config(folder + QStringLiteral("/etc/config.dat"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream ini(&config);
    ini << "[App]\r\nVIEWER_LAYOUT=4\r\nMAX_NUM_OF_EVENT=100\r\n";
    for (size_t i = 0; i < cameras.size(); ++i) {
        ini << "[Camera" << (i + 1) << "]\r\nIP=127.0.0.1\r\nPORT=" << cameras.camera(i).port()
            << "\r\nLOGIN_ID=admin\r\nPASSWORD=admin\r\nMOTION_DETECTION=1\r\n";
    }
    return QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/etc/lang_str.ini"),
                       folder + QStringLiteral("/etc/lang_str.ini")) ||
           QFile::exists(folder + QStringLiteral("/etc/lang_str.ini"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: station-shots OUT_FOLDER" << Qt::endl;
        return 2;
    }
    const QString outFolder = args.at(1);
    QDir().mkpath(outFolder);

    vxsim::SimServer cameras;
    for (int i = 0; i < kCameras; ++i) {
        vxsim::CameraConfig config;
        config.name = "Camera " + std::to_string(i + 1);
        config.motionPeriodMs = 20000;
        cameras.addCamera(config);
    }
    if (!cameras.start()) {
        QTextStream(stderr) << "station-shots: the simulated cameras cannot listen" << Qt::endl;
        return 1;
    }

    // The station keeps its data beside its program; here that is a demo folder of its own,
    // which also reads the skin from the built program's image folder.
    QTemporaryDir demo;
    if (!demo.isValid() || !writeDemoConfiguration(demo.path(), cameras))
        return 1;
    QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/image"),
                demo.filePath(QStringLiteral("image")));
    AppPaths::setProgramFolder(demo.path());

    StationApp station(QStringLiteral("varnex-shots-%1").arg(QCoreApplication::applicationPid()));
    Shots shots(station, outFolder);
    QTimer::singleShot(0, &app, [&shots] { shots.run(); });
    const int result = station.run();
    cameras.stop();
    out() << (shots.failures() == 0 ? "all checks passed" : "some checks failed") << Qt::endl;
    return result == 0 && shots.failures() == 0 ? 0 : 1;
}
