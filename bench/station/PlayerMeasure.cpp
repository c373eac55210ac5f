// SPDX-License-Identifier: MIT
// The built-in player on a realistic recording: two 60-second 640 x 480 recordings written by
// the control's own AVI writer from a sequence of camera pictures, with their sound. Measures
//   - a seek inside a file: from the seek to the picture painted in the player's view, and a
//     seek into the other file (which opens it and reads its index);
//   - playback at 8x through the player widget: process CPU per second of playback, and the
//     pictures shown.
// Prints the section bench/RESULTS.md keeps under "## Built-in player".
//   station_player_measure [picture folder] [work folder]
#include "AviWriter.h"
#include "PlaybackPictureView.h"
#include "RecordingPlayback.h"
#include "RecordingPlayer.h"
#include "SoundSink.h"
#include "StationContext.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

constexpr int kSecondsPerFile = 60;
constexpr float kFrameRate = 10.0F;
constexpr int kSeeks = 200;
constexpr int kPlaySeconds = 10;

// No sound card here, and the sound is not played at 8x anyway.
class NoSound : public SoundSink
{
public:
    bool open(int, int) override { return false; }
    void write(const QByteArray &) override {}
    void flush() override {}
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

RecordingSpan writeRecording(const std::vector<QByteArray> &pictures, const QString &path,
                             const QDateTime &start)
{
    tavlin::AviWriter writer;
    const int count = int(kFrameRate) * kSecondsPerFile;
    for (int i = 0; i < count; ++i) {
        const QByteArray &jpeg = pictures[size_t(i) % pictures.size()];
        writer.AddFrame(reinterpret_cast<const uint8_t *>(jpeg.constData()), size_t(jpeg.size()),
                        QFileInfo(path).path(), QStringLiteral("cam"), kFrameRate);
    }
    const QByteArray sound(kSecondsPerFile * 16000, '\0');
    writer.AddAudio(reinterpret_cast<const uint8_t *>(sound.constData()), size_t(sound.size()));
    if (writer.CloseFile(kFrameRate, path) != 0)
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return {path, start, start.addSecs(kSecondsPerFile), false};
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StationContext station; // the station's state for this run
    const QString pictureFolder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/shared/pictures/seq640");
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/player-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/player-XXXXXX"));

    std::vector<QByteArray> pictures;
    for (const QString &name :
         QDir(pictureFolder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(pictureFolder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            pictures.push_back(file.readAll());
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "no pictures in %s\n", qPrintable(pictureFolder));
        return 1;
    }
    const QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    RecordingSpans spans;
    spans.append(writeRecording(pictures, temp.filePath(QStringLiteral("a.avi")), t0));
    spans.append(writeRecording(pictures, temp.filePath(QStringLiteral("b.avi")),
                                t0.addSecs(kSecondsPerFile + 5)));
    const qint64 fileBytes = QFileInfo(spans[0].path).size();

    RecordingPlayer::Seams seams;
    seams.sound = std::make_unique<NoSound>();
    RecordingPlayer player(std::move(seams));
    player.resize(800, 600);
    player.show();
    player.play(spans, t0);
    player.playback()->pause();

    // Seeks inside the first file, each painted before the next.
    std::vector<double> seekMs;
    QRandomGenerator random(24);
    for (int i = 0; i < kSeeks; ++i) {
        const QDateTime at = t0.addMSecs(random.bounded(kSecondsPerFile * 1000));
        QElapsedTimer timer;
        timer.start();
        player.playback()->seek(at);
        player.pictureView()->repaint();
        seekMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // A seek into the other file opens it.
    QElapsedTimer otherTimer;
    otherTimer.start();
    player.playback()->seek(spans[1].start.addSecs(30));
    player.pictureView()->repaint();
    const double otherFileMs = double(otherTimer.nsecsElapsed()) / 1e6;

    // 8x from the start of the first file, across into the second.
    struct Run {
        int shown = 0;
        double wallSeconds = 0;
        double cpu = 0;
        double recorded = 0;
    };
    const auto playAt8x = [&player, &t0] {
        Run run;
        player.playback()->seek(t0);
        player.speedSelector()->setCurrentIndex(4);
        const QMetaObject::Connection counting =
            QObject::connect(player.playback(), &RecordingPlayback::pictureChanged, &player,
                             [&run] { ++run.shown; });
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        player.playback()->play();
        QEventLoop loop;
        QTimer::singleShot(kPlaySeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        player.playback()->pause();
        QObject::disconnect(counting);
        run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        run.cpu = processCpuSeconds() - cpuBefore;
        // The 5 s between the two recordings is skipped, not played.
        const double gapSeconds = player.playback()->spanIndex() == 1 ? 5.0 : 0.0;
        run.recorded = double(t0.msecsTo(player.playback()->pictureTime())) / 1000.0 - gapSeconds;
        return run;
    };
    const Run large = playAt8x();
    // The player below the timeline is about this size: pictures are decoded at half size.
    player.resize(400, 300);
    const Run small = playAt8x();
    const int shown = large.shown;
    const double wallSeconds = large.wallSeconds;
    const double cpu = large.cpu;
    const double recorded = large.recorded;

    std::printf("## Built-in player\n\n");
    std::printf("Two %d-second 640 x 480 recordings at %.0f pictures per second with sound "
                "(%zu camera pictures of %s repeated, %.1f MB a file), written by the control's "
                "AVI writer; the player widget offscreen at 800 x 600.\n\n",
                kSecondsPerFile, double(kFrameRate), pictures.size(), qPrintable(pictureFolder),
                double(fileBytes) / 1e6);
    std::printf("| measure | value |\n|---|---|\n");
    std::printf("| seek inside a file, to the picture painted (%d seeks): median | %.2f ms |\n",
                kSeeks, percentile(seekMs, 0.5));
    std::printf("| same, 95th percentile | %.2f ms |\n", percentile(seekMs, 0.95));
    std::printf("| same, slowest | %.2f ms |\n", percentile(seekMs, 1.0));
    std::printf("| seek into the other file (opens it, reads its index) | %.2f ms |\n",
                otherFileMs);
    std::printf("| playback at 8x for %.1f s: recorded seconds played | %.1f s |\n", wallSeconds,
                recorded);
    std::printf("| pictures shown | %d (%.0f a second) |\n", shown, shown / wallSeconds);
    std::printf("| process CPU per second of playback | %.0f %% of one core |\n",
                100.0 * cpu / wallSeconds);
    std::printf("| the same at 8x in a 400 x 300 player (the view %d x %d): pictures shown | %d "
                "(%.0f a second) |\n",
                player.pictureView()->width(), player.pictureView()->height(), small.shown,
                small.shown / small.wallSeconds);
    std::printf("| same, recorded seconds played | %.1f s in %.1f s |\n", small.recorded,
                small.wallSeconds);
    std::printf("| same, process CPU per second of playback | %.0f %% of one core |\n",
                100.0 * small.cpu / small.wallSeconds);
    return 0;
}
