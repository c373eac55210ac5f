// SPDX-License-Identifier: MIT
// Speed of the push-stream block parser (frame cutting and status texts) over a recorded
// camera stream, as a ratio to memcpy of the same bytes measured in the same run.
#include "BlockParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

// Reads the recorded stream once, on first call, into a function-local static. A missing file
// gives an empty vector, which main checks before any benchmark runs. The size is cut down to a
// whole number of kBlockBytes blocks, so the loop in BM_BlockParser never feeds a partial block
// past the end.
const std::vector<uint8_t> &Capture()
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(VARNEX_TEST_DATA_DIR "/push_stream_320x240.bin", std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        data.resize(data.size() / tavlin::BlockParser::kBlockBytes *
                    tavlin::BlockParser::kBlockBytes);
        return data;
    }();
    return bytes;
}

void BM_Memcpy(benchmark::State &state)
{
    const auto &in = Capture();
    std::vector<uint8_t> out(in.size());
    // DoNotOptimize and ClobberMemory make the copy count as used, so the compiler cannot drop it
    // from the timed loop.
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Memcpy);

void BM_BlockParser(benchmark::State &state)
{
    const auto &in = Capture();
    constexpr size_t kBlock = tavlin::BlockParser::kBlockBytes;
    tavlin::BlockParser parser;
    size_t frames = 0;
    size_t statuses = 0;
    for (auto _ : state) {
        // StartStream is called at the start of every pass, so each pass begins the capture as a
        // new stream instead of going on from the last block of the pass before.
        parser.StartStream();
        for (size_t at = 0; at < in.size(); at += kBlock) {
            const auto r = parser.Feed(in.data() + at, kBlock, 0);
            frames += r.frame;
            statuses += r.status;
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
    // frames and statuses add up over every pass, so dividing by the iteration count gives the
    // counts for one pass over the capture.
    state.counters["frames_per_pass"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["status_per_pass"] =
        static_cast<double>(statuses) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BlockParser);

// Prints the usual table, then the parser's speed as a share of memcpy's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                m_rates[run.run_name.function_name] = it->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // operator[] inserts 0 for a name that was never reported, as when a filter leaves one
        // benchmark out, and the check below then prints no ratio. Example: 3e9 and 12e9 bytes/s
        // print 3.00 and 12.00 GB/s and ratio 0.250.
        const double memcpyRate = m_rates["BM_Memcpy"];
        const double parserRate = m_rates["BM_BlockParser"];
        if (memcpyRate > 0 && parserRate > 0) {
            std::printf("block parser: %.2f GB/s, memcpy: %.2f GB/s, ratio %.3f (aim >= 0.25)\n",
                        parserRate / 1e9, memcpyRate / 1e9, parserRate / memcpyRate);
        }
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (Capture().empty()) {
        std::fprintf(stderr, "recorded stream not found\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
