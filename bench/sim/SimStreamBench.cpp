// SPDX-License-Identifier: MIT
// The demo cameras must stay cheap: sixteen of them at 30 pictures/s of 640 x 480 on a
// two-core machine, next to the station that shows them.
#include "FrameRenderer.h"
#include "SimServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Benchmarks what the simulated cameras cost. BM_RenderPicture times one FrameRenderer render per
// iteration at three picture sizes. BM_SixteenCamerasStreaming starts a SimServer with the given
// number of cameras, attaches one reader thread per camera, and counts pictures sent over a
// five-second window. cpuSeconds reads getrusage for the whole process, so the readers' CPU is
// counted along with the cameras'. Each iteration sets the stop flag and joins the readers before
// it stops the server.
void BM_RenderPicture(benchmark::State &state)
{
    vxsim::FrameRenderer renderer;
    vxsim::FrameRenderer::Picture picture;
    picture.width = static_cast<int>(state.range(0));
    picture.height = static_cast<int>(state.range(1));
    picture.caption = "BENCH";
    size_t bytes = 0;
    for (auto _ : state) {
        ++picture.sequence;
        bytes = renderer.render(picture).size();
        benchmark::DoNotOptimize(bytes);
    }
    // Only the size from the last iteration is reported.
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderPicture)->Args({176, 144})->Args({640, 480})->Args({1280, 1024});

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads a camera's stream and throws it away, as fast as it comes.
void drain(uint16_t port, const std::atomic<bool> &stop)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // If connect fails, the reader reads nothing, and the descriptor is still closed below.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        const char request[] =
            "GET /GetData.cgi?Status=1 HTTP/1.0\r\nAuthorization: Basic YWRtaW46YWRtaW4=\r\n\r\n";
        ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        char buffer[65536];
        while (!stop) {
            pollfd wait{fd, POLLIN, 0};
            // The 100 ms poll timeout means a reader notices stop within about 100 ms. A recv of
            // zero (peer closed) or an error ends the loop early.
            if (::poll(&wait, 1, 100) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0)
                break;
        }
    }
    ::close(fd);
}

// Wall time is fixed; what counts is the CPU the whole process (cameras and readers) used.
void BM_SixteenCamerasStreaming(benchmark::State &state)
{
    const int cameras = static_cast<int>(state.range(0));
    vxsim::CameraConfig config;
    config.frameRate = 30;
    config.state.resolution = 3;
    for (auto _ : state) {
        vxsim::SimServer server;
        for (int i = 0; i < cameras; ++i)
            server.addCamera(config);
        server.start();
        std::atomic<bool> stop{false};
        std::vector<std::thread> readers;
        for (int i = 0; i < cameras; ++i)
            readers.emplace_back(drain, server.camera(i).port(), std::cref(stop));
        // This gives the readers time to connect before any pictures are counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // settle
        uint64_t picturesBefore = 0;
        for (int i = 0; i < cameras; ++i)
            picturesBefore += server.camera(i).picturesSent();
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // Both CPU and wall time span the same window. For example, 1.2 CPU seconds over 5.0 s
        // gives cores_used 0.24.
        const double cpu = cpuSeconds() - cpuBefore;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        uint64_t pictures = 0;
        for (int i = 0; i < cameras; ++i)
            pictures += server.camera(i).picturesSent();
        stop = true;
        for (std::thread &reader : readers)
            reader.join();
        server.stop();
        state.counters["cores_used"] = cpu / wall;
        state.counters["pictures_per_s"] = static_cast<double>(pictures - picturesBefore) / wall;
    }
}
// One iteration is enough, since each takes at least 5.5 s of wall time.
BENCHMARK(BM_SixteenCamerasStreaming)->Arg(16)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
