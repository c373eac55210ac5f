// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes of an MJPEG-over-HTTP answer through the multipart cutter, as the
// network would deliver them (reads of random sizes), with a boundary taken from a fuzzed
// Content-Type. Every picture cut must stay within the part bound; the Content-Type parsing must
// hold on any text. Byte 0 seeds the read sizes, byte 1 is the length of the Content-Type text
// that follows, the rest is the answer's body.
#include "MultipartCutter.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

using namespace tavlin;

namespace
{

// A small bound, so that oversized parts are reached.
constexpr size_t kPartBound = 32 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    std::mt19937 random(data[0]);
    const size_t typeLength = std::min<size_t>(data[1], size - 2);
    const std::string_view contentType(reinterpret_cast<const char *>(data + 2), typeLength);
    (void)IsMultipartContentType(contentType);
    const std::string boundary = BoundaryFromContentType(contentType);
    if (boundary.size() > contentType.size())
        std::abort();

    MultipartCutter cutter(boundary, kPartBound);
    std::vector<std::vector<uint8_t>> pictures;
    const uint8_t *body = data + 2 + typeLength;
    const size_t bodySize = size - 2 - typeLength;
    for (size_t at = 0; at < bodySize;) {
        const size_t take = std::min<size_t>(1 + random() % 3000, bodySize - at);
        cutter.Feed(body + at, take, pictures);
        at += take;
        for (const auto &picture : pictures) {
            if (picture.empty() || picture.size() > kPartBound)
                std::abort();
        }
        pictures.clear();
    }
    return 0;
}
