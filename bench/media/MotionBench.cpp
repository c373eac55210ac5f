// SPDX-License-Identifier: MIT
// What the control's own motion detection (SoftwareMotion) costs a 30 pictures/s camera, and
// how soon it sees the simulator's passing car.
//
// Cost: every picture goes to the watcher as the stream worker hands it over, 1/30 s apart;
// about one in three is decoded at 1/8 in grey and compared. The figure per picture times 30
// is the CPU share of one camera ("cpu_per_camera_pct").
//
// Detection: the simulator's street pictures, with the car drawn as the simulator's picture
// cache steps it (every 100 ms), at 30/s on the watcher's clock; the delay from the car's
// first picture to the event, over crossings that begin at different phases of the watcher's
// comparisons, and the events raised over a minute of the still street.
#include "JpegMotionWatcher.h"

#include "FrameRenderer.h"
#include "StreetScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tavlin;

namespace
{

constexpr int kRate = 30;
constexpr int kCrossingStepMs = 100; // the simulator's picture cache steps the car so

using Picture = std::vector<uint8_t>;

std::vector<Picture> Seq640()
{
    const char *folder = std::getenv("VARNEX_SEQ640");
    const std::filesystem::path dir = folder ? folder : "/work/shared/pictures/seq640";
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".jpg")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Picture> pictures;
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pictures;
}

Picture Street(vxsim::FrameRenderer &renderer, uint64_t sequence, int crossingMs)
{
    vxsim::FrameRenderer::Picture wanted; // 640 x 480, quality 75, as the simulator sends
    wanted.sequence = sequence;
    wanted.scene = true;
    wanted.crossingMs = crossingMs;
    return renderer.render(wanted);
}

// A few seconds of the street with the car crossing in the middle: still, moving, still.
std::vector<Picture> StreetSeconds()
{
    vxsim::FrameRenderer renderer;
    std::vector<Picture> pictures;
    for (int i = 0; i < 6 * kRate; ++i) {
        const int ms = i * 1000 / kRate;
        const int crossingMs = ms >= 1000 && ms < 5000 ? (ms - 1000) / kCrossingStepMs * 100 : -1;
        pictures.push_back(Street(renderer, uint64_t(i), crossingMs));
    }
    return pictures;
}

void WatchAtRate(benchmark::State &state, const std::vector<Picture> &pictures)
{
    if (pictures.empty()) {
        state.SkipWithError("no pictures");
        return;
    }
    JpegMotionWatcher watcher;
    int64_t frame = 0;
    int64_t compared = 0;
    for (auto _ : state) {
        const Picture &jpeg = pictures[size_t(frame) % pictures.size()];
        const int64_t ms = frame * 1000 / kRate;
        compared += watcher.Detector().WantsPicture(ms) ? 1 : 0;
        benchmark::DoNotOptimize(watcher.Watch(jpeg, 50, ms));
        ++frame;
    }
    state.counters["compared_share"] = double(compared) / double(frame);
    // Per picture, times the pictures of a second: the share of one core a camera takes.
    // A rate inverted is the measured time over the value: time per picture x 30 x 100.
    state.counters["cpu_per_camera_pct"] =
        benchmark::Counter(double(state.iterations()) / (double(kRate) * 100.0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MotionSeq640(benchmark::State &state)
{
    static const std::vector<Picture> pictures = Seq640();
    WatchAtRate(state, pictures);
}

void BM_MotionStreetScene(benchmark::State &state)
{
    static const std::vector<Picture> pictures = StreetSeconds();
    WatchAtRate(state, pictures);
}

// Not a timing: the delay and the false events, reported as counters of one pass.
void BM_MotionDetectionDelay(benchmark::State &state)
{
    constexpr int kCrossings = 10;
    // The crossings begin 10.37 s apart, so each meets the comparisons at another phase.
    constexpr int64_t kPeriodMs = 10370;
    constexpr int64_t kStillMs = 60000; // a minute of the still street first
    double worstMs = 0, totalMs = 0;
    int seen = 0, falseEvents = 0;
    for (auto _ : state) {
        vxsim::FrameRenderer renderer;
        JpegMotionWatcher watcher;
        int64_t crossing = -1;        // the crossing under way or last begun
        int64_t carFirstShownMs = -1; // its first picture; -1 once it was seen
        const int64_t frames = (kStillMs + kCrossings * kPeriodMs) * kRate / 1000;
        for (int64_t f = 0; f < frames; ++f) {
            const int64_t ms = f * 1000 / kRate;
            int crossingMs = -1;
            if (ms >= kStillMs) {
                const int64_t k = (ms - kStillMs) / kPeriodMs;
                const int64_t since = (ms - kStillMs) % kPeriodMs;
                if (since < vxsim::StreetScene::kCrossingMs) {
                    crossingMs = int(since / kCrossingStepMs * kCrossingStepMs);
                    if (k != crossing) {
                        crossing = k;
                        carFirstShownMs = ms;
                    }
                }
            }
            if (!watcher.Watch(Street(renderer, uint64_t(f), crossingMs), 50, ms))
                continue;
            if (carFirstShownMs < 0) {
                ++falseEvents; // in the still street, or a second event for one crossing
                continue;
            }
            const double delay = double(ms - carFirstShownMs);
            worstMs = std::max(worstMs, delay);
            totalMs += delay;
            ++seen;
            carFirstShownMs = -1;
        }
    }
    state.counters["crossings"] = kCrossings;
    state.counters["crossings_seen"] = seen;
    state.counters["delay_mean_ms"] = seen > 0 ? totalMs / seen : -1;
    state.counters["delay_worst_ms"] = worstMs;
    state.counters["false_events"] = falseEvents;
}

} // namespace

BENCHMARK(BM_MotionSeq640);
BENCHMARK(BM_MotionStreetScene);
BENCHMARK(BM_MotionDetectionDelay)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
