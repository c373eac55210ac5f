// SPDX-License-Identifier: MIT
#pragma once

// Builders of push-stream bytes for the session tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace streambytes
{

using Bytes = std::vector<uint8_t>;

// A JPEG-shaped picture: start marker, an APP0 segment, a baseline start-of-frame with the
// given size, a scan header, `payload` filler bytes (never FF) and the end marker.
inline Bytes Jpeg(int width, int height, size_t payload = 3000)
{
    Bytes j{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    const Bytes sof{0xFF,
                    0xC0,
                    0x00,
                    0x11,
                    0x08,
                    static_cast<uint8_t>(height >> 8),
                    static_cast<uint8_t>(height),
                    static_cast<uint8_t>(width >> 8),
                    static_cast<uint8_t>(width),
                    0x03,
                    0x01,
                    0x22,
                    0x00,
                    0x02,
                    0x11,
                    0x01,
                    0x03,
                    0x11,
                    0x01};
    j.insert(j.end(), sof.begin(), sof.end());
    const Bytes sos{0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00,
                    0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};
    j.insert(j.end(), sos.begin(), sos.end());
    for (size_t i = 0; i < payload; ++i)
        j.push_back(static_cast<uint8_t>((i * 7 + 3) % 0xFF));
    j.push_back(0xFF);
    j.push_back(0xD9);
    return j;
}

// An 87-byte status text of "0" digits, open, with fields set by Put.
inline std::string StatusText(size_t length = 87)
{
    std::string s(length, '0');
    s[1] = '1';
    return s;
}

// Writes `value` as `digits` decimal digits at `offset`.
inline void Put(std::string &s, size_t offset, size_t digits, int value)
{
    for (size_t i = 0; i < digits; ++i) {
        s[offset + digits - 1 - i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

constexpr std::string_view kMarker = "Content-Type: text/plain\r\n\r\n";

inline void Append(Bytes &out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

inline void Append(Bytes &out, const Bytes &bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// One part pair as the camera sends it: the status text, then the picture.
inline void AppendPart(Bytes &out, const std::string &status, const Bytes &jpeg)
{
    Append(out, "--myboundary\r\n");
    Append(out, kMarker);
    Append(out, status);
    Append(out, "\r\n--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                    std::to_string(jpeg.size()) + "\r\n\r\n");
    Append(out, jpeg);
    Append(out, "\r\n");
}

// Pads with filler (never FF) up to a whole number of blocks.
inline void PadToBlocks(Bytes &out, size_t block = 2048)
{
    while (out.size() % block != 0)
        out.push_back('.');
}

} // namespace streambytes
