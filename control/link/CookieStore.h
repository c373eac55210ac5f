// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavlin
{

// Per-camera cookies ("Audio", "AudioFormat") kept in a small INI file.
//
// Cookies are keyed by the camera URL without its "user:password@" part, so the file never
// holds a password. Expiry dates are ignored on purpose: the control writes a date that has
// long passed, yet the values must be found again at the next connection.
//
// Not thread-safe; used on the control's GUI thread. Every call reads or writes the file, so
// several controls (and processes) see each other's values.
class CookieStore
{
public:
    explicit CookieStore(std::string filePath);

    // "<generic config folder>/tavlin/cookies.ini".
    static std::string DefaultFilePath();

    const std::string &FilePath() const { return m_filePath; }

    // "name=value; name=value" in the order the cookies were first set; nullopt when the URL
    // has none.
    std::optional<std::string> CookieText(std::string_view url) const;

    // Sets cookie `name` of `url`. `data` is the value, optionally followed by "; expires = ..."
    // and other attributes, which are dropped. False when the file cannot be written.
    bool SetCookie(std::string_view url, const std::string &name, std::string_view data);

    // The key of a URL: the URL with user name and password removed.
    static std::string CookieKey(std::string_view url);

private:
    std::string m_filePath;
};

struct AudioCookies {
    int32_t audioWanted = 0;
    int32_t audioFormat = 0;
};

// Reads the audio settings from a cookie text by position, as the control wrote them ("Audio"
// first, "AudioFormat" second): the text is cut at every "=", ";" and line feed; the second
// piece is audio wanted, the fourth the audio format. A missing piece, or one that is not 0
// or 1, gives 0.
AudioCookies ParseAudioCookies(std::string_view cookieText);

} // namespace tavlin
