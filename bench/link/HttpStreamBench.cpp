// SPDX-License-Identifier: MIT
// Stream reads as the session makes them: 2048 bytes at a time from an endless push stream.
// Counts every allocation during the read loop, ours (operator new) and libcurl's (through
// curl_global_init_mem), so a per-read allocation shows up as a number, not a guess.
#include "HttpStreamClient.h"
#include "TestHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{

std::atomic<size_t> g_allocations{0};

void *CountedMalloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountedFree(void *pointer)
{
    std::free(pointer);
}
void *CountedRealloc(void *pointer, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(pointer, size);
}
char *CountedStrdup(const char *text)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return strdup(text);
}
void *CountedCalloc(size_t count, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::calloc(count, size);
}

// Before any client exists: the clients' own curl_global_init then only counts up.
const bool kCurlCounted = [] {
    return curl_global_init_mem(CURL_GLOBAL_DEFAULT, CountedMalloc, CountedFree, CountedRealloc,
                                CountedStrdup, CountedCalloc) == CURLE_OK;
}();

} // namespace

void *operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *pointer = std::malloc(size ? size : 1))
        return pointer;
    throw std::bad_alloc();
}
void operator delete(void *pointer) noexcept
{
    std::free(pointer);
}
void operator delete(void *pointer, size_t) noexcept
{
    std::free(pointer);
}

namespace
{

using tavlin::HttpStreamClient;
using tavlin::test::SeenRequest;
using tavlin::test::TestHttpServer;

// Reads of `blockBytes` (range 0) from a server that writes 64 KiB at a time as fast as the
// client reads or, with a pause (range 1, ms), one 50 KiB picture per pause: a camera at
// 30 pictures/s.
void StreamReads(benchmark::State &state)
{
    const size_t blockBytes = static_cast<size_t>(state.range(0));
    const int pauseMs = static_cast<int>(state.range(1));
    const std::string chunk(pauseMs > 0 ? 51200 : 65536, 'j');
    TestHttpServer server([&](const SeenRequest &, TestHttpServer::Connection &connection) {
        if (!connection.Send("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace\r\n\r\n"))
            return;
        while (connection.Send(chunk)) {
            if (pauseMs > 0)
                connection.Stall(pauseMs);
        }
    });
    HttpStreamClient client;
    if (!kCurlCounted || client.OpenStream(server.Url("/GetData.cgi?Status=1")) != tavlin::Ok) {
        state.SkipWithError("stream did not open");
        return;
    }
    std::string block(blockBytes, '\0');
    auto *buffer = reinterpret_cast<uint8_t *>(block.data());
    size_t read = 0;
    // Warm up: the first reads size curl's buffers and our carry once.
    for (int i = 0; i < 64; ++i)
        client.Read(buffer, blockBytes, read);
    const size_t allocationsBefore = g_allocations.load();
    size_t reads = 0;
    for (auto _ : state) {
        if (!client.Read(buffer, blockBytes, read) || read != blockBytes) {
            state.SkipWithError("short read");
            break;
        }
        ++reads;
        benchmark::DoNotOptimize(buffer);
    }
    const size_t allocations = g_allocations.load() - allocationsBefore;
    state.SetBytesProcessed(static_cast<int64_t>(reads * blockBytes));
    state.counters["allocations_per_read"] =
        benchmark::Counter(reads ? double(allocations) / double(reads) : 0.0);
    client.Abort();
}

BENCHMARK(StreamReads)->Args({2048, 0})->Args({16384, 0})->UseRealTime();
// 100 pictures of 25 reads each.
BENCHMARK(StreamReads)->Args({2048, 33})->Iterations(2500);

} // namespace

BENCHMARK_MAIN();
