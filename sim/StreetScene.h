// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace vxsim
{

// A picture a camera over a street would see, drawn from shapes: sky, houses with windows, a
// pavement and a road, with light sensor noise that changes from picture to picture. While a
// motion event lasts, a passer-by (a small car) crosses the street from left to right, so that
// what moves in the pictures is what the camera's motion counter reports.
class StreetScene
{
public:
    // How long the passer-by takes to cross after a motion event.
    static constexpr int kCrossingMs = 4000;

    // Draws into `pixels` (width * height * components bytes, 1 grey or 3 RGB components).
    // `sequence` varies the noise; `crossingMs` is the time since the motion event, or < 0 when
    // none is under way (no passer-by).
    static void draw(std::vector<uint8_t> &pixels, int width, int height, int components,
                     uint64_t sequence, int crossingMs);
};

} // namespace vxsim
