// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vxsim
{

// The parameters of a command's query, values percent-decoded.
//
// The control percent-encodes the characters that would change the request ("&", "?", "#",
// "%", blanks, controls), so a value is decoded once here and kept as the user typed it. "+"
// stays a plus: the control does not send form encoding, and a password may hold one. A "%"
// not followed by two hex digits stays as it came.
class QueryParams
{
public:
    explicit QueryParams(std::string_view query);

    bool has(std::string_view key) const;
    // The decoded value; nothing when the key is absent.
    std::optional<std::string> text(std::string_view key) const;
    // A decimal within [min, max]; nothing when absent or not such a number.
    std::optional<long long> number(std::string_view key, long long min, long long max) const;
    // "true" or "false"; nothing when absent or anything else.
    std::optional<bool> flag(std::string_view key) const;

    static std::string percentDecode(std::string_view text);
    // True when the text holds no control character. Stored values are answered one per
    // line, so a decoded line break would forge lines of the camera's answers.
    static bool isPlainText(std::string_view text);

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

} // namespace vxsim
