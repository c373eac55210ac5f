// SPDX-License-Identifier: MIT
#pragma once

#include "HttpExchange.h"
#include "SimCamera.h"

#include <string>

namespace vxsim
{

class ConnectionIo;

// Answers the one request of a connection. It checks the Basic credentials against the
// camera's accounts, applies the faults that come before an answer (a stall, a delay, rejected
// credentials, a forced status), then answers by path: the push stream, the audio answer, the
// status and log-in queries, the version and capability texts, the outside motion trigger,
// a test's canned answer or the camera commands. Every request is recorded with its status.
// Runs on the connection's thread; ends early when the camera stops.
class RequestDispatcher
{
public:
    RequestDispatcher(SimCamera::Impl &camera, ConnectionIo &io) : m_camera(camera), m_io(io) {}

    void dispatch(const HttpExchange::Request &request);

private:
    enum class Role { None, User, Administrator };
    struct Identity {
        Role role = Role::None;
        std::string user;
    };

    Identity identify(const HttpExchange::Request &request);
    void record(const HttpExchange::Request &request, const Identity &identity, int status);
    // The answer of an admitted request that no fault took over.
    void route(const HttpExchange::Request &request, const Identity &identity);
    void reply(int status, const std::string &body);
    void audio(bool adpcm);
    void stallAnswer(const std::string &path, bool headersFirst);
    std::string versionAnswer();
    std::string capabilityAnswer();

    SimCamera::Impl &m_camera;
    ConnectionIo &m_io;
};

} // namespace vxsim
