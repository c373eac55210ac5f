// SPDX-License-Identifier: MIT
#pragma once

#include "SimCamera.h"

#include <memory>
#include <vector>

namespace vxsim
{

// A set of simulated cameras served together (the demo cameras, or a test's cameras).
class SimServer
{
public:
    SimServer() = default;
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Adds a camera; basePort 0 gives every camera a free port, else camera i gets
    // basePort + i. The reference stays valid for the life of the server.
    SimCamera &addCamera(const CameraConfig &config = {});
    bool start(uint16_t basePort = 0);
    void stop();

    size_t size() const { return m_cameras.size(); }
    SimCamera &camera(size_t index) { return *m_cameras.at(index); }

private:
    std::vector<std::unique_ptr<SimCamera>> m_cameras;
};

} // namespace vxsim
