// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vxsim
{

// The sound of a simulated camera's microphone: a 440 Hz tone, 8000 samples per second,
// 16-bit mono, delivered as the camera does: raw little-endian PCM or IMA ADPCM with two
// samples a byte, the high nibble first, no block headers.
class AudioSource
{
public:
    static constexpr int kSampleRate = 8000;
    static constexpr size_t kSamplesPerBlock = 128; // 16 ms: 256 bytes PCM, 64 bytes ADPCM

    // Sample number `index` of the tone (counted from the start of an answer).
    static int16_t sample(uint64_t index);

    // The next block of the answer, in the chosen format; the ADPCM state starts at sample 0
    // and step index 0 with each new source, as each answer does.
    std::vector<uint8_t> nextPcmBlock();
    std::vector<uint8_t> nextAdpcmBlock();

private:
    uint8_t encodeNibble(int16_t sample);

    uint64_t m_position = 0;
    int m_predicted = 0;
    int m_stepIndex = 0;
};

} // namespace vxsim
