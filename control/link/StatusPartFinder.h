// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavlin
{

// Finds the camera's status text in the push stream, one fixed-size block at a time.
//
// The status text is the fixed number of bytes after "Content-Type: text/plain\r\n\r\n". Its
// bytes may run over into the next block (they are joined); a marker that is itself split over
// two blocks is not found and that status text is lost, as the camera's framing allows.
class StatusPartFinder
{
public:
    static constexpr std::string_view kMarker = "Content-Type: text/plain\r\n\r\n";
    static constexpr int32_t kBaseLength = 87;
    static constexpr int32_t kExtendedExtra = 105;

    // Processes one block. `exStatusEnd` > 0 lengthens the status text to exStatusEnd + 105
    // bytes from now on (it never shortens again). Returns true when a whole status text is
    // available in Status() until the next call.
    bool Feed(const uint8_t *block, size_t size, int32_t exStatusEnd);

    // For a block whose bytes are still arriving: whether the first `size` bytes already decide
    // that Feed of the whole block will complete a status text. `marker` is the block's first
    // marker when it lies wholly within those bytes, else null. Returns the position in the
    // block just past the text's last byte and leaves the text in Status(); 0 while more
    // bytes are needed. The carry is left for Feed, which completes the same text.
    size_t Peek(const uint8_t *block, size_t size, int32_t exStatusEnd, const uint8_t *marker);

    // The complete status text: exactly Length() bytes.
    std::string_view Status() const;

    int32_t Length() const { return m_length; }

    // Stream start: forget a status text waiting for its tail, bytes and all. The length is
    // kept.
    void ResetCarry();

private:
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_status;
    int32_t m_length = kBaseLength;
    size_t m_missing = 0;
    bool m_pending = false;
};

// First "Content-Type: text/plain\r\n\r\n" in a block, or null.
const uint8_t *FindStatusMarker(const uint8_t *block, size_t size);
// The same without vector instructions (used where AVX2 is missing; tests compare the two).
const uint8_t *FindStatusMarkerPortable(const uint8_t *block, size_t size);

} // namespace tavlin
