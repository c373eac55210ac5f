// SPDX-License-Identifier: MIT
#pragma once

#include "UrlParts.h"

#include <string>

namespace tavlin
{

// The last URL that split, and its parts: a client is reused with the same URL for the whole
// life of a camera connection, so the split runs once per URL, not once per request.
class HttpUrlCache
{
public:
    // Splits `url` unless it is the last URL that split. False when it does not split; the last
    // URL and its parts then stay as they were, so the same bad URL is tried again next time.
    bool Update(const std::string &url);
    const UrlParts &Parts() const { return m_parts; }

private:
    std::string m_lastUrl;
    UrlParts m_parts;
    bool m_valid = false; // no URL has split yet ("" must not match the empty last URL)
};

} // namespace tavlin
