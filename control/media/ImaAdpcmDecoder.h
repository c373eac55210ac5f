// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlin
{

// The camera's IMA (DVI) ADPCM: 4 bits a sample, mono, no block headers, two samples a byte
// with the high nibble first. The state (predicted sample, step index) runs on from block to
// block within one audio answer and starts again at 0 and 0 with every new answer (Reset).
//
// Not thread-safe; one decoder per audio thread.
class ImaAdpcmDecoder
{
public:
    // Predicted sample 0, step index 0.
    void Reset();

    // One 4-bit code to the next 16-bit sample.
    int16_t DecodeNibble(uint8_t nibble);

    // `size` bytes of ADPCM to 2 x `size` samples, written to `pcm` as 16-bit little-endian
    // bytes (4 x `size` bytes).
    void DecodeToPcm(const uint8_t *adpcm, size_t size, uint8_t *pcm);

    int32_t Predicted() const { return m_predicted; }
    int32_t StepIndex() const { return m_stepIndex; }

private:
    int32_t m_predicted = 0;
    int32_t m_stepIndex = 0;
};

} // namespace tavlin
