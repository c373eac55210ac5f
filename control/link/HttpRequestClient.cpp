// SPDX-License-Identifier: MIT
#include "HttpRequestClient.h"

#include "HttpOpen.h"
#include "HttpTransfer.h"

#include <memory>

// Connections per server: every request runs on a curl easy handle and multi handle of its own
// and closes its connection when it ends, so there is no shared pool and libcurl's per-host cap
// (CURLMOPT_MAX_HOST_CONNECTIONS) is never set: it stays unlimited. Sixteen controls with their
// streams, audio and parallel commands can therefore hold far more than 32 connections to one
// camera at once; nothing takes the place of a per-user connection-limit setting.

namespace tavlin
{

namespace
{

constexpr HttpTransferSettings kRequestSettings{5000, 5000, false};
constexpr int32_t kFallbackChunkBytes = 1024;

using Outcome = HttpTransfer::Outcome;

// Unknown length: read until the camera closes. Bounded like a known length, so a camera that
// never closes cannot fill the memory.
int32_t ReadToClose(HttpTransfer &transfer, const HttpAbortGate &gate, int32_t chunkBytes,
                    std::vector<uint8_t> &body)
{
    const size_t chunk = static_cast<size_t>(chunkBytes > 0 ? chunkBytes : kFallbackChunkBytes);
    body.clear();
    for (;;) {
        const size_t old = body.size();
        body.resize(old + chunk);
        size_t got = 0;
        const Outcome outcome = transfer.Read(body.data() + old, chunk, got);
        body.resize(old + got);
        if (gate.IsAborted() || outcome == Outcome::Aborted)
            return Aborted;
        // Only the camera's close ends such a body; a broken or silent connection is a failure.
        if (outcome != Outcome::Ok)
            return BodyFailed;
        if (got == 0)
            return Ok;
        if (body.size() > kMaxBodyBytes)
            return BodyFailed;
    }
}

// Known length: the body is sized once and filled in place, chunk by chunk. Bytes the camera
// never sends stay zero.
int32_t ReadKnownLength(HttpTransfer &transfer, const HttpAbortGate &gate, int32_t chunkBytes,
                        size_t length, std::vector<uint8_t> &body)
{
    body.assign(length, 0);
    auto readAt = [&](size_t offset, size_t bytes, size_t &got) -> int32_t {
        if (gate.IsAborted())
            return Aborted;
        const Outcome outcome = transfer.Read(body.data() + offset, bytes, got);
        if (outcome == Outcome::Ok)
            return Ok;
        return gate.IsAborted() ? Aborted : BodyFailed;
    };
    size_t got = 0;
    if (chunkBytes < 1 || length < static_cast<size_t>(chunkBytes))
        return readAt(0, length, got);
    const size_t chunk = static_cast<size_t>(chunkBytes);
    const size_t fullChunks = length / chunk;
    for (size_t i = 0; i < fullChunks; ++i) {
        if (const int32_t result = readAt(i * chunk, chunk, got); result != Ok)
            return result;
        if (got == 0)
            break;
    }
    if (const size_t rest = length % chunk; rest > 0)
        return readAt(fullChunks * chunk, rest, got);
    return Ok;
}

} // namespace

HttpRequestClient::HttpRequestClient() = default;
HttpRequestClient::~HttpRequestClient() = default;

int32_t HttpRequestClient::Request(const std::string &url, std::vector<uint8_t> &body)
{
    return Request(url, body, 0);
}

int32_t HttpRequestClient::Request(const std::string &url, std::vector<uint8_t> &body, int totalMs)
{
    if (!m_gate.Enter())
        return Busy;
    HttpTransferSettings settings = kRequestSettings;
    settings.totalTimeoutMs = totalMs;
    std::unique_ptr<HttpTransfer> transfer;
    int32_t result = OpenHttpAnswer(url, settings, m_url, m_gate, &m_sending, transfer);
    if (result == Ok) {
        if (!transfer) {
            result = NoRequest;
        } else if (m_gate.IsAborted()) {
            result = Aborted;
        } else if (const uint64_t length = transfer->ContentLength(); length > kMaxBodyBytes) {
            result = BodyFailed;
        } else if (length == 0) {
            result = ReadToClose(*transfer, m_gate, ReadChunkSize(), body);
        } else {
            result = ReadKnownLength(*transfer, m_gate, ReadChunkSize(),
                                     static_cast<size_t>(length), body);
        }
    }
    // Detach before the handles go, so an Abort from now on wakes nothing freed; then clear
    // busy, which clears the abort of this request with it.
    m_gate.Detach();
    transfer.reset();
    m_gate.Leave();
    return result;
}

void HttpRequestClient::Abort()
{
    m_gate.Abort(true);
}

} // namespace tavlin
