// SPDX-License-Identifier: MIT
// The playback window's timeline over sixteen cameras of 10,000 recordings each (one a minute,
// about a week): the time from asking for it to every row filled and painted, first and again,
// and the window thread's longest stall meanwhile (the longest gap between two firings of a
// 2 ms timer, less 2 ms); against the same reading done on one thread, the listing without the
// headers, and what one camera's piece costs the window thread. The recordings are sparse 4 MiB
// files with a real header, so every length is a real read. VARNEX_BENCH_DIR names the work folder
// (default: /dev/shm when it can be written, else the temporary folder).
#include "AppPaths.h"
#include "Camera.h"
#include "CameraNS.h"
#include "LangStrNS.h"
#include "RecordingSearch.h"
#include "RecordingSpanReader.h"
#include "StationContext.h"
#include "TimelinePage.h"
#include "TimelineView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace
{

constexpr int kCameras = 16;
constexpr int kPerCamera = 10000;
constexpr off_t kRecordingBytes = 4 * 1024 * 1024;
constexpr int kStallTickMs = 2;

void putLe32(QByteArray &bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

QByteArray chunk(const char *tag, const QByteArray &body)
{
    QByteArray out(tag, 4);
    putLe32(out, quint32(body.size()));
    return out + body;
}

QByteArray list(const char *type, const QByteArray &body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

QByteArray aviHeader(quint32 frames, quint32 rate)
{
    QByteArray avih;
    putLe32(avih, 1000000 / rate);
    for (int i = 0; i < 3; ++i)
        putLe32(avih, 0);
    putLe32(avih, frames);
    while (avih.size() < 56)
        putLe32(avih, 0);
    QByteArray strh("vidsMJPG", 8);
    for (int i = 0; i < 3; ++i)
        putLe32(strh, 0);
    putLe32(strh, 1);
    putLe32(strh, rate);
    putLe32(strh, 0);
    putLe32(strh, frames);
    while (strh.size() < 56)
        putLe32(strh, 0);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh)));
    return chunk("RIFF", QByteArray("AVI ", 4) + hdrl + list("movi", QByteArray()));
}

QString workParent()
{
    const QByteArray chosen = qgetenv("VARNEX_BENCH_DIR");
    if (!chosen.isEmpty())
        return QString::fromLocal8Bit(chosen);
    return ::access("/dev/shm", W_OK) == 0 ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// Sixteen folders of recordings a minute long, closed a minute apart, up to an hour ago; every
// tenth started by motion. Made once for all the benchmarks.
class Recordings
{
public:
    Recordings() : m_dir(workParent() + QStringLiteral("/timeline-XXXXXX"))
    {
        AppPaths::setProgramFolder(m_dir.path());
        const QByteArray header = aviHeader(600, 10);
        const qint64 newest = QDateTime::currentSecsSinceEpoch() - 3600;
        for (int camera = 1; camera <= kCameras && m_ok; ++camera) {
            const QString folder = m_dir.filePath(QStringLiteral("video/cam%1").arg(camera));
            QDir().mkpath(folder);
            CameraNS::getCamera(camera - 1)->setVideoPath(folder);
            for (int i = 0; i < kPerCamera && m_ok; ++i)
                m_ok = write(folder, camera, header, newest - 60LL * i, i % 10 == 0);
        }
    }
    bool ok() const { return m_ok && m_dir.isValid(); }

private:
    static bool write(const QString &folder, int camera, const QByteArray &header, qint64 closed,
                      bool motion)
    {
        const QString name = QStringLiteral("r-%1_!%2__%3.avi")
                                 .arg(camera)
                                 .arg(motion ? 1 : 0)
                                 .arg(QDateTime::fromSecsSinceEpoch(closed).toString(
                                     QStringLiteral("yyyy_M_d_H_m_s_zzz")));
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, header.constData(), size_t(header.size())) == header.size() &&
                        ::ftruncate(fd, kRecordingBytes) == 0;
        struct timespec times[2] = {{closed, 0}, {closed, 0}};
        ::futimens(fd, times);
        ::close(fd);
        return ok;
    }

    QTemporaryDir m_dir;
    bool m_ok = true;
};

Recordings &recordings()
{
    static Recordings made;
    return made;
}

// The window thread's longest stall: a timer that should fire every 2 ms.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_longestNs = std::max(m_longestNs, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start(kStallTickMs);
    }
    double longestStallMs() const
    {
        return std::max(0.0, double(m_longestNs) / 1e6 - kStallTickMs);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longestNs = 0;
};

double processCpuMs()
{
    struct rusage usage {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void quietTicks()
{
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
}

struct BuildFigures {
    double longestStallMs = 0;
    double cpuMs = 0;
    qint64 spans = 0;
};

void reloadAndWait(TimelinePage &page)
{
    QEventLoop loop;
    QObject::connect(&page, &TimelinePage::loaded, &loop, &QEventLoop::quit);
    page.reload();
    loop.exec();
}

// One reload of the page, timed from the request to every row filled and painted.
void timeReload(benchmark::State &state, TimelinePage &page, BuildFigures &figures)
{
    state.PauseTiming();
    quietTicks();
    StallWatch watch;
    const double cpuBefore = processCpuMs();
    state.ResumeTiming();
    reloadAndWait(page);
    page.view()->repaint();
    state.PauseTiming();
    figures.cpuMs += processCpuMs() - cpuBefore;
    figures.longestStallMs = std::max(figures.longestStallMs, watch.longestStallMs());
    figures.spans = 0;
    for (int row = 0; row < page.view()->rowCount(); ++row)
        figures.spans += page.view()->spans(row).size();
    state.ResumeTiming();
}

void report(benchmark::State &state, const BuildFigures &figures)
{
    state.counters["recordings"] = double(figures.spans);
    state.counters["longest_stall_ms"] = figures.longestStallMs;
    state.counters["cpu_ms"] = figures.cpuMs / double(state.iterations());
}

std::unique_ptr<TimelinePage> shownPage()
{
    auto page = std::make_unique<TimelinePage>();
    page->resize(530, 430);
    page->show();
    return page;
}

// The lengths the timeline keeps between pages and runs of the station.
void forgetSavedLengths()
{
    QDir(AppPaths::dataFolder() + QStringLiteral("/timeline")).removeRecursively();
}

// The timeline as the playback window first shows it: a new page, every header read.
void timelineFirstBuilt(benchmark::State &state)
{
    if (!recordings().ok()) {
        state.SkipWithError("could not write the recordings");
        return;
    }
    BuildFigures figures;
    for (auto _ : state) {
        state.PauseTiming();
        forgetSavedLengths();
        auto page = shownPage();
        state.ResumeTiming();
        timeReload(state, *page, figures);
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    report(state, figures);
}
BENCHMARK(timelineFirstBuilt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A new page (the playback window opened again, the station started again) with the lengths
// an earlier page saved: headers are read only for files written since.
void timelineNewPageLengthsSaved(benchmark::State &state)
{
    if (!recordings().ok()) {
        state.SkipWithError("could not write the recordings");
        return;
    }
    forgetSavedLengths();
    reloadAndWait(*shownPage());
    BuildFigures figures;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = shownPage();
        state.ResumeTiming();
        timeReload(state, *page, figures);
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    report(state, figures);
}
BENCHMARK(timelineNewPageLengthsSaved)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The timeline shown again (the tab chosen again, the window activated): headers are read only
// for files new since the last time.
void timelineRebuilt(benchmark::State &state)
{
    if (!recordings().ok()) {
        state.SkipWithError("could not write the recordings");
        return;
    }
    auto page = shownPage();
    reloadAndWait(*page);
    BuildFigures figures;
    for (auto _ : state)
        timeReload(state, *page, figures);
    report(state, figures);
}
BENCHMARK(timelineRebuilt)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// What one camera's piece costs the window thread: 10,000 recordings taken in and the week
// painted.
void windowThreadPiece(benchmark::State &state)
{
    if (!recordings().ok()) {
        state.SkipWithError("could not write the recordings");
        return;
    }
    auto page = shownPage();
    reloadAndWait(*page);
    page->view()->setRange(
        TimelineRange(QDateTime::currentMSecsSinceEpoch(), TimelineRange::kLongestMs));
    const Camera *camera = CameraNS::getCamera(0);
    const RecordingSpans spans = RecordingSpanReader::spansOf(camera->Num(), camera->VideoPath());
    for (auto _ : state) {
        page->view()->setSpans(0, spans);
        page->view()->repaint();
    }
    state.counters["recordings"] = double(spans.size());
}
BENCHMARK(windowThreadPiece)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same reading on the window thread alone, one camera after the other: what the window
// would freeze for without the page's two workers.
void timelineReadOnOneThread(benchmark::State &state)
{
    if (!recordings().ok()) {
        state.SkipWithError("could not write the recordings");
        return;
    }
    qint64 spans = 0;
    for (auto _ : state) {
        spans = 0;
        for (int i = 0; i < kCameras; ++i) {
            const Camera *camera = CameraNS::getCamera(i);
            spans += RecordingSpanReader::spansOf(camera->Num(), camera->VideoPath()).size();
        }
    }
    state.counters["recordings"] = double(spans);
}
BENCHMARK(timelineReadOnOneThread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Names and last-write times alone, without opening a file (the playback search's listing):
// what reading every header adds to the timeline.
void listingWithoutHeaders(benchmark::State &state)
{
    if (!recordings().ok()) {
        state.SkipWithError("could not write the recordings");
        return;
    }
    const QDateTime from = QDateTime::currentDateTime().addYears(-1);
    const QDateTime until = QDateTime::currentDateTime().addDays(1);
    qint64 files = 0;
    for (auto _ : state) {
        files = 0;
        for (int i = 0; i < kCameras; ++i) {
            const Camera *camera = CameraNS::getCamera(i);
            files += qint64(RecordingSearch::searchVideos(camera->VideoPath(), camera->Num(), from,
                                                          until, {}, false)
                                .size());
        }
    }
    state.counters["recordings"] = double(files);
}
BENCHMARK(listingWithoutHeaders)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StationContext station; // the station's state for this run
    LangStrNS::setLangFile(QStringLiteral(VARNEX_SOURCE_DIR "/etc/lang_str.ini"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
