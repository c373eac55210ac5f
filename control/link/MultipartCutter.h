// SPDX-License-Identifier: MIT
#pragma once

#include "JpegEndFinder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin
{

// Cuts the pictures out of a `multipart/x-mixed-replace` answer, as an MJPEG-over-HTTP camera
// sends it: parts separated by "--boundary" lines, each with headers (a Content-Length, or
// none) and a JPEG body. Cameras differ: some send no part headers at all, some no length, some
// put the boundary after each picture instead of before it. A part with a length is cut by it;
// one without is cut at the end of its JPEG picture (by the picture's own segments) or at the
// next boundary, whichever comes first, so a picture is handed over as soon as its last byte is
// in. Without a boundary (none named in the answer's Content-Type) pictures are cut from each
// start-of-image marker to the end of that picture.
//
// Bounded: a part larger than the bound is dropped (counted) and cutting starts again at the
// next boundary or start-of-image marker; what waits for a boundary is bounded too.
class MultipartCutter
{
public:
    static constexpr size_t kMaxPartBytes = 4 * 1024 * 1024;
    static constexpr size_t kMaxHeaderBytes = 8 * 1024;

    // `boundary` as the Content-Type names it (quotes and a leading "--" already removed, see
    // BoundaryFromContentType); empty: cut by start-of-image markers only.
    explicit MultipartCutter(std::string_view boundary, size_t maxPartBytes = kMaxPartBytes);

    // Takes the next bytes of the answer; the pictures they complete are appended to `out`.
    void Feed(const uint8_t *data, size_t size, std::vector<std::vector<uint8_t>> &out);

    // Parts dropped because they outgrew the bound.
    uint64_t OverflowCount() const { return m_overflows; }

private:
    enum class State { Delimiter, Headers, Body, SeekPicture };

    bool Step(std::vector<std::vector<uint8_t>> &out);
    bool StepDelimiter();
    bool StepHeaders();
    bool StepBody(std::vector<std::vector<uint8_t>> &out);
    bool StepSeekPicture();
    void StartBody();
    void Emit(size_t end, std::vector<std::vector<uint8_t>> &out);
    void Overflow();
    void Compact();
    size_t Find(std::string_view needle, size_t from, size_t limit = SIZE_MAX) const;
    State Restart() const { return m_delimiter.empty() ? State::SeekPicture : State::Delimiter; }

    std::string m_delimiter; // "--" + boundary, or empty
    size_t m_maxPartBytes;
    std::vector<uint8_t> m_buffer;
    size_t m_pos = 0; // where parsing goes on
    State m_state;
    // The current part's body.
    size_t m_bodyStart = 0;
    int64_t m_length = -1; // from Content-Length, -1 when not given
    size_t m_delimiterScan = 0;
    JpegEndFinder m_end;
    bool m_jpegBody = false;
    bool m_atStart = true;
    uint64_t m_overflows = 0;
};

// The boundary named by a Content-Type such as `multipart/x-mixed-replace; boundary="--abc"`,
// without quotes and without a leading "--" (many cameras repeat the dashes in the header that
// their stream then writes once more in front of it). Empty when there is none.
std::string BoundaryFromContentType(std::string_view contentType);

// True for a `multipart/...` Content-Type, false for anything else (a single picture).
bool IsMultipartContentType(std::string_view contentType);

} // namespace tavlin
