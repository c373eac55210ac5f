// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace tavlin
{

struct UrlParts;

struct HttpTransferSettings {
    int connectTimeoutMs = 5000;
    int receiveTimeoutMs = 5000; // longest stretch without a received byte
    bool noCachePragma = false;  // the stream asks every cache on the way to reload
    int totalTimeoutMs = 0;      // the whole exchange, headers and body; 0: no such bound
    // Credentials by Basic or Digest, as the camera's challenge asks (MJPEG-over-HTTP cameras);
    // otherwise Basic only, sent with the first request.
    bool basicOrDigest = false;
};

// One GET driven through libcurl's multi interface as a pull reader: Send returns once the
// answer headers are in, Read hands out exactly the bytes asked for. Curl is driven only while
// a reader waits; what arrives beyond the reader's buffer waits in a carry of bounded size, and
// past that bound the transfer is paused so the socket does the buffering.
//
// Owned and driven by one thread; only Wakeup may be called from another thread.
class HttpTransfer
{
public:
    enum class Outcome { Ok, Failed, Aborted };

    // Null when libcurl cannot give us handles. `abortFlag` is checked before every wait.
    static std::unique_ptr<HttpTransfer> Create(const std::atomic<bool> &abortFlag);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer &) = delete;
    HttpTransfer &operator=(const HttpTransfer &) = delete;

    // Sets up the request for `parts`; false when curl refuses an option.
    bool Configure(const UrlParts &parts, const HttpTransferSettings &settings);
    // Sends the request (again, when called a second time) and waits for the answer headers.
    Outcome Send();
    long StatusCode() const { return m_statusCode; }
    // The Content-Length header as an unsigned number: 0 when missing or not a number, a
    // negative value wraps to a huge one.
    uint64_t ContentLength() const;
    // The answer's Content-Type header as sent (at most a few hundred characters).
    const std::string &ContentType() const { return m_contentType; }
    // Ok with `read` == `wanted`, or fewer only when the body has ended.
    Outcome Read(uint8_t *buffer, size_t wanted, size_t &read);
    // Ok with 1 to `wanted` bytes, as many as have arrived once at least one has; 0 only when
    // the body has ended.
    Outcome ReadSome(uint8_t *buffer, size_t wanted, size_t &read);
    // Any thread: ends the current wait at once so the owner sees its abort flag.
    void Wakeup();

private:
    enum class Pumped { Ready, Ended, TimedOut, Failed, Aborted };
    Outcome ReadAtLeast(uint8_t *buffer, size_t wanted, size_t least, size_t &read);
    template <typename Ready> Pumped Pump(Ready ready);
    void CollectDone();
    void TakeFromCarry();
    size_t OnBody(const char *data, size_t size);
    size_t OnHeader(const char *data, size_t size);
    void OnConnected();

    static size_t BodyCallback(char *data, size_t one, size_t size, void *self);
    static size_t HeaderCallback(char *data, size_t one, size_t size, void *self);
    static int PrereqCallback(void *self, char *, char *, int, int);

    explicit HttpTransfer(const std::atomic<bool> &abortFlag);

    const std::atomic<bool> &m_abortFlag;
    CURLM *m_multi = nullptr;
    CURL *m_easy = nullptr;
    curl_slist *m_headers = nullptr;
    HttpTransferSettings m_settings;
    bool m_added = false;

    // State of the current send.
    bool m_connected = false;
    bool m_headersDone = false;
    bool m_done = false;
    bool m_paused = false;
    CURLcode m_doneResult = CURLE_OK;
    long m_statusCode = 0;
    std::string m_contentLength;
    std::string m_contentType;
    long m_lastStatusCode = 0; // of the last answer whose headers ended, also a passed-over 401
    int m_challenges = 0;      // 401 answers that curl answers itself with credentials
    std::chrono::steady_clock::time_point m_lastActivity;
    std::chrono::steady_clock::time_point m_deadline; // of the whole exchange, when bounded

    // The reader's buffer during Read, and what curl handed over beyond it.
    uint8_t *m_dest = nullptr;
    size_t m_wanted = 0;
    size_t m_filled = 0;
    static constexpr size_t kCarryBytes = 65536;
    std::vector<uint8_t> m_carry; // unread bytes start at m_carryPos; capacity fixed once set
    size_t m_carryPos = 0;
};

} // namespace tavlin
