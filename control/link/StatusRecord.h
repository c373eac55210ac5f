// SPDX-License-Identifier: MIT
#pragma once

#include "StatusBlock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin
{

// One change of camera state found in a status text, in the order it must reach the control.
struct StatusReport {
    enum class Kind {
        OpenState, // a: open state, b: user check; 2 in either means "no news"
        Motion,    // a: 1 = detection setting (b: enabled), 0 = motion event
        ExStatus,  // text: the watched extended status
        Frequency, // a: frequency digit
        UserLevel, // a: user level flag (0 administrator)
        ClockChanged,
        NameChanged,
        ServerAudio, // a: server audio digit
        Rotation,    // a: rotation 0..4
    };
    Kind kind;
    int32_t a = 0;
    int32_t b = 0;
    std::string text;

    bool operator==(const StatusReport &) const = default;
};

// Image values that travel with every valid frame, each cut to 8 bits.
struct FrameInfo {
    uint8_t resolution = 0;
    uint8_t quality = 0;
    uint8_t brightness = 0;
    uint8_t contrast = 0;
    uint8_t saturation = 0;
    uint8_t hue = 0;
    uint8_t sharpness = 0;
    bool operator==(const FrameInfo &) const = default;
};

// The worker's copy of the last status text and of the values last reported. It lives as long
// as the stream worker, across reconnections, so a value that did not change over a reconnect
// is not reported again.
class StatusRecord
{
public:
    // Parses `text` and returns what changed, in report order. `controlOpenState` is the open
    // state the control last took (-1 unknown). `exStart`..`exEnd` is the watched extended
    // status range (both 0: none).
    std::vector<StatusReport> Update(std::string_view text, int32_t controlOpenState,
                                     int32_t exStart, int32_t exEnd);

    FrameInfo CurrentFrameInfo() const;

    const StatusBlock &Current() const { return m_current; }

private:
    // Never a value of a six-digit counter: the first real value always counts as a change.
    static constexpr std::string_view kNoCounter = "1000000";

    StatusBlock m_current{.openState = -1};
    int32_t m_prevUserCheck = -1;
    std::string m_prevCounterA{kNoCounter};
    int32_t m_prevMotionDetect = -1;
    std::string m_prevMotionCounter{kNoCounter};
    std::string m_prevExStatus;
    int32_t m_prevFrequency = -1;
    int32_t m_prevUserLevelFlag = -1;
    int32_t m_prevClockChange = 0;
    int32_t m_prevNameChange = -1;
    int32_t m_prevServerAudio = -1;
    int32_t m_prevRotation = -1;
};

} // namespace tavlin
