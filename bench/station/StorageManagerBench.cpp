// SPDX-License-Identifier: MIT
// What a storage-manager pass costs when every camera records onto a drive that is short of
// space: for each of sixteen cameras the drive query and the deletion of its oldest recording
// out of a folder of 10,000. The pass runs every 5 s on a worker of its own (a StoragePass on
// the storage manager's PassWorker); the window thread only takes down the cameras' folders
// and raises the alarms that come back. The time reported is the pass's CPU on the thread that
// runs it.
#include "AppConfigNS.h"
#include "AppPaths.h"
#include "Camera.h"
#include "CameraNS.h"
#include "FileSysUtil.h"
#include "RecordingIndex.h"
#include "StationContext.h"
#include "StoragePass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace
{

constexpr int kCameras = 16;

double threadCpuSeconds()
{
    struct timespec ts {
    };
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Sixteen folders of empty recordings named as the control names them, written a minute apart.
class RecordingFolders
{
public:
    explicit RecordingFolders(int filesPerFolder)
    {
        AppPaths::setProgramFolder(m_dir.path());
        for (int i = 0; i < kCameras; ++i) {
            Camera *camera = CameraNS::getCamera(i);
            camera->setVideoPath(m_dir.filePath(QStringLiteral("video/cam%1").arg(i + 1)));
            for (int n = 0; n < filesPerFolder; ++n)
                makeRecording(*camera, n);
            m_next[i] = filesPerFolder;
        }
    }

    // Puts back one newer recording for each one a pass deleted.
    void refill()
    {
        for (int i = 0; i < kCameras; ++i)
            makeRecording(*CameraNS::getCamera(i), m_next[i]++);
    }

private:
    static void makeRecording(const Camera &camera, int n)
    {
        const QDateTime when = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(60LL * n);
        const QString name = QStringLiteral("r-%1_!0__%2_%3_%4_%5_%6_0_0.avi")
                                 .arg(camera.Num())
                                 .arg(when.date().year())
                                 .arg(when.date().month())
                                 .arg(when.date().day())
                                 .arg(when.time().hour())
                                 .arg(when.time().minute());
        const QByteArray file = QFile::encodeName(camera.VideoPath() + QLatin1Char('/') + name);
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
        struct utimbuf times {
        };
        times.modtime = time_t(when.toSecsSinceEpoch());
        times.actime = times.modtime;
        ::utime(file.constData(), &times);
    }

    QTemporaryDir m_dir;
    int m_next[kCameras] = {};
};

// One pass with every camera recording onto a short drive, on this thread.
void passOverSixteenCameras()
{
    std::vector<StoragePass::CameraFolder> cameras;
    for (int i = 0; i < kCameras; ++i) {
        const Camera *camera = CameraNS::getCamera(i);
        cameras.push_back({camera->Num(), camera->VideoPath(), true});
    }
    StoragePass(std::move(cameras), FileSysUtil::SpaceThresholds::fromConfig(),
                FileSysUtil::spaceQueryInUse())
        .run();
}

void timedPass(benchmark::State &state)
{
    const double before = threadCpuSeconds();
    passOverSixteenCameras();
    state.SetIterationTime(threadCpuSeconds() - before);
}

void shortOfSpace()
{
    FileSysUtil::setSpaceQuery([](const QString &) {
        return std::optional<FileSysUtil::DriveSpace>({QStringLiteral("/rec"), 1, 1ULL << 40});
    });
}

// The passes while the drive stays short. range(1) 1: each camera has written a new recording
// since the last pass (the worst case; a recording takes about a minute, a pass comes every
// 5 s); 0: nothing new was written (most passes).
void storageManagerPass(benchmark::State &state)
{
    StationContext station; // a station of its own: nothing to reset afterwards
    RecordingFolders folders(int(state.range(0)));
    const bool newRecordings = state.range(1) != 0;
    shortOfSpace();
    passOverSixteenCameras(); // the first pass indexes the folders (see below)
    for (auto _ : state) {
        if (newRecordings)
            folders.refill();
        timedPass(state);
    }
}
BENCHMARK(storageManagerPass)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20) // each iteration deletes sixteen of the recordings
    ->UseManualTime();

// The first pass after the drive ran short (or after a start): the folders are read whole.
void storageManagerFirstPass(benchmark::State &state)
{
    StationContext station; // a station of its own: nothing to reset afterwards
    RecordingFolders folders(int(state.range(0)));
    shortOfSpace();
    for (auto _ : state) {
        RecordingIndex::instance().clear();
        folders.refill();
        timedPass(state);
    }
}
BENCHMARK(storageManagerFirstPass)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
