// SPDX-License-Identifier: MIT
#pragma once

#include "SimConfig.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vxsim
{

// The status block a camera sends after the part header of each picture and as the answer of
// "/GetStatus.cgi": ASCII digits at fixed offsets, 87 bytes, or 100 bytes plus the extended
// status text when the camera has one.
namespace StatusBlock
{

constexpr std::string_view kMarker = "Content-Type: text/plain\r\n\r\n"; // 28 bytes
constexpr size_t kLength = 87;
constexpr size_t kExStatusOffset = 100;

// Field offsets.
constexpr size_t kOpen = 0;           // 2 digits
constexpr size_t kBrightness = 15;    // 3
constexpr size_t kContrast = 18;      // 3
constexpr size_t kResolution = 21;    // 1
constexpr size_t kQuality = 22;       // 1
constexpr size_t kUserFlag = 23;      // 1: 0 administrator, 1 ordinary user
constexpr size_t kCounterA = 24;      // 6
constexpr size_t kUserCheck = 31;     // 1
constexpr size_t kSaturation = 57;    // 3
constexpr size_t kMotionCounter = 60; // 6
constexpr size_t kHue = 66;           // 3
constexpr size_t kSharpness = 69;     // 3
constexpr size_t kMotionEnabled = 72; // 1
constexpr size_t kFrequency = 73;     // 1
constexpr size_t kServerAudio = 81;   // 1
constexpr size_t kClockCounter = 82;  // 2
constexpr size_t kNameCounter = 84;   // 2
constexpr size_t kRotation = 86;      // 1

// The block for this state as seen by a user of the given level (administrator or not).
std::string build(const CameraState &state, bool administrator);

} // namespace StatusBlock
} // namespace vxsim
