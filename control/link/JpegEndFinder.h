// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlin
{

// Finds where a JPEG picture ends by walking its segments, so that an embedded thumbnail's own
// end marker (inside an APP segment) does not end the picture early. Used for pictures that
// come without a length. Resumable: the bytes may arrive in pieces, each call is given the
// whole picture so far (starting at its FF D8) and goes on where the last one stopped.
class JpegEndFinder
{
public:
    static constexpr ptrdiff_t kNotYet = -1;
    static constexpr ptrdiff_t kMalformed = -2;

    // The size of the picture up to and including its end marker, kNotYet while it is not
    // complete, or kMalformed when the bytes are not a JPEG picture's segments.
    ptrdiff_t Find(const uint8_t *data, size_t size);

    // A new picture.
    void Reset();

private:
    size_t m_pos = 2;
    bool m_inScan = false;
};

} // namespace tavlin
