// SPDX-License-Identifier: MIT
#include "SimServer.h"

namespace vxsim
{

SimServer::~SimServer()
{
    stop();
}

SimCamera &SimServer::addCamera(const CameraConfig &config)
{
    // The unique_ptr keeps each SimCamera at a fixed address while the vector grows, so the
    // returned reference stays valid after later additions.
    return *m_cameras.emplace_back(std::make_unique<SimCamera>(config));
}

bool SimServer::start(uint16_t basePort)
{
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        const uint16_t port = basePort == 0 ? 0 : static_cast<uint16_t>(basePort + i);
        // A camera already running is skipped; the first camera that fails to start stops every
        // camera, including those this call just started.
        if (!m_cameras[i]->running() && !m_cameras[i]->start(port)) {
            stop();
            return false;
        }
    }
    return true;
}

void SimServer::stop()
{
    for (auto &camera : m_cameras)
        camera->stop();
}

} // namespace vxsim
