// SPDX-License-Identifier: MIT
#include "HttpRequestClient.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

namespace tavlin
{
namespace
{

using test::SeenRequest;
using test::TestHttpServer;
using Clock = std::chrono::steady_clock;

std::string Text(const std::vector<uint8_t> &body)
{
    return std::string(body.begin(), body.end());
}

std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('A' + i % 26);
    return text;
}

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A server that answers every request with the same text.
TestHttpServer::Handler Canned(std::string answer)
{
    return [answer](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Send(answer);
    };
}

// ---- Status codes --------------------------------------------------------------------------

struct StatusCase {
    const char *name;
    std::vector<int> statuses; // the answer to the first, second, ... send; the last repeats
    int32_t result;
    size_t sends;
};

class HttpRequestStatusTest : public testing::TestWithParam<StatusCase>
{
};

TEST_P(HttpRequestStatusTest, maps_the_status_to_a_result)
{
    const StatusCase &row = GetParam();
    std::atomic<size_t> seen{0};
    TestHttpServer server([&](const SeenRequest &, TestHttpServer::Connection &connection) {
        const size_t index = std::min(seen++, row.statuses.size() - 1);
        connection.Send(TestHttpServer::Answer(row.statuses[index], "answer"));
    });
    HttpRequestClient client;
    std::vector<uint8_t> body;
    EXPECT_EQ(client.Request(server.Url("/GetStatus.cgi"), body), row.result);
    EXPECT_EQ(server.RequestCount(), row.sends);
    if (row.result == Ok) {
        EXPECT_EQ(Text(body), "answer");
    }
    EXPECT_FALSE(client.IsBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpRequestStatusTest,
    testing::Values(StatusCase{"ok", {200}, Ok, 1}, StatusCase{"not_found", {404}, NotFound, 1},
                    StatusCase{"unavailable", {503}, HttpError, 1},
                    StatusCase{"bad_gateway", {502}, HttpError, 1},
                    StatusCase{"redirect_not_followed", {302}, HttpError, 1},
                    StatusCase{"unauthorized_three_sends", {401}, AuthFailed, 3},
                    StatusCase{"proxy_auth_three_sends", {407}, AuthFailed, 3},
                    StatusCase{"unauthorized_then_ok", {401, 200}, Ok, 2},
                    StatusCase{"unauthorized_twice_then_not_found", {401, 401, 404}, NotFound, 3}),
    [](const testing::TestParamInfo<StatusCase> &row) { return std::string(row.param.name); });

// ---- What goes on the wire -----------------------------------------------------------------

TEST(HttpRequestClient, sends_http10_get_with_agent_and_object_as_given)
{
    TestHttpServer server(Canned(TestHttpServer::Answer(200, "")));
    HttpRequestClient client;
    std::vector<uint8_t> body;
    ASSERT_EQ(client.Request(server.Url("/SetName.cgi?Name=a%26b&x=../y"), body), Ok);
    const SeenRequest seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/SetName.cgi?Name=a%26b&x=../y");
    EXPECT_EQ(seen.version, "HTTP/1.0");
    EXPECT_EQ(seen.Header("User-Agent"), "ZirOrured");
    EXPECT_EQ(seen.Header("Connection"), "Keep-Alive");
    EXPECT_FALSE(seen.HasHeader("Accept"));
}

TEST(HttpRequestClient, escapes_blanks_and_line_breaks_so_no_header_can_be_added)
{
    TestHttpServer server(Canned(TestHttpServer::Answer(200, "")));
    HttpRequestClient client;
    std::vector<uint8_t> body;
    ASSERT_EQ(client.Request(server.Url("/SetName.cgi?Name=a b\r\nX-Injected: 1"), body), Ok);
    const SeenRequest seen = server.Requests().at(0);
    EXPECT_EQ(seen.target, "/SetName.cgi?Name=a%20b%0D%0AX-Injected:%201");
    EXPECT_FALSE(seen.HasHeader("X-Injected"));
}

struct CredentialCase {
    const char *name;
    const char *userInfo;
    const char *authorization; // empty: no Authorization header at all
};

class HttpRequestCredentialTest : public testing::TestWithParam<CredentialCase>
{
};

TEST_P(HttpRequestCredentialTest, sends_the_urls_credentials)
{
    TestHttpServer server(Canned(TestHttpServer::Answer(200, "")));
    HttpRequestClient client;
    std::vector<uint8_t> body;
    ASSERT_EQ(client.Request(server.Url("/GetMyself.cgi", GetParam().userInfo), body), Ok);
    const SeenRequest seen = server.Requests().at(0);
    EXPECT_EQ(seen.HasHeader("Authorization"), *GetParam().authorization != '\0');
    EXPECT_EQ(seen.Header("Authorization"), GetParam().authorization);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpRequestCredentialTest,
    testing::Values(
        // base64("admin:s@cret") and base64("guest:")
        CredentialCase{"user_and_escaped_password", "admin:s%40cret", "Basic YWRtaW46c0BjcmV0"},
        CredentialCase{"user_only", "guest", "Basic Z3Vlc3Q6"}, CredentialCase{"none", "", ""}),
    [](const testing::TestParamInfo<CredentialCase> &row) { return std::string(row.param.name); });

TEST(HttpRequestClient, bad_url_is_split_again_on_every_request)
{
    TestHttpServer server(Canned(TestHttpServer::Answer(200, "fine")));
    HttpRequestClient client;
    std::vector<uint8_t> body;
    ASSERT_EQ(client.Request(server.Url("/a"), body), Ok);
    EXPECT_EQ(client.Request("http://ca m/GetStatus.cgi", body), BadUrl);
    EXPECT_EQ(client.Request("http://ca m/GetStatus.cgi", body), BadUrl);
    EXPECT_EQ(client.Request(server.Url("/a"), body), Ok);
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST(HttpRequestClient, refused_connection_is_send_failed)
{
    // A port that was just free: nothing listens there.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), length), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
    close(fd);
    HttpRequestClient client;
    std::vector<uint8_t> body;
    EXPECT_EQ(
        client.Request("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", body),
        SendFailed);
}

// ---- Body ----------------------------------------------------------------------------------

struct BodyCase {
    const char *name;
    std::string answer;
    int32_t chunkBytes;
    int32_t result;
    std::string body;
};

class HttpRequestBodyTest : public testing::TestWithParam<BodyCase>
{
};

TEST_P(HttpRequestBodyTest, reads_the_body)
{
    const BodyCase &row = GetParam();
    TestHttpServer server([&](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.SendInPieces(row.answer, 997, 1);
    });
    HttpRequestClient client;
    client.SetReadChunkSize(row.chunkBytes);
    std::vector<uint8_t> body{'o', 'l', 'd'};
    ASSERT_EQ(client.Request(server.Url("/GetCapability.cgi"), body), row.result);
    if (row.result == Ok) {
        EXPECT_EQ(Text(body), row.body);
    }
}

std::string Head(const std::string &length)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + length + "\r\n\r\n";
}

const std::string kLimitBody = Pattern(60000);

INSTANTIATE_TEST_SUITE_P(
    Table, HttpRequestBodyTest,
    testing::Values(
        BodyCase{"without_length_read_until_close",
                 TestHttpServer::Answer(200, Pattern(5000), false), 75, Ok, Pattern(5000)},
        BodyCase{"without_length_and_empty", TestHttpServer::Answer(200, "", false), 75, Ok, ""},
        BodyCase{"length_in_chunks_with_remainder", TestHttpServer::Answer(200, Pattern(1000)), 75,
                 Ok, Pattern(1000)},
        BodyCase{"length_below_chunk_size", TestHttpServer::Answer(200, "short"), 85, Ok, "short"},
        BodyCase{"chunk_size_zero_reads_at_once", TestHttpServer::Answer(200, Pattern(3000)), 0, Ok,
                 Pattern(3000)},
        BodyCase{"length_at_limit", TestHttpServer::Answer(200, kLimitBody), 1024, Ok, kLimitBody},
        BodyCase{"length_above_limit", TestHttpServer::Answer(200, kLimitBody + "x"), 1024,
                 BodyFailed, ""},
        BodyCase{"huge_length", Head("4294967296") + "x", 1024, BodyFailed, ""},
        BodyCase{"short_body_stays_zero_filled", Head("200") + Pattern(120), 75, Ok,
                 Pattern(120) + std::string(80, '\0')},
        BodyCase{"short_body_single_read", Head("200") + Pattern(120), 1024, Ok,
                 Pattern(120) + std::string(80, '\0')},
        // libcurl refuses an answer whose Content-Length is not a number: a failed send,
        // retried like any other.
        BodyCase{"malformed_length_refused", Head("many") + "abc", 75, SendFailed, ""},
        BodyCase{"negative_length_refused", Head("-1") + "abc", 75, SendFailed, ""}),
    [](const testing::TestParamInfo<BodyCase> &row) { return std::string(row.param.name); });

TEST(HttpRequestClient, answer_without_length_beyond_limit_fails)
{
    TestHttpServer server(Canned(TestHttpServer::Answer(200, kLimitBody + "x", false)));
    HttpRequestClient client;
    std::vector<uint8_t> body;
    EXPECT_EQ(client.Request(server.Url("/x"), body), BodyFailed);
}

// ---- Busy and abort ------------------------------------------------------------------------

// A server that holds every connection open without answering until it is destroyed, and a
// request running against it on a thread of its own.
class StalledRequest : public testing::Test
{
protected:
    void StartRequest(const std::string &answerBeforeStall = {})
    {
        m_server = std::make_unique<TestHttpServer>(
            [answerBeforeStall](const SeenRequest &, TestHttpServer::Connection &connection) {
                connection.Send(answerBeforeStall);
                connection.Stall(30000);
            });
        m_result = std::async(std::launch::async, [this] {
            return m_client.Request(m_server->Url("/GetStatus.cgi"), m_body);
        });
        ASSERT_TRUE(m_server->WaitForRequests(1, 5000));
    }
    void TearDown() override
    {
        m_client.Abort();
        if (m_result.valid())
            m_result.wait();
    }

    HttpRequestClient m_client;
    std::vector<uint8_t> m_body;
    std::unique_ptr<TestHttpServer> m_server;
    std::future<int32_t> m_result;
};

TEST_F(StalledRequest, second_request_is_busy_and_sends_nothing)
{
    StartRequest();
    std::vector<uint8_t> other;
    EXPECT_TRUE(m_client.IsBusy());
    EXPECT_EQ(m_client.Request(m_server->Url("/GetStatus.cgi"), other), Busy);
    m_client.Abort();
    EXPECT_EQ(m_result.get(), Aborted);
    EXPECT_EQ(m_server->RequestCount(), 1u);
}

TEST_F(StalledRequest, abort_while_waiting_for_headers_returns_promptly)
{
    StartRequest();
    EXPECT_TRUE(m_client.IsSending());
    const auto start = Clock::now();
    m_client.Abort();
    EXPECT_EQ(m_result.get(), Aborted);
    // Well inside the 5000 ms receive time-out: the abort woke the wait.
    EXPECT_LT(MsSince(start), 2000);
    EXPECT_FALSE(m_client.IsBusy());
    EXPECT_FALSE(m_client.IsAborted());
    EXPECT_FALSE(m_client.IsSending());
}

TEST_F(StalledRequest, abort_while_reading_body_returns_promptly)
{
    StartRequest(Head("1000") + "first part");
    // The headers are in once the send step is over; the body then stalls.
    const auto deadline = Clock::now() + std::chrono::seconds(4);
    while (m_client.IsSending() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(m_client.IsSending());
    ASSERT_EQ(m_result.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    const auto start = Clock::now();
    m_client.Abort();
    EXPECT_EQ(m_result.get(), Aborted);
    EXPECT_LT(MsSince(start), 2000);
}

TEST(HttpRequestClient, abort_on_idle_client_has_no_effect)
{
    TestHttpServer server(Canned(TestHttpServer::Answer(200, "fine")));
    HttpRequestClient client;
    client.Abort();
    EXPECT_FALSE(client.IsAborted());
    std::vector<uint8_t> body;
    EXPECT_EQ(client.Request(server.Url("/x"), body), Ok);
    EXPECT_EQ(Text(body), "fine");
}

TEST(HttpRequestClient, aborted_client_is_reusable_at_once)
{
    TestHttpServer server([](const SeenRequest &seen, TestHttpServer::Connection &connection) {
        if (seen.target == "/stall")
            connection.Stall(30000);
        else
            connection.Send(TestHttpServer::Answer(200, "fine"));
    });
    HttpRequestClient client;
    std::vector<uint8_t> body;
    auto stalled = std::async(std::launch::async, [&] {
        std::vector<uint8_t> ignored;
        return client.Request(server.Url("/stall"), ignored);
    });
    ASSERT_TRUE(server.WaitForRequests(1, 5000));
    client.Abort();
    ASSERT_EQ(stalled.get(), Aborted);
    EXPECT_EQ(client.Request(server.Url("/again"), body), Ok);
    EXPECT_EQ(Text(body), "fine");
}

TEST(HttpRequestClient, silent_camera_times_out_as_send_failed)
{
    TestHttpServer server([](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Stall(30000);
    });
    HttpRequestClient client;
    std::vector<uint8_t> body;
    const auto start = Clock::now();
    EXPECT_EQ(client.Request(server.Url("/GetStatus.cgi"), body), SendFailed);
    EXPECT_GE(MsSince(start), 4900);
}

// A sender that drips a byte now and then never trips the receive time-out; the request's total
// bound ends it all the same, and a body that ends without the camera's close is no answer.
struct DripCase {
    const char *name;
    std::string headers; // sent at once; the body follows a byte every 100 ms
};

class HttpRequestDripTest : public testing::TestWithParam<DripCase>
{
};

TEST_P(HttpRequestDripTest, total_bound_ends_a_drip_fed_answer_as_a_failure)
{
    const std::string headers = GetParam().headers;
    TestHttpServer server([headers](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Send(headers);
        connection.SendInPieces(std::string(300, 'x'), 1, 100);
    });
    HttpRequestClient client;
    std::vector<uint8_t> body;
    const auto start = Clock::now();
    EXPECT_EQ(client.Request(server.Url("/GetStatus.cgi"), body, 700), BodyFailed);
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_GE(MsSince(start), 650);
}

INSTANTIATE_TEST_SUITE_P(Bodies, HttpRequestDripTest,
                         testing::Values(DripCase{"with_length",
                                                  "HTTP/1.0 200 OK\r\nContent-Length: 300\r\n\r\n"},
                                         DripCase{"read_to_close", "HTTP/1.0 200 OK\r\n\r\n"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(HttpRequestClient, headers_that_never_end_fail_at_the_total_bound)
{
    TestHttpServer server([](const SeenRequest &, TestHttpServer::Connection &connection) {
        connection.Send("HTTP/1.0 200 OK\r\n");
        connection.SendInPieces(std::string(300, 'x'), 1, 100);
    });
    HttpRequestClient client;
    std::vector<uint8_t> body;
    const auto start = Clock::now();
    EXPECT_NE(client.Request(server.Url("/GetStatus.cgi"), body, 700), Ok);
    EXPECT_LT(MsSince(start), 5000);
}

} // namespace
} // namespace tavlin
