// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavlin
{

// A small grey picture: `width` x `height` pixels, one byte each, rows `width` bytes apart.
struct GreyThumbnail {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// Decodes camera JPEG pictures to grey at 1/8 of their size, the cheapest decode libjpeg
// offers: only each block's average (its DC coefficient) is computed, with the fast integer
// DCT and no colour conversion. What motion detection compares. One thread at a time; after
// the first picture of a size no memory is allocated.
class GreyThumbnailDecoder
{
public:
    GreyThumbnailDecoder();
    ~GreyThumbnailDecoder();
    GreyThumbnailDecoder(const GreyThumbnailDecoder &) = delete;
    GreyThumbnailDecoder &operator=(const GreyThumbnailDecoder &) = delete;

    // Decodes `size` bytes at `data` into `out`. False for a picture the window thread's decoder
    // would refuse too (corrupt, cut short, too large, too many scans, an unknown colour
    // space); `out` may then hold anything.
    bool Decode(const uint8_t *data, size_t size, GreyThumbnail &out);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tavlin
