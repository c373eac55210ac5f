// SPDX-License-Identifier: MIT
// CPU of a control's audio thread while it plays a camera's sound: the simulator sends its
// tone at the sound's own pace, the thread reads, decodes and plays it into an ALSA device
// ("null" unless given), and the thread's run time is read from the kernel
// (/proc/self/task/<tid>/schedstat, nanoseconds on a CPU) over a stretch of playing.
//
//   bench_media_audio_cpu [seconds] [alsa-device]
//
// Prints one Markdown table row per case, for the "## Camera audio" section of
// bench/RESULTS.md.

#include "CameraAudio.h"
#include "GuiMailbox.h"
#include "SimCamera.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace tavlin;

namespace
{

// The thread the audio thread names itself, or 0.
int FindAudioThread()
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs);
    for (const QString &task : tasks) {
        std::ifstream comm("/proc/self/task/" + task.toStdString() + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "tavlin-audio")
            return task.toInt();
    }
    return 0;
}

// Nanoseconds the thread has run, -1 when unknown.
long long RunTimeNs(int tid)
{
    std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long ns = -1;
    if (schedstat >> ns)
        return ns;
    return -1;
}

void Pump(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void Measure(const char *name, int32_t format, bool record, int seconds, const std::string &device,
             vxsim::SimCamera &camera, const std::shared_ptr<GuiMailbox> &mailbox)
{
    size_t blocks = 0;
    CameraAudio::Handlers handlers;
    handlers.block = [&](const uint8_t *, size_t) { ++blocks; };
    handlers.deviceFailed = [] { std::fprintf(stderr, "device failed\n"); };
    CameraAudio audio(mailbox, std::move(handlers), device);
    audio.SetRecordBlocks(record);
    audio.Start(camera.adminUrl(), format);
    Pump(std::chrono::milliseconds(1000)); // connected and playing
    const int tid = FindAudioThread();
    const uint64_t sentBefore = camera.audioBlocksSent();
    const long long before = RunTimeNs(tid);
    const auto start = std::chrono::steady_clock::now();
    Pump(std::chrono::seconds(seconds));
    const long long after = RunTimeNs(tid);
    const double wallS =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t sent = camera.audioBlocksSent() - sentBefore;
    audio.Stop();
    if (tid == 0 || before < 0 || after < 0) {
        std::printf("| %s | thread not found |\n", name);
        return;
    }
    const double cpuMs = double(after - before) / 1e6;
    std::printf("| %s | %.1f s | %llu | %.1f ms | %.3f %% | %.1f µs |\n", name, wallS,
                static_cast<unsigned long long>(sent), cpuMs, cpuMs / (wallS * 1000.0) * 100.0,
                sent > 0 ? cpuMs * 1000.0 / double(sent) : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::string device = argc > 2 ? argv[2] : "null";
    vxsim::SimCamera camera;
    if (!camera.start())
        return 1;
    camera.setServerAudio(1);
    const std::shared_ptr<GuiMailbox> mailbox = GuiMailbox::Create();
    std::printf("Device \"%s\".\n\n", device.c_str());
    std::printf("| Case | Played | Blocks | Audio thread CPU | Share of one core | CPU per "
                "block |\n|---|---|---|---|---|---|\n");
    Measure("PCM", 0, false, seconds, device, camera, mailbox);
    Measure("ADPCM", 1, false, seconds, device, camera, mailbox);
    Measure("PCM, blocks to recording", 0, true, seconds, device, camera, mailbox);
    mailbox->Close();
    return 0;
}
