// SPDX-License-Identifier: MIT
#include "ImaAdpcmDecoder.h"

#include <algorithm>
#include <array>

namespace tavlin
{

namespace
{

// Indexed by the whole code; its two halves are equal because the sign bit (8) does not change the
// step.
constexpr std::array<int32_t, 16> kIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                 -1, -1, -1, -1, 2, 4, 6, 8};

// Step sizes for indices 0 to 88, the range the clamp below keeps m_stepIndex in.
constexpr std::array<int32_t, 89> kStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

} // namespace

void ImaAdpcmDecoder::Reset()
{
    m_predicted = 0;
    m_stepIndex = 0;
}

int16_t ImaAdpcmDecoder::DecodeNibble(uint8_t nibble)
{
    // Ensures a byte with upper bits set still indexes within the 16-entry table.
    nibble &= 0x0F;
    // The step of this code is the one chosen by the previous code; this code's index change
    // only takes effect for the next one.
    const int32_t step = kStepTable[static_cast<size_t>(m_stepIndex)];
    m_stepIndex = std::clamp(m_stepIndex + kIndexTable[nibble], 0, 88);
    // The three magnitude bits add step, step/2 and step/4 to a base of step/8. With step 7 and
    // code 7 that is 0 + 7 + 3 + 1 = 11; code 15 gives -11.
    int32_t difference = step >> 3;
    if ((nibble & 4) != 0)
        difference += step;
    if ((nibble & 2) != 0)
        difference += step >> 1;
    if ((nibble & 1) != 0)
        difference += step >> 2;
    if ((nibble & 8) != 0)
        difference = -difference;
    // Clamped to the 16-bit range so a run of large codes saturates instead of wrapping.
    m_predicted = std::clamp(m_predicted + difference, -32768, 32767);
    return static_cast<int16_t>(m_predicted);
}

void ImaAdpcmDecoder::DecodeToPcm(const uint8_t *adpcm, size_t size, uint8_t *pcm)
{
    for (size_t i = 0; i < size; ++i) {
        // High nibble first, so each byte yields two samples in that order.
        for (const uint8_t nibble : {uint8_t(adpcm[i] >> 4), uint8_t(adpcm[i] & 0x0F)}) {
            // Via uint16_t the sample's bytes split as two's complement: -2 becomes 0xFFFE and is
            // written FE then FF.
            const auto sample = static_cast<uint16_t>(DecodeNibble(nibble));
            *pcm++ = static_cast<uint8_t>(sample & 0xFF);
            *pcm++ = static_cast<uint8_t>(sample >> 8);
        }
    }
}

} // namespace tavlin
