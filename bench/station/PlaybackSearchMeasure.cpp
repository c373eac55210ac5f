// SPDX-License-Identifier: MIT
// The playback window's search over sixteen camera folders of 10,000 recordings each: the time
// from Search to a filled grid and the longest stall of the window thread meanwhile, against the
// same search run on the window thread itself. Prints the section bench/RESULTS.md keeps under
// "## Playback search".
//   bench_station_playback [work folder] [recordings per camera]
#include "AppPaths.h"
#include "Camera.h"
#include "CameraNS.h"
#include "LangStrNS.h"
#include "PlaybackForm.h"
#include "RecordingSearch.h"
#include "SearchResultModel.h"
#include "StationContext.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kCameras = 16;
// A recording as the control leaves it is megabytes long; only its header is read. The files are
// sparse, so the folders cost no disk space but every header read is a real read.
constexpr off_t kRecordingBytes = 4 * 1024 * 1024;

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

// One folder of recordings a minute apart, ending now; every tenth started by motion.
bool fillFolder(const QString &folder, int camera, int count, const QDateTime &newest)
{
    QDir().mkpath(folder);
    const QByteArray header = aviHeader(600, 10);
    for (int i = 0; i < count; ++i) {
        const QDateTime closed = newest.addSecs(-60LL * i);
        const QString name = QStringLiteral("r-%1_!%2__%3.avi")
                                 .arg(camera)
                                 .arg(i % 10 == 0 ? 1 : 0)
                                 .arg(closed.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz")));
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, header.constData(), size_t(header.size())) == header.size() &&
                        ::ftruncate(fd, kRecordingBytes) == 0;
        ::close(fd);
        if (!ok)
            return false;
        struct timespec times[2];
        times[0].tv_sec = closed.toSecsSinceEpoch();
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, path.constData(), times, 0);
    }
    return true;
}

// Watches the window thread: a timer that should fire every tickMs; the longest gap between
// two firings, less the interval, is the longest stall.
class StallWatch : public QObject
{
public:
    explicit StallWatch(int tickMs) : m_tickMs(tickMs)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_longestGapNs = std::max(m_longestGapNs, now - m_last);
            m_last = now;
        });
        m_timer.setTimerType(Qt::PreciseTimer);
    }
    void start()
    {
        m_longestGapNs = 0;
        m_last = -1;
        m_clock.start();
        m_timer.start(m_tickMs);
    }
    double stop()
    {
        m_timer.stop();
        return std::max(0.0, double(m_longestGapNs) / 1e6 - m_tickMs);
    }

private:
    int m_tickMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longestGapNs = 0;
};

struct Figures {
    double searchToFilledMs = 0;
    double longestStallMs = 0;
    double cpuMs = 0; // user + system time of the whole process
    int rows = 0;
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

Figures measureWindow(PlaybackForm &form, StallWatch &watch)
{
    Figures figures;
    QElapsedTimer clock;
    bool done = false;
    QObject::connect(&form, &PlaybackForm::searchFinished, &form, [&] {
        figures.searchToFilledMs = double(clock.nsecsElapsed()) / 1e6;
        done = true;
    });
    watch.start();
    // Let the watch see a few quiet ticks before the click.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double cpuBefore = processCpuMs();
    clock.start();
    form.button(QStringLiteral("vsSearchBtn"))->click();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The grid paints the rows it shows.
    form.searchGrid()->viewport()->repaint();
    figures.searchToFilledMs = double(clock.nsecsElapsed()) / 1e6;
    figures.cpuMs = processCpuMs() - cpuBefore;
    figures.longestStallMs = watch.stop();
    figures.rows = form.searchResult()->rowCount();
    return figures;
}

// The search as a window without a worker would run it: every folder on the window thread,
// then the grid filled in one go.
Figures measureOnWindowThread(PlaybackForm &form, StallWatch &watch)
{
    Figures figures;
    SearchResultModel model;
    QTableView grid;
    grid.setModel(&model);
    grid.resize(form.searchGrid()->size());
    grid.show();
    watch.start();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QElapsedTimer clock;
    const double cpuBefore = processCpuMs();
    clock.start();
    QTimer::singleShot(0, &grid, [&] {
        for (int i = 0; i < kCameras; ++i) {
            Camera *camera = CameraNS::getCamera(i);
            model.appendRows(RecordingSearch::searchVideos(camera->VideoPath(), camera->Num(),
                                                           form.StartTime(), form.EndTime()));
        }
        grid.viewport()->repaint();
        figures.searchToFilledMs = double(clock.nsecsElapsed()) / 1e6;
        figures.cpuMs = processCpuMs() - cpuBefore;
    });
    while (figures.searchToFilledMs == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    figures.longestStallMs = watch.stop();
    figures.rows = model.rowCount();
    return figures;
}

// A click on the start-time header: every length is read and every start formatted, off the
// window thread; the figures run from the click to the sorted rows in place.
Figures measureSortByStart(PlaybackForm &form, StallWatch &watch)
{
    Figures figures;
    bool done = false;
    const QMetaObject::Connection connection =
        QObject::connect(&form, &PlaybackForm::sortFinished, &form, [&] { done = true; });
    watch.start();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double cpuBefore = processCpuMs();
    QElapsedTimer clock;
    clock.start();
    form.searchGrid()->horizontalHeader()->sectionClicked(SearchResultModel::StartColumn);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    form.searchGrid()->viewport()->repaint();
    figures.searchToFilledMs = double(clock.nsecsElapsed()) / 1e6;
    figures.cpuMs = processCpuMs() - cpuBefore;
    figures.longestStallMs = watch.stop();
    figures.rows = form.searchResult()->rowCount();
    QObject::disconnect(connection);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StationContext station; // the station's state for this run
    QTemporaryDir scratch(argc > 1
                              ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/playback-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/playback-XXXXXX"));
    const int perCamera = argc > 2 ? std::atoi(argv[2]) : 10000;
    if (!scratch.isValid() || perCamera <= 0) {
        std::fprintf(stderr, "no work folder\n");
        return 1;
    }
    AppPaths::setProgramFolder(scratch.path());
    LangStrNS::setLangFile(QStringLiteral(VARNEX_SOURCE_DIR "/etc/lang_str.ini"));

    const QDateTime newest = QDateTime::currentDateTime().addSecs(-3600);
    QElapsedTimer making;
    making.start();
    for (int i = 0; i < kCameras; ++i) {
        const QString folder = scratch.filePath(QStringLiteral("video/cam%1").arg(i + 1));
        if (!fillFolder(folder, i + 1, perCamera, newest)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(folder));
            return 1;
        }
        CameraNS::getCamera(i)->setVideoPath(folder);
    }
    std::fprintf(stderr, "made %d recordings in %.1f s\n", kCameras * perCamera,
                 double(making.elapsed()) / 1000.0);

    PlaybackForm form;
    form.show();
    form.tabs()->setCurrentIndex(PlaybackForm::VideoSearchTab);
    form.setStartTime(newest.addDays(-400));
    form.setEndTime(newest.addSecs(1));
    form.cameraSelector()->setCurrentIndex(CameraNS::count());
    StallWatch watch(2);

    // The window-thread comparison runs once, after the first window run, so that both see the
    // headers read once from the page cache; it freezes the window for its whole duration.
    const int runs = 3;
    Figures worker[runs];
    Figures inline_;
    for (int run = 0; run < runs; ++run) {
        worker[run] = measureWindow(form, watch);
        if (run == 0)
            inline_ = measureOnWindowThread(form, watch);
    }
    const Figures sorted = measureSortByStart(form, watch);

    std::printf("## Playback search\n\n");
    std::printf("Run: `build/<dir>/bin/bench_station_playback [work folder] [recordings per "
                "camera]` (bench/station/PlaybackSearchMeasure.cpp); it prints this section. "
                "%d camera folders of %d AVI recordings each (sparse files of %lld bytes with a "
                "real header, so every length is read from the file), all in the time range; "
                "offscreen Qt, RelWithDebInfo. The stall is the longest gap between two firings "
                "of a 2 ms timer on the window thread, less 2 ms.\n\n",
                kCameras, perCamera, static_cast<long long>(kRecordingBytes));
    std::printf("| Run | Rows | Search to filled grid | CPU (whole process) | Longest stall of "
                "the window thread |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int run = 0; run < runs; ++run) {
        std::printf("| window, run %d | %d | %.0f ms | %.0f ms | %.1f ms |\n", run + 1,
                    worker[run].rows, worker[run].searchToFilledMs, worker[run].cpuMs,
                    worker[run].longestStallMs);
    }
    std::printf("| everything on the window thread, lengths read up front | %d | %.0f ms | %.0f "
                "ms | %.0f ms (all of it) |\n",
                inline_.rows, inline_.searchToFilledMs, inline_.cpuMs, inline_.searchToFilledMs);
    std::printf("\nSorting the %d rows by the start-time header afterwards (every length read "
                "and every start formatted off the window thread): %.0f ms from the click to the "
                "sorted grid, %.0f ms CPU, longest stall of the window thread %.1f ms.\n",
                sorted.rows, sorted.searchToFilledMs, sorted.cpuMs, sorted.longestStallMs);
    std::printf("\nAims: search to filled grid under 500 ms; longest stall under 100 ms.\n");
    return 0;
}
