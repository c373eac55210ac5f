// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tavlin
{

// Result codes of HttpRequestClient::Request and HttpStreamClient::OpenStream. The values are
// part of the camera link's contract: callers compare and log them as numbers.
enum HttpResult : int32_t {
    Ok = 0,            // answer received (Request: whole body read; OpenStream: body ready)
    BadUrl = 1,        // the URL could not be split into its parts
    NoSession = 2,     // the transport could not be set up
    NoConnection = 3,  // the connection to host and port could not be prepared
    NoRequest = 4,     // no request existed when the body was to be read
    BodyFailed = 6,    // Content-Length above 60000 bytes, or reading the body failed
    HttpError = 7,     // a status other than 200, 401, 404 and 407
    AuthFailed = 8,    // still 401 or 407 after three sends
    Aborted = 16,      // Abort was called during the request
    Busy = 32,         // the client was serving another request; nothing was sent
    SendFailed = 64,   // no connection, refused, or no answer within the time-out
    NotFound = 128,    // the camera answered 404
    AbortedEarly = -16 // Abort was called before the transfer was set up
};

// BadUrl, AuthFailed, Aborted and Busy end a connection attempt for good; every other non-zero
// result is a failed attempt that may be retried.
bool IsFatalResult(int32_t result);

} // namespace tavlin
