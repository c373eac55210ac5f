// SPDX-License-Identifier: MIT
#include "AudioSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vxsim
{

namespace
{

// Indexed by the whole nibble, so the sign bit (8) changes the step index exactly as the magnitude
// alone would; the two halves of the table are equal.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Eighty-nine steps, so m_stepIndex must stay within 0..88; the clamp in encodeNibble holds it
// there.
constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

} // namespace

int16_t AudioSource::sample(uint64_t index)
{
    // Exactly 440 whole cycles fit in the 8000 samples of one second, so taking the index modulo
    // the rate repeats the tone without a jump and keeps the double small for any index; sample 5
    // is 8000·sin(0.55π), about 7902.
    const double phase =
        2.0 * std::numbers::pi * 440.0 * static_cast<double>(index % kSampleRate) / kSampleRate;
    // An amplitude of 8000 keeps every sample within -8000..8000, well inside 16 bits.
    return static_cast<int16_t>(std::lround(8000.0 * std::sin(phase)));
}

std::vector<uint8_t> AudioSource::nextPcmBlock()
{
    std::vector<uint8_t> block;
    block.reserve(kSamplesPerBlock * 2);
    for (size_t i = 0; i < kSamplesPerBlock; ++i) {
        // The cast keeps the two's-complement bits, so -1 goes out as FF FF; writing the low byte
        // first makes the block little-endian.
        const auto value = static_cast<uint16_t>(sample(m_position++));
        block.push_back(static_cast<uint8_t>(value & 0xFF));
        block.push_back(static_cast<uint8_t>(value >> 8));
    }
    return block;
}

std::vector<uint8_t> AudioSource::nextAdpcmBlock()
{
    std::vector<uint8_t> block;
    block.reserve(kSamplesPerBlock / 2);
    // kSamplesPerBlock is even, so each byte gets exactly two samples and m_position advances by
    // the whole block.
    for (size_t i = 0; i < kSamplesPerBlock; i += 2) {
        // The earlier sample goes in the high nibble; both calls advance the encoder state, so
        // their order matters.
        const uint8_t high = encodeNibble(sample(m_position++));
        const uint8_t low = encodeNibble(sample(m_position++));
        block.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return block;
}

// The IMA reference encoder; it tracks the decoder's prediction exactly, so decoding gives
// the tone back within one step.
uint8_t AudioSource::encodeNibble(int16_t value)
{
    int step = kStepTable[m_stepIndex];
    int difference = value - m_predicted;
    uint8_t nibble = 0;
    if (difference < 0) {
        nibble = 8;
        difference = -difference;
    }
    // change starts at step/8 and gains each step whose bit is set, the same sum a decoder forms
    // from the nibble alone; from a fresh source with step 7 and value 100, bits 4, 2 and 1 are
    // set (change 7, 10, 11), giving nibble 7, prediction 11 and step index 8.
    int change = step >> 3;
    if (difference >= step) {
        nibble |= 4;
        difference -= step;
        change += step;
    }
    step >>= 1;
    if (difference >= step) {
        nibble |= 2;
        difference -= step;
        change += step;
    }
    step >>= 1;
    if (difference >= step) {
        nibble |= 1;
        change += step;
    }
    // Clamping keeps the prediction in 16 bits and the step index inside kStepTable, as the
    // decoder does.
    m_predicted = std::clamp(m_predicted + ((nibble & 8) ? -change : change), -32768, 32767);
    m_stepIndex = std::clamp(m_stepIndex + kIndexTable[nibble], 0, 88);
    return nibble;
}

} // namespace vxsim
