// SPDX-License-Identifier: MIT
// bench_station --mode station|grid --base-port P [--cameras N] [--layout 4|16] [--seconds S]
//               [--record]
// What showing N cameras costs: "station" runs the whole station (demo folder of its own, login
// as admin, the layout chosen with its button); "grid" shows the same N controls alone in a 4 x 4
// grid of a plain window. Both connect to cameras already served on 127.0.0.1 ports P to P+N-1
// (varnex-sim), optionally record every camera to AVI, settle for 5 s, then measure S seconds:
// CPU of the process (user + system, getrusage), its resident memory (VmRSS, VmHWM) and the
// pictures painted per camera. Prints one table row.

#include "CameraNS.h"
#include "DemoStation.h"
#include "MainForm.h"
#include "MainPanel.h"
#include "PictureButton.h"
#include "StationContext.h"
#include "VistrelLoader.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <array>
#include <memory>

namespace
{

struct Options {
    QString mode = QStringLiteral("station");
    int basePort = 0;
    int cameras = 16;
    int layout = 16;
    int seconds = 60;
    bool record = false;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Lets the event loop run for a while. The loop sleeps between events: a loop of
// processEvents() calls would spin and count its own spinning as the CPU of what is measured.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the paints of each viewer (the control's widget and its panes).
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(std::vector<QWidget *> viewers)
        : m_viewers(std::move(viewers)), m_counts(m_viewers.size(), 0)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    void reset() { std::fill(m_counts.begin(), m_counts.end(), 0); }
    const std::vector<qint64> &counts() const { return m_counts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        for (size_t i = 0; i < m_viewers.size(); ++i) {
            if (m_viewers[i] == watched ||
                (m_viewers[i] != nullptr &&
                 m_viewers[i]->isAncestorOf(static_cast<QWidget *>(watched)))) {
                ++m_counts[i];
                break;
            }
        }
        return false;
    }

private:
    std::vector<QWidget *> m_viewers;
    std::vector<qint64> m_counts;
};

void measure(const Options &o, const std::vector<QWidget *> &viewers)
{
    runFor(5000); // connect and settle
    PaintCounter paints(viewers);
    const double cpu0 = cpuSeconds();
    runFor(o.seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    qint64 total = 0;
    qint64 shownCameras = 0;
    qint64 least = -1;
    for (qint64 c : paints.counts()) {
        total += c;
        if (c > 0) {
            ++shownCameras;
            least = least < 0 ? c : std::min(least, c);
        }
    }
    QTextStream(stdout)
        << "| " << o.mode << " | layout " << o.layout << " | "
        << (o.record ? "recording" : "not recording") << " | " << o.cameras << " | "
        << QString::number(100.0 * cpu / o.seconds, 'f', 1) << " % | "
        << QString::number(100.0 * cpu / o.seconds / o.cameras, 'f', 2) << " % | "
        << statusKb("VmRSS:") / 1024 << " MB | " << statusKb("VmHWM:") / 1024 << " MB | "
        << shownCameras << " | "
        << QString::number(double(total) / std::max<qint64>(shownCameras, 1) / o.seconds, 'f', 1)
        << " | " << QString::number(double(std::max<qint64>(least, 0)) / o.seconds, 'f', 1) << " |"
        << Qt::endl;
}

int runStation(const Options &o)
{
    DemoStation::Setup setup;
    for (int i = 0; i < o.cameras; ++i)
        setup.ports.push_back(o.basePort + i);
    setup.layout = o.layout;
    DemoStation demo(setup);
    if (!demo.isValid())
        return 1;
    QTimer::singleShot(0, [&] {
        demo.logIn(QStringLiteral("admin"), QStringLiteral("admin"));
        MainForm *main = demo.mainForm();
        DemoStation::click(main->panel().button(o.layout == 4 ? QStringLiteral("VL4Btn")
                                                              : QStringLiteral("VL16Btn")));
        if (o.record) {
            runFor(3000);
            for (int i = 0; i < o.cameras; ++i)
                CameraNS::toggleRec(i);
        }
        std::vector<QWidget *> viewers;
        for (int i = 0; i < o.cameras; ++i)
            viewers.push_back(main->viewers().widget(i));
        measure(o, viewers);
        main->close();
    });
    return demo.station().run();
}

// The settings the station's viewers give their controls, so that the grid pays for the same
// pictures, overlay and decoding as the station's viewers do.
void setUpLikeTheStation(tavlin::IVistrel &control)
{
    control.put_ReconnectTryNum(2000000000);
    control.DelMenu(0, 0);
    control.put_FontColor(0x00FFFFFF);
    control.put_BackColor(0x00000000);
    control.put_ShowText(1);
    control.put_StatusBarCtrl(2);
    control.put_DownType(1);
    control.put_Audio(0);
    control.put_ConnectInBackground(1);
    control.put_DecodeAtShownSize(1);
    control.put_DecodeInBackground(1);
}

int runGrid(const Options &o)
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    tavlin::VistrelLoader loader;
    std::vector<std::unique_ptr<tavlin::IVistrel>> controls;
    std::vector<QWidget *> viewers;
    QTemporaryDir recordings;
    // Layout 4 shows the first four controls in a 2 x 2 grid and keeps the others hidden, as the
    // station does.
    const int columns = o.layout == 4 ? 2 : 4;
    const int shown = o.layout == 4 ? 4 : 16;
    for (int i = 0; i < o.cameras; ++i) {
        std::unique_ptr<tavlin::IVistrel> control(
            loader.create(QString::fromLatin1(tavlin::kVistrelProgId), &window));
        if (!control)
            return 1;
        setUpLikeTheStation(*control);
        if (i < shown)
            grid->addWidget(control->widget(), i / columns, i % columns);
        else
            control->widget()->hide();
        viewers.push_back(control->widget());
        controls.push_back(std::move(control));
    }
    window.resize(912, 684); // the station's viewer area on a 1024 x 768 screen
    window.show();
    for (int i = 0; i < o.cameras; ++i) {
        tavlin::IVistrel &control = *controls[size_t(i)];
        control.put_URL(QStringLiteral("http://admin:admin@127.0.0.1:%1").arg(o.basePort + i));
        if (o.record) {
            control.put_AviPath(recordings.path());
            control.put_AviPre(QStringLiteral("r-%1_!0_").arg(i + 1));
            control.put_AviFrame(30);
            control.put_JpgNumInAvi(500);
            control.put_Avi(1);
        }
    }
    measure(o, viewers);
    for (auto &control : controls)
        control->RequestStop();
    controls.clear();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    StationContext station; // the station's state for this run
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    Options o;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--record"))
            o.record = true;
        else if (i + 1 < args.size() && a == QLatin1String("--mode"))
            o.mode = args.at(++i);
        else if (i + 1 < args.size() && a == QLatin1String("--base-port"))
            o.basePort = args.at(++i).toInt();
        else if (i + 1 < args.size() && a == QLatin1String("--cameras"))
            o.cameras = std::clamp(args.at(++i).toInt(), 1, 16);
        else if (i + 1 < args.size() && a == QLatin1String("--layout"))
            o.layout = args.at(++i).toInt();
        else if (i + 1 < args.size() && a == QLatin1String("--seconds"))
            o.seconds = std::max(1, args.at(++i).toInt());
    }
    if (o.basePort <= 0) {
        QTextStream(stderr) << "bench_station: --base-port is needed" << Qt::endl;
        return 2;
    }
    return o.mode == QLatin1String("grid") ? runGrid(o) : runStation(o);
}
