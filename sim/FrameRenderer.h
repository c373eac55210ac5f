// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vxsim
{

// Renders the live test picture (moving colour bars, a moving box and a clock line, or a street
// scene) and encodes
// it as a baseline JPEG with an APP1 segment right after the start-of-image marker. Buffers are
// kept between pictures; one renderer serves one thread at a time.
class FrameRenderer
{
public:
    struct Picture {
        int width = 640;
        int height = 480;
        bool grey = false;
        int jpegQuality = 75;
        uint64_t sequence = 0; // moves the pattern; printed in the picture
        std::string caption;   // printed under the clock (upper-case letters, digits, ":.- ")
        bool text = true;      // false: no clock line and no caption, only the moving pattern
        // A street instead of the colour bars and the box (see StreetScene), with a passer-by
        // `crossingMs` after a motion event (< 0: none).
        bool scene = false;
        int crossingMs = -1;
    };

    FrameRenderer();
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer &) = delete;
    FrameRenderer &operator=(const FrameRenderer &) = delete;

    // The encoded picture; empty when encoding failed.
    std::vector<uint8_t> render(const Picture &picture);

    static constexpr const char *kApp1Tag = "VXSIM"; // APP1 payload starts with "VXSIM\0"

private:
    struct Encoder;
    std::vector<uint8_t> m_pixels;
    std::unique_ptr<Encoder> m_encoder;
};

} // namespace vxsim
