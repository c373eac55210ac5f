// SPDX-License-Identifier: MIT
#include "MultipartCutter.h"

#include <algorithm>
#include <cstring>

namespace tavlin
{

namespace
{

// Cuts a multipart body into pictures with a small state machine over one growing buffer: Feed
// appends bytes, runs Step until a state needs more, then Compact drops the used front. Delimiter
// finds the boundary line, Headers reads a part's Content-Length, Body cuts by that length or else
// by the JPEG end or the next boundary, whichever comes first, and SeekPicture skips to the next
// FF D8. The offsets m_pos, m_bodyStart and m_delimiterScan index the buffer and are shifted by
// Compact. Parts over m_maxPartBytes are dropped and counted in m_overflows.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A trailing CR is trimmed too, so CRLF header lines compare and parse like LF ones.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Content-Length as digits; -1 for anything else, so the part is cut without it.
int64_t ParseLength(std::string_view value)
{
    value = Trim(value);
    // More than 12 digits is refused, which keeps length * 10 far from int64 overflow; " 1234\r"
    // gives 1234.
    if (value.empty() || value.size() > 12)
        return -1;
    int64_t length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return -1;
        length = length * 10 + (c - '0');
    }
    return length;
}

bool IsSoi(const std::vector<uint8_t> &buffer, size_t at)
{
    return at + 1 < buffer.size() && buffer[at] == 0xFF && buffer[at + 1] == 0xD8;
}

} // namespace

// An empty boundary gives an empty delimiter, and StepBody then never looks for one.
MultipartCutter::MultipartCutter(std::string_view boundary, size_t maxPartBytes)
    : m_delimiter(boundary.empty() ? std::string() : "--" + std::string(boundary)),
      m_maxPartBytes(maxPartBytes), m_state(Restart())
{
}

void MultipartCutter::Feed(const uint8_t *data, size_t size, std::vector<std::vector<uint8_t>> &out)
{
    // An empty feed runs no step at all.
    if (size == 0)
        return;
    m_buffer.insert(m_buffer.end(), data, data + size);
    // Step returns true after progress or a change of state, and false once more bytes are needed.
    while (Step(out)) {
    }
    Compact();
}

bool MultipartCutter::Step(std::vector<std::vector<uint8_t>> &out)
{
    switch (m_state) {
    case State::Delimiter:
        return StepDelimiter();
    case State::Headers:
        return StepHeaders();
    case State::Body:
        return StepBody(out);
    case State::SeekPicture:
        return StepSeekPicture();
    }
    return false;
}

size_t MultipartCutter::Find(std::string_view needle, size_t from, size_t limit) const
{
    // The haystack ends at `limit`, so a match must end before `limit`, not just start there.
    limit = std::min(limit, m_buffer.size());
    if (from >= limit)
        return std::string_view::npos;
    const std::string_view hay(reinterpret_cast<const char *>(m_buffer.data()), limit);
    return hay.find(needle, from);
}

bool MultipartCutter::StepDelimiter()
{
    // A camera that writes each boundary after its picture starts with a picture.
    if (m_atStart && m_buffer.size() >= 2) {
        // Checked once, on the first feed that holds 2 bytes.
        m_atStart = false;
        if (IsSoi(m_buffer, m_pos)) {
            StartBody();
            return true;
        }
    }
    const size_t at = Find(m_delimiter, m_pos);
    if (at == std::string_view::npos) {
        // Keep only what may still begin the delimiter.
        const size_t keep = m_delimiter.size() - 1;
        // With delimiter "--b1" (4 bytes) and 100 bytes without it, m_pos moves to 97, so a
        // delimiter split across feeds is still found, and Compact drops the first 97 bytes.
        m_pos = std::max(m_pos, m_buffer.size() > keep ? m_buffer.size() - keep : 0);
        return false;
    }
    // The rest of the delimiter line: "--" closes the answer, anything else up to the line end
    // (blanks a camera may add) is ignored.
    const size_t after = at + m_delimiter.size();
    const auto newline =
        std::find(m_buffer.begin() + static_cast<ptrdiff_t>(after), m_buffer.end(), uint8_t('\n'));
    if (newline == m_buffer.end()) {
        // A camera that writes the picture right after the boundary, without a line end.
        if (IsSoi(m_buffer, after)) {
            m_pos = after;
            StartBody();
            return true;
        }
        // A delimiter line with no line end and over kMaxHeaderBytes is given up: the search
        // resumes after this delimiter.
        if (m_buffer.size() - after > kMaxHeaderBytes) {
            m_pos = after;
            return true;
        }
        // Back to the delimiter itself, so the next call finds it again with more bytes.
        m_pos = at;
        return false;
    }
    // Past the line end; the new part starts with no known length.
    m_pos = static_cast<size_t>(newline - m_buffer.begin()) + 1;
    m_length = -1;
    m_state = State::Headers;
    return true;
}

bool MultipartCutter::StepHeaders()
{
    // Two bytes are needed before a picture start can be told from a header line.
    if (m_pos + 1 >= m_buffer.size())
        return false;
    if (IsSoi(m_buffer, m_pos)) { // a part without headers
        StartBody();
        return true;
    }
    const auto newline =
        std::find(m_buffer.begin() + static_cast<ptrdiff_t>(m_pos), m_buffer.end(), uint8_t('\n'));
    if (newline == m_buffer.end()) {
        // An unended header line over kMaxHeaderBytes abandons the part.
        if (m_buffer.size() - m_pos > kMaxHeaderBytes) {
            m_state = Restart();
            return true;
        }
        return false;
    }
    const size_t end = static_cast<size_t>(newline - m_buffer.begin());
    const std::string_view line =
        Trim({reinterpret_cast<const char *>(m_buffer.data()) + m_pos, end - m_pos});
    m_pos = end + 1;
    // The blank line ends the headers; the body starts right after its line end.
    if (line.empty()) {
        StartBody();
        return true;
    }
    // Case-insensitive, and a later Content-Length line replaces an earlier one; 15 is the size of
    // "content-length:", and a value that is not digits gives -1.
    if (StartsWithNoCase(line, "content-length:"))
        m_length = ParseLength(line.substr(15));
    return true;
}

void MultipartCutter::StartBody()
{
    m_state = State::Body;
    m_bodyStart = m_pos;
    m_delimiterScan = m_pos;
    // JpegEndFinder starts afresh for each part, and the body counts as JPEG until the finder
    // calls it malformed.
    m_end.Reset();
    m_jpegBody = true;
}

bool MultipartCutter::StepBody(std::vector<std::vector<uint8_t>> &out)
{
    const size_t have = m_buffer.size() - m_bodyStart;
    if (m_length >= 0) {
        // A declared length over the bound is dropped before any of its bytes is gathered.
        if (static_cast<uint64_t>(m_length) > m_maxPartBytes) {
            Overflow();
            return true;
        }
        if (have < static_cast<size_t>(m_length))
            return false;
        Emit(m_bodyStart + static_cast<size_t>(m_length), out);
        m_state = Restart();
        return true;
    }
    // No length: the end of the JPEG picture, or the next boundary if that comes first (a
    // spoilt picture still ends at its part's end).
    size_t jpegEnd = 0;
    if (m_jpegBody && have >= 2) {
        // The finder always gets the body from m_bodyStart, so its kept offset stays valid after
        // Compact moves the body to 0.
        const ptrdiff_t end = m_end.Find(m_buffer.data() + m_bodyStart, have);
        if (end > 0)
            jpegEnd = m_bodyStart + static_cast<size_t>(end);
        else if (end == JpegEndFinder::kMalformed)
            m_jpegBody = false; // only the boundary ends it
    }
    if (!m_delimiter.empty()) {
        // The boundary counts only if it ends before the JPEG end, so boundary-like bytes after
        // the end marker do not cut the picture.
        const size_t limit = jpegEnd != 0 ? jpegEnd : m_buffer.size();
        const size_t at = Find(m_delimiter, m_delimiterScan, limit);
        if (at != std::string_view::npos) {
            size_t end = at;
            // The line end before a boundary belongs to it: "...FF D9 \r\n --b" gives a part that
            // ends with FF D9.
            while (end > m_bodyStart && (m_buffer[end - 1] == '\n' || m_buffer[end - 1] == '\r'))
                --end;
            if (end > m_bodyStart)
                Emit(end, out);
            m_pos = at;
            m_state = State::Delimiter;
            return true;
        }
        // The next search starts where a delimiter cut off by `limit` could still begin: limit 100
        // and a 4-byte delimiter give 97.
        m_delimiterScan = std::max(
            m_delimiterScan, limit >= m_delimiter.size() ? limit - m_delimiter.size() + 1 : 0);
    }
    if (jpegEnd != 0) {
        Emit(jpegEnd, out);
        m_state = Restart();
        return true;
    }
    // Only a body without a length, end or boundary gets this far, so the bound is checked as it
    // grows.
    if (have > m_maxPartBytes) {
        Overflow();
        return true;
    }
    return false;
}

bool MultipartCutter::StepSeekPicture()
{
    const void *ff = m_pos < m_buffer.size()
                         ? std::memchr(m_buffer.data() + m_pos, 0xFF, m_buffer.size() - m_pos)
                         : nullptr;
    while (ff != nullptr) {
        const size_t at = static_cast<size_t>(static_cast<const uint8_t *>(ff) - m_buffer.data());
        // A lone FF at the end may be half of FF D8; it is kept for the next feed.
        if (at + 1 >= m_buffer.size()) {
            m_pos = at;
            return false;
        }
        if (m_buffer[at + 1] == 0xD8) {
            m_pos = at;
            m_length = -1;
            StartBody();
            return true;
        }
        // Searching goes on from the byte after this FF.
        ff = std::memchr(m_buffer.data() + at + 1, 0xFF, m_buffer.size() - at - 1);
    }
    // No FF at all: everything up to here is dropped by Compact.
    m_pos = m_buffer.size();
    return false;
}

void MultipartCutter::Emit(size_t end, std::vector<std::vector<uint8_t>> &out)
{
    // A part that arrived whole at once is held to the bound as one that arrives in pieces;
    // an empty part (Content-Length: 0) is no picture at all.
    if (end - m_bodyStart > m_maxPartBytes)
        ++m_overflows;
    else if (end > m_bodyStart)
        out.emplace_back(m_buffer.begin() + static_cast<ptrdiff_t>(m_bodyStart),
                         m_buffer.begin() + static_cast<ptrdiff_t>(end));
    // m_pos moves past the part even when it is dropped or empty, so the next state starts after
    // it.
    m_pos = end;
}

void MultipartCutter::Overflow()
{
    ++m_overflows;
    // Nothing of the dropped part is kept; the next boundary or picture starts afresh. A
    // boundary may begin in the last bytes, so those stay.
    const size_t keep = m_delimiter.empty() ? 1 : m_delimiter.size() - 1;
    // With a 6-byte delimiter and 70000 bytes, m_pos becomes 69995; a buffer shorter than `keep`
    // falls back to the body start, and the max keeps m_pos from going before the body.
    m_pos = m_buffer.size() > keep ? m_buffer.size() - keep : m_bodyStart;
    m_pos = std::max(m_pos, m_bodyStart);
    m_state = Restart();
}

void MultipartCutter::Compact()
{
    // In Body the whole body so far must stay; in the other states only bytes from m_pos on.
    const size_t keepFrom = m_state == State::Body ? m_bodyStart : m_pos;
    if (keepFrom == 0)
        return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(keepFrom));
    m_pos -= keepFrom;
    if (m_state == State::Body) {
        // m_delimiterScan is kept relative to the same buffer, so it shifts by the same amount.
        m_delimiterScan -= keepFrom;
        m_bodyStart = 0;
    }
}

std::string BoundaryFromContentType(std::string_view contentType)
{
    size_t at = 0;
    for (;;) {
        // Only text after a ';' is looked at, so the media type itself is never taken as a
        // boundary; the first "boundary=" wins.
        at = contentType.find(';', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
        std::string_view param = Trim(contentType.substr(at));
        if (!StartsWithNoCase(param, "boundary="))
            continue;
        std::string_view value = param.substr(9);
        // A quoted value runs to its closing quote; an unquoted one runs to the next ';' and is
        // trimmed.
        if (!value.empty() && value.front() == '"') {
            value.remove_prefix(1);
            value = value.substr(0, value.find('"'));
        } else {
            value = Trim(value.substr(0, value.find(';')));
        }
        // A leading "--" is removed because the constructor adds it back: "boundary=--x" gives the
        // delimiter "--x".
        if (value.size() >= 2 && value[0] == '-' && value[1] == '-')
            value.remove_prefix(2);
        constexpr size_t kMaxBoundary = 200;
        return std::string(value.substr(0, kMaxBoundary));
    }
}

bool IsMultipartContentType(std::string_view contentType)
{
    // Leading blanks are ignored and case does not matter.
    return StartsWithNoCase(Trim(contentType), "multipart/");
}

} // namespace tavlin
