// SPDX-License-Identifier: MIT
#pragma once

#include "FrameRenderer.h"
#include "SimCamera.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vxsim
{

// The pictures of the push stream. Every client of a camera shares the picture of a tick, so
// it is rendered and encoded once while nothing about it changes. Thread-safe.
class PictureCache
{
public:
    // What one picture looks like; pictures are shared while this is unchanged.
    struct Key {
        uint64_t sequence = ~0ULL;
        int width = 0;
        int height = 0;
        bool grey = false;
        int quality = 0;
        bool text = true;
        bool scene = false;
        int crossingMs = -1; // the scene's passer-by, in steps of kCrossingStepMs; < 0: none
        bool operator==(const Key &) const = default;
    };

    // The size of a resolution index as the camera renders it; {0, 0} outside the table.
    static SimCamera::Size sizeFor(const CameraConfig &config, int index);
    // The picture of tick `sequence` under the camera's current settings and faults, at `now`.
    static Key keyFor(const CameraConfig &config, uint64_t sequence,
                      std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // The passer-by moves on in steps this long, so a picture is shared within a step.
    static constexpr int kCrossingStepMs = 100;

    // The encoded picture (empty when encoding failed), rendered only when the key changed.
    std::shared_ptr<const std::vector<uint8_t>> picture(const Key &key, const std::string &caption);

private:
    std::mutex m_mutex; // all below
    FrameRenderer m_renderer;
    Key m_key;
    std::shared_ptr<const std::vector<uint8_t>> m_picture;
};

} // namespace vxsim
