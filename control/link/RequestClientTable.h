// SPDX-License-Identifier: MIT
#pragma once

#include "HttpRequestClient.h"

#include <array>
#include <cstddef>
#include <memory>

namespace tavlin
{

// One request client per camera operation, so a slow command never holds up another operation
// or the stream; a second request on the same operation is refused with Busy.
enum class RequestClientIndex : size_t {
    LoginProbe = 0,
    Open = 1,
    Resolution = 2,
    Brightness = 3,
    Contrast = 4,
    Saturation = 5,
    Hue = 6,
    Sharpness = 7,
    Quality = 8,
    GetAllUser = 9,
    SetUser = 10,
    DelUser = 11,
    GetMail = 12,
    SendMail = 13,
    SetMail = 14,
    SetPPPoE = 15,
    OpenPPPoE = 16,
    ClosePPPoE = 17,
    GetPPPoE = 18,
    SetModem = 19,
    OpenModem = 20,
    CloseModem = 21,
    GetModem = 22,
    SetFtp = 23,
    GetFtp = 24,
    GetLog = 25,
    UserCheck = 26,
    MotionDetect = 27,
    SetTime = 28,
    GetTime = 29,
    SetIP = 30,
    GetIP = 31,
    ExCmd = 32,
    JspExCmd = 33,
    CameraNameQuery = 34,
    CamName = 35,
    Frequency = 36,
    StatusProbe = 37, // also the audio thread's status request
    Version = 38,     // also GetCamVersion
    Capability = 39,
    ServerAudio = 40,
    Rotate = 41,
};

// The control's table of request clients. Thread-safe as its clients are; the table itself
// never changes after construction. Hold it by shared_ptr in anything a worker may outlive.
class RequestClientTable
{
public:
    static constexpr size_t kCount = 42;

    RequestClientTable();
    RequestClientTable(const RequestClientTable &) = delete;
    RequestClientTable &operator=(const RequestClientTable &) = delete;

    HttpRequestClient &At(RequestClientIndex index);
    HttpRequestClient &At(size_t index) { return *m_clients.at(index); }

    // Aborts every running request of the control (a new URL, teardown).
    void AbortAll();

private:
    std::array<std::unique_ptr<HttpRequestClient>, kCount> m_clients;
};

} // namespace tavlin
