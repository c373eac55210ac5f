// SPDX-License-Identifier: MIT
#pragma once

#include "HttpAbortGate.h"
#include "HttpResult.h"
#include "HttpUrlCache.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tavlin
{

// One camera operation's HTTP client: one GET at a time, the whole answer body read into memory,
// the connection closed afterwards. A second Request while one runs is refused with Busy.
//
// Threads: Request runs on a worker thread and blocks; Abort and the Is* queries may come from
// any thread at any time. The client must outlive every call into it: a worker that may be
// abandoned by its owner keeps the client alive through shared ownership.
class HttpRequestClient
{
public:
    HttpRequestClient();
    ~HttpRequestClient();
    HttpRequestClient(const HttpRequestClient &) = delete;
    HttpRequestClient &operator=(const HttpRequestClient &) = delete;

    // GET `url` (base URL plus CGI path and query, used as given) over HTTP/1.0 with the
    // credentials of the URL. `body` is emptied when the body is read and holds the answer body
    // on Ok. Time-outs per connection: 5000 ms to connect, 5000 ms without a received byte.
    int32_t Request(const std::string &url, std::vector<uint8_t> &body);
    // The same, with one bound on the whole exchange (connection, headers and body): past
    // `totalMs` the request ends with a failure whatever the camera still sends.
    int32_t Request(const std::string &url, std::vector<uint8_t> &body, int totalMs);

    // Sets the abort flag only while a request runs and wakes it out of any wait; the request
    // ends with Aborted (or AbortedEarly) promptly. An abort never outlives its request.
    void Abort();

    bool IsBusy() const { return m_gate.IsBusy(); }
    bool IsAborted() const { return m_gate.IsAborted(); }
    // True only while the request is being sent and its answer headers are awaited.
    bool IsSending() const { return m_sending.load(std::memory_order_relaxed); }

    // Bytes asked for in one body read; 1024 at creation. Set only while the client is idle.
    int32_t ReadChunkSize() const { return m_readChunkSize.load(std::memory_order_relaxed); }
    void SetReadChunkSize(int32_t bytes)
    {
        m_readChunkSize.store(bytes, std::memory_order_relaxed);
    }

private:
    HttpAbortGate m_gate;
    HttpUrlCache m_url; // touched only by the thread that holds the busy flag
    std::atomic<int32_t> m_readChunkSize{1024};
    std::atomic<bool> m_sending{false};
};

} // namespace tavlin
