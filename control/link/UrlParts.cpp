// SPDX-License-Identifier: MIT
#include "UrlParts.h"

#include "CameraUrl.h"

#include <string_view>

namespace tavlin
{

namespace
{

constexpr size_t kMaxSchemeChars = 100;
constexpr size_t kMaxPartChars = 255;

// Callers read a negative result as "not a hex digit".
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is. Fails on a decoded
// zero byte, which would cut the text short where curl takes it as a C string.
bool DecodeEscapes(std::string_view in, std::string &out)
{
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // An escape is taken only when two characters follow the "%"; "%4" at the end stays
        // literal.
        const int high = (in[i] == '%' && i + 2 < in.size()) ? HexValue(in[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(in[i + 2]) : -1;
        if (low < 0) {
            out.push_back(in[i]);
            continue;
        }
        // For example, "%41" gives 4 * 16 + 1 = 65, the letter "A".
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0')
            return false;
        out.push_back(decoded);
        // Skips the two hex digits; the loop's ++i then moves past them.
        i += 2;
    }
    return true;
}

// Only characters of a host name or an IPv4 address: anything else (an "@", a "/", a blank)
// would make the host we connect to differ from the host the URL names.
bool IsHostName(std::string_view host)
{
    if (host.empty())
        return false;
    for (const char c : host) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && c != '-' && c != '.' && c != '_' && c != '~')
            return false;
    }
    return true;
}

bool IsIpv6Literal(std::string_view host)
{
    if (host.empty())
        return false;
    for (const char c : host) {
        if (HexValue(c) < 0 && c != ':' && c != '.')
            return false;
    }
    return true;
}

bool ParsePort(std::string_view text, uint16_t &port)
{
    // At most five digits keeps the value at or below 99999, so it cannot overflow before the
    // range check.
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // Port 0 is refused, and so is "65536", because it exceeds 65535.
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool SplitHostPort(std::string_view hostPort, std::string &host, std::string_view &portText)
{
    std::string_view hostText;
    if (!hostPort.empty() && hostPort.front() == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string_view::npos)
            return false;
        hostText = hostPort.substr(1, close - 1);
        const std::string_view after = hostPort.substr(close + 1);
        // After "]" only nothing or ":port" may follow, so "[::1]:8080" gives host "::1" and port
        // text "8080".
        if (!after.empty() && after.front() != ':')
            return false;
        portText = after.empty() ? after : after.substr(1);
        return IsIpv6Literal(hostText) && DecodeEscapes(hostText, host);
    }
    // Without brackets, the first colon splits host from port, so "cam:8080:1" leaves "8080:1",
    // which ParsePort rejects.
    const size_t colon = hostPort.find(':');
    hostText = hostPort.substr(0, colon);
    portText = colon == std::string_view::npos ? std::string_view() : hostPort.substr(colon + 1);
    // Decoding comes before the check, so an escaped "@" ("%40") is decoded first and then
    // rejected by IsHostName.
    return DecodeEscapes(hostText, host) && IsHostName(host);
}

} // namespace

bool SplitUrl(const std::string &url, UrlParts &parts)
{
    const std::string_view text(url);
    const size_t schemeEnd = text.find("://");
    // A schemeEnd of 0 means the text starts with "://", so there is no scheme.
    if (schemeEnd == std::string_view::npos || schemeEnd == 0 || schemeEnd > kMaxSchemeChars)
        return false;
    parts.scheme.clear();
    for (const char c : text.substr(0, schemeEnd))
        parts.scheme.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    uint16_t defaultPort = 0;
    if (parts.scheme == "http")
        defaultPort = 80;
    else if (parts.scheme == "https")
        defaultPort = 443;
    else
        return false;

    const UrlAuthority authority = findUrlAuthority(text);
    // A raw "/", "?" or "#" in the user part would send the request elsewhere.
    if (authority.userPartCut)
        return false;
    const std::string_view tail = text.substr(authority.end);
    std::string_view hostPort = text.substr(authority.begin, authority.end - authority.begin);
    parts.userName.clear();
    parts.password.clear();
    if (authority.hasUserPart()) {
        // When a user part is present, the host starts just after the "@".
        hostPort = text.substr(authority.at + 1, authority.end - authority.at - 1);
        // The user name ends at the colon, or at the "@" when no password is given.
        const size_t nameEnd =
            authority.colon == UrlAuthority::npos ? authority.at : authority.colon;
        if (!DecodeEscapes(text.substr(authority.begin, nameEnd - authority.begin), parts.userName))
            return false;
        if (authority.colon != UrlAuthority::npos &&
            !DecodeEscapes(text.substr(authority.colon + 1, authority.at - authority.colon - 1),
                           parts.password))
            return false;
    }

    std::string_view portText;
    if (!SplitHostPort(hostPort, parts.host, portText))
        return false;
    parts.port = defaultPort;
    if (!portText.empty() && !ParsePort(portText, parts.port))
        return false;

    // The path ends at the first "?" or "#", and everything from there on is kept, escapes
    // included.
    const size_t extraStart = tail.find_first_of("?#");
    const std::string_view path = tail.substr(0, extraStart);
    const std::string_view extra =
        extraStart == std::string_view::npos ? std::string_view() : tail.substr(extraStart);
    // Host, user name and password are measured after decoding, while path and query are measured
    // as written.
    if (parts.host.size() > kMaxPartChars || parts.userName.size() > kMaxPartChars ||
        parts.password.size() > kMaxPartChars || path.size() > kMaxPartChars ||
        extra.size() > kMaxPartChars)
        return false;
    parts.object.assign(path);
    parts.object.append(extra);
    return true;
}

} // namespace tavlin
