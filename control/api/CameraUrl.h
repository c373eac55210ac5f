// SPDX-License-Identifier: MIT
#pragma once

// The authority of a camera URL, scheme://[user[:password]@]host[:port], found one way for
// every use: the control's requests, the redaction of every URL a person sees or a log keeps,
// the key the control files a camera's settings under, and hosts that show camera URLs.
// Header only, so that a host needs no part of the control to redact a URL.

#include <QString>

#include <string>
#include <string_view>

namespace tavlin
{

struct UrlAuthority {
    static constexpr size_t npos = std::string_view::npos;

    size_t begin = 0;    // just after "://" (0 when the text has none)
    size_t end = 0;      // the first "/", "?" or "#" after begin, or the end of the text
    size_t at = npos;    // the "@" that ends the user part, or npos when there is none
    size_t colon = npos; // the ":" between user name and password, or npos
    // The authority holds no "@" but the rest of the text does: a raw "/", "?" or "#" in the
    // user name or password ended the authority early. `at` and `colon` then point into the
    // user part as the person most likely meant it (up to the last "@" of the text).
    bool userPartCut = false;

    bool hasUserPart() const { return at != npos; }
};

// The last "@" ends the user part, so a raw "@" in a password needs no escape.
inline UrlAuthority findUrlAuthority(std::string_view url)
{
    UrlAuthority a;
    const size_t schemeEnd = url.find("://");
    a.begin = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
    a.end = url.find_first_of("/?#", a.begin);
    if (a.end == std::string_view::npos)
        a.end = url.size();
    a.at = url.substr(a.begin, a.end - a.begin).rfind('@');
    if (a.at == std::string_view::npos) {
        a.at = url.substr(a.begin).rfind('@');
        a.userPartCut = a.at != std::string_view::npos;
    }
    if (a.at == std::string_view::npos)
        return a;
    a.at += a.begin;
    a.colon = url.substr(a.begin, a.at - a.begin).find(':');
    if (a.colon != std::string_view::npos)
        a.colon += a.begin;
    return a;
}

// What the control says when it refuses a URL whose user part a raw "/", "?" or "#" cut short;
// empty for any other URL.
inline std::string urlRefusal(std::string_view url)
{
    if (!findUrlAuthority(url).userPartCut)
        return {};
    return "The user name or password holds \"/\", \"?\" or \"#\": write them as %2F, %3F and "
           "%23";
}

// `url` with its password replaced by "****". A URL without a password comes back unchanged.
// When the user part was cut short, everything up to its last "@" is hidden: more rather than
// less.
inline std::string redactedUrl(std::string_view url)
{
    const UrlAuthority a = findUrlAuthority(url);
    if (a.colon == UrlAuthority::npos || a.colon + 1 == a.at)
        return std::string(url);
    std::string redacted(url.substr(0, a.colon + 1));
    redacted.append("****");
    redacted.append(url.substr(a.at));
    return redacted;
}

inline QString redactedUrl(const QString &url)
{
    return QString::fromStdString(redactedUrl(url.toStdString()));
}

// `url` without its user part: the same camera whoever logs in to it.
inline std::string urlWithoutUserPart(std::string_view url)
{
    const UrlAuthority a = findUrlAuthority(url);
    if (!a.hasUserPart())
        return std::string(url);
    std::string out(url.substr(0, a.begin));
    out.append(url.substr(a.at + 1));
    return out;
}

} // namespace tavlin
