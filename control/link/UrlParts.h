// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace tavlin
{

// The parts of a camera URL: scheme://[user[:password]@]host[:port][/path][?query].
struct UrlParts {
    std::string scheme;   // lower case, "http" or "https"
    std::string host;     // percent-escapes decoded; an IPv6 literal without its brackets
    std::string object;   // path followed by the query ("/GetData.cgi?Status=1"), as written
    std::string userName; // percent-escapes decoded; empty when the URL has none
    std::string password; // percent-escapes decoded; empty when the URL has none
    uint16_t port = 80;   // from the URL, else the scheme's default
};

// Splits `url` into `parts`. Fails (returning false, `parts` unspecified) when the URL has no
// "scheme://", the scheme is not http or https, the port is not a number from 1 to 65535, the
// host is empty or holds a character that is not part of a host name, or a part is too long:
// scheme over 100 characters, host, user name, password, path or query over 255 each.
// Host, user name and password are decoded; path and query keep their escapes, because the
// camera decodes them itself and decoding here would turn an escaped "&" or "?" into a separator.
bool SplitUrl(const std::string &url, UrlParts &parts);

} // namespace tavlin
