// SPDX-License-Identifier: MIT
#pragma once

#include "HttpAbortGate.h"
#include "HttpResult.h"
#include "HttpUrlCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavlin
{

class HttpTransfer;

// A GET whose answer the owner reads itself, block by block: the camera's endless push stream.
// One client per connection: created, opened once, read, destroyed.
//
// Threads: OpenStream and Read run on the owner's worker thread; Abort and the Is* queries may
// come from any thread at any time, also while the owner is blocked in Read. The client must
// outlive every call into it (share ownership with a worker that may be abandoned).
class HttpStreamClient
{
public:
    HttpStreamClient();
    ~HttpStreamClient();
    HttpStreamClient(const HttpStreamClient &) = delete;
    HttpStreamClient &operator=(const HttpStreamClient &) = delete;

    // Sends the request and returns once the answer headers are in. On Ok the connection stays
    // open for Read. Time-outs per connection: 10000 ms to connect, 10000 ms without a byte.
    int32_t OpenStream(const std::string &url);

    // Before OpenStream, for an MJPEG-over-HTTP camera: answer its challenge with Basic or
    // Digest credentials instead of sending Basic ones with the request, and take an answer of
    // any length (a camera that serves one picture per request gives its length).
    void SetForMjpegCamera(bool on) { m_forMjpegCamera = on; }
    // The answer's Content-Type, once OpenStream returned Ok.
    std::string ContentType() const;

    // Blocks until exactly `wanted` bytes are in `buffer`, or fewer when the answer has ended
    // (0 at the end). False on a broken connection, a receive time-out, or after Abort.
    bool Read(uint8_t *buffer, size_t wanted, size_t &read);
    // Blocks until at least one byte has arrived and returns up to `wanted` of what is there,
    // so a reader sees the end of a picture as soon as it arrives; `read` is 0 only at the
    // end. False as for Read.
    bool ReadSome(uint8_t *buffer, size_t wanted, size_t &read);

    // Works at any time, not only while busy: an aborted stream client stays aborted, so a Read
    // that is blocked (or about to block) returns false promptly and OpenStream returns
    // AbortedEarly or Aborted. The session makes a new client for the next connection.
    void Abort();

    bool IsBusy() const { return m_gate.IsBusy(); }
    bool IsAborted() const { return m_gate.IsAborted(); }

private:
    HttpAbortGate m_gate;
    HttpUrlCache m_url;
    std::unique_ptr<HttpTransfer> m_transfer; // open after OpenStream returned Ok
    bool m_forMjpegCamera = false;
};

} // namespace tavlin
