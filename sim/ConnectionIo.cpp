// SPDX-License-Identifier: MIT
#include "ConnectionIo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>

namespace vxsim
{

namespace
{

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxRequestHead = 8192;
constexpr int kRequestTimeoutMs = 5000;

} // namespace

// The deadline is fixed once and the remaining time is recomputed on each pass. Draining stray
// client bytes therefore never extends the wait: in a 1000 ms wait, data at 400 ms leads to a new
// poll of about 600 ms.
ConnectionIo::Wait ConnectionIo::waitOn(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        // A negative timeout passes -1 to poll, which waits without limit. A deadline already past
        // is clamped to 0, so poll only checks without blocking.
        const int ready =
            ::poll(fds, 2, timeoutMs < 0 ? -1 : static_cast<int>(std::max<long long>(left, 0)));
        // The wake descriptor is checked before client data, so a stopping camera wins even when
        // both became ready in the same poll.
        if (fds[1].revents != 0)
            return Wait::Stopped;
        if (ready > 0 && fds[0].revents != 0) {
            // Whatever a client sends after its request is not looked at; only its leaving is.
            char scratch[512];
            const ssize_t got = ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
            // A recv of 0 is the client's orderly close. EAGAIN and EINTR are spurious readiness
            // and go round the loop again.
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return Wait::ClientGone;
            continue;
        }
        // Checked after the poll, so even a zero timeout looks at the sockets once before
        // reporting Timeout.
        if (timeoutMs >= 0 && Clock::now() >= deadline)
            return Wait::Timeout;
    }
}

bool ConnectionIo::readRequestHead(std::string &head)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kRequestTimeoutMs);
    // Stops as soon as the terminator is present; bytes of the same recv that lie past it stay at
    // the end of head.
    while (head.find("\r\n\r\n") == std::string::npos) {
        // The size is checked before each read, so head can pass the limit by up to one 1024-byte
        // read before the loop refuses it.
        if (head.size() > kMaxRequestHead)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left)) <= 0 || fds[1].revents != 0)
            return false;
        char buffer[1024];
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (got > 0)
            head.append(buffer, static_cast<size_t>(got));
    }
    // Rejects a head whose terminator ends past the limit. For example, 8000 bytes without a
    // terminator, then a read that puts the end of "\r\n\r\n" at byte 8196, gives false.
    return head.find("\r\n\r\n") + 4 <= kMaxRequestHead;
}

// Loops over partial sends. MSG_NOSIGNAL turns writing to a closed peer into an error instead of
// SIGPIPE, and a send of 0 bytes also counts as failure.
bool ConnectionIo::sendAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

} // namespace vxsim
