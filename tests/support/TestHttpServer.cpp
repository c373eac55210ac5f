// SPDX-License-Identifier: MIT
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace tavlin::test
{

namespace
{

// The clients follow the environment's proxy settings as curl does; loopback must never go
// through a proxy a developer's shell happens to set. Runs before main, while single-threaded.
const bool kLoopbackWithoutProxy = [] {
    for (const char *name : {"no_proxy", "NO_PROXY"}) {
        const char *old = std::getenv(name);
        std::string value = old && *old ? std::string(old) + ",127.0.0.1" : "127.0.0.1";
        setenv(name, value.c_str(), 1);
    }
    return true;
}();

// Folds only the ASCII letters A to Z. The sizes are compared first, so std::equal never reads
// past the end of b.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Drops leading spaces and tabs, and trailing spaces and carriage returns.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The request line is split at its first and last space, so "GET /a b HTTP/1.1" gives the target
// "/a b". With fewer than two spaces, method, target and version stay empty, but the headers are
// still read.
SeenRequest ParseRequest(std::string_view head)
{
    SeenRequest request;
    size_t lineEnd = head.find("\r\n");
    const std::string_view first = head.substr(0, lineEnd);
    const size_t a = first.find(' ');
    const size_t b = first.rfind(' ');
    if (a != std::string_view::npos && b > a) {
        request.method = first.substr(0, a);
        request.target = first.substr(a + 1, b - a - 1);
        request.version = first.substr(b + 1);
    }
    // For "GET / HTTP/1.0\r\nHost: x\r\n\r\n" the first pass reads "Host: x". The next reads the
    // empty line, which is skipped. The last runs from the end of head, finds no CRLF and ends the
    // loop. Body bytes after the blank line are treated like header lines.
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd - start);
        const size_t colon = line.find(':');
        if (line.empty() || colon == std::string_view::npos)
            continue;
        request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return request;
}

} // namespace

// Returns the first match, so later duplicates of the same header are never seen here.
std::string SeenRequest::Header(std::string_view name) const
{
    for (const auto &[key, value] : headers) {
        if (EqualNoCase(key, name))
            return value;
    }
    return {};
}

bool SeenRequest::HasHeader(std::string_view name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &header) { return EqualNoCase(header.first, name); });
}

TestHttpServer::TestHttpServer(Handler handler) : m_handler(std::move(handler))
{
    (void)kLoopbackWithoutProxy;
    // The stop pipe exists before any thread, because every WaitFd polls its read end.
    if (pipe2(m_stopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname reads it back. This way m_port is
    // known before the acceptor thread starts and before Url is called.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        listen(m_listenFd, 64) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("listen");
    m_port = ntohs(address.sin_port);
    // The acceptor starts last, once every descriptor and the port are in place.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

// m_stopping is set under the lock and notified, so every Stall returns. The pipe byte then wakes
// every WaitFd, which ends the acceptor loop and any pending receive or send. The listen socket
// and pipe are closed only after all threads are joined, because those threads poll them.
TestHttpServer::~TestHttpServer()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The byte is never read, so the pipe stays readable and every later poll returns at once as
    // well.
    const char byte = 1;
    (void)!write(m_stopPipe[1], &byte, 1);
    m_acceptor.join();
    // No new connection thread can start now: only the acceptor started them.
    for (std::thread &connection : m_connections)
        connection.join();
    close(m_listenFd);
    close(m_stopPipe[0]);
    close(m_stopPipe[1]);
}

std::string TestHttpServer::Url(std::string_view object, std::string_view userInfo) const
{
    std::string url = "http://";
    if (!userInfo.empty())
        url.append(userInfo).append("@");
    url.append("127.0.0.1:").append(std::to_string(m_port)).append(object);
    return url;
}

// Returns a copy taken under the lock, so a test can walk it while connection threads keep
// appending.
std::vector<SeenRequest> TestHttpServer::Requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

size_t TestHttpServer::RequestCount() const
{
    std::lock_guard lock(m_lock);
    return m_requests.size();
}

// The predicate is checked before waiting, so a count that is already reached returns true at
// once. The call is woken by Serve after each recorded request. False means the timeout passed
// with fewer requests.
bool TestHttpServer::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

// Answer(404, "no") gives "HTTP/1.0 404 Canned\r\nContent-Type: text/plain\r\nContent-Length:
// 2\r\n\r\nno". Without the length, the body ends only when Serve closes the connection.
std::string TestHttpServer::Answer(int status, std::string_view body, bool withLength)
{
    std::string answer = "HTTP/1.0 " + std::to_string(status) + " Canned\r\n";
    answer += "Content-Type: text/plain\r\n";
    if (withLength)
        answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    answer += "\r\n";
    answer.append(body);
    return answer;
}

// True only when fd has an event and the stop pipe has none. A timeout, a poll error or a stop all
// give false. A hang-up or error on fd also counts as ready, and the following recv or send
// reports it.
bool TestHttpServer::WaitFd(int fd, short events, int timeoutMs) const
{
    pollfd fds[2] = {{fd, events, 0}, {m_stopPipe[0], POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0)
        return false;
    return fds[1].revents == 0 && fds[0].revents != 0;
}

// A timeout of -1 waits until a connection arrives or the server stops. A failed accept4 is
// skipped. Threads are added under the lock, and the destructor joins them after joining this
// thread.
void TestHttpServer::AcceptLoop()
{
    while (WaitFd(m_listenFd, POLLIN, -1)) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_lock);
        m_connections.emplace_back([this, fd] { Serve(fd); });
    }
}

// Reads until the blank line that ends the head, up to about 64 KiB, or until 10 s pass without
// data, the peer closes, or the server stops. An incomplete head is neither recorded nor handled.
// A complete one is recorded and announced before the handler runs, so a test can see it while the
// handler is still stalling. There is one request per connection.
void TestHttpServer::Serve(int fd)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (!WaitFd(fd, POLLIN, 10000))
            break;
        const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        head.append(buffer, static_cast<size_t>(got));
    }
    if (head.find("\r\n\r\n") != std::string::npos) {
        SeenRequest request = ParseRequest(head);
        {
            std::lock_guard lock(m_lock);
            m_requests.push_back(request);
        }
        m_changed.notify_all();
        Connection connection(*this, fd);
        m_handler(request, connection);
    }
    close(fd);
}

// The socket is non-blocking, so send may take only part of the data, and the loop sends the rest.
// Each wait for writability is limited to 20 s. MSG_NOSIGNAL turns a closed peer into an error
// return instead of a SIGPIPE.
bool TestHttpServer::Connection::Send(std::string_view data)
{
    while (!data.empty()) {
        if (!m_server.WaitFd(m_fd, POLLOUT, 20000))
            return false;
        const ssize_t sent = send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0)
            return false;
        data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// With 10 bytes, pieceBytes 4 and pauseMs 50, the pieces are 4, 4 and 2 bytes with two stalls
// between them and none after the last.
bool TestHttpServer::Connection::SendInPieces(std::string_view data, size_t pieceBytes, int pauseMs)
{
    while (!data.empty()) {
        const size_t piece = std::min(pieceBytes, data.size());
        if (!Send(data.substr(0, piece)))
            return false;
        data.remove_prefix(piece);
        if (!data.empty())
            Stall(pauseMs);
    }
    return true;
}

// Waits on the server's condition variable. Notifications from new requests wake it, but the
// predicate sends it back to waiting until the time passes or the destructor sets m_stopping.
void TestHttpServer::Connection::Stall(int ms)
{
    std::unique_lock lock(m_server.m_lock);
    m_server.m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                                [&] { return m_server.m_stopping.load(); });
}

} // namespace tavlin::test
