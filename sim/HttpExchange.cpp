// SPDX-License-Identifier: MIT
#include "HttpExchange.h"

#include <algorithm>
#include <cctype>

namespace vxsim::HttpExchange
{

namespace
{

// The standard base64 alphabet: a character's index here is its 6-bit value. decodeBasic looks
// characters up in it, and encodeBase64 indexes into it.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Case-insensitive comparison. Strings of different length never match, so the caller must slice
// the text to the exact length first, as decodeBasic does with its six-character "Basic " prefix.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Each char is cast to unsigned char before std::tolower, because passing a
               // negative char value to it is undefined.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips spaces and tabs from both ends. A carriage return is stripped only at the back, where a
// lone '\r' can be left when a header line is cut.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Reason phrase for the status line. A code not listed gets "Error", so 418 gives "HTTP/1.0 418
// Error".
std::string_view reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Error";
    }
}

} // namespace

std::optional<Request> parseRequest(std::string_view head)
{
    Request request;
    // A head without a CRLF has no complete request line, so there is nothing to parse.
    size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos)
        return std::nullopt;
    request.requestLine = std::string(head.substr(0, lineEnd));
    // A view into the request's own copy of the line. The method, version, path and query are all
    // copied out of it before the request is returned.
    const std::string_view line = request.requestLine;
    const size_t firstSpace = line.find(' ');
    // The target lies between the first and the last space, so "GET /a b HTTP/1.0" yields target
    // "/a b". A line with only one space fails, because both finds land on the same index.
    const size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return std::nullopt;
    request.method = std::string(line.substr(0, firstSpace));
    const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    request.version = std::string(line.substr(lastSpace + 1));
    // rfind with position 0 is a prefix test: the version must begin with "HTTP/".
    if (target.empty() || request.version.rfind("HTTP/", 0) != 0)
        return std::nullopt;
    const size_t question = target.find('?');
    // When there is no '?', substr(0, npos) takes the whole target and the query stays empty.
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos)
        request.query = std::string(target.substr(question + 1));

    size_t pos = lineEnd + 2;
    // Each pass takes one header line up to the next CRLF, or up to the end of the head if no CRLF
    // follows. The blank line that ends the head has no colon and is skipped.
    while (pos < head.size()) {
        lineEnd = head.find("\r\n", pos);
        if (lineEnd == std::string_view::npos)
            lineEnd = head.size();
        const std::string_view header = head.substr(pos, lineEnd - pos);
        // After a final line without a CRLF, pos lands two past the end, and the loop condition
        // stops the loop.
        pos = lineEnd + 2;
        const size_t colon = header.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trim(header.substr(0, colon));
        const std::string_view value = trim(header.substr(colon + 1));
        // Only these two headers are kept; all others are dropped. If a header repeats, its last
        // value wins.
        if (equalsNoCase(name, "Authorization"))
            request.authorization = std::string(value);
        else if (equalsNoCase(name, "User-Agent"))
            request.userAgent = std::string(value);
    }
    return request;
}

std::optional<std::pair<std::string, std::string>> decodeBasic(std::string_view authorization)
{
    authorization = trim(authorization);
    // The scheme and its space are matched case-insensitively, so "basic dTpw" is accepted too.
    if (authorization.size() < 6 || !equalsNoCase(authorization.substr(0, 6), "Basic "))
        return std::nullopt;
    const std::string_view encoded = trim(authorization.substr(6));
    std::string decoded;
    unsigned bits = 0;
    int bitCount = 0;
    for (char ch : encoded) {
        // The first '=' ends decoding, and anything after it is ignored.
        if (ch == '=')
            break;
        const size_t value = kAlphabet.find(ch);
        // Any character outside the alphabet rejects the whole header, including a space inside
        // the payload.
        if (value == std::string_view::npos)
            return std::nullopt;
        // Six bits are appended per character, and a byte is emitted once eight are held. For
        // "QQ": the first Q (16) gives bits 16 and count 6; the second gives bits 1040 and count
        // 12, which drops to 4 and emits (1040>>4)&0xFF = 65, an 'A'. Fewer than 8 bits left at
        // the end are dropped.
        bits = (bits << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            decoded.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    // The split is at the first colon, so the password may contain colons but the user name
    // cannot. Text without any colon is refused.
    const size_t colon = decoded.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    return std::make_pair(decoded.substr(0, colon), decoded.substr(colon + 1));
}

std::string encodeBase64(std::string_view bytes)
{
    std::string out;
    unsigned bits = 0;
    int bitCount = 0;
    for (char ch : bytes) {
        // Eight bits go in per byte, and every complete 6-bit group is written out at once. Only
        // the low bits matter, because each output is masked with 0x3F.
        bits = (bits << 8) | static_cast<unsigned char>(ch);
        bitCount += 8;
        while (bitCount >= 6) {
            bitCount -= 6;
            out.push_back(kAlphabet[(bits >> bitCount) & 0x3F]);
        }
    }
    // The 2 or 4 bits left over are zero-padded to one group. For "A" (65): the first char is
    // 65>>2 = 16 ('Q'); then 2 bits remain, and (65<<4)&0x3F = 16 gives a second 'Q'. Padding then
    // makes "QQ==".
    if (bitCount > 0)
        out.push_back(kAlphabet[(bits << (6 - bitCount)) & 0x3F]);
    while (out.size() % 4 != 0)
        out.push_back('=');
    return out;
}

std::string responseHead(int status, std::string_view contentType, long long contentLength,
                         std::string_view extraHeaders)
{
    // The status line always says HTTP/1.0, whatever version the request named.
    std::string head = "HTTP/1.0 " + std::to_string(status) + " " + std::string(reason(status)) +
                       "\r\nServer: varnex-sim\r\nContent-Type: " + std::string(contentType) +
                       "\r\n";
    // The push stream passes -1 here, so its multipart answer carries no length and runs until the
    // connection closes.
    if (contentLength >= 0)
        head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += extraHeaders;
    head += "\r\n";
    return head;
}

} // namespace vxsim::HttpExchange
