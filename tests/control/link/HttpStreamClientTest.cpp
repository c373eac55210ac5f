// SPDX-License-Identifier: MIT
#include "HttpStreamClient.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace tavlin
{
namespace
{

using test::SeenRequest;
using test::TestHttpServer;
using Clock = std::chrono::steady_clock;

constexpr size_t kBlockBytes = 2048;

std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(i * 7 + i / 251);
    return text;
}

const char kPushHead[] = "HTTP/1.0 200 OK\r\n"
                         "Content-Type: multipart/x-mixed-replace;boundary=frame\r\n\r\n";

// ---- Exact reads ---------------------------------------------------------------------------

struct ChunkingCase {
    const char *name;
    size_t pieceBytes;
    int pauseMs;
};

class HttpStreamChunkingTest : public testing::TestWithParam<ChunkingCase>
{
};

TEST_P(HttpStreamChunkingTest, reads_full_blocks_until_the_answer_ends)
{
    const std::string payload = Pattern(3 * kBlockBytes + 100);
    TestHttpServer server([&](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.SendInPieces(kPushHead + payload, GetParam().pieceBytes, GetParam().pauseMs);
    });
    HttpStreamClient client;
    ASSERT_EQ(client.OpenStream(server.Url("/GetData.cgi?Status=1")), Ok);
    EXPECT_FALSE(client.IsBusy());

    std::string received;
    std::vector<size_t> sizes;
    uint8_t block[kBlockBytes];
    for (;;) {
        size_t read = 0;
        ASSERT_TRUE(client.Read(block, kBlockBytes, read));
        sizes.push_back(read);
        received.append(reinterpret_cast<const char *>(block), read);
        if (read == 0)
            break;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{kBlockBytes, kBlockBytes, kBlockBytes, 100, 0}));
    EXPECT_EQ(received, payload);
}

INSTANTIATE_TEST_SUITE_P(Table, HttpStreamChunkingTest,
                         testing::Values(ChunkingCase{"all_at_once", 1 << 20, 0},
                                         ChunkingCase{"odd_pieces", 333, 2},
                                         ChunkingCase{"one_byte_pieces", 1, 0},
                                         ChunkingCase{"pieces_larger_than_a_block", 5000, 5}),
                         [](const testing::TestParamInfo<ChunkingCase> &row) {
                             return std::string(row.param.name);
                         });

// A megabyte sent at once overruns the client's carry many times over: the transfer pauses and
// resumes again and again while reads of every size come in between.
TEST(HttpStreamClient, large_and_small_reads_interleave_without_losing_bytes)
{
    const std::string payload = Pattern(1 << 20);
    TestHttpServer server([&](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Send(kPushHead + payload);
    });
    HttpStreamClient client;
    ASSERT_EQ(client.OpenStream(server.Url("/GetData.cgi?Status=1")), Ok);
    std::string received;
    std::vector<uint8_t> buffer(40000);
    const size_t sizes[] = {1, 17, 40000, 3, 2048};
    for (size_t i = 0; received.size() < payload.size(); ++i) {
        const size_t wanted = sizes[i % std::size(sizes)];
        size_t read = 0;
        ASSERT_TRUE(client.Read(buffer.data(), wanted, read));
        ASSERT_TRUE(read == wanted || received.size() + read == payload.size());
        received.append(reinterpret_cast<const char *>(buffer.data()), read);
    }
    EXPECT_EQ(received, payload);
}

// ---- Opening -------------------------------------------------------------------------------

TEST(HttpStreamClient, asks_caches_to_reload)
{
    TestHttpServer server([](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Send(kPushHead);
    });
    HttpStreamClient client;
    ASSERT_EQ(client.OpenStream(server.Url("/GetData.cgi?Status=1", "admin:pw")), Ok);
    const SeenRequest seen = server.Requests().at(0);
    EXPECT_EQ(seen.target, "/GetData.cgi?Status=1");
    EXPECT_EQ(seen.version, "HTTP/1.0");
    EXPECT_EQ(seen.Header("User-Agent"), "ZirOrured");
    EXPECT_EQ(seen.Header("Pragma"), "no-cache");
    EXPECT_EQ(seen.Header("Authorization"), "Basic YWRtaW46cHc=");
}

struct OpenCase {
    const char *name;
    std::string answer;
    int32_t result;
};

class HttpStreamOpenTest : public testing::TestWithParam<OpenCase>
{
};

TEST_P(HttpStreamOpenTest, maps_the_answer_to_a_result)
{
    TestHttpServer server([&](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Send(GetParam().answer);
    });
    HttpStreamClient client;
    EXPECT_EQ(client.OpenStream(server.Url("/GetData.cgi?Status=1")), GetParam().result);
    EXPECT_FALSE(client.IsBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpStreamOpenTest,
    testing::Values(OpenCase{"not_found", TestHttpServer::Answer(404, "no"), NotFound},
                    OpenCase{"unavailable", TestHttpServer::Answer(503, "busy"), HttpError},
                    OpenCase{"unauthorized", TestHttpServer::Answer(401, ""), AuthFailed},
                    OpenCase{"length_at_limit",
                             TestHttpServer::Answer(200, std::string(60000, 'j')), Ok},
                    OpenCase{"length_above_limit",
                             TestHttpServer::Answer(200, std::string(60001, 'j')), BodyFailed}),
    [](const testing::TestParamInfo<OpenCase> &row) { return std::string(row.param.name); });

TEST(HttpStreamClient, bad_url_fails_for_good)
{
    HttpStreamClient client;
    EXPECT_EQ(client.OpenStream("camera/GetData.cgi"), BadUrl);
    EXPECT_TRUE(IsFatalResult(BadUrl));
    size_t read = 1;
    uint8_t byte = 0;
    EXPECT_FALSE(client.Read(&byte, 1, read));
    EXPECT_EQ(read, 0u);
}

// Sixteen controls with a stream, an audio stream and parallel commands each: far more than 32
// connections to one camera must stand at the same time.
TEST(HttpStreamClient, forty_streams_to_one_server_stay_open_together)
{
    TestHttpServer server([](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Send(std::string(kPushHead) + "x");
        connection.Stall(30000);
    });
    std::vector<std::unique_ptr<HttpStreamClient>> streams;
    for (int i = 0; i < 40; ++i) {
        streams.push_back(std::make_unique<HttpStreamClient>());
        ASSERT_EQ(streams.back()->OpenStream(server.Url("/GetData.cgi?Status=1")), Ok) << i;
    }
    for (auto &stream : streams) {
        uint8_t byte = 0;
        size_t read = 0;
        ASSERT_TRUE(stream->Read(&byte, 1, read));
        EXPECT_EQ(byte, 'x');
    }
}

// ---- Abort ---------------------------------------------------------------------------------

// A camera that sends the answer head and a few bytes, then goes silent.
class StalledStream : public testing::Test
{
protected:
    StalledStream()
        : m_server([](const SeenRequest &, TestHttpServer::Connection &connection) {
              connection.Send(std::string(kPushHead) + "--frame\r\n");
              connection.Stall(30000);
          })
    {
    }

    TestHttpServer m_server;
    HttpStreamClient m_client;
};

TEST_F(StalledStream, abort_releases_a_blocked_read)
{
    ASSERT_EQ(m_client.OpenStream(m_server.Url("/GetData.cgi?Status=1")), Ok);
    auto reader = std::async(std::launch::async, [this] {
        uint8_t block[kBlockBytes];
        size_t read = 0;
        return m_client.Read(block, kBlockBytes, read);
    });
    ASSERT_EQ(reader.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    const auto start = Clock::now();
    m_client.Abort();
    EXPECT_FALSE(reader.get());
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
              2000);
    EXPECT_TRUE(m_client.IsAborted());
}

TEST_F(StalledStream, abort_between_reads_fails_the_next_read)
{
    ASSERT_EQ(m_client.OpenStream(m_server.Url("/GetData.cgi?Status=1")), Ok);
    m_client.Abort();
    uint8_t block[kBlockBytes];
    size_t read = 0;
    EXPECT_FALSE(m_client.Read(block, kBlockBytes, read));
}

TEST_F(StalledStream, abort_before_open_is_aborted_early)
{
    m_client.Abort();
    EXPECT_EQ(m_client.OpenStream(m_server.Url("/GetData.cgi?Status=1")), AbortedEarly);
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST(HttpStreamClient, abort_while_opening_returns_aborted)
{
    TestHttpServer server([](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Stall(30000);
    });
    HttpStreamClient client;
    auto opening = std::async(
        std::launch::async, [&] { return client.OpenStream(server.Url("/GetData.cgi?Status=1")); });
    ASSERT_TRUE(server.WaitForRequests(1, 5000));
    EXPECT_TRUE(client.IsBusy());
    client.Abort();
    EXPECT_EQ(opening.get(), Aborted);
    EXPECT_FALSE(client.IsBusy());
}

} // namespace
} // namespace tavlin
