// SPDX-License-Identifier: MIT
#include "HttpTransfer.h"

#include "UrlParts.h"

#include <algorithm>
#include <cstring>

namespace tavlin
{

namespace
{

using Clock = std::chrono::steady_clock;

constexpr char kAgent[] = "ZirOrured";

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The object as it goes on the request line. The URL's own escapes stay; a byte that cannot
// stand in a request line (a blank, a control character such as CR or LF, a non-ASCII byte) is
// escaped so it reaches the camera as text instead of ending the line or adding a header. "#"
// too, as curl would otherwise drop the rest as a fragment.
std::string WireObject(const std::string &object)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string wire;
    wire.reserve(object.size() + 1);
    if (object.empty() || object.front() != '/')
        wire.push_back('/');
    for (const char c : object) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '#') {
            wire.push_back('%');
            wire.push_back(kHex[byte >> 4]);
            wire.push_back(kHex[byte & 0x0F]);
        } else {
            wire.push_back(c);
        }
    }
    return wire;
}

} // namespace

std::unique_ptr<HttpTransfer> HttpTransfer::Create(const std::atomic<bool> &abortFlag)
{
    std::unique_ptr<HttpTransfer> transfer(new HttpTransfer(abortFlag));
    transfer->m_multi = curl_multi_init();
    transfer->m_easy = curl_easy_init();
    if (!transfer->m_multi || !transfer->m_easy)
        return nullptr;
    return transfer;
}

HttpTransfer::HttpTransfer(const std::atomic<bool> &abortFlag) : m_abortFlag(abortFlag) {}

HttpTransfer::~HttpTransfer()
{
    if (m_added)
        curl_multi_remove_handle(m_multi, m_easy);
    if (m_easy)
        curl_easy_cleanup(m_easy);
    if (m_multi)
        curl_multi_cleanup(m_multi);
    curl_slist_free_all(m_headers);
}

bool HttpTransfer::Configure(const UrlParts &parts, const HttpTransferSettings &settings)
{
    m_settings = settings;
    const bool literal = parts.host.find(':') != std::string::npos;
    const std::string url = parts.scheme + "://" + (literal ? "[" + parts.host + "]" : parts.host) +
                            ":" + std::to_string(parts.port) + WireObject(parts.object);

    // An empty "Accept:" removes curl's default: the request carries no accept types.
    for (const char *header : {"Connection: Keep-Alive", "Accept:"}) {
        curl_slist *more = curl_slist_append(m_headers, header);
        if (!more)
            return false;
        m_headers = more;
    }
    if (settings.noCachePragma) {
        curl_slist *more = curl_slist_append(m_headers, "Pragma: no-cache");
        if (!more)
            return false;
        m_headers = more;
    }

    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(m_easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    set(CURLOPT_USERAGENT, kAgent);
    set(CURLOPT_HTTPHEADER, m_headers);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    // Every client closes its connection after its request or stream; nothing is pooled, so no
    // per-server connection limit applies (see HttpRequestClient.cpp).
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy tunnel's own "200 Connection established" must not pass for the camera's answer.
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_WRITEFUNCTION, &HttpTransfer::BodyCallback);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_HEADERFUNCTION, &HttpTransfer::HeaderCallback);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_PREREQFUNCTION, &HttpTransfer::PrereqCallback);
    set(CURLOPT_PREREQDATA, this);
    // Credentials only when the URL has them: Basic, sent with the first request, so a camera
    // that wants them gets them without a challenge round.
    if (!parts.userName.empty() || !parts.password.empty()) {
        // With both, curl asks first without credentials and answers the camera's challenge
        // in the same exchange.
        set(CURLOPT_HTTPAUTH,
            static_cast<long>(settings.basicOrDigest ? CURLAUTH_BASIC | CURLAUTH_DIGEST
                                                     : CURLAUTH_BASIC));
        set(CURLOPT_USERNAME, parts.userName.c_str());
        set(CURLOPT_PASSWORD, parts.password.c_str());
    }
    return ok;
}

HttpTransfer::Outcome HttpTransfer::Send()
{
    if (m_added) {
        curl_multi_remove_handle(m_multi, m_easy);
        m_added = false;
    }
    m_connected = m_headersDone = m_done = m_paused = false;
    m_doneResult = CURLE_OK;
    m_statusCode = 0;
    m_lastStatusCode = 0;
    m_challenges = 0;
    m_contentLength.clear();
    m_contentType.clear();
    m_carry.clear();
    m_carryPos = 0;
    m_dest = nullptr;
    m_wanted = m_filled = 0;
    m_lastActivity = Clock::now();
    // A resend after a 401 belongs to the same exchange: its bound keeps counting.
    if (m_settings.totalTimeoutMs > 0 && m_deadline == Clock::time_point{})
        m_deadline = m_lastActivity + std::chrono::milliseconds(m_settings.totalTimeoutMs);
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK)
        return Outcome::Failed;
    m_added = true;
    switch (Pump([this] { return m_headersDone; })) {
    case Pumped::Ready:
        return Outcome::Ok;
    case Pumped::Aborted:
        return Outcome::Aborted;
    case Pumped::Ended:
        // A challenge that curl could not answer ends the exchange with its 401.
        if (m_lastStatusCode != 0) {
            m_statusCode = m_lastStatusCode;
            return Outcome::Ok;
        }
        return Outcome::Failed;
    default:
        return Outcome::Failed;
    }
}

uint64_t HttpTransfer::ContentLength() const
{
    // Read the way the camera's own clients do: digits after an optional sign, the rest ignored,
    // a negative value taken as unsigned (so it counts as too large).
    std::string_view text(m_contentLength);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), UINT32_MAX);
    }
    if (negative && value != 0)
        return UINT64_MAX;
    return value;
}

HttpTransfer::Outcome HttpTransfer::Read(uint8_t *buffer, size_t wanted, size_t &read)
{
    return ReadAtLeast(buffer, wanted, wanted, read);
}

HttpTransfer::Outcome HttpTransfer::ReadSome(uint8_t *buffer, size_t wanted, size_t &read)
{
    return ReadAtLeast(buffer, wanted, 1, read);
}

HttpTransfer::Outcome HttpTransfer::ReadAtLeast(uint8_t *buffer, size_t wanted, size_t least,
                                                size_t &read)
{
    read = 0;
    if (wanted == 0)
        return Outcome::Ok;
    m_dest = buffer;
    m_wanted = wanted;
    m_filled = 0;
    // The receive time-out counts while a reader waits, not while its owner was away.
    m_lastActivity = Clock::now();
    Outcome outcome = Outcome::Ok;
    for (;;) {
        TakeFromCarry();
        if (m_filled >= least)
            break;
        if (m_paused) {
            // The carry is empty: curl hands the chunk it held back to BodyCallback right here.
            m_paused = false;
            if (curl_easy_pause(m_easy, CURLPAUSE_CONT) != CURLE_OK) {
                outcome = Outcome::Failed;
                break;
            }
            continue;
        }
        if (m_done) {
            // A body shorter than its Content-Length simply ends, as a close would.
            if (m_doneResult != CURLE_OK && m_doneResult != CURLE_PARTIAL_FILE)
                outcome = Outcome::Failed;
            break;
        }
        const Pumped pumped = Pump([this, least] { return m_filled >= least || m_paused; });
        if (pumped == Pumped::Aborted) {
            outcome = Outcome::Aborted;
            break;
        }
        if (pumped == Pumped::TimedOut || pumped == Pumped::Failed) {
            outcome = Outcome::Failed;
            break;
        }
    }
    read = m_filled;
    m_dest = nullptr;
    m_wanted = m_filled = 0;
    return outcome;
}

void HttpTransfer::Wakeup()
{
    curl_multi_wakeup(m_multi);
}

template <typename Ready> HttpTransfer::Pumped HttpTransfer::Pump(Ready ready)
{
    for (;;) {
        if (m_abortFlag.load(std::memory_order_acquire))
            return Pumped::Aborted;
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK)
            return Pumped::Failed;
        CollectDone();
        if (ready())
            return Pumped::Ready;
        if (m_done)
            return Pumped::Ended;
        // Until the connection stands, curl's connect time-out rules; after that the receive
        // time-out counts from the last byte that arrived.
        const auto limit = std::chrono::milliseconds(m_connected ? m_settings.receiveTimeoutMs
                                                                 : m_settings.connectTimeoutMs +
                                                                       m_settings.receiveTimeoutMs);
        const auto now = Clock::now();
        const auto idle = now - m_lastActivity;
        if (idle >= limit)
            return Pumped::TimedOut;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - idle);
        // A sender that drips a byte now and then keeps the receive time-out from ever running
        // out; the exchange's own bound still does.
        if (m_deadline != Clock::time_point{}) {
            if (now >= m_deadline)
                return Pumped::TimedOut;
            left = std::min(
                left, std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - now));
        }
        // curl_multi_poll also returns at curl's own next deadline and on Wakeup.
        if (curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(left.count()) + 1, nullptr) !=
            CURLM_OK)
            return Pumped::Failed;
    }
}

void HttpTransfer::CollectDone()
{
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
            m_done = true;
            m_doneResult = message->data.result;
        }
    }
}

void HttpTransfer::TakeFromCarry()
{
    const size_t take = std::min(m_carry.size() - m_carryPos, m_wanted - m_filled);
    if (take == 0)
        return;
    std::memcpy(m_dest + m_filled, m_carry.data() + m_carryPos, take);
    m_filled += take;
    m_carryPos += take;
    if (m_carryPos == m_carry.size()) {
        m_carry.clear();
        m_carryPos = 0;
    }
}

size_t HttpTransfer::OnBody(const char *data, size_t size)
{
    // The body of a challenge that curl answers itself is not the camera's answer.
    if (!m_headersDone) {
        m_lastActivity = Clock::now();
        return size;
    }
    // Bytes go to the reader while it waits for them and the carry holds nothing older.
    size_t take = 0;
    if (m_filled < m_wanted && m_carryPos == m_carry.size()) {
        take = std::min(size, m_wanted - m_filled);
        std::memcpy(m_dest + m_filled, data, take);
        m_filled += take;
    }
    const size_t rest = size - take;
    if (rest == 0) {
        m_lastActivity = Clock::now();
        return size;
    }
    // The rest waits in the carry. Once the carry is full, curl keeps the chunk (it stores it
    // and hands it over again after curl_easy_pause(CONT)) and stops reading the socket, so a
    // fast camera is held back by TCP instead of our memory. Pausing costs curl an allocation,
    // so the carry is large enough that a reader who keeps up never meets it. A chunk that
    // went partly to the reader cannot be paused: its rest always fits the reserve.
    const size_t unread = m_carry.size() - m_carryPos;
    if (take == 0 && unread + rest > kCarryBytes) {
        m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Curl runs only while the carry is empty (Read drains it first), so bytes are appended
    // behind nothing already read and the reserve is never outgrown.
    if (m_carry.capacity() == 0)
        m_carry.reserve(kCarryBytes + CURL_MAX_WRITE_SIZE);
    // As bytes, so the copy is one memmove rather than a loop converting char by char.
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    m_carry.insert(m_carry.end(), bytes + take, bytes + size);
    m_lastActivity = Clock::now();
    return size;
}

size_t HttpTransfer::OnHeader(const char *data, size_t size)
{
    m_lastActivity = Clock::now();
    const std::string_view line(data, size);
    if (StartsWithNoCase(line, "http/")) {
        // A new answer (after an interim 1xx or a challenge) starts afresh.
        m_contentLength.clear();
        m_contentType.clear();
    } else if (line == "\r\n" || line == "\n") {
        long code = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 200)
            m_lastStatusCode = code;
        // An interim 1xx answer is followed by the real one; so is the first challenge when
        // curl may answer it with Digest credentials.
        const bool challengeAnswered =
            code == 401 && m_settings.basicOrDigest && m_challenges++ == 0;
        if (code >= 200 && !challengeAnswered) {
            m_statusCode = code;
            m_headersDone = true;
        }
    } else if (StartsWithNoCase(line, "content-length:")) {
        constexpr size_t kMaxHeaderText = 128;
        std::string_view value = line.substr(15);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.remove_suffix(1);
        m_contentLength.assign(value.substr(0, kMaxHeaderText));
    } else if (StartsWithNoCase(line, "content-type:")) {
        constexpr size_t kMaxTypeText = 400;
        std::string_view value = line.substr(13);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.remove_suffix(1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        m_contentType.assign(value.substr(0, kMaxTypeText));
    }
    return size;
}

void HttpTransfer::OnConnected()
{
    m_connected = true;
    m_lastActivity = Clock::now();
}

size_t HttpTransfer::BodyCallback(char *data, size_t one, size_t size, void *self)
{
    return static_cast<HttpTransfer *>(self)->OnBody(data, one * size);
}

size_t HttpTransfer::HeaderCallback(char *data, size_t one, size_t size, void *self)
{
    return static_cast<HttpTransfer *>(self)->OnHeader(data, one * size);
}

int HttpTransfer::PrereqCallback(void *self, char *, char *, int, int)
{
    static_cast<HttpTransfer *>(self)->OnConnected();
    return CURL_PREREQFUNC_OK;
}

} // namespace tavlin
