// SPDX-License-Identifier: MIT
#include "PictureCache.h"

#include "StreetScene.h"

#include <string_view>

namespace vxsim
{

namespace
{

// Compares text, not numbers: "51" counts as at least "506" ('1' > '0'), "5" is smaller as a
// prefix, and "1000" is smaller because '1' < '5'.
bool versionAtLeast506(const std::string &version)
{
    // Byte-wise text comparison, a prefix comparing smaller, as the control compares it.
    return std::string_view(version) >= std::string_view("506");
}

} // namespace

SimCamera::Size PictureCache::sizeFor(const CameraConfig &config, int index)
{
    using Size = SimCamera::Size;
    switch (index) {
    case 0:
        return {176, 144};
    case 1:
        return {352, 288};
    case 2:
        return {320, 240};
    case 3:
        return {640, 480};
    case 4:
        return {128, 96};
    case 5:
        return {160, 120};
    case 6:
        // The override applies only when both dimensions are positive. A single zero falls back to
        // the version rule.
        if (config.index6Width > 0 && config.index6Height > 0)
            return {config.index6Width, config.index6Height};
        return versionAtLeast506(config.version) ? Size{704, 576} : Size{1280, 960};
    case 7:
        return {1280, 1024};
    default:
        return {};
    }
}

PictureCache::Key PictureCache::keyFor(const CameraConfig &config, uint64_t sequence,
                                       std::chrono::steady_clock::time_point now)
{
    // The fault forces 800x600, a size absent from the table, whatever resolution is selected.
    SimCamera::Size size = config.faults.outOfTableSize ? SimCamera::Size{800, 600}
                                                        : sizeFor(config, config.state.resolution);
    // A resolution index outside the table yields {0, 0}, which is rendered as 640x480.
    if (size.width == 0)
        size = {640, 480};
    Key key{sequence,    size.width,         size.height,
            config.grey, config.jpegQuality, config.burnedInText};
    key.scene = config.scene;
    // A default time point means no motion has been seen, so no passer-by is drawn.
    if (config.scene && config.lastMotion != std::chrono::steady_clock::time_point{}) {
        const auto since =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - config.lastMotion).count();
        // The elapsed time is rounded down to a whole step: 257 ms gives 200, so every tick from
        // 200 to 299 ms shares one picture. A negative elapsed time draws nobody.
        if (since >= 0 && since < StreetScene::kCrossingMs)
            key.crossingMs = static_cast<int>(since / kCrossingStepMs * kCrossingStepMs);
    }
    return key;
}

std::shared_ptr<const std::vector<uint8_t>> PictureCache::picture(const Key &key,
                                                                  const std::string &caption)
{
    // The lock is held through rendering, so concurrent callers with the same key wait and receive
    // the one encoding instead of each rendering it.
    std::lock_guard lock(m_mutex);
    // The caption is not part of the key, so a new caption appears only once something in the key
    // changes.
    if (!m_picture || !(key == m_key)) {
        FrameRenderer::Picture wanted;
        wanted.width = key.width;
        wanted.height = key.height;
        wanted.grey = key.grey;
        wanted.jpegQuality = key.quality;
        wanted.sequence = key.sequence;
        wanted.caption = caption;
        wanted.text = key.text;
        wanted.scene = key.scene;
        wanted.crossingMs = key.crossingMs;
        // Callers get shared ownership, so a picture they still hold stays alive after the cache
        // moves on to the next one.
        m_picture = std::make_shared<const std::vector<uint8_t>>(m_renderer.render(wanted));
        m_key = key;
    }
    return m_picture;
}

} // namespace vxsim
