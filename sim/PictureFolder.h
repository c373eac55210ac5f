// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vxsim
{

// Pictures a camera serves instead of rendering its own: every "*.jpg" file of one folder (the
// extension in any case), read once, in byte-wise name order. Immutable once loaded, so the
// cameras of one server share it across their threads.
class PictureFolder
{
public:
    using Picture = std::shared_ptr<const std::vector<uint8_t>>;

    // Reads the folder. Null with `error` set when the folder cannot be read, holds no picture,
    // or a file is not a whole JPEG (start-of-image first, end-of-image last) or is larger than
    // kMaxPictureBytes.
    static std::shared_ptr<const PictureFolder> load(const std::string &folder, std::string *error);

    // The picture of tick `sequence`: the folder is cycled in name order.
    const Picture &picture(uint64_t sequence) const { return m_pictures[sequence % size()]; }
    size_t size() const { return m_pictures.size(); }

    static constexpr size_t kMaxPictureBytes = 8u << 20;

private:
    std::vector<Picture> m_pictures;
};

} // namespace vxsim
