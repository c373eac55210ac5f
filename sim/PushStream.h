// SPDX-License-Identifier: MIT
#pragma once

#include "SimCamera.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vxsim
{

class ConnectionIo;

// The push stream ("/GetData.cgi") on one connection, in the layout SimCamera.h describes:
// per tick of the frame rate a status part (every Faults::statusEvery ticks) and, while the
// camera is open, a picture part, with the faults that cut the stream short or spoil a
// picture. Runs on the connection's thread.
class PushStream
{
public:
    static constexpr std::string_view kBoundary = "--myboundary";

    // The camera family's push stream, or a plain MJPEG-over-HTTP stream: pictures only, framed
    // as CameraConfig::mjpeg says.
    enum class Kind { CameraFamily, PlainMjpeg };

    // The status blocks carry what an administrator may see when `administrator` is set.
    PushStream(SimCamera::Impl &camera, ConnectionIo &io, bool administrator,
               Kind kind = Kind::CameraFamily)
        : m_camera(camera), m_io(io), m_administrator(administrator), m_kind(kind)
    {
    }

    // Sends the answer head, then the parts, until the client leaves, the camera stops or a
    // fault ends the stream.
    void run();

private:
    // Adds the next picture part to `out`; false when a fault ended the stream instead.
    bool appendPicture(std::string &out, const Faults &faults, uint64_t sent, int rate);

    SimCamera::Impl &m_camera;
    ConnectionIo &m_io;
    bool m_administrator;
    Kind m_kind;
    MjpegParts m_parts = MjpegParts::WithLength;
};

} // namespace vxsim
