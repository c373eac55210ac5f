// SPDX-License-Identifier: MIT
// CPU of the control with RTSP cameras: `count` controls, each showing (or hiding, or showing
// and recording, or watching for software motion shown or hidden) one RTSP stream in a
// 320 x 240 pane, for `seconds` after a warm-up. Prints one
// line: mode, CPU per camera in % of a core, pictures shown per camera per second, and the
// delay from a picture's last packet to the pane (median and 99th percentile, ms).
//
//   shell_rtsp_measure URL COUNT SECONDS shown|hidden|record|motion-shown|motion-hidden [FOLDER]
#include "RtspCamera.h"
#include "Vistrel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(
            stderr,
            "usage: %s URL COUNT SECONDS shown|hidden|record|motion-shown|motion-hidden [FOLDER]\n",
            argv[0]);
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    const int seconds = std::atoi(argv[3]);
    const QString mode = QString::fromLocal8Bit(argv[4]);
    const QString folder = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();

    std::vector<std::unique_ptr<tavlin::Vistrel>> controls;
    for (int i = 0; i < count; ++i) {
        auto control = std::make_unique<tavlin::Vistrel>();
        control->resize(320, 240);
        control->show();
        control->put_CameraKind(2);
        if (mode.startsWith(QLatin1String("motion")))
            control->put_SoftwareMotion(50);
        control->put_URL(url);
        if (mode == QLatin1String("record")) {
            control->put_AviPath(folder);
            control->put_AviPre(QStringLiteral("r-%1_!0_").arg(i + 1));
            control->put_Avi(1);
        }
        controls.push_back(std::move(control));
    }
    RunFor(3000); // connected, decoding
    if (mode.endsWith(QLatin1String("hidden"))) {
        for (auto &control : controls)
            control->hide();
        RunFor(1000);
    }
    std::vector<uint64_t> shownBefore;
    for (auto &control : controls)
        shownBefore.push_back(control->PicturesDisplayed());
    const double cpuBefore = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    RunFor(seconds * 1000);
    const double cpu = CpuSeconds() - cpuBefore;
    const double wall = double(clock.elapsed()) / 1000.0;
    uint64_t shown = 0;
    for (size_t i = 0; i < controls.size(); ++i)
        shown += controls[i]->PicturesDisplayed() - shownBefore[i];
    tavlin::RtspPipeline &first = controls.front()->Rtsp()->Pipeline();
    std::printf("%s cpu_per_camera_pct %.1f shown_per_camera_per_s %.1f delay_ms_p50 %d "
                "delay_ms_p99 %d\n",
                qPrintable(mode), 100.0 * cpu / wall / count, double(shown) / wall / count,
                first.DisplayDelayMs(0.5), first.DisplayDelayMs(0.99));
    controls.clear();
    return 0;
}
