// SPDX-License-Identifier: MIT
#include "CommandParam.h"

namespace tavlin
{

namespace
{

// Only the unreserved characters go as they are. A camera that form-decodes its query would
// turn a raw "+" into a blank, and one that splits at "=", ";" or "/" would cut the value.
bool NeedsEscape(unsigned char c)
{
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    return !unreserved;
}

} // namespace

std::optional<std::string> EncodeCommandParam(std::string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n')
            return std::nullopt;
        if (NeedsEscape(c)) {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        } else {
            encoded += ch;
        }
    }
    return encoded;
}

bool IsRawRequestAllowed(std::string_view request)
{
    return request.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace tavlin
