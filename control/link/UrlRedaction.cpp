// SPDX-License-Identifier: MIT
#include "UrlRedaction.h"

namespace tavlin
{

std::string RedactUrl(std::string_view url)
{
    constexpr std::string_view kHidden = "****";
    const size_t schemeEnd = url.find("://");
    const size_t start = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
    const size_t authorityEnd = url.find_first_of("/?#", start);
    const std::string_view authority = url.substr(start, authorityEnd - start);
    size_t at = authority.rfind('@');
    if (at == std::string_view::npos) {
        // A password typed with a raw "/", "?" or "#" ends the authority early; the last "@" of
        // the whole text then marks the end of the user part. This may hide more than the
        // password, never less.
        at = url.substr(start).rfind('@');
        if (at == std::string_view::npos)
            return std::string(url);
    }
    at += start;
    const size_t colon = url.substr(start, at - start).find(':');
    if (colon == std::string_view::npos || start + colon + 1 == at)
        return std::string(url);
    std::string redacted(url.substr(0, start + colon + 1));
    redacted.append(kHidden);
    redacted.append(url.substr(at));
    return redacted;
}

} // namespace tavlin
