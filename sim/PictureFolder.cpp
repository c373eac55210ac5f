// SPDX-License-Identifier: MIT
#include "PictureFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vxsim
{

namespace
{

bool isJpegName(const std::filesystem::path &path)
{
    // The extension is lowercased before the check, so ".JPG" matches, while ".jpeg" does not.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".jpg";
}

// A camera's picture ends at its end-of-image marker: bytes after it would be cut into the next
// picture by a viewer, so such a file is refused rather than served.
bool isWholeJpeg(const std::vector<uint8_t> &bytes)
{
    const size_t n = bytes.size();
    return n >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[n - 2] == 0xFF &&
           bytes[n - 1] == 0xD9;
}

} // namespace

std::shared_ptr<const PictureFolder> PictureFolder::load(const std::string &folder,
                                                         std::string *error)
{
    namespace fs = std::filesystem;
    // Returns null in all cases, and writes the message only when the caller gave somewhere to put
    // it.
    auto fail = [error](const std::string &text) {
        if (error)
            *error = text;
        return nullptr;
    };
    std::error_code code;
    std::vector<fs::path> names;
    // The first error ends the scan. Because is_regular_file reports through the same code, its
    // failure also stops the loop and is reported below.
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        if (it->is_regular_file(code) && isJpegName(it->path()))
            names.push_back(it->path());
    }
    if (code)
        return fail(folder + ": " + code.message());
    if (names.empty())
        return fail(folder + ": no *.jpg pictures");
    // Entries are sorted by file name alone, giving the fixed order that picture() cycles through.
    std::sort(names.begin(), names.end(),
              [](const fs::path &a, const fs::path &b) { return a.filename() < b.filename(); });

    auto loaded = std::make_shared<PictureFolder>();
    for (const fs::path &name : names) {
        // The size is checked before reading, so an oversized file is refused without being
        // loaded.
        const uintmax_t size = fs::file_size(name, code);
        if (code || size > kMaxPictureBytes)
            return fail(name.string() + ": unreadable or larger than 8 MiB");
        std::ifstream in(name, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
        // Reaching end of file is the normal way the read stops. Any other stream failure refuses
        // the folder.
        if (!in.good() && !in.eof())
            return fail(name.string() + ": cannot be read");
        // Only the first two and last two bytes are checked: the start-of-image and end-of-image
        // markers.
        if (!isWholeJpeg(bytes))
            return fail(name.string() + ": not a whole JPEG picture");
        // Each picture gets its own shared owner, so the streams of every camera can hold its
        // bytes without copying them.
        loaded->m_pictures.push_back(
            std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
    }
    return loaded;
}

} // namespace vxsim
