// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vxsim::HttpExchange
{

// The parts of a request head the camera looks at.
struct Request {
    std::string requestLine;
    std::string method;
    std::string path;  // before the "?"
    std::string query; // after the "?", without it
    std::string version;
    std::string authorization;
    std::string userAgent;
};

// Parses a request head (everything up to and including the blank line). Nothing when the
// request line is not "METHOD TARGET VERSION".
std::optional<Request> parseRequest(std::string_view head);

// "Basic <base64 of user:password>" → {user, password}; nothing for another scheme or bad
// base64.
std::optional<std::pair<std::string, std::string>> decodeBasic(std::string_view authorization);
std::string encodeBase64(std::string_view bytes);

// The status line and headers of an answer, ending with the blank line. A negative length
// leaves Content-Length out.
std::string responseHead(int status, std::string_view contentType, long long contentLength,
                         std::string_view extraHeaders = {});

} // namespace vxsim::HttpExchange
