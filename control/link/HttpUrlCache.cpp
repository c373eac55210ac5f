// SPDX-License-Identifier: MIT
#include "HttpUrlCache.h"

namespace tavlin
{

// Returns at once for a URL that already split; otherwise it splits the URL and keeps the URL and
// its parts only on success.
bool HttpUrlCache::Update(const std::string &url)
{
    if (m_valid && url == m_lastUrl)
        return true;
    UrlParts parts;
    if (!SplitUrl(url, parts))
        return false;
    m_parts = std::move(parts);
    m_lastUrl = url;
    m_valid = true;
    return true;
}

} // namespace tavlin
