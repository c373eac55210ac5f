// SPDX-License-Identifier: MIT
#include "StatusBlock.h"

namespace vxsim::StatusBlock
{

namespace
{

// Writes value as exactly `width` decimal digits (wrapping at the field's width, so a counter
// that outgrows its field starts again at 0 like the camera's).
void putDigits(std::string &block, size_t offset, long long value, size_t width)
{
    // modulus is 10 to the field's width, e.g. 1000000 for a six-digit counter, so 1000123 is
    // written as "000123".
    long long modulus = 1;
    for (size_t i = 0; i < width; ++i)
        modulus *= 10;
    value %= modulus;
    // The % of C++ keeps the dividend's sign, so a negative value is shifted into range: -1 in a
    // two-digit field becomes 99.
    if (value < 0)
        value += modulus;
    // Digits go from the field's last position backwards, so a small value gets leading zeros: 7
    // in three digits is "007".
    for (size_t i = width; i-- > 0;) {
        block[offset + i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

std::string build(const CameraState &state, bool administrator)
{
    // With extended text, the block is zero-filled up to kExStatusOffset and the text follows. For
    // example, 5 bytes of text give 105 bytes, and bytes 87..99 stay '0'.
    const size_t length =
        state.exStatus.empty() ? kLength : kExStatusOffset + state.exStatus.size();
    // The '0' fill makes the offsets no field writes (2..14, for example) read as zeros.
    std::string block(length, '0');
    putDigits(block, kOpen, state.open ? 1 : 0, 2);
    putDigits(block, kBrightness, state.image.brightness, 3);
    putDigits(block, kContrast, state.image.contrast, 3);
    putDigits(block, kResolution, state.resolution, 1);
    putDigits(block, kQuality, state.quality, 1);
    // Inverted on purpose: 0 marks the administrator, 1 an ordinary user.
    putDigits(block, kUserFlag, administrator ? 0 : 1, 1);
    putDigits(block, kCounterA, state.counterA, 6);
    putDigits(block, kUserCheck, state.userCheck, 1);
    putDigits(block, kSaturation, state.image.saturation, 3);
    putDigits(block, kMotionCounter, state.motionCounter, 6);
    putDigits(block, kHue, state.image.hue, 3);
    putDigits(block, kSharpness, state.image.sharpness, 3);
    putDigits(block, kMotionEnabled, state.motionDetection ? 1 : 0, 1);
    putDigits(block, kFrequency, state.frequency, 1);
    putDigits(block, kServerAudio, state.serverAudio, 1);
    putDigits(block, kClockCounter, state.clockCounter, 2);
    putDigits(block, kNameCounter, state.nameCounter, 2);
    putDigits(block, kRotation, state.rotation, 1);
    // The replacement has the text's own length, so the block keeps the length computed above.
    if (!state.exStatus.empty())
        block.replace(kExStatusOffset, state.exStatus.size(), state.exStatus);
    return block;
}

} // namespace vxsim::StatusBlock
