// SPDX-License-Identifier: MIT
#include "QueryParams.h"

#include <charconv>

namespace vxsim
{

namespace
{

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Splits the query at every "&". An empty pair, as in "a=1&&b=2" or after a trailing "&", is
// skipped. A pair without "=" keeps its whole text as the key, with an empty value. A repeated key
// keeps its last value. Only values are percent-decoded; keys stay as sent.
QueryParams::QueryParams(std::string_view query)
{
    size_t pos = 0;
    // "<=" lets the text after the last "&" be read as a pair; pos passes the size only after
    // that.
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view pair = query.substr(pos, end - pos);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            m_values[std::string(pair.substr(0, equals))] =
                equals == std::string_view::npos ? "" : percentDecode(pair.substr(equals + 1));
        pos = end + 1;
    }
}

bool QueryParams::has(std::string_view key) const
{
    return m_values.find(key) != m_values.end();
}

std::optional<std::string> QueryParams::text(std::string_view key) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<long long> QueryParams::number(std::string_view key, long long min,
                                             long long max) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    long long value = 0;
    const char *first = it->second.data();
    const char *last = first + it->second.size();
    // from_chars takes an optional leading minus but no plus or blanks, and end must reach last,
    // so "12x" and "" give nothing; a value beyond long long gives an error instead of wrapping.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<bool> QueryParams::flag(std::string_view key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    if (it->second == "true")
        return true;
    if (it->second == "false")
        return false;
    return std::nullopt;
}

std::string QueryParams::percentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the "%": for "%4" or a "%" at the end, high stays
        // -1 and the "%" is copied as it is.
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        // A non-hex second character also leaves low at -1, so "%4z" is kept whole, one character
        // per turn.
        if (low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

bool QueryParams::isPlainText(std::string_view text)
{
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up pass, so UTF-8 text stays allowed; tab counts as a control and is
        // refused.
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace vxsim
