// SPDX-License-Identifier: MIT
#include "StatusRecord.h"

namespace tavlin
{

using Kind = StatusReport::Kind;

std::vector<StatusReport> StatusRecord::Update(std::string_view text, int32_t controlOpenState,
                                               int32_t exStart, int32_t exEnd)
{
    // The parsed text is kept for CurrentFrameInfo and Current() whether or not anything is
    // reported.
    m_current = ParseStatusBlock(text);
    const StatusBlock &s = m_current;
    std::vector<StatusReport> out;

    // Compared with the control's state, not a stored one, so this report repeats with every text
    // until the control takes the new state. Here b = 2 means the report carries no user-check
    // news.
    if (s.openState != controlOpenState)
        out.push_back({Kind::OpenState, s.openState, 2});
    if (s.userCheck != m_prevUserCheck) {
        // Here a = 2 tells the handler that the open state has no news.
        out.push_back({Kind::OpenState, 2, s.userCheck});
        m_prevUserCheck = s.userCheck;
    }
    // The detection setting is only looked at when counter A moves: the camera bumps it with
    // every change of its settings.
    if (s.counterA != m_prevCounterA) {
        m_prevCounterA = s.counterA;
        if (s.motionDetect != m_prevMotionDetect) {
            out.push_back({Kind::Motion, 1, s.motionDetect});
            m_prevMotionDetect = s.motionDetect;
        }
    }
    // Motion events are tracked only while detection is on. The first counter seen replaces
    // kNoCounter without an event.
    if (s.motionDetect != 0 && s.motionCounter != m_prevMotionCounter) {
        if (m_prevMotionCounter != kNoCounter)
            out.push_back({Kind::Motion, 0, 0});
        m_prevMotionCounter = s.motionCounter;
    }
    if (exEnd > 0 && exStart > 0) {
        const size_t from = static_cast<size_t>(exStart);
        // The range is inclusive: 3..5 takes 3 bytes. substr clamps a range that runs past the
        // text, and a start beyond it gives an empty string.
        const size_t count = static_cast<size_t>(exEnd - exStart + 1);
        const std::string watched =
            from < s.exStatus.size() ? s.exStatus.substr(from, count) : std::string();
        if (watched != m_prevExStatus) {
            out.push_back({Kind::ExStatus, 0, 0, watched});
            m_prevExStatus = watched;
        }
    }
    if (s.frequency != m_prevFrequency) {
        out.push_back({Kind::Frequency, s.frequency});
        m_prevFrequency = s.frequency;
    }
    if (s.userLevelFlag != m_prevUserLevelFlag) {
        out.push_back({Kind::UserLevel, s.userLevelFlag});
        m_prevUserLevelFlag = s.userLevelFlag;
    }
    // m_prevClockChange starts at 0, so a first text whose clock digits read 0 starts no GetTime.
    if (s.clockChange != m_prevClockChange) {
        out.push_back({Kind::ClockChanged});
        m_prevClockChange = s.clockChange;
    }
    if (s.nameChange != m_prevNameChange) {
        out.push_back({Kind::NameChanged});
        m_prevNameChange = s.nameChange;
    }
    if (s.serverAudio != m_prevServerAudio) {
        out.push_back({Kind::ServerAudio, s.serverAudio});
        m_prevServerAudio = s.serverAudio;
    }
    // Values outside 0..4 are ignored and leave m_prevRotation as it was.
    if (s.rotation != m_prevRotation && s.rotation >= 0 && s.rotation <= 4) {
        out.push_back({Kind::Rotation, s.rotation});
        m_prevRotation = s.rotation;
    }
    return out;
}

FrameInfo StatusRecord::CurrentFrameInfo() const
{
    // Only the low 8 bits survive: a field read as -16 becomes 240.
    const auto byte = [](int32_t v) { return static_cast<uint8_t>(v & 0xFF); };
    const StatusBlock &s = m_current;
    return {byte(s.resolution), byte(s.quality), byte(s.brightness), byte(s.contrast),
            byte(s.saturation), byte(s.hue),     byte(s.sharpness)};
}

} // namespace tavlin
