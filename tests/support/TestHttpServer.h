// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tavlin::test
{

// A request as the server saw it on the wire.
struct SeenRequest {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of the first header named `name` (any case); empty when there is none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

// A loopback HTTP server for the link's own tests: one thread per connection, each request
// answered by the test's handler, the connection closed when the handler returns. Stalls end
// early when the server is destroyed, so a test never waits for its own server.
class TestHttpServer
{
public:
    class Connection
    {
    public:
        bool Send(std::string_view data);
        // `data` in pieces of `pieceBytes`, `pauseMs` apart: the answer arrives fragmented.
        bool SendInPieces(std::string_view data, size_t pieceBytes, int pauseMs);
        // Keeps the connection open without sending for `ms`, or until the server stops.
        void Stall(int ms);

    private:
        friend class TestHttpServer;
        Connection(TestHttpServer &server, int fd) : m_server(server), m_fd(fd) {}
        TestHttpServer &m_server;
        int m_fd;
    };
    using Handler = std::function<void(const SeenRequest &, Connection &)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    uint16_t Port() const { return m_port; }
    // "http://" + userInfo + "@" (when given) + "127.0.0.1:port" + object.
    std::string Url(std::string_view object, std::string_view userInfo = {}) const;

    std::vector<SeenRequest> Requests() const;
    size_t RequestCount() const;
    bool WaitForRequests(size_t count, int timeoutMs) const;

    // A complete answer: status line, optional Content-Length, blank line, body.
    static std::string Answer(int status, std::string_view body, bool withLength = true);

private:
    void AcceptLoop();
    void Serve(int fd);
    bool WaitFd(int fd, short events, int timeoutMs) const;

    Handler m_handler;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<SeenRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace tavlin::test
