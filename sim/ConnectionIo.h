// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vxsim
{

// One connection's socket as the camera serves it. Every wait also watches the camera's wake
// descriptor, so each ends early once the camera stops; a send blocked on a client that stopped
// reading ends when the camera shuts the socket down. The descriptors stay owned by the camera.
class ConnectionIo
{
public:
    ConnectionIo(int fd, int wakeFd) : m_fd(fd), m_wakeFd(wakeFd) {}

    // Reads up to and including the blank line that ends the request head. False when the head
    // passes 8192 bytes, the client stays silent for 5 s, leaves, or the camera stops.
    bool readRequestHead(std::string &head);
    // False when the client is gone.
    bool sendAll(std::string_view bytes);

    enum class Wait { Timeout, ClientGone, Stopped };
    // Waits timeoutMs (-1: until the client leaves or the camera stops). What the client sends
    // meanwhile is read and dropped.
    Wait waitOn(int timeoutMs);

private:
    int m_fd;
    int m_wakeFd;
};

} // namespace vxsim
